/*
 * Draws a player's nameplate: the entity's Transform position is lifted 1.2 units and projected by
 * projectUnoccludedOverheadAnchor, which gives the screen point and the distance scale. The name
 * is drawn centred on that point and the health bar under it, both sized by that one scale.
 */
#include "game/hud/PlayerNameplate.h"

#include "engine/ecs/Components.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/HudText.h"
#include "engine/systems/hud/WorldHealthBar.h"
#include "engine/systems/hud/WorldOverlayPalette.h"

namespace vendrel::systems::hud {

namespace {

// World units above the Transform position.
constexpr float kNameplateLift = 1.2f;

// A 40 s x 3 s bar 4 s under the name's baseline: shadow, frame, track, fill.
void drawNameplateBar(UITextSystem& layer, const OverheadAnchorScreen& at, const OverheadHealthReading& reading,
                      float alpha, uint32_t w, uint32_t h)
{
    const float s = at.scale;
    // The ratio comes from worldHealthBarRatio; only a ratio above 0 draws the fill.
    const float ratio = worldHealthBarRatio(reading.current, reading.maximum);
    const float barW = 40.0f * s;
    const float barH = 3.0f * s;
    // Centred on the anchor: x0 is half of the 40-unit width to the left.
    const float x0 = at.x - 20.0f * s;
    const float y0 = at.y + 4.0f * s;
    // The frame pads the bar by p on every side: at s = 1 a 43 x 6 frame around a 40 x 3 bar, with
    // the shadow offset 2 units at 55% alpha.
    const float p = 1.5f * s;
    layer.drawRect(x0 - p + 2.0f * s, y0 - p + 2.0f * s, barW + 3.0f * s, 6.0f * s, kOutlinedTextOutlineColor, w, h,
                   alpha * 0.55f, false, 6.0f);
    layer.drawRect(x0 - p, y0 - p, barW + 3.0f * s, 6.0f * s, kOutlinedTextOutlineColor, w, h, alpha, false, 6.0f);
    layer.drawRect(x0, y0, barW, barH, kWorldHealthBarBackgroundColor, w, h, alpha * 0.8f, false, 6.0f);
    if (ratio > 0.0f) {
        layer.drawRect(x0, y0, barW * ratio, barH, worldHealthBarFillColor(ratio), w, h, alpha, false, 6.0f);
    }
}

} // namespace

void drawPlayerNameplateAtEntity(UITextSystem& layer, ecs::Registry& registry, uint32_t entity,
                                 std::string_view name, const OverheadHealthReading* reading,
                                 const OverheadViewContext& view, float alpha)
{
    if (entity == 0 || !registry.hasComponent<ecs::Transform>(entity)) {
        return;
    }
    const core::Vec3 point =
        registry.getComponent<ecs::Transform>(entity).position + core::Vec3{0.0f, kNameplateLift, 0.0f};
    OverheadAnchorScreen at;
    // !(alpha > 0) also rejects a NaN alpha.
    if (!projectUnoccludedOverheadAnchor(view, point, at) || !(alpha > 0.0f)) {
        return;
    }
    const float s = at.scale;
    if (!name.empty()) {
        const float size = 14.0f * s;
        // Measured at the scaled size, so the name stays centred at any distance.
        const float width = measureUiTextWidth(layer.atlas, name, size);
        drawOutlinedText(layer, name, at.x - width / 2.0f, at.y, size, kPlayerNameTagColor, view.screenWidth,
                         view.screenHeight, alpha, s);
    }
    // A null reading or a maximum not above 0 draws the name alone.
    if (reading != nullptr && reading->maximum > 0.0f) {
        drawNameplateBar(layer, at, *reading, alpha, view.screenWidth, view.screenHeight);
    }
}

} // namespace vendrel::systems::hud
