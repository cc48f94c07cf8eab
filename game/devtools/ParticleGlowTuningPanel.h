#pragma once

// The particle glow tuning panel: one tab per glowing emitter (wing tips, riverbank water, campfire,
// aura), each editing its live ParticleGlowTuning record in GameplayState and copying it as source
// lines. Game thread only, inside the HUD frame.

#include "engine/platform/InputState.h"
#include "game/state/ParticleGlowTuning.h"

#include <cstdint>
#include <string>

namespace vendrel::platform {
class Window;
}
namespace vendrel::quoravel {
struct GameplayState;
}
namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

namespace particle_glow_panel_layout {

struct TabBinding {
    int32_t labelKey;
    quoravel::ParticleGlowTuning quoravel::GameplayState::*record;
    const char* name;
};

extern const TabBinding kTabBindings[4];

} // namespace particle_glow_panel_layout

// One row on `activeDebugPropertyId`, the held id the debug info panel's property rows share: a press
// over the track when no row is held only takes the id; the value follows the pointer from the next
// frame on. Advances y by 30.
void drawParticleGlowSlider(UITextSystem& ui, quoravel::GameplayState& state, const platform::InputState& input,
                            float x, float& y, uint32_t screenWidth, uint32_t screenHeight, const char* label,
                            float& value, float min, float max, int id);

// Nine "<name>.<field> = ...;" lines, the wing-tip lines on every tab.
std::string formatParticleGlowTuning(const char* name, const quoravel::ParticleGlowTuning& tuning);
void copyParticleGlowTuningToClipboard(platform::Window* window, const char* name,
                                       const quoravel::ParticleGlowTuning& tuning);

class ParticleGlowTuningPanel {
public:
    bool previousMouseDown = false;

    void update(UITextSystem& ui, quoravel::GameplayState& state, const platform::InputState& input,
                platform::Window* window, uint32_t screenWidth, uint32_t screenHeight);
};

} // namespace vendrel::systems::hud
