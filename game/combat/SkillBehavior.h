#pragma once

#include "engine/core/Math.h"

#include <cstdint>

namespace vendrel::ecs {
class Registry;
}
namespace vendrel::rhi {
class Device;
}
namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::quoravel::combat {

// What a cast receives once its wind-up has passed.
struct SkillCastContext {
    ecs::Registry& registry; // the scene
    GameplayState& state;
    rhi::Device* device = nullptr;
    core::Vec3 origin{};       // the caster's position
    core::Vec3 target{};       // the aim point: the target's position, or 10 m ahead of the caster
    uint32_t targetEntity = 0; // 0 when nothing is targeted
};

// Carries out a skill's cast. Behaviours do no timing; the gameplay update calls onCast when the
// wind-up is over.
class ISkillBehavior {
public:
    virtual ~ISkillBehavior() = default;
    virtual void onCast(const SkillCastContext& context) = 0;
};

} // namespace vendrel::quoravel::combat
