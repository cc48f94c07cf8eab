#pragma once

// Which shadow casters hold still, so the shadow pass can keep their depth from frame to frame and
// redraw only the rest over it. A skinned caster always moves; any other caster moves from the frame
// its placement or geometry changes until it has stayed unchanged for kShadowCasterSettleFrames frames,
// so a caster that moves now and then does not make the kept depth be drawn again each time. A caster
// seen for the first time counts as still.

#include "engine/core/Math.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Entity.h"

#include <cstddef>
#include <cstdint>

namespace vendrel::renderer {

inline constexpr uint32_t kShadowCasterSettleFrames = 60;

// An order-sensitive 64-bit hash of what went into it; equal inputs give equal values.
class SignatureHash {
public:
    void add(uint64_t word);
    void add(float value);
    void add(const void* pointer) { add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer))); }
    void add(const core::Vec3& v);
    void add(const core::Mat4& m);
    // `count` matrices from `first`; nothing is read when `count` is 0.
    void addMatrices(const core::Mat4* first, size_t count);

    uint64_t value = 0x9E3779B97F4A7C15ull;
};

// What places and shapes one mesh caster's depth: its geometry, uniform block, bounds, Transform (null:
// none) and instance matrices up to the uniform block's limit.
uint64_t meshShadowCasterPlacement(const ecs::MeshRenderer& mesh, const ecs::Transform* transform);

// One mesh renderer's history, in the dense order of the MeshRenderer array.
struct ShadowCasterMotion {
    ecs::Entity entity = 0; // 0: no history yet
    uint64_t placement = 0;
    uint32_t unchangedFrames = 0; // saturates at kShadowCasterSettleFrames
    bool moving = true;
};

// Takes this frame's placement of `entity` into `motion` and returns whether it counts as moving. An entry
// that held another entity (or none) starts over with `entity` counted as still.
bool updateShadowCasterMotion(ShadowCasterMotion& motion, ecs::Entity entity, uint64_t placement, bool skinned);

} // namespace vendrel::renderer
