#pragma once

// Per-frame views of the registry that the passes share.

#include "engine/core/Math.h"
#include "engine/ecs/Components.h"
#include "engine/renderer/ClusterTypes.h"

namespace vendrel::renderer {

struct ViewFrustum {
    core::Vec3 origin;
    core::Vec3 forward{1.0f, 0.0f, 0.0f};
    core::Vec3 right{0.0f, 0.0f, 1.0f};
    core::Vec3 up{0.0f, 1.0f, 0.0f};
    float tanHalfFovY = 0.0f;
    float aspect = 1.0f;
    float nearPlane = kCameraNearPlane;
    float farPlane = kCameraFarPlane;
};

struct FrameCamera {
    core::Mat4 view;       // world to view, right-handed, looking along -Z
    core::Mat4 projection; // view to clip, depth 0 to 1, no Y flip
    core::Vec3 position;
    ViewFrustum frustum;
};

// The frame's sun; the defaults stand when the scene has no directional light.
struct FrameLights {
    ecs::Light sunLight{{1.0f, 1.0f, 1.0f}, 1.0f, 0, 10.0f};
    ecs::Transform sunTransform{{2.0f, 20.0f, 5.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};
    bool hasSun = false;
};

struct ShadowCasterView {
    ViewFrustum frustum;
    core::Mat4 lightSpace;
};

} // namespace vendrel::renderer
