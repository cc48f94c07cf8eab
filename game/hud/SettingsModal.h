#pragma once

// The settings modal: four tabs (Audio, Graphics, Camera, Interface) of labelled rows with toggles,
// sliders and the language buttons, and "Restore Defaults". It only edits the settings record in
// GameplayState; the shell saves the record when it changed and no slider is held. Game thread only.

#include "engine/platform/InputState.h"
#include "engine/platform/Window.h"
#include "engine/systems/hud/HudWidgetTypes.h"
#include "game/i18n/I18n.h"
#include "game/state/GameplayState.h"

#include <cstdint>

namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

class IconSpriteSet;

enum class SettingsSlider : int32_t {
    None = 0,
    MusicVolume = 1,
    RotationSensitivity = 2,
    ZoomSensitivity = 3,
};

// The row cursor of one settings page: the canvas, the pointer (with the held button), the held slider
// id, the modal's top-left corner and the index of the next row.
struct SettingsPageContext {
    HudCanvas canvas;
    HudPointer pointer;
    bool buttonHeld = false;
    int32_t* heldSlider = nullptr;
    float left = 0.0f;
    float top = 0.0f;
    int32_t rowIndex = 0;
};

// Lays out the next row (x = left + 28 s, y = top + (122 + 48 k) s, 464 s x 48 s), draws its divider
// (rows after the first) and label, and advances the row index.
HudRect beginSettingsRow(SettingsPageContext& context, quoravel::i18n::StringKey label);

// A row with an on/off switch; a click anywhere on the row flips the value.
void drawSettingsToggleRow(SettingsPageContext& context, quoravel::i18n::StringKey label, bool& value);

// A row with a 190 s track; a click on it holds the slider, which then follows the pointer while the
// button is down. The value is written only when it changes; its text is value x 100 rounded, "%".
void drawSettingsSliderRow(SettingsPageContext& context, quoravel::i18n::StringKey label, SettingsSlider id,
                           float& value, float minimum, float maximum);

// The text a slider shows for a value: "25%" for 0.25, halves rounded away from zero.
std::string settingsPercentText(float value);

// The record "Restore Defaults" leaves: everything at its default but the language.
void restoreDefaultSettings(quoravel::settings::GameSettings& settings);

void drawSettingsModal(UITextSystem& layer, IconSpriteSet& icons, quoravel::GameplayState& state,
                       uint32_t screenWidth, uint32_t screenHeight, const platform::InputState& input);

} // namespace vendrel::systems::hud
