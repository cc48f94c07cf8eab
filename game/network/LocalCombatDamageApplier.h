#pragma once

#include "engine/core/Math.h"
#include "game/state/GameConfigColors.h"

namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::quoravel::network {

// Colours of the three damage numbers over the local player: health, inner and outer energy.
using config::kHpDamageTextColor;
using config::kNgoaiCongDamageTextColor;
using config::kNoiCongDamageTextColor;

// Damage that another player dealt to the local player.
class LocalCombatDamageApplier {
public:
    // pool = max(pool - damage, 0), and a floating "-N" (N the damage truncated towards zero) on text
    // line `line` above `position`. The caller passes a finite damage of at least 0.
    static void applyDamageWithFloatingText(float& pool, float damage, const core::Vec3& position, int line,
                                            const core::Vec3& colour, GameplayState& state);

    // At 0 health and not yet dead: dead, the death cue, a 5 s respawn, and the death line ("<name> has
    // fallen ...") in the chat and in the outgoing chat queue so the other players see it. Otherwise nothing.
    static void triggerDeathIfDefeated(GameplayState& state);
};

} // namespace vendrel::quoravel::network
