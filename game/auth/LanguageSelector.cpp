/*
 * Draws the two language pills side by side and switches the i18n language when a click lands
 * inside one. It keeps no state and reads the current language from i18n each frame.
 */
#include "game/auth/LanguageSelector.h"

#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudText.h"
#include "game/i18n/I18n.h"

namespace vendrel::systems::hud {

namespace {

namespace i18n = quoravel::i18n;

struct Pill {
    const char* label;
    i18n::Language language;
};

constexpr Pill kPills[] = {{"EN", i18n::Language::English}, {"VI", i18n::Language::Vietnamese}};

} // namespace

void drawLanguageSelector(UITextSystem& layer, float centreX, float y, float textSize, float scale,
                          const platform::InputState& input, uint32_t screenWidth, uint32_t screenHeight,
                          bool clicked)
{
    const float d = scale;
    const float pillW = 40.0f * d;
    const float pillH = 26.0f * d;
    // The left edge of the pair lies half of 40 + 40 + 6 units left of centre, so with scale 1 and
    // centreX 200 the pills span 157–197 and 203–243.
    const float x0 = centreX - (pillW + pillW + 6.0f * d) / 2.0f;
    // Read once, so a click on the first pill does not change how the second one is drawn this frame.
    const i18n::Language current = i18n::getLanguage();
    for (size_t i = 0; i < 2; ++i) {
        const Pill& pill = kPills[i];
        const float x = x0 + static_cast<float>(i) * 46.0f * d;
        // The EN pill is lit for any language other than Vietnamese; the VI pill is lit only for
        // Vietnamese.
        const bool active = (pill.language == i18n::Language::English) == (current != i18n::Language::Vietnamese);
        layer.drawRect(x, y, pillW, pillH, active ? kLanguageSelectorActiveColor : kLanguageSelectorInactiveColor,
                       screenWidth, screenHeight, 1.0f, false, 6.0f);
        const float labelWidth = measureUiTextWidth(layer.atlas, pill.label, textSize);
        // 13 × scale is half the pill height, and the label is centred horizontally by its
        // measured width.
        drawOutlinedText(layer, pill.label, x + (pillW - labelWidth) / 2.0f, y + 13.0f * d + 0.35f * textSize,
                         textSize, core::Vec3{1.0f, 1.0f, 1.0f}, screenWidth, screenHeight, 1.0f);
        const bool inside = input.mouseX >= x && input.mouseX <= x + pillW && input.mouseY >= y &&
                            input.mouseY <= y + pillH;
        if (clicked && inside) {
            i18n::setLanguage(pill.language);
        }
    }
}

} // namespace vendrel::systems::hud
