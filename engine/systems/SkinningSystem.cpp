/*
 * Steps skinned characters and cross-fades between clips. advance moves the current clip's time,
 * and during a fade the previous clip's too. It samples each clip onto a pose reset to the
 * skeleton's rest angles and blends the two poses joint by joint through quaternions. The result
 * goes to computeSkinningMatrices to fill the palette and joint matrices. update walks each entity
 * holding both a SkinnedMesh and a MeshRenderer and advances it by the same dt.
 */
#include "engine/systems/SkinningSystem.h"

#include "engine/asset/AnimLoader.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/ecs/View.h"

#include <algorithm>
#include <cmath>

namespace vendrel::systems {

namespace {

struct Quat {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

// Hamilton product a * b.
Quat multiply(const Quat& a, const Quat& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// q = qz * qx * qy, matching the joint rotation Rz * Rx * Ry.
Quat fromEuler(const core::Vec3& e)
{
    const Quat qx{std::sin(e.x * 0.5f), 0.0f, 0.0f, std::cos(e.x * 0.5f)};
    const Quat qy{0.0f, std::sin(e.y * 0.5f), 0.0f, std::cos(e.y * 0.5f)};
    const Quat qz{0.0f, 0.0f, std::sin(e.z * 0.5f), std::cos(e.z * 0.5f)};
    return multiply(multiply(qz, qx), qy);
}

// Inverse of fromEuler. x comes from the asin term, clamped so rounding past plus or minus 1
// cannot give NaN; y and z come from atan2.
core::Vec3 toEuler(const Quat& q)
{
    const float x = std::asin(std::clamp(2.0f * (q.w * q.x + q.y * q.z), -1.0f, 1.0f));
    // Near x = ±90° the y and z axes line up, so only their sum is defined: y is set to 0 and the
    // whole turn goes into z.
    if (std::cos(x) > 0.0001f) {
        const float y = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        const float z = std::atan2(-2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
        return {x, y, z};
    }
    return {x, 0.0f, std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.y * q.y + q.z * q.z))};
}

// Only the first pose.eulers.size() joints are set, and joints without a rest angle get zero.
void resetToBind(const animation::Skeleton& skeleton, animation::Pose& pose)
{
    const size_t joints = pose.eulers.size();
    for (size_t j = 0; j < joints; ++j) {
        pose.eulers[j] = j < skeleton.restEulers.size() ? skeleton.restEulers[j] : core::Vec3{};
    }
    pose.rootY = 0.0f;
}

} // namespace

core::Vec3 blendJointRotation(const core::Vec3& from, const core::Vec3& to, float w)
{
    const Quat qp = fromEuler(from);
    Quat qc = fromEuler(to);
    // q and -q are the same rotation, so flipping on a negative dot product makes the blend take
    // the shorter arc.
    float d = qp.x * qc.x + qp.y * qc.y + qp.z * qc.z + qp.w * qc.w;
    if (d < 0.0f) {
        qc = {-qc.x, -qc.y, -qc.z, -qc.w};
        d = -d;
    }
    float a = 1.0f - w;
    float b = w;
    // Slerp weights: with theta = 90° and w = 0.5, both a and b are sin 45°, about 0.707. Within
    // 0.001 of parallel, sin(theta) is near zero, so the linear weights 1 - w and w are kept.
    if (1.0f - d > 0.001f) {
        const float theta = std::acos(std::min(d, 1.0f));
        const float s = std::sin(theta);
        a = std::sin((1.0f - w) * theta) / s;
        b = std::sin(w * theta) / s;
    }
    const Quat q{a * qp.x + b * qc.x, a * qp.y + b * qc.y, a * qp.z + b * qc.z, a * qp.w + b * qc.w};
    return asset::AnimLoader::unwrapEulerNearReference(toEuler(q), from);
}

void SkinningSystem::advance(ecs::SkinnedMesh& m, float dt)
{
    const size_t joints = m.skeleton.parents.size();
    // With no clip or no joints, the poses and palette keep their last values.
    if (m.currentClip == nullptr || joints == 0) {
        return;
    }
    m.time += dt * m.speed;
    // A 0.25 s fade at dt = 1/60 takes about 15 updates; a zero or negative duration finishes at
    // once. Reaching 1 drops the previous clip, so later updates skip its sampling.
    if (m.blendWeight < 1.0f) {
        m.previousTime += m.speed * dt;
        m.blendWeight += m.blendDuration > 0.0f ? dt / m.blendDuration : 1.0f;
        if (m.blendWeight >= 1.0f) {
            m.previousClip = nullptr;
            m.blendWeight = 1.0f;
        }
    }
    // If the joint count no longer matches, all three poses are resized with zero angles before
    // sampling.
    if (m.pose.eulers.size() != joints) {
        for (animation::Pose* pose : {&m.pose, &m.previousPose, &m.blendedPose}) {
            pose->eulers.assign(joints, core::Vec3{});
            pose->rootY = 0.0f;
        }
    }
    // Resetting first makes each sample start from the rest angles rather than last update's pose.
    resetToBind(m.skeleton, m.pose);
    animation::sampleClip(*m.currentClip, m.time, m.pose, false);
    if (m.previousClip == nullptr || m.blendWeight >= 1.0f) {
        m.blendedPose.eulers = m.pose.eulers;
        m.blendedPose.rootY = m.pose.rootY;
    } else {
        if (m.previousPose.eulers.size() != joints) {
            m.previousPose.eulers.assign(joints, core::Vec3{});
        }
        resetToBind(m.skeleton, m.previousPose);
        animation::sampleClip(*m.previousClip, m.previousTime, m.previousPose, false);
        const float w = std::clamp(m.blendWeight, 0.0f, 1.0f);
        // Only joints present in both poses are blended, and blendedPose is cut to that count.
        const size_t count = std::min(m.pose.eulers.size(), m.previousPose.eulers.size());
        m.blendedPose.eulers.resize(count);
        for (size_t j = 0; j < count; ++j) {
            m.blendedPose.eulers[j] = blendJointRotation(m.previousPose.eulers[j], m.pose.eulers[j], w);
        }
        // The root height is blended linearly: previous 0.0, current 0.2 and w = 0.25 give 0.05.
        m.blendedPose.rootY = m.previousPose.rootY + (m.pose.rootY - m.previousPose.rootY) * w;
    }
    // The blended pose, not the current one, drives the palette, so a fade shows in the drawn
    // mesh.
    animation::computeSkinningMatrices(m.skeleton, m.blendedPose, m.palette, &m.jointMatrices);
}

void SkinningSystem::update(ecs::Registry& registry, rhi::Device* /*device*/, float dt)
{
    // The MeshRenderer only narrows the view; each match gets the same dt, scaled by its own speed
    // inside advance.
    ecs::View<ecs::SkinnedMesh, ecs::MeshRenderer>(registry).each(
        [dt](uint32_t, ecs::SkinnedMesh& skinned, ecs::MeshRenderer&) { advance(skinned, dt); });
}

} // namespace vendrel::systems
