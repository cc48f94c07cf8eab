/*
 * Draws a modal's backdrop in three layers, each over the one before. First a halo at alpha 0.55
 * reaching 15 s past every edge, then the opaque body on the exact rectangle, then the scale-band
 * frame 5 s outside the body, with s being geometry.scale. At s = 2 the halo is 60 px wider and
 * taller than the body.
 */
#include "engine/systems/hud/ModalBackdrop.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/hud/ChartScaleBandFrame.h"
#include "engine/systems/hud/HudPalette.h"

namespace vendrel::systems::hud {

void drawModalBackdrop(UITextSystem& layer, const ModalGeometry& geometry, uint32_t screenWidth,
                       uint32_t screenHeight)
{
    const float s = geometry.scale;
    const float x = geometry.x;
    const float y = geometry.y;
    const float w = geometry.width;
    const float h = geometry.height;
    layer.drawRect(x - 15.0f * s, y - 15.0f * s, w + 30.0f * s, h + 30.0f * s, kModalScorchedHaloColor, screenWidth,
                   screenHeight, 0.55f, false, 14.0f * s);
    layer.drawRect(x, y, w, h, kModalBodyPigment, screenWidth, screenHeight, 1.0f, true, 0.0f);
    drawChartScaleBandFrame(layer, ChartFrameRect{x - 5.0f * s, y - 5.0f * s, w + 10.0f * s, h + 10.0f * s}, s,
                            screenWidth, screenHeight, 1.0f);
}

} // namespace vendrel::systems::hud
