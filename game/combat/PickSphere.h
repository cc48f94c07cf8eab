#pragma once

#include "engine/core/Math.h"
#include "engine/ecs/Entity.h"

#include <cstdint>
#include <vector>

namespace vendrel::ecs {
class Registry;
}

namespace vendrel::systems {

// An entity's pick sphere relative to its position.
struct PickSphere {
    core::Vec3 offset;         // world space, from the entity's Transform position to the sphere's centre
    float radius = 0.0f;       // the radius to test with: the larger of boundsRadius and the default
    float boundsRadius = 0.0f; // the scaled PickBounds radius; the default radius without bounds
    bool fromBounds = false;   // the entity has PickBounds and a Transform
};

inline float distanceSquared(const core::Vec3& a, const core::Vec3& b)
{
    const core::Vec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// The column-major matrix applied to a point (w = 1).
core::Vec3 transformPoint(const core::Mat4& matrix, const core::Vec3& point);

// With PickBounds and a Transform: the Transform matrix applied to the bounds' centre, minus the
// position; boundsRadius is the bounds' radius times the largest scale axis and radius the larger of it
// and `defaultRadius`. Otherwise a zero offset and `defaultRadius` for both radii, with `fromBounds`
// clear.
PickSphere resolvePickSphere(ecs::Registry& registry, uint32_t entity, float defaultRadius);

// Targets' aim points for one walk over projectiles: many projectiles share a few targets, so each
// target's Transform and pick sphere are read once per frame, and the sphere is computed again only
// when the target's rotation, scale or bounds changed. Valid while no Transform or PickBounds changes;
// clear it at the start of every walk.
class PickCentreCache {
public:
    struct Entry {
        bool hasTransform = false; // false: the target is gone (no Transform), the rest is unset
        core::Vec3 position;       // the target's Transform position
        PickSphere sphere;         // resolvePickSphere with a zero default radius
    };

    void clear();
    const Entry& lookup(ecs::Registry& registry, uint32_t entity)
    {
        const uint32_t index = ecs::entityIndex(entity);
        if (index < slots.size() && slots[index].frame == frame && slots[index].entity == entity) {
            return slots[index].entry; // the walk's usual case: a target seen earlier this frame
        }
        return fill(registry, entity);
    }

private:
    struct Slot {
        uint32_t entity = 0; // whole handle, so a reused index is not mistaken for the old target
        uint32_t frame = 0;  // 0: never filled
        Entry entry;
        // What `entry.sphere` was computed from, kept across walks.
        core::Vec3 rotation;
        core::Vec3 scale;
        core::Vec3 boundsCenter;
        float boundsRadius = 0.0f;
    };
    // Reads the target and fills its slot for this frame.
    const Entry& fill(ecs::Registry& registry, uint32_t entity);

    std::vector<Slot> slots; // by entity index
    uint32_t frame = 1;
};

// The ray (unit `direction`) against the sphere of `radius` around the entity's position plus
// `centreOffset`. The entity becomes `bestEntity` when the entry distance is positive and strictly
// below `bestDistance` (which then takes it): a ray starting inside the sphere misses, and on an equal
// distance the earlier candidate stays. An entity without a Transform is never hit.
void raySphereTest(ecs::Registry& registry, uint32_t entity, float radius, const core::Vec3& origin,
                   const core::Vec3& direction, uint32_t& bestEntity, float& bestDistance,
                   const core::Vec3& centreOffset);

// The entry distance of the ray into the sphere, or -1 when it misses or starts inside.
float rayEntryDistance(const core::Vec3& origin, const core::Vec3& direction, const core::Vec3& centre,
                       float radius);

} // namespace vendrel::systems
