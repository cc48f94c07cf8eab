#pragma once

// Poses every skinned character once per gameplay update: advances its clip (and the clip it fades
// out of), blends the two poses joint by joint along the shorter turn, and writes the joint palette the
// renderer skins with together with the joint globals the held gear hangs on.

#include "engine/core/Math.h"

namespace vendrel::ecs {
class Registry;
struct SkinnedMesh;
} // namespace vendrel::ecs

namespace vendrel::rhi {
class Device;
}

namespace vendrel::systems {

struct SkinningSystem {
    // Every entity with SkinnedMesh and MeshRenderer whose mesh has a clip and joints. The device is
    // not used: the renderer uploads the palette.
    static void update(ecs::Registry& registry, rhi::Device* device, float dt);

    // One character's step; exposed for the benchmark and tests.
    static void advance(ecs::SkinnedMesh& skinned, float dt);
};

// Blend of two Euler triples (Rz * Rx * Ry) by weight w through their quaternions, the short way,
// unwrapped near `from` so the angles do not jump a whole turn against the pose being left.
core::Vec3 blendJointRotation(const core::Vec3& from, const core::Vec3& to, float w);

} // namespace vendrel::systems
