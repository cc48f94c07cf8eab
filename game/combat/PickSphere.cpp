/*
 * Works out where an entity can be picked or hit. Each entity gets a sphere around its Transform
 * position, built from its PickBounds. A per-frame cache lets a walk over many projectiles read
 * each target only once. A ray test keeps the nearest positive entry distance across calls through
 * the caller's bestEntity and bestDistance.
 */
#include "game/combat/PickSphere.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/PickBounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vendrel::systems {

core::Vec3 transformPoint(const core::Mat4& m, const core::Vec3& p)
{
    // Rotation and scale come from the first three columns and translation from indices 12 to 14,
    // following the column-major layout.
    return {m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12],
            m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13],
            m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14]};
}

namespace {

template <typename T>
const T* findComponent(ecs::Registry& registry, uint32_t entity)
{
    ecs::ComponentArray<T>* store = registry.storeOf<T>();
    if (store == nullptr) {
        return nullptr;
    }
    const uint64_t position = store->densePosition(entity);
    return position == ecs::ComponentArray<T>::kEmpty ? nullptr : &store->components[position];
}

PickSphere pickSphereOf(const ecs::Transform& transform, const PickBounds& bounds, float defaultRadius)
{
    PickSphere sphere;
    // The offset is a world-space vector from the position to the transformed bounds centre, so it
    // follows rotation and scale but not later movement.
    sphere.offset = transformPoint(transform.getMatrix(), bounds.center) - transform.position;
    // fabs lets a mirrored axis still enlarge the sphere: scale (1, -3, 2) with bounds radius 0.5
    // gives boundsRadius 1.5.
    const float largestScale = std::max({std::fabs(transform.scale.x), std::fabs(transform.scale.y),
                                         std::fabs(transform.scale.z)});
    sphere.boundsRadius = bounds.radius * largestScale;
    sphere.radius = std::max(sphere.boundsRadius, defaultRadius);
    sphere.fromBounds = true;
    return sphere;
}

// The comparison is bitwise, so -0 and 0 differ and a NaN matches itself; a differing -0 only
// costs one recompute.
bool sameBits(const core::Vec3& a, const core::Vec3& b) { return std::memcmp(&a, &b, sizeof(core::Vec3)) == 0; }

} // namespace

PickSphere resolvePickSphere(ecs::Registry& registry, uint32_t entity, float defaultRadius)
{
    const ecs::Transform* transform = findComponent<ecs::Transform>(registry, entity);
    const PickBounds* bounds = findComponent<PickBounds>(registry, entity);
    if (transform == nullptr || bounds == nullptr) {
        PickSphere sphere;
        sphere.radius = defaultRadius;
        sphere.boundsRadius = defaultRadius;
        return sphere;
    }
    return pickSphereOf(*transform, *bounds, defaultRadius);
}

void PickCentreCache::clear()
{
    // Advancing the frame makes every slot stale at once without touching any of them.
    if (++frame == 0) { // wrapped: forget every slot rather than trust a stale stamp
        slots.assign(slots.size(), Slot{});
        frame = 1;
    }
}

const PickCentreCache::Entry& PickCentreCache::fill(ecs::Registry& registry, uint32_t entity)
{
    const uint32_t index = ecs::entityIndex(entity);
    if (index >= slots.size()) {
        // New slots have frame 0, so they count as never filled.
        slots.resize(index + 1);
    }
    Slot& slot = slots[index];
    // Stored inputs are reused only if this same handle filled the slot before.
    const bool sameEntity = slot.entity == entity && slot.frame != 0;
    slot.entity = entity;
    slot.frame = frame;
    const ecs::Transform* transform = findComponent<ecs::Transform>(registry, entity);
    const PickBounds* bounds = transform != nullptr ? findComponent<PickBounds>(registry, entity) : nullptr;
    if (transform == nullptr) {
        slot.entry = Entry{};
        return slot.entry;
    }
    slot.entry.hasTransform = true;
    slot.entry.position = transform->position;
    if (bounds == nullptr) {
        // Without bounds, the sphere is reset with fromBounds clear, so a later fill always
        // recomputes it.
        slot.entry.sphere = PickSphere{};
        return slot.entry;
    }
    // The sphere depends on rotation, scale and bounds alone: a target that only moved keeps it, without
    // the rotation's sines and cosines.
    const bool unchanged = sameEntity && slot.entry.sphere.fromBounds && sameBits(slot.rotation, transform->rotation) &&
                           sameBits(slot.scale, transform->scale) && sameBits(slot.boundsCenter, bounds->center) &&
                           std::memcmp(&slot.boundsRadius, &bounds->radius, sizeof(float)) == 0;
    if (!unchanged) {
        // A default radius of 0 makes radius equal the scaled bounds radius.
        slot.entry.sphere = pickSphereOf(*transform, *bounds, 0.0f);
        slot.rotation = transform->rotation;
        slot.scale = transform->scale;
        slot.boundsCenter = bounds->center;
        slot.boundsRadius = bounds->radius;
    }
    return slot.entry;
}

float rayEntryDistance(const core::Vec3& origin, const core::Vec3& direction, const core::Vec3& centre,
                       float radius)
{
    const core::Vec3 c = origin - centre;
    const float b = core::dot(direction, c);
    // With a unit direction, d is the quarter discriminant of t² + 2bt + (|c|² - r²). A point 5
    // units before the centre of a radius-1 sphere gives b = -5, d = 25 - 24 = 1 and t = 4.
    const float d = b * b - (core::dot(c, c) - radius * radius);
    if (d < 0.0f) {
        return -1.0f;
    }
    const float t = -b - std::sqrt(d);
    // Only the near root is used. A non-positive value means the origin is inside the sphere or
    // the sphere lies behind, and both are reported as a miss.
    return t > 0.0f ? t : -1.0f;
}

void raySphereTest(ecs::Registry& registry, uint32_t entity, float radius, const core::Vec3& origin,
                   const core::Vec3& direction, uint32_t& bestEntity, float& bestDistance,
                   const core::Vec3& centreOffset)
{
    // Handle 0 is treated as no entity and skipped.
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
