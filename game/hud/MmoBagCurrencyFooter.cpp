/*
 * Lays out the currency rows from the right edge leftward. Each amount's text width is measured so
 * every number ends where the next placement step puts it, and each icon sits just left of its
 * number. Three lambdas fix the text size, colour and icon size for every call.
 */
#include "game/hud/MmoBagCurrencyFooter.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/IconSpriteSet.h"

#include <string>

namespace vendrel::systems::hud {

void drawMmoBagCurrencyFooter(UITextSystem& layer, IconSpriteSet& icons, const ModalGeometry& geometry,
                              float firstRowY, uint64_t money, uint64_t diamondBalance, uint32_t screenWidth,
                              uint32_t screenHeight)
{
    const float s = geometry.scale;
    const float textSize = 19.5f * s;
    const float iconSize = 24.0f * s;
    const float iconGap = 4.0f * s;
    const float groupSpacing = 20.0f * s;
    const float rightEdge = geometry.x + geometry.width - 18.0f * s;
    const float iconCentreY = firstRowY + iconSize / 2.0f;
    // The baseline sits 0.35 x text size below the icon centre, so the digits read as vertically
    // centred on the icons.
    const float baseline = iconCentreY + 0.35f * textSize;
    const float secondRowOffset = 8.0f * s + iconSize;

    const auto width = [&](const std::string& text) { return measureUiTextWidth(layer.atlas, text, textSize); };
    const auto text = [&](const std::string& value, float x, float y) {
        layer.drawText(value, x, y, textSize, kMmoBagCurrencyTextColor, screenWidth, screenHeight, 1.0f);
    };
    const auto icon = [&](const char* name, float left, float centreY) {
        icons.drawIcon(name, left + iconSize / 2.0f, centreY, iconSize, screenWidth, screenHeight, false, 1.0f);
    };

    const std::string zero = "0";
    // x steps left through each group: number, then gap and icon, then group spacing. For example,
    // at s = 1 with a 10 px wide "0", the copper digit starts at rightEdge - 10 and its icon at
    // rightEdge - 38.
    float x = rightEdge - width(zero);
    text(zero, x, baseline);
    x = x - iconGap - iconSize;
    icon("icon_copper", x, iconCentreY);

    x = x - groupSpacing - width(zero);
    text(zero, x, baseline);
    x = x - iconGap - iconSize;
    icon("icon_silver", x, iconCentreY);

    const std::string gold = std::to_string(money);
    x = x - groupSpacing - width(gold);
    text(gold, x, baseline);
    icon("icon_gold", x - iconGap - iconSize, iconCentreY);

    const std::string diamonds = std::to_string(diamondBalance);
    // The diamond row starts again from rightEdge, so it lines up with the copper digit rather
    // than with the gold amount.
    const float diamondX = rightEdge - width(diamonds);
    text(diamonds, diamondX, baseline + secondRowOffset);
    icon("icon_diamond", diamondX - iconGap - iconSize, iconCentreY + secondRowOffset);
}

} // namespace vendrel::systems::hud
