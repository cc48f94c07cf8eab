#pragma once

// The keys that open the developer panels: Ctrl with a letter toggles one panel (the colour-grade key
// only opens its panel, which closes by its own button). Letters that the game already uses on their
// own (movement, guild, shop, the director's scout key) are left out, since Ctrl does not hide the
// plain letter from them.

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

// Bit i set: the panel of entry i of kDeveloperPanelKeys toggles this frame, its letter having gone
// down an odd number of times during the frame with Ctrl held at that press. Each press is read with
// the modifiers of its own moment, not with the keys' levels when the frame reads them: a press toggles
// once however long it is held, two presses that one slow frame gathers toggle twice, and a Ctrl let go
// before the frame starts still counts for the letter it was held for. Nothing toggles while text is
// being typed or a director run drives the game, and a press made then never toggles later.
uint32_t developerPanelToggles(const platform::InputState& input, bool textInputActive, bool directorRun);

} // namespace vendrel::systems::hud
