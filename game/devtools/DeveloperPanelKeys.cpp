/*
 * Turns this frame's queued key presses into a bit mask of developer panels, one bit per
 * kDeveloperPanelKeys entry.
 */
#include "game/devtools/DeveloperPanelKeys.h"

namespace vendrel::systems::hud {

uint32_t developerPanelKeysPressed(const platform::InputState& input, bool textInputActive, bool directorRun)
{
    if (textInputActive || directorRun) {
        return 0;
    }
    uint32_t pressed = 0;
    // Both bounds are checked, so a count larger than the event array never reads past it.
    for (uint8_t e = 0; e < input.keyPressEventCount && e < platform::kMaxKeyPressesPerFrame; ++e) {
        const platform::KeyPress& press = input.keyPressEvents[e];
        if ((press.modifiers & platform::kModifierCtrl) == 0) {
            continue;
        }
        for (size_t i = 0; i < kDeveloperPanelKeyCount; ++i) {
            if (press.code == static_cast<unsigned char>(kDeveloperPanelKeys[i].letter)) {
                // A second press of the same letter sets the same bit again, so the panel is still
                // toggled only once.
                pressed |= 1u << i;
            }
        }
    }
    return pressed;
}

} // namespace vendrel::systems::hud
