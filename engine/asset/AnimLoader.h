#pragma once

// Entry point of the clip loaders and the engine's quaternion-to-Euler rules.
// Euler triples (x, y, z) are radians for the rotation Rz(z) * Rx(x) * Ry(y) on column vectors.

#include "engine/asset/AnimationClip.h"
#include "engine/core/Math.h"

#include <string_view>

namespace vendrel::asset {

class AnimLoader {
public:
    // Paths ending in ".glb" or ".gltf" (case-sensitive) go to the glTF importer, every other path
    // to the ANIM text reader. Appends clips; false when the file could not be read at all.
    static bool loadANIM(std::string_view path, AnimationLibrary& library);

    // Among the triples that describe the rotation of `euler` (each component shifted by whole turns,
    // and the flipped triple (pi - x, y + pi, z + pi)), the one nearest `reference`, so that
    // interpolating from `reference` takes the short way. Each component ends within pi of its
    // reference; the unflipped triple wins ties. Non-finite input is returned unchanged.
    static core::Vec3 unwrapEulerNearReference(core::Vec3 euler, core::Vec3 reference);
};

// Quaternion (x, y, z, w) to Euler triple; x lies in [-pi/2, pi/2]. Near x = +-pi/2 the y and z
// turns cannot be told apart and y is taken as 0. The quaternion is used as given (not normalised).
core::Vec3 quaternionToEuler(const core::Vec4& q);

} // namespace vendrel::asset
