#pragma once

// The keys that open the developer panels: Ctrl with a letter toggles one panel. Letters that the
// game already uses on their own (movement, guild, shop, the director's scout key) are left out, since
// Ctrl does not hide the plain letter from them.

#include "engine/platform/InputState.h"

#include <cstdint>
#include <string>

namespace vendrel::systems::hud {

enum class DeveloperPanel : uint8_t {
    DebugInfo,
    Environment,
    Shadow,
    Wings,
    ParticleGlow,
    CameraTuning,
    CharacterStudio,
};

struct DeveloperPanelKey {
    char letter; // lower case, as InputState::keys stores it
    DeveloperPanel panel;
    const char* name;
};

inline constexpr DeveloperPanelKey kDeveloperPanelKeys[] = {
    {'i', DeveloperPanel::DebugInfo, "System debug info"},
    {'e', DeveloperPanel::Environment, "Environment tuning"},
    {'h', DeveloperPanel::Shadow, "Shadow debug"},
    {'k', DeveloperPanel::Wings, "Wings tuning"},
    {'j', DeveloperPanel::ParticleGlow, "Particle glow tuning"},
    {'o', DeveloperPanel::CameraTuning, "Camera tuning"},
    {'b', DeveloperPanel::CharacterStudio, "Character debug studio"},
};
inline constexpr size_t kDeveloperPanelKeyCount = sizeof(kDeveloperPanelKeys) / sizeof(kDeveloperPanelKeys[0]);

// "Ctrl+I  System debug info".
std::string developerPanelKeyLine(const DeveloperPanelKey& key);

// Tracks the panel keys between frames so one press toggles once however long it is held.
class DeveloperPanelKeyLatch {
public:
    // Bit i set: entry i of kDeveloperPanelKeys went down with Ctrl held this frame. Nothing toggles
    // while text is being typed or a director run drives the game; the keys held then are still
    // latched, so letting go of Ctrl+letter while typing toggles nothing later.
    uint32_t pressed(const platform::InputState& input, bool textInputActive, bool directorRun);

private:
    uint32_t held = 0;
};

} // namespace vendrel::systems::hud
