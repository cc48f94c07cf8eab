/*
 * Draws the fixed-position character status card: a filled body with a scale-band frame, a square
 * portrait, the level readout centred on that portrait, and four stat bars fed straight from
 * GameplayState. The level is a localized label stacked above its number. Both are measured by ink
 * extent, so the pair stays vertically centred whatever the font's bearings.
 */
#include "game/hud/CharacterStatusPanel.h"

#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/ChartScaleBandFrame.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/HudWidgets.h"
#include "game/i18n/I18n.h"

#include <charconv>

namespace vendrel::systems::hud {

namespace {

constexpr quoravel::i18n::StringKey kLevelLabelKey{35};
constexpr float kFaceX = 19.0f;
constexpr float kFaceSize = 42.4f;
// kFaceX + kFaceSize / 2 = 19 + 21.2 = 40.2, so this centre puts the level block at the portrait
// square's centre on both axes.
constexpr float kLevelCentreY = 40.2f;
constexpr float kLevelGap = 2.4f;
constexpr float kLabelSize = 12.8f;
constexpr float kNumberSize = 19.2f;

void drawLevel(UITextSystem& layer, int32_t level, uint32_t w, uint32_t h)
{
    const std::string_view label = trimLevelLabel(quoravel::i18n::get(kLevelLabelKey));
    // Sixteen chars hold any int32_t in decimal (at most 11 with the sign), so to_chars cannot run
    // out of room and written.ptr marks the end.
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof(digits), level);
    const std::string_view number(digits, static_cast<size_t>(written.ptr - digits));

    const UiTextInkExtent labelInk = measureUiTextInkExtent(layer.atlas, label, kLabelSize);
    const UiTextInkExtent numberInk = measureUiTextInkExtent(layer.atlas, number, kNumberSize);
    const float labelHeight = labelInk.bottom - labelInk.top;
    const float numberHeight = numberInk.bottom - numberInk.top;
    // Top of the stacked block. For example, ink heights 9 and 14 plus the 2.4 gap total 25.4, so
    // m = 40.2 - 12.7 = 27.5.
    const float m = kLevelCentreY - (labelHeight + kLevelGap + numberHeight) / 2.0f;
    const float labelX = kFaceX + (kFaceSize - measureUiTextWidth(layer.atlas, label, kLabelSize)) / 2.0f;
    const float numberX = kFaceX + (kFaceSize - measureUiTextWidth(layer.atlas, number, kNumberSize)) / 2.0f;
    // Subtracting each ink top puts the label's visible top at m and the number's at m plus the
    // label height and gap, instead of at the text origin.
    layer.drawText(label, labelX, m - labelInk.top, kLabelSize, kCharacterStatusLevelLabelColor, w, h, 1.0f);
    layer.drawText(number, numberX, m + labelHeight + kLevelGap - numberInk.top, kNumberSize,
                   kCharacterStatusLevelNumberColor, w, h, 1.0f);
}

} // namespace

std::string_view trimLevelLabel(std::string_view text)
{
    // Strips any run of trailing colons and spaces, e.g. "Level : " becomes "Level"; a text made
    // only of those characters ends empty.
    while (!text.empty() && (text.back() == ':' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    return text;
}

void drawCharacterStatusPanel(UITextSystem& layer, quoravel::GameplayState& state, uint32_t w, uint32_t h)
{
    layer.drawRect(15.0f, 15.0f, 326.4f, 50.4f, kChartCardBodyPigment, w, h, 1.0f, true, 0.0f);
    // The frame rectangle is the body grown by 4 px on each side (15 - 4 = 11, 326.4 + 8 = 334.4).
    drawChartScaleBandFrame(layer, ChartFrameRect{11.0f, 11.0f, 334.4f, 58.4f}, 0.8f, w, h, 1.0f);

    layer.drawRect(17.4f, 17.4f, 45.6f, 45.6f, kCharacterStatusAvatarRimColor, w, h, 1.0f, true, 0.0f);
    layer.drawRect(kFaceX, kFaceX, kFaceSize, kFaceSize, kCharacterStatusAvatarFaceColor, w, h, 1.0f, true, 0.0f);
    layer.drawRect(17.4f, 17.4f, 45.6f, 45.6f, kChartInkDark, w, h, 1.0f, true, 0.0f, 1.6f);
    drawLevel(layer, state.playerLevel, w, h);

    drawChartStatBar(layer, ChartStatBarRect{65.4f, 19.0f, 272.0f, 19.2f}, state.playerExperience,
                     state.experienceToNextLevel, kCharacterStatusExperiencePigment, w, h);
    // The three lower bars are 88 px wide with 4 px gaps (65.4, 157.4, 249.4). They end at 337.4,
    // like the 272 px experience bar above them.
    drawChartStatBar(layer, ChartStatBarRect{65.4f, 42.2f, 88.0f, 19.2f}, state.hp, state.hpMax,
                     kCharacterStatusHealthPigment, w, h);
    drawChartStatBar(layer, ChartStatBarRect{157.4f, 42.2f, 88.0f, 19.2f}, state.mp, state.mpMax,
                     kCharacterStatusInnerForcePigment, w, h);
    drawChartStatBar(layer, ChartStatBarRect{249.4f, 42.2f, 88.0f, 19.2f}, state.stamina, state.staminaMax,
                     kCharacterStatusOuterForcePigment, w, h);

    state.uiButtons.push_back({15.0f, 15.0f, 326.4f, 50.4f, 0});
}

} // namespace vendrel::systems::hud
