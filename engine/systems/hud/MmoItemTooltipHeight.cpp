/*
 * Computes a tooltip's pixel height for an item by adding fixed margins, single rows and wrapped
 * text blocks in section order, each counted only when the item has that section. Wrapped blocks
 * are measured with the layer's glyph atlas at 18 x scale within 310 x scale, and every row or
 * wrapped line counts 24 x scale. The set bonus preamble is built from two localised fragments
 * around the set name.
 */
#include "engine/systems/hud/MmoItemTooltipHeight.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/UiTextLayout.h"
#include "game/i18n/I18n.h"

namespace vendrel::systems::hud {

namespace i18n = quoravel::i18n;

std::string mmoItemSetBonusPreambleMessage(const std::string& setName)
{
    // The set name is placed between two localised fragments.
    std::string text = i18n::get(i18n::StringKey{173});
    text += setName;
    text += i18n::get(i18n::StringKey{174});
    return text;
}

float computeMmoItemTooltipHeight(const UITextSystem& layer, const MockMmoItem& item, float scale)
{
    const float s = scale;
    const float row = 24.0f * s;
    const float gap = 15.0f * s;
    const float textSize = 18.0f * s;
    // 340 x scale minus 30 x scale gives a wrap width of 310 x scale.
    const float wrapWidth = 340.0f * s - 30.0f * s;
    const auto wrappedHeight = [&](std::string_view text) {
        // Each wrapped line counts a 24 x scale row, so a text wrapping into 3 lines at scale 1
        // adds 72 pixels.
        const size_t lines = wrapUiTextIntoLines(layer.atlas, text, textSize, wrapWidth).size();
        return static_cast<float>(lines) * 24.0f * s;
    };
    const auto rowsHeight = [&](size_t rows) { return static_cast<float>(rows) * 24.0f * s; };

    // Top margin, icon area, gap and title row.
    float height = 30.0f * s + 132.0f * s + 15.0f * s + 22.5f * s;
    // At scale 1 the base is 199.5; an item with a level and 2 stat lines adds 24 + 15 + 48,
    // giving 286.5 before the other sections.
    if (item.level > 0) {
        height += row;
    }
    if (!item.statLines.empty()) {
        height += gap;
        height += rowsHeight(item.statLines.size());
    }
    if (item.weight > 0) {
        height += row;
    }
    if (item.maxDurability > 0) {
        height += row;
    }
    if (item.requiredLevel > 0) {
        height += row;
    }
    if (item.untradeable) {
        height += wrappedHeight(i18n::get(i18n::StringKey{172}));
    }
    if (!item.requirementText.empty()) {
        height += wrappedHeight(item.requirementText);
    }
    // The equipment type row is always counted.
    height += row; // equipment type
    if (!item.setPieceLines.empty()) {
        height += row; // set name
        height += rowsHeight(item.setPieceLines.size());
    }
    height += gap;
    height += wrappedHeight(item.description);
    // The preamble is only measured when there are bonus lines, and it wraps with the set name
    // included.
    if (!item.setBonusLines.empty()) {
        height += gap;
        height += wrappedHeight(mmoItemSetBonusPreambleMessage(item.setName));
        height += rowsHeight(item.setBonusLines.size());
    }
    // The lore text only shows on items without a level.
    if (!item.loreText.empty() && item.level == 0) {
        height += gap;
        height += wrappedHeight(item.loreText);
    }
    height += 30.0f * s; // bottom margin
    return height;
}

} // namespace vendrel::systems::hud
