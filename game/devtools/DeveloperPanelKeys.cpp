#include "game/devtools/DeveloperPanelKeys.h"

namespace vendrel::systems::hud {

std::string developerPanelKeyLine(const DeveloperPanelKey& key)
{
    std::string line = "Ctrl+";
    line += static_cast<char>(key.letter - 'a' + 'A');
    line += "  ";
    line += key.name;
    return line;
}

uint32_t developerPanelToggles(const platform::InputState& input, bool textInputActive, bool directorRun)
{
    if (textInputActive || directorRun || input.keys[platform::kKeyCtrl] == 0) {
        return 0;
    }
    uint32_t toggles = 0;
    for (size_t i = 0; i < kDeveloperPanelKeyCount; ++i) {
        if (input.keyPresses[static_cast<unsigned char>(kDeveloperPanelKeys[i].letter)] % 2 != 0) {
            toggles |= 1u << i;
        }
    }
    return toggles;
}

} // namespace vendrel::systems::hud
