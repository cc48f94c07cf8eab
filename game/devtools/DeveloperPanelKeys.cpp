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

uint32_t DeveloperPanelKeyLatch::pressed(const platform::InputState& input, bool textInputActive, bool directorRun)
{
    const bool ctrl = input.keys[platform::kKeyCtrl] != 0;
    uint32_t down = 0;
    for (size_t i = 0; i < kDeveloperPanelKeyCount; ++i) {
        if (ctrl && input.keys[static_cast<unsigned char>(kDeveloperPanelKeys[i].letter)] != 0) {
            down |= 1u << i;
        }
    }
    const uint32_t edges = down & ~held;
    held = down;
    return textInputActive || directorRun ? 0u : edges;
}

} // namespace vendrel::systems::hud
