/*
 * Puts a debug readout over arrow entities in the registry's ArrowComponent store. The readout
 * gives distance and time to the target plus speed, or speed alone when the arrow has no target
 * with a Transform. drawFlyingArrowDebugLabels walks the store, projects a point above each arrow
 * and centres the text from flyingArrowDebugLabelText there.
 */
#include "game/hud/FlyingArrowDebugLabels.h"

#include "engine/ecs/Components.h"
#include "engine/systems/UiTextLayout.h"
#include "game/hud/OverheadProjection.h"
#include "game/combat/ArrowComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vendrel::systems::hud {

namespace {

constexpr core::Vec3 kFlyingArrowLabelColor{1.0f, 0.85f, 0.3f};
constexpr float kLabelSize = 14.0f;
constexpr float kLabelLift = 0.6f;
constexpr float kHitReach = 2.0f; // an arrow this close to its target hits it

float length(const core::Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

} // namespace

std::string flyingArrowDebugLabelText(ecs::Registry& registry, ecs::Entity entity)
{
    if (!registry.hasComponent<combat::ArrowComponent>(entity) || !registry.hasComponent<ecs::Transform>(entity)) {
        // An entity missing either component gets an empty label.
        return {};
    }
    const combat::ArrowComponent& arrow = registry.getComponent<combat::ArrowComponent>(entity);
    const core::Vec3 position = registry.getComponent<ecs::Transform>(entity).position;
    const float speed = length(arrow.velocity);
    // A target of 0, or a target without a Transform, falls through to the no-target text.
    if (arrow.targetEntity != 0 && registry.hasComponent<ecs::Transform>(arrow.targetEntity)) {
        const float dist = length(registry.getComponent<ecs::Transform>(arrow.targetEntity).position - position);
        // Time until within kHitReach: for example, dist 12 at speed 20 gives (12 - 2) / 20 = 0.5
        // s. An arrow already within reach gives 0, and a near-zero speed reports 0 instead of
        // dividing.
        const float eta = speed > 0.001f ? std::max(dist - kHitReach, 0.0f) / speed : 0.0f;
        char text[96];
        // snprintf cuts an over-long line to the buffer instead of overrunning it.
        std::snprintf(text, sizeof text, "arrow dist=%.2f eta=%.2fs spd=%.1f", static_cast<double>(dist),
                      static_cast<double>(eta), static_cast<double>(speed));
        return text;
    }
    char text[64];
    std::snprintf(text, sizeof text, "arrow no-target spd=%.1f", static_cast<double>(speed));
    return text;
}

void drawFlyingArrowDebugLabels(UITextSystem& layer, ecs::Registry& registry, const core::Mat4& viewProjection,
                                uint32_t screenWidth, uint32_t screenHeight)
{
    // A null store means there are no arrows to label.
    ecs::ComponentArray<combat::ArrowComponent>* arrows = registry.storeOf<combat::ArrowComponent>();
    if (arrows == nullptr) {
        return;
    }
    // Walks the store's entity list directly; the Transform check skips arrows without one.
    for (size_t i = 0; i < arrows->entities.size(); ++i) {
        const ecs::Entity entity = arrows->entities[i];
        if (!registry.hasComponent<ecs::Transform>(entity)) {
            continue;
        }
        const core::Vec3 position = registry.getComponent<ecs::Transform>(entity).position;
        const OverheadAnchor anchor = projectOverheadAnchor(
            viewProjection, position + core::Vec3{0.0f, kLabelLift, 0.0f}, screenWidth, screenHeight);
        if (!anchor.visible) {
            continue;
        }
        const std::string text = flyingArrowDebugLabelText(registry, entity);
        const float width = measureUiTextWidth(layer.atlas, text, kLabelSize);
        layer.drawText(text, anchor.x - width / 2.0f, anchor.y, kLabelSize, kFlyingArrowLabelColor, screenWidth,
                       screenHeight);
    }
}

} // namespace vendrel::systems::hud
