/*
 * Draws developer readouts over arrows in flight. drawFlyingArrowDebugLabels reads the registry's
 * ArrowComponent store directly, pairing entities[i] with components[i]. It skips arrows that lack
 * a Transform or whose point just above projects off screen. For the rest it computes the distance
 * from the launch origin, the speed as the velocity's length and, when the target entity has a
 * Transform, the straight-line time to reach it at the current speed. flyingArrowDebugLabelText
 * turns those numbers into one line of text.
 */
#include "engine/systems/hud/FlyingArrowDebugLabels.h"

#include "engine/ecs/Components.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudText.h"
#include "engine/systems/hud/OverheadProjection.h"
#include "game/combat/ArrowComponent.h"

#include <cmath>
#include <cstdio>

namespace vendrel::systems::hud {

namespace {

constexpr core::Vec3 kFlyingArrowLabelColor{1.0f, 0.9f, 0.3f};

float length(const core::Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

} // namespace

std::string flyingArrowDebugLabelText(float distanceMetres, float arrivalSeconds, bool hasArrival, float speed)
{
    // 96 bytes holds three one-decimal values of ordinary size. snprintf truncates instead of
    // writing past the buffer if a value is extreme.
    char text[96];
    if (hasArrival) {
        std::snprintf(text, sizeof text, "%.1f m  %.1f s  %.1f m/s", static_cast<double>(distanceMetres),
                      static_cast<double>(arrivalSeconds), static_cast<double>(speed));
    } else {
        std::snprintf(text, sizeof text, "%.1f m  - s  %.1f m/s", static_cast<double>(distanceMetres),
                      static_cast<double>(speed));
    }
    return text;
}

void drawFlyingArrowDebugLabels(UITextSystem& layer, ecs::Registry& registry, const core::Mat4& viewProjection,
                                uint32_t screenWidth, uint32_t screenHeight)
{
    // Returns at once when the registry has no store for ArrowComponent.
    ecs::ComponentArray<combat::ArrowComponent>* arrows = registry.storeOf<combat::ArrowComponent>();
    if (arrows == nullptr) {
        return;
    }
    constexpr float kSize = 12.0f;
    // Index i addresses the store's two parallel arrays, entities and components, which must stay
    // in step.
    for (size_t i = 0; i < arrows->entities.size(); ++i) {
        const ecs::Entity entity = arrows->entities[i];
        if (!registry.hasComponent<ecs::Transform>(entity)) {
            continue;
        }
        const combat::ArrowComponent& arrow = arrows->components[i];
        const core::Vec3 position = registry.getComponent<ecs::Transform>(entity).position;
        const OverheadAnchor anchor = projectOverheadAnchor(
            viewProjection, position + core::Vec3{0.0f, 0.3f, 0.0f}, screenWidth, screenHeight);
        if (!anchor.visible) {
            continue;
        }
        const float speed = length(arrow.velocity);
        bool hasArrival = false;
        float arrival = 0.0f;
        // Target 0 counts as no target, and the speed check keeps the division below from dividing
        // by zero. The arrival time ignores any motion of the target: a target 12 m away at 24 m/s
        // gives 0.5 s.
        if (arrow.targetEntity != 0 && speed > 0.0f && registry.hasComponent<ecs::Transform>(arrow.targetEntity)) {
            hasArrival = true;
            arrival = length(registry.getComponent<ecs::Transform>(arrow.targetEntity).position - position) / speed;
        }
        // Distance is measured in a straight line from the launch origin, not along the flight
        // path.
        const std::string text = flyingArrowDebugLabelText(length(position - arrow.origin), arrival, hasArrival, speed);
        const float width = measureUiTextWidth(layer.atlas, text, kSize);
        drawOutlinedText(layer, text, anchor.x - width / 2.0f, anchor.y, kSize, kFlyingArrowLabelColor, screenWidth,
                         screenHeight, 1.0f, 1.0f);
    }
}

} // namespace vendrel::systems::hud
