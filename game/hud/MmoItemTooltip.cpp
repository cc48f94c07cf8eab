/*
 * Draws the two pointer tooltips: the full item card and the smaller chest card for one resource
 * kind. The item card's height comes from computeMmoItemTooltipHeight before anything is drawn, so
 * placement can keep the card on screen. drawItemCard lays out rows top-down by moving a single
 * baseline, using lambdas that share buffers kept across frames. The place functions only return a
 * top-left corner, and the NearPointer and chest draw functions measure, place and then draw.
 */
#include "game/hud/MmoItemTooltip.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/HudText.h"
#include "engine/systems/hud/IconSpriteSet.h"
#include "game/hud/MmoItemSlot.h"
#include "game/hud/MmoItemTooltipHeight.h"
#include "engine/systems/hud/PanelPalette.h"
#include "game/i18n/I18n.h"

#include <string>

namespace vendrel::systems::hud {

namespace i18n = quoravel::i18n;

namespace {

// Paints the card with its top-left at (x, y) using the height the caller passes, so that height
// must be computed for the same item and scale; w and h are the screen size given to every draw
// call.
void drawItemCard(UITextSystem& layer, IconSpriteSet& icons, const MockMmoItem& item, float x, float y, float scale,
                  float height, uint32_t w, uint32_t h)
{
    const float s = scale;
    const float width = 340.0f * s;
    const core::Vec3 rarity = hudRarityTierColor(item.rarity);
    layer.drawRect(x, y, width, height, kMmoTooltipBackgroundColor, w, h, 0.95f, true, 6.0f);
    // The four 2 px edges are not scaled, and the bottom and right ones start at y + height and x
    // + width, so they sit just outside the background.
    layer.drawRect(x, y, width, 2.0f, kMmoTooltipBorderColor, w, h);
    layer.drawRect(x, y + height, width, 2.0f, kMmoTooltipBorderColor, w, h);
    layer.drawRect(x, y, 2.0f, height, kMmoTooltipBorderColor, w, h);
    layer.drawRect(x + width, y, 2.0f, height, kMmoTooltipBorderColor, w, h);
    if (!item.iconName.empty()) {
        icons.drawIcon(item.iconName, x + width / 2.0f, y + 78.0f * s, 96.0f * s, w, h, false, 1.0f);
    }
    // A 45 x scale band tinted with the rarity colour at 0.18 opacity sits behind the name, which
    // is centred by subtracting half its measured width.
    layer.drawRect(x + 2.0f, y + 132.0f * s, width - 2.0f, 45.0f * s, rarity, w, h, 0.18f);
    layer.drawRect(x + 2.0f, y + 132.0f * s, width - 2.0f, 1.5f, kMmoTooltipDividerColor, w, h);
    const float nameSize = 22.5f * s;
    layer.drawText(item.name, x + width / 2.0f - measureUiTextWidth(layer.atlas, item.name, nameSize) / 2.0f,
                   y + 162.0f * s, nameSize, rarity, w, h);
    layer.drawRect(x + 2.0f, y + 177.0f * s, width - 2.0f, 1.5f, kMmoTooltipDividerColor, w, h);

    const float size = 18.0f * s;
    const float left = x + 15.0f * s;
    const float right = x + 325.0f * s;
    const float wrapWidth = 310.0f * s;
    // Row cursor: each row is drawn at this baseline and next() moves it down 24 x scale, so rows
    // appear in call order.
    float baseline = y + 199.5f * s;
    const auto line = [&](std::string_view text, float atX, const core::Vec3& colour) {
        layer.drawText(text, atX, baseline, size, colour, w, h);
    };
    const auto next = [&] { baseline += 24.0f * s; };
    // Composed and wrapped texts live in buffers kept across frames: a warm frame allocates nothing.
    static std::string text;
    static UiWrappedLines parts;
    // Returns the shared buffer itself, so the digits stay valid only until the next write to
    // text; labelled draws them before anything else touches it.
    const auto number = [](long long value) -> const std::string& {
        text.clear();
        hudAppendInteger(text, value);
        return text;
    };
    const auto rightAligned = [&](std::string_view value, const core::Vec3& colour) {
        line(value, right - measureUiTextWidth(layer.atlas, value, size), colour);
    };
    const auto wrapped = [&](std::string_view paragraph, const core::Vec3& colour) {
        parts.clear();
        appendWrappedUiTextLines(parts, layer.atlas, paragraph, size, wrapWidth);
        for (size_t i = 0; i < parts.size(); ++i) {
            line(parts[i], left, colour);
            next();
        }
    };
    const auto labelled = [&](int32_t key, std::string_view value) {
        line(i18n::get(i18n::StringKey{key}), left, kMmoTooltipItemDescriptionColor);
        rightAligned(value, kMmoTooltipItemDescriptionColor);
        next();
    };
    // Label rows put the translated key on the left and the value right-aligned at 325 x scale;
    // level and weight appear only when positive, the type label always.
    if (item.level > 0) {
        labelled(166, number(item.level));
    }
    if (item.weight > 0) {
        labelled(167, number(item.weight));
    }
    labelled(170, item.typeLabel);
    // Current over maximum, e.g. 40 and 100 give "40/100", built in the shared buffer after
    // number() has cleared it.
    if (item.maxDurability > 0) {
        line(i18n::get(i18n::StringKey{168}), left, kMmoTooltipMutedLabelColor);
        number(item.durability);
        text += '/';
        hudAppendInteger(text, item.maxDurability);
        line(text, x + 95.0f * s, kMmoTooltipValueColor);
        next();
    }
    if (item.requiredLevel > 0) {
        line(i18n::get(i18n::StringKey{169}), left, kMmoTooltipMutedLabelColor);
        line(number(item.requiredLevel), x + 175.0f * s, kMmoTooltipValueColor);
        next();
    }
    if (item.untradeable) {
        wrapped(i18n::get(i18n::StringKey{172}), kMmoTooltipWarningColor);
    }
    if (!item.requirementText.empty()) {
        wrapped(item.requirementText, kMmoTooltipRequirementColor);
    }
    // The set name heads the list and each piece is drawn with a "- " prefix, indented to 25 x
    // scale; nothing of the set shows when it has no pieces.
    if (!item.setPieceLines.empty()) {
        line(item.setName, left, kMmoTooltipSetNameColor);
        next();
        for (const std::string& piece : item.setPieceLines) {
            text.assign("- ").append(piece);
            line(text, x + 25.0f * s, kMmoTooltipSetPartColor);
            next();
        }
    }
    baseline += 15.0f * s;
    wrapped(item.description, kMmoTooltipItemDescriptionColor);
    // The preamble is composed in the shared buffer and wrapped like a paragraph, but the bonus
    // lines are drawn unwrapped, one row each.
    if (!item.setBonusLines.empty()) {
        baseline += 15.0f * s;
        text.clear();
        appendMmoItemSetBonusPreamble(text, item.setName);
        wrapped(text, kMmoTooltipSetNameColor);
        for (const std::string& bonus : item.setBonusLines) {
            line(bonus, left, kMmoTooltipDescriptionColor);
            next();
        }
    }
    // Lore text shows only for items whose level is 0, the same rule the height calculation
    // follows.
    if (!item.loreText.empty() && item.level == 0) {
        baseline += 15.0f * s;
        wrapped(item.loreText, kMmoTooltipDescriptionColor);
    }
    baseline += 15.0f * s;
    for (const std::string& stat : item.statLines) {
        line(stat, left, rarity);
        next();
    }
}

} // namespace

// Height is measured on every call from the same item and scale; an unnamed item is neither
// measured nor drawn.
void drawMmoItemTooltipAt(UITextSystem& layer, IconSpriteSet& icons, const MockMmoItem& item, float x, float y,
                          float scale, uint32_t w, uint32_t h)
{
    if (!item.name.empty()) {
        drawItemCard(layer, icons, item, x, y, scale, computeMmoItemTooltipHeight(layer, item, scale), w, h);
    }
}

// The card starts 15 x scale left of the pointer. At scale 1 with the pointer at x 100 it would
// start at -255, so it moves to 115. With pointer y 700 and height 500 on a 1080 screen it rises
// to 570; a card 1200 high would rise to -130 and is then pinned at 10.
TooltipPlacement placeMmoItemTooltip(float px, float py, float height, float s, uint32_t screenHeight)
{
    TooltipPlacement at{px - 340.0f * s - 15.0f * s, py};
    if (at.x < 0.0f) {
        at.x = px + 15.0f * s;
    }
    const float bottom = static_cast<float>(screenHeight);
    if (at.y + height > bottom) {
        at.y = bottom - height - 10.0f * s;
    }
    if (at.y < 0.0f) {
        at.y = 10.0f * s;
    }
    return at;
}

void drawMmoItemTooltipNearPointer(UITextSystem& layer, IconSpriteSet& icons, const MockMmoItem& item, float px,
                                   float py, float scale, uint32_t w, uint32_t h)
{
    if (item.name.empty()) {
        return;
    }
    const float height = computeMmoItemTooltipHeight(layer, item, scale);
    const TooltipPlacement at = placeMmoItemTooltip(px, py, height, scale, h);
    drawItemCard(layer, icons, item, at.x, at.y, scale, height, w, h);
}

namespace {

constexpr float kChestCardWidth = 176.0f;
constexpr float kChestDescriptionSize = 12.8f;
constexpr float kChestDescriptionWidth = 152.0f;
constexpr float kChestLineAdvance = 13.6f;

// Fixed part plus one 13.6 px advance per wrapped description line; 3 lines give 245.33334.
float chestCardHeight(size_t lines)
{
    return 204.53334f + kChestLineAdvance * static_cast<float>(lines);
}

} // namespace

// Unscaled pixels. With the pointer at x 1800 on a 1920 screen the card would end at 1990, so it
// moves to 1609.6. Only the bottom is clamped, so a card taller than the screen gets a negative y.
TooltipPlacement placeChestItemTooltip(float px, float py, size_t lines, uint32_t w, uint32_t h)
{
    const float height = chestCardHeight(lines);
    TooltipPlacement at{px + 14.4f, py};
    if (at.x + kChestCardWidth > static_cast<float>(w)) {
        at.x = px - 14.4f - kChestCardWidth;
    }
    if (at.y + height > static_cast<float>(h)) {
        at.y = static_cast<float>(h) - height;
    }
    return at;
}

void drawChestItemTooltip(UITextSystem& layer, IconSpriteSet& icons, const ChestItemTooltipContent& content,
                          float px, float py, uint32_t w, uint32_t h)
{
    // The description is wrapped once, and that line count drives both the height and the
    // placement, so the card's size matches the lines drawn.
    const std::vector<std::string> lines =
        wrapUiTextIntoLines(layer.atlas, content.description, kChestDescriptionSize, kChestDescriptionWidth);
    const float height = chestCardHeight(lines.size());
    const TooltipPlacement at = placeChestItemTooltip(px, py, lines.size(), w, h);
    // A trim rectangle 2 px larger on every side, drawn under the background, forms the border.
    layer.drawRect(at.x - 2.0f, at.y - 2.0f, kChestCardWidth + 4.0f, height + 4.0f, kChestBrassTrimColor, w, h, 1.0f,
                   true, 6.0f);
    layer.drawRect(at.x, at.y, kChestCardWidth, height, kChestTooltipBackgroundColor, w, h, 0.95f, true, 6.0f);
    const float cx = at.x + 12.0f;
    const float cy = at.y + 12.0f;
    layer.drawRect(cx, cy, 101.33333f, 101.33333f, kChestSlotBevelShadowColor, w, h, 1.0f, true, 6.0f);
    layer.drawRect(cx + 1.6f, cy + 1.6f, 98.13334f, 98.13334f, kChestSlotCellColor, w, h, 1.0f, true, 6.0f);
    icons.drawIcon(resourceKindIconName(content.resourceKind), cx + 50.666668f, cy + 50.666668f, 45.333336f, w, h,
                   false, 1.0f);
    const float titleBaseline = cy + 127.73334f;
    layer.drawText(content.title, cx, titleBaseline, 14.4f, kChestTooltipNameColor, w, h);
    layer.drawText(content.category, cx, titleBaseline + 24.0f, 12.0f, kChestTooltipCategoryColor, w, h);
    const float dividerY = cy + 157.73334f;
    layer.drawRect(cx, dividerY, kChestDescriptionWidth, 1.0f, kChestTooltipDividerColor, w, h, 0.8f);
    float baseline = dividerY + 6.0f;
    // The baseline advances before each line, so the first line sits 13.6 px below dividerY + 6.
    // The footer follows 16.8 px below the last line, or 16.8 px below dividerY + 6 when there are
    // no lines.
    for (const std::string& text : lines) {
        baseline += kChestLineAdvance;
        layer.drawText(text, cx, baseline, kChestDescriptionSize, kChestTooltipDescColor, w, h);
    }
    layer.drawText(content.footer, cx, baseline + 16.8f, 12.0f, kChestTooltipFooterColor, w, h);
}

} // namespace vendrel::systems::hud
