#pragma once

#include "game/combat/SkillBehavior.h"

namespace vendrel::quoravel::combat {

// Asks the player controller for a jump; the controller starts it only from the ground and drops the
// request either way.
class JumpBehavior final : public ISkillBehavior {
public:
    void onCast(const SkillCastContext& context) override;
};

} // namespace vendrel::quoravel::combat
