/*
 * Measures the item card's height by walking its sections in the card's order. It adds a fixed
 * header, then 24 x scale for each label row or list entry, and 24 x scale for each line of every
 * wrapped paragraph. Sections are separated by 15 x scale gaps. Paragraphs are wrapped at the
 * card's 18 x scale text size into 310 x scale.
 */
#include "game/hud/MmoItemTooltipHeight.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/UiTextLayout.h"
#include "game/i18n/I18n.h"

namespace vendrel::systems::hud {

namespace i18n = quoravel::i18n;

// Joins key 173, the set name and key 174 with no separator, appending to out without clearing it.
void appendMmoItemSetBonusPreamble(std::string& out, std::string_view setName)
{
    out += i18n::get(i18n::StringKey{173});
    out += setName;
    out += i18n::get(i18n::StringKey{174});
}

std::string mmoItemSetBonusPreambleMessage(const std::string& setName)
{
    std::string text;
    appendMmoItemSetBonusPreamble(text, setName);
    return text;
}

// At scale 1, an item with level 5, a one-line description and nothing else gives 199.5 + 24
// (level) + 24 (type) + 15 + 24 + 30 = 316.5.
float computeMmoItemTooltipHeight(UITextSystem& layer, const MockMmoItem& item, float scale)
{
    const float s = scale;
    const float row = 24.0f * s;
    const float gap = 15.0f * s;
    const float textSize = 18.0f * s;
    const float wrapWidth = 340.0f * s - 30.0f * s;
    // Kept across frames: measuring a tooltip every frame allocates nothing once warm.
    static UiWrappedLines lines;
    static std::string preamble;
    // Each call clears and refills the shared line buffer, and only its line count is used.
    const auto wrappedHeight = [&](std::string_view text) {
        lines.clear();
        appendWrappedUiTextLines(lines, layer.atlas, text, textSize, wrapWidth);
        return static_cast<float>(lines.size()) * 24.0f * s;
    };
    const auto rowsHeight = [&](size_t rows) { return static_cast<float>(rows) * 24.0f * s; };

    // Top margin, icon area, gap and title row.
    float height = 30.0f * s + 132.0f * s + 15.0f * s + 22.5f * s;
    if (item.level > 0) {
        height += row;
    }
    // Stat lines add their gap only when there is at least one.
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
    height += row; // equipment type
    if (!item.setPieceLines.empty()) {
        height += row; // set name
        height += rowsHeight(item.setPieceLines.size());
    }
    height += gap;
    height += wrappedHeight(item.description);
    if (!item.setBonusLines.empty()) {
        height += gap;
        preamble.clear();
        appendMmoItemSetBonusPreamble(preamble, item.setName);
        height += wrappedHeight(preamble);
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
