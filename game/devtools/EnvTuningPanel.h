#pragma once

// The environment tuning panel: nine tabs of sliders over an edited copy of the town's look (water,
// ground, chasm, two rock fillers, two scattered-rock sets, sun, weather). A change on the active tab
// applies that tab's whole copy to the live systems at once; RESET DEFAULT restores the tab's built-in
// values; COPY STATE puts a plain-language request listing every tab's values on the clipboard.
// Game thread only, inside the HUD frame.

#include "engine/core/Math.h"
#include "engine/ecs/Registry.h"
#include "engine/platform/InputState.h"
#include "engine/renderer/RendererSettings.h"
#include "game/hud/ModalFrames.h"
#include "engine/systems/hud/ScrollableContentLayout.h"
#include "game/state/Tunings.h"

#include <array>
#include <cstdint>
#include <string>

namespace vendrel::platform {
class Window;
}
namespace vendrel::renderer {
class ForwardRenderer;
}
namespace vendrel::quoravel {
struct GameplayState;
}
namespace vendrel::systems {
class EnvironmentSystem;
class UITextSystem;
}

namespace vendrel::systems::hud {

inline constexpr const char* kEnvTuningTabLabels[9] = {"WATER",        "GROUND",       "CHASM", "ROCK 1", "ROCK 2",
                                                       "SCAT. ROCK 1", "SCAT. ROCK 2", "SUN",   "WEATHER"};

// Position, rotation in degrees, scale.
struct EnvTuningTransform {
    core::Vec3 position;
    core::Vec3 rotationDegrees;
    core::Vec3 scale{1.0f, 1.0f, 1.0f};
};

struct EnvTuningRockFillerEdited {
    float count = 0.0f;
    float scale = 1.0f;
    core::Vec3 positionOffset;
    float selectedIndex = 0.0f;
    std::array<core::Vec3, quoravel::tuning::RockFillerTuning::kMaxRotations> rotations{};
};

EnvTuningRockFillerEdited editedFromRockFiller(const quoravel::tuning::RockFillerTuning& tuning);
quoravel::tuning::RockFillerTuning rockFillerFromEdited(const EnvTuningRockFillerEdited& edited);
// min(selectedIndex, count - 1, 199) by truncation; 0 when either is negative.
int selectedRockIndex(const EnvTuningRockFillerEdited& edited);

struct EnvTuningPanelState {
    bool open = false;
    int32_t activeTab = 0;
    int32_t lastTab = -1;
    int32_t heldSlider = -1;
    DraggablePanelFrame frame{-1.0f, -1.0f};
    ScrollableContentState scroll;
    float contentHeight = 0.0f;
    renderer::WaterSettings water;
    core::Vec4 groundDetail{22.0f, 0.3f, 15.0f, 45.0f};
    float townEdgeToRiverTransitionWidth = 6.0f;
    quoravel::tuning::SunTuning sun = quoravel::tuning::kDefaultSunTuning;
    float timeOfDay = 0.25f;
    float weatherIntensity = 0.0f;
    EnvTuningTransform groundTransform;
    EnvTuningTransform waterTransform;
    EnvTuningTransform chasmTransform;
    EnvTuningRockFillerEdited rockFiller01 = editedFromRockFiller(quoravel::tuning::kDefaultRockFillerTuning);
    EnvTuningRockFillerEdited rockFiller02 = editedFromRockFiller(quoravel::tuning::kDefaultRockFillerTuning);
    EnvTuningRockFillerEdited scatteredRock01 = editedFromRockFiller(quoravel::tuning::kDefaultScatteredRockTuning);
    EnvTuningRockFillerEdited scatteredRock02 = editedFromRockFiller(quoravel::tuning::kDefaultScatteredRockTuning);
};

// Rows of each tab (the content height is rows x 28).
int envTuningTabRowCount(int tab);

// The layout of one frame's slider rows, shared by the tab drawers: rows start at `y` and step by
// `rowStep`; ids count from `nextId` over every row of the tab, drawn or not; a row is drawn and
// interactive only while its track overlaps [clipTop, clipBottom]. `heldSlider` is the panel's held id.
struct EnvTuningSliderListDrawArgs {
    UITextSystem* ui = nullptr;
    quoravel::GameplayState* state = nullptr;
    const platform::InputState* input = nullptr;
    int32_t* heldSlider = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    float trackWidth = 352.0f;
    float rowStep = 28.0f;
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;
    float clipTop = 0.0f;
    float clipBottom = 0.0f;
    int nextId = 0;
};

// The active tab's rows from `firstRowY`; `changed` is set when any slider changed its value.
void drawEnvTuningActiveTabSliders(UITextSystem& ui, quoravel::GameplayState& state,
                                   const platform::InputState& input, EnvTuningPanelState& panel, float x,
                                   float firstRowY, float trackWidth, float rowStep, uint32_t screenWidth,
                                   uint32_t screenHeight, float clipTop, float clipBottom, bool& changed);

// The nine rows of a rock tab. The rotation rows edit the rock selected when the tab starts drawing,
// so a new index moves them from the next frame on.
void drawEnvTuningRockFillerTab(EnvTuningSliderListDrawArgs& args, EnvTuningRockFillerEdited& rock, bool& changed);

void applyEnvTuningActiveTab(int tab, EnvTuningPanelState& panel, ecs::Registry& registry,
                             renderer::ForwardRenderer& renderer, EnvironmentSystem& environment,
                             quoravel::GameplayState& state);
void resetEnvTuningActiveTabToDefault(int tab, EnvTuningPanelState& panel);
std::string formatEnvTuningPrompt(const EnvTuningPanelState& panel);

class EnvTuningPanel {
public:
    bool snapshotPending = true;
    EnvTuningPanelState panel;

    void update(UITextSystem& ui, quoravel::GameplayState& state, const platform::InputState& input,
                platform::Window* window, renderer::ForwardRenderer& renderer, EnvironmentSystem& environment,
                ecs::Registry& registry, uint32_t screenWidth, uint32_t screenHeight);
};

} // namespace vendrel::systems::hud
