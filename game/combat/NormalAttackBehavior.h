#pragma once

#include "game/combat/SkillBehavior.h"

namespace vendrel::quoravel::combat {

// The melee attack has a slot and a cooldown but no effect of its own yet.
class NormalAttackBehavior final : public ISkillBehavior {
public:
    void onCast(const SkillCastContext&) override {}
};

} // namespace vendrel::quoravel::combat
