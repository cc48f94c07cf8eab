#pragma once

// The engine's component types. Defaults are what a lookup of a missing component returns.

#include "engine/animation/Skeleton.h"
#include "engine/asset/AnimationClip.h"
#include "engine/asset/SkinData.h"
#include "engine/core/Array.h"
#include "engine/core/Math.h"
#include "engine/core/MeshData.h"
#include "engine/rhi/Device.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vendrel::ecs {

struct Transform {
    core::Vec3 position;
    core::Vec3 rotation; // Euler radians: x pitch, y yaw, z roll
    core::Vec3 scale{1.0f, 1.0f, 1.0f};

    // T * Rz * Rx * Ry * S for column vectors: scale acts first, then Y, X, Z rotations, then the
    // translation.
    core::Mat4 getMatrix() const
    {
        const float sx = std::sin(rotation.x), cx = std::cos(rotation.x);
        const float sy = std::sin(rotation.y), cy = std::cos(rotation.y);
        const float sz = std::sin(rotation.z), cz = std::cos(rotation.z);
        // R = Rz * Rx * Ry written out; columns are the rotated basis axes.
        core::Mat4 m;
        m.m[0] = (cz * cy - sz * sx * sy) * scale.x;
        m.m[1] = (sz * cy + cz * sx * sy) * scale.x;
        m.m[2] = (-cx * sy) * scale.x;
        m.m[3] = 0.0f;
        m.m[4] = (-sz * cx) * scale.y;
        m.m[5] = (cz * cx) * scale.y;
        m.m[6] = sx * scale.y;
        m.m[7] = 0.0f;
        m.m[8] = (cz * sy + sz * sx * cy) * scale.z;
        m.m[9] = (sz * sy - cz * sx * cy) * scale.z;
        m.m[10] = (cx * cy) * scale.z;
        m.m[11] = 0.0f;
        m.m[12] = position.x;
        m.m[13] = position.y;
        m.m[14] = position.z;
        m.m[15] = 1.0f;
        return m;
    }
};

struct SubMeshDraw {
    SubMeshDraw() = default;
    SubMeshDraw(uint32_t first, uint32_t count, std::shared_ptr<rhi::Material> drawnWith)
        : firstIndex(first), indexCount(count), material(std::move(drawnWith))
    {
    }

    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    std::shared_ptr<rhi::Material> material;
    // A sphere around this range's triangles in the mesh's own space, so the opaque pass can cull and
    // light a piece of a large mesh on its own. Radius <= 0: only the whole mesh's bounds are known.
    core::Vec3 boundsCenter;
    float boundsRadius = 0.0f;
};

struct MeshLayer {
    std::shared_ptr<rhi::Buffer> vertexBuffer;
    std::shared_ptr<rhi::Buffer> indexBuffer;
    uint32_t indexCount = 0;
    std::shared_ptr<rhi::Material> material;
    std::vector<SubMeshDraw> subMeshes;
};

// What the renderer draws for one entity. Never drawn without a uniform buffer.
struct MeshRenderer {
    std::shared_ptr<rhi::Buffer> vertexBuffer;
    std::shared_ptr<rhi::Buffer> indexBuffer;
    std::shared_ptr<rhi::Buffer> uniformBuffer;
    uint32_t indexCount = 0; // drawn when subMeshes is empty
    std::vector<MeshLayer> layers;
    std::vector<core::Mat4> instanceTransforms; // empty: one instance with the entity's Transform
    std::shared_ptr<rhi::Material> material;    // bound when subMeshes is empty
    std::vector<SubMeshDraw> subMeshes;
    bool isWater = false;
    bool isSky = false;
    bool isRain = false;
    bool unlit = false;
    bool isText = false;
    bool isUi = false;
    bool isCursor = false;
    int32_t uiSortOrder = 0;
    uint32_t blendMode = 0; // 0 opaque, 1 alpha, 2 additive
    float boundingRadius = 1.5f;
    bool castsShadow = true;
    bool showOnMap = true;
    uint8_t shaderFlag = 0;
    float maxDrawDistance = 0.0f; // <= 0: unlimited
    core::Vec3 instanceBoundsCenter;
    float instanceBoundsRadius = 0.0f; // <= 0: never culled
    std::shared_ptr<rhi::Buffer> spriteInstanceBuffer;
    uint32_t spriteInstanceCount = 0;
    bool isSpriteInstanced = false;
};

// A skinned character's animation state. Clip pointers point into `library`, which it co-owns.
struct SkinnedMesh {
    animation::Skeleton skeleton;
    std::shared_ptr<asset::AnimationLibrary> library;
    core::Array<core::Vertex> skinVertices;
    core::Array<asset::SkinVertexWeights> vertexWeights;
    const asset::AnimationClip* currentClip = nullptr;
    const asset::AnimationClip* previousClip = nullptr;
    std::string clipName;
    float time = 0.0f;
    float previousTime = 0.0f;
    float blendWeight = 1.0f;
    float blendDuration = 0.0f;
    float speed = 1.0f;
    animation::Pose pose;
    animation::Pose previousPose;
    animation::Pose blendedPose;
    std::vector<core::Mat4> palette;       // skinning matrices of blendedPose
    std::vector<core::Mat4> jointMatrices; // joint globals of blendedPose

    // Switches to the first clip of that name with a cross-fade of blendSeconds. The current clip's
    // name, a null library or an unknown name change nothing.
    void play(const std::string& name, float blendSeconds)
    {
        if (name == clipName || !library) {
            return;
        }
        const asset::AnimationClip* found = nullptr;
        for (const asset::AnimationClip& clip : library->clips) {
            if (clip.name == name) {
                found = &clip;
                break;
            }
        }
        if (!found) {
            return;
        }
        previousClip = currentClip;
        previousTime = time;
        currentClip = found;
        clipName = name;
        time = 0.0f;
        if (previousClip) {
            blendDuration = blendSeconds;
            blendWeight = blendSeconds > 0.0f ? 0.0f : 1.0f;
        } else {
            blendWeight = 1.0f;
            blendDuration = 0.0f;
        }
    }
};

struct Light {
    core::Vec3 color{1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    uint32_t type = 0; // 0 directional, 1 point
    float range = 10.0f;
};

struct Camera {
    float fovRadians = 1.047f;
    float nearPlane = 0.1f;
    float farPlane = 100.0f;
    bool primary = false; // kept for the game's camera set-up; nothing reads it
};

struct CameraControllerComponent {
    float yawDegrees = -90.0f;
    float pitchDegrees = 0.0f;
    float radius = 12.0f;
    core::Vec3 pivot{0.0f, 2.0f, 0.0f}; // kept for the game's camera set-up; nothing reads it
    core::Vec3 targetOffset;
    float smoothing = 0.5f; // kept for the game's camera set-up; nothing reads it
    bool freeCam = false;
};

struct Health {
    float current = 100.0f;
    float max = 100.0f;
};

struct VegetationLodMesh {
    std::shared_ptr<rhi::Buffer> vertexBuffer;
    std::shared_ptr<rhi::Buffer> indexBuffer;
    uint32_t indexCount = 0;
    std::vector<SubMeshDraw> subMeshes;
    std::shared_ptr<rhi::Material> material;
    // Set when no back face of the level can show: its surface is closed and wound outward, and no
    // instance of the batch mirrors it. The renderer then culls its back faces.
    bool cullBackFaces = false;
};

// One chunk of instanced scenery; drawn only with a uniform buffer, an instance buffer and instances.
struct InstancedVegetationBatch {
    VegetationLodMesh lods[3];
    float lodDistances[3] = {0.0f, 0.0f, 0.0f};
    int32_t lodCount = 1;
    std::shared_ptr<rhi::Buffer> instanceBuffer; // one Mat4 per instance
    uint32_t instanceCount = 0;
    std::shared_ptr<rhi::Buffer> uniformBuffer;
    core::Vec3 boundsCenter;
    float boundsRadius = 0.0f;
    float maxDrawDistance = 0.0f; // <= 0: unlimited
    bool castsShadow = true;
    // Per instance, for culling them one by one: its matrix and a world sphere (centre xyz, radius w)
    // holding its model. Unless both are as long as instanceCount, the batch is drawn whole.
    std::vector<core::Mat4> instanceMatrices;
    std::vector<core::Vec4> instanceSpheres;
};

} // namespace vendrel::ecs
