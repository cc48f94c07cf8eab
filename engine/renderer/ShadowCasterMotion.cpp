/*
 * Reduces a mesh caster's geometry, bounds, Transform and instance matrices to one 64-bit
 * placement value. updateShadowCasterMotion compares that value with the stored one each frame to
 * decide whether the caster still counts as moving.
 */
#include "engine/renderer/ShadowCasterMotion.h"

#include "engine/renderer/UniformData.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vendrel::renderer {

void SignatureHash::add(uint64_t word)
{
    // splitmix64's finaliser on the word, folded in with a multiply so that order matters.
    word += 0x9E3779B97F4A7C15ull;
    word = (word ^ (word >> 30)) * 0xBF58476D1CE4E5B9ull;
    word = (word ^ (word >> 27)) * 0x94D049BB133111EBull;
    word ^= word >> 31;
    value = (value ^ word) * 0x100000001B3ull + 0x2545F4914F6CDD1Dull;
}

// Hashes the float's bits, not its value, so 0.0 and -0.0 give different words.
void SignatureHash::add(float v) { add(uint64_t{std::bit_cast<uint32_t>(v)}); }

void SignatureHash::add(const core::Vec3& v)
{
    // x and y share one word and z takes a second, so each vector takes two mixing steps.
    add(uint64_t{std::bit_cast<uint32_t>(v.x)} | uint64_t{std::bit_cast<uint32_t>(v.y)} << 32);
    add(v.z);
}

void SignatureHash::add(const core::Mat4& m) { addMatrices(&m, 1); }

void SignatureHash::addMatrices(const core::Mat4* first, size_t count)
{
    if (count == 0) {
        return;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(first);
    // Reads whole 64-bit words only: a 64-byte matrix gives 8 words, so 3 matrices give 24. memcpy
    // reads each word with no alignment or aliasing concerns.
    const size_t words = count * sizeof(core::Mat4) / sizeof(uint64_t);
    for (size_t i = 0; i < words; ++i) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + i * sizeof word, sizeof word);
        add(word);
    }
}

uint64_t meshShadowCasterPlacement(const ecs::MeshRenderer& mesh, const ecs::Transform* transform)
{
    SignatureHash hash;
    // Buffers enter by address, so swapping in a new buffer changes the placement even when its
    // contents match.
    hash.add(mesh.vertexBuffer.get());
    hash.add(mesh.indexBuffer.get());
    hash.add(mesh.uniformBuffer.get());
    hash.add(uint64_t{mesh.indexCount});
    hash.add(uint64_t{mesh.layers.size()});
    for (const ecs::MeshLayer& layer : mesh.layers) {
        hash.add(layer.vertexBuffer.get());
        hash.add(layer.indexBuffer.get());
        hash.add(uint64_t{layer.indexCount});
    }
    hash.add(mesh.boundingRadius);
    hash.add(mesh.instanceBoundsCenter);
    hash.add(mesh.instanceBoundsRadius);
    if (transform) {
        hash.add(transform->position);
        hash.add(transform->rotation);
        hash.add(transform->scale);
    } else {
        hash.add(uint64_t{0});
    }
    // Capped at kMaxInstanceMatrices (900); matrices past the cap never change the value.
    const size_t instances = std::min<size_t>(mesh.instanceTransforms.size(), kMaxInstanceMatrices);
    hash.add(uint64_t{instances});
    hash.addMatrices(mesh.instanceTransforms.data(), instances);
    return hash.value;
}

bool updateShadowCasterMotion(ShadowCasterMotion& motion, ecs::Entity entity, uint64_t placement, bool skinned)
{
    if (motion.entity != entity) {
        // First seen here (spawned, or moved in the dense order): still until it changes.
        motion.entity = entity;
        motion.placement = placement;
        motion.unchangedFrames = kShadowCasterSettleFrames;
    } else if (motion.placement != placement) {
        motion.placement = placement;
        motion.unchangedFrames = 0;
    } else if (motion.unchangedFrames < kShadowCasterSettleFrames) {
        ++motion.unchangedFrames;
    }
    // Trace: a placement change sets the count to 0, and the caster moves on that frame and the
    // next 59 unchanged ones; the 60th unchanged frame reaches 60 and it stops. A skinned caster
    // keeps counting but always reports moving.
    motion.moving = skinned || motion.unchangedFrames < kShadowCasterSettleFrames;
    return motion.moving;
}

} // namespace vendrel::renderer
