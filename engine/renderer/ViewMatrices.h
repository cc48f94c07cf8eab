#pragma once

// Right-handed view and projection matrices shared by the renderer's fixed cameras (icons, UI
// model previews, the top-down map). Depth runs 0 to 1 and there is no Y flip.

#include "engine/core/Math.h"

#include <cmath>

namespace vendrel::renderer {

// World to view from `eye` along `forward`: rows right, up, -forward. A direction of length 1e-5 or
// less is left unnormalised (Vec3::normalize), so a degenerate camera stays finite.
inline core::Mat4 lookAlongRightHanded(const core::Vec3& eye, const core::Vec3& forward, const core::Vec3& up)
{
    const core::Vec3 f = forward.normalize();
    const core::Vec3 r = core::cross(f, up).normalize();
    const core::Vec3 u = core::cross(r, f);
    core::Mat4 view;
    view.at(0, 0) = r.x;
    view.at(0, 1) = r.y;
    view.at(0, 2) = r.z;
    view.at(1, 0) = u.x;
    view.at(1, 1) = u.y;
    view.at(1, 2) = u.z;
    view.at(2, 0) = -f.x;
    view.at(2, 1) = -f.y;
    view.at(2, 2) = -f.z;
    view.at(0, 3) = -core::dot(r, eye);
    view.at(1, 3) = -core::dot(u, eye);
    view.at(2, 3) = core::dot(f, eye);
    return view;
}

// World to view looking from `eye` towards `target`.
inline core::Mat4 lookAtRightHanded(const core::Vec3& eye, const core::Vec3& target, const core::Vec3& up)
{
    return lookAlongRightHanded(eye, target - eye, up);
}

// The tangent of half the vertical field of view, from the field of view in degrees.
inline float tanHalfFovY(float fieldOfViewDegrees) { return std::tan(0.5f * fieldOfViewDegrees * 0.017453292f); }

// View to clip with view depth `nearPlane` at 0 and `farPlane` at 1; `tanHalfFovY` is the tangent of
// half the vertical field of view.
inline core::Mat4 perspectiveRightHanded(float tanHalfFovY, float aspect, float nearPlane, float farPlane)
{
    core::Mat4 p;
    for (float& value : p.m) {
        value = 0.0f;
    }
    p.at(0, 0) = 1.0f / (aspect * tanHalfFovY);
    p.at(1, 1) = 1.0f / tanHalfFovY;
    p.at(2, 2) = farPlane / (nearPlane - farPlane);
    p.at(3, 2) = -1.0f;
    p.at(2, 3) = nearPlane * farPlane / (nearPlane - farPlane);
    return p;
}

} // namespace vendrel::renderer
