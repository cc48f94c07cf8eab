/*
 * Draws a player's overhead name and health bar. The entity's Transform gives a point above its
 * head, and projectOverheadAnchor turns that point into a screen anchor. overheadTagScale then
 * sizes both parts for that anchor's depth.
 */
#include "engine/systems/hud/PlayerNameplate.h"

#include "engine/ecs/Components.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/HudText.h"
#include "engine/systems/hud/WorldHealthBar.h"

namespace vendrel::systems::hud {

void drawPlayerNameplateAtEntity(UITextSystem& layer, ecs::Registry& registry, uint32_t entity,
                                 std::string_view name, const OverheadHealthReading* reading,
                                 const OverheadViewContext& view, float alpha)
{
    // The negated comparison also rejects a NaN alpha.
    if (!(alpha > 0.0f) || view.viewProjection == nullptr || entity == 0 ||
        !registry.hasComponent<ecs::Transform>(entity)) {
        return;
    }
    const ecs::Transform& transform = registry.getComponent<ecs::Transform>(entity);
    // The offset follows the vertical scale, so an entity scaled 2 in y gets its tag 4.4 units up.
    const core::Vec3 point = transform.position + core::Vec3{0.0f, 2.2f * transform.scale.y, 0.0f};
    const OverheadAnchor anchor = projectOverheadAnchor(*view.viewProjection, point, view.screenWidth,
                                                        view.screenHeight);
    if (!anchor.visible) {
        return;
    }
    const float s = overheadTagScale(view, anchor.clipW);
    if (!name.empty()) {
        const float size = 15.0f * s;
        const float width = measureUiTextWidth(layer.atlas, name, size);
        // Subtracting half the measured width centres the name on the anchor's x.
        drawOutlinedText(layer, name, anchor.x - width / 2.0f, anchor.y, size, kChartIvory, view.screenWidth,
                         view.screenHeight, alpha, s);
    }
    if (reading != nullptr) {
        // The bar uses the same anchor, scale and alpha as the name and is placed 10 s lower.
        drawWorldHealthBar(layer, anchor.x, anchor.y, s, worldHealthBarRatio(reading->current, reading->maximum),
                           view.screenWidth, view.screenHeight, alpha);
    }
}

} // namespace vendrel::systems::hud
