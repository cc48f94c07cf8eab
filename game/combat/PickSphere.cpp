#include "game/combat/PickSphere.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/PickBounds.h"

#include <algorithm>
#include <cmath>

namespace vendrel::systems {

core::Vec3 transformPoint(const core::Mat4& m, const core::Vec3& p)
{
    return {m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12],
            m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13],
            m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14]};
}

PickSphere resolvePickSphere(ecs::Registry& registry, uint32_t entity, float fallbackRadius)
{
    PickSphere sphere;
    sphere.radius = fallbackRadius;
    sphere.secondaryRadius = fallbackRadius;
    if (!registry.hasComponent<PickBounds>(entity) || !registry.hasComponent<ecs::Transform>(entity)) {
        return sphere;
    }
    const ecs::Transform& transform = registry.getComponent<ecs::Transform>(entity);
    const PickBounds& bounds = registry.getComponent<PickBounds>(entity);
    sphere.centerOffset = transformPoint(transform.getMatrix(), bounds.center) - transform.position;
    const float largestScale = std::max({std::fabs(transform.scale.x), std::fabs(transform.scale.y),
                                         std::fabs(transform.scale.z)});
    sphere.radius = bounds.radius * largestScale;
    sphere.secondaryRadius = sphere.radius;
    sphere.found = true;
    return sphere;
}

void PickCentreCache::clear()
{
    if (++frame == 0) { // wrapped: forget every slot rather than trust a stale stamp
        slots.assign(slots.size(), Slot{});
        frame = 1;
    }
}

const PickCentreCache::Entry& PickCentreCache::lookup(ecs::Registry& registry, uint32_t entity)
{
    const uint32_t index = ecs::entityIndex(entity);
    if (index >= slots.size()) {
        slots.resize(index + 1);
    }
    Slot& slot = slots[index];
    if (slot.frame == frame && slot.entity == entity) {
        return slot.entry;
    }
    slot.entity = entity;
    slot.frame = frame;
    slot.entry = Entry{};
    if (registry.hasComponent<ecs::Transform>(entity)) {
        slot.entry.hasTransform = true;
        slot.entry.position = registry.getComponent<ecs::Transform>(entity).position;
        slot.entry.sphere = resolvePickSphere(registry, entity, 0.0f);
    }
    return slot.entry;
}

float rayEntryDistance(const core::Vec3& origin, const core::Vec3& direction, const core::Vec3& centre,
                       float radius)
{
    const core::Vec3 c = origin - centre;
    const float b = core::dot(direction, c);
    const float d = b * b - (core::dot(c, c) - radius * radius);
    if (d < 0.0f) {
        return -1.0f;
    }
    const float t = -b - std::sqrt(d);
    return t > 0.0f ? t : -1.0f;
}

void raySphereTest(ecs::Registry& registry, uint32_t entity, float radius, const core::Vec3& origin,
                   const core::Vec3& direction, uint32_t& bestEntity, float& bestDistance,
                   const core::Vec3& centreOffset)
{
    if (entity == 0 || !registry.hasComponent<ecs::Transform>(entity)) {
        return;
    }
    const core::Vec3 centre = registry.getComponent<ecs::Transform>(entity).position + centreOffset;
    const float t = rayEntryDistance(origin, direction, centre, radius);
    if (t > 0.0f && t < bestDistance) {
        bestEntity = entity;
        bestDistance = t;
    }
}

} // namespace vendrel::systems
