#pragma once

// The keys that open the developer panels: Ctrl with a letter opens one panel. Letters that the
// game already uses on their own (movement, guild, shop, the director's scout key) are left out, since
// Ctrl does not hide the plain letter from them.

#include "engine/platform/InputState.h"

#include <cstdint>
#include <cstddef>

namespace vendrel::systems::hud {

enum class DeveloperPanel : uint8_t {
    DebugInfo,
    Environment,
    Shadow,
    Wings,
    ParticleGlow,
    CameraTuning,
    CharacterStudio,
    ColorGrade,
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
    {'l', DeveloperPanel::ColorGrade, "Colour grade"},
};
inline constexpr size_t kDeveloperPanelKeyCount = sizeof(kDeveloperPanelKeys) / sizeof(kDeveloperPanelKeys[0]);

// Bit i set: the letter of entry i of kDeveloperPanelKeys went down at least once during the frame with
// Ctrl held at that press. Each press is read with the modifiers of its own moment, not with the keys'
// levels when the frame reads them: a press counts once however long it is held, and a Ctrl let go
// before the frame starts still counts for the letter it was held for. Nothing counts while text is
// being typed or a director run drives the game, and a press made then never counts later.
uint32_t developerPanelKeysPressed(const platform::InputState& input, bool textInputActive, bool directorRun);

} // namespace vendrel::systems::hud
