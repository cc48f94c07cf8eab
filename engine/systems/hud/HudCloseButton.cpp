/*
 * Draws the modal close button as stacked circles followed by two crossing round-capped strokes.
 * Each append paints over the ones before it. Every size is a fraction of the diameter, which
 * grows by 8% when the button is hovered.
 */
#include "engine/systems/hud/HudCloseButton.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/UiQuadBuilders.h"
#include "engine/systems/hud/HudPalette.h"

namespace vendrel::systems::hud {

void drawHudCloseButton(UITextSystem& layer, const HudCloseButtonDisc& disc, bool hovered, uint32_t screenWidth,
                        uint32_t screenHeight)
{
    if (layer.batchEntity == 0 || screenWidth == 0 || screenHeight == 0) {
        return;
    }
    const float d = hovered ? disc.diameter * 1.08f : disc.diameter;
    const float cx = disc.centerX;
    const float cy = disc.centerY;
    // The shadow sits 7% of the diameter lower, at alpha 0.45. With d = 40 it is 2.8 px below the
    // centre.
    layer.drawCircle(cx, cy + 0.07f * d, 0.5f * d, kHudCloseButtonShadowColor, screenWidth, screenHeight, 0.45f);
    layer.drawCircle(cx, cy, 0.5f * d, kHudCloseButtonRimColor, screenWidth, screenHeight, 1.0f);
    layer.drawCircle(cx, cy, 0.43f * d, kHudCloseButtonBevelColor, screenWidth, screenHeight, 1.0f);
    // The face is raised by 3% of d, so more of the bevel ring shows below it than above.
    layer.drawCircle(cx, cy - 0.03f * d, 0.40f * d, hovered ? kHudCloseButtonFaceHoverColor : kHudCloseButtonFaceColor,
                     screenWidth, screenHeight, 1.0f);
    // Each stroke runs from -arm to +arm on both axes. With d = 40 it goes from (cx - 6.4, cy -
    // 6.4) to (cx + 6.4, cy + 6.4) and is 4.4 px thick.
    const float arm = 0.16f * d;
    const float thickness = 0.11f * d;
    appendUiRoundCappedLineQuad(layer.vertices, cx - arm, cy - arm, cx + arm, cy + arm, thickness,
                                kHudCloseButtonCrossColor, screenWidth, screenHeight, 1.0f);
    appendUiRoundCappedLineQuad(layer.vertices, cx - arm, cy + arm, cx + arm, cy - arm, thickness,
                                kHudCloseButtonCrossColor, screenWidth, screenHeight, 1.0f);
}

} // namespace vendrel::systems::hud
