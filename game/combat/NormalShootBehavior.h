#pragma once

#include "game/combat/SkillBehavior.h"

namespace vendrel::quoravel::combat {

// One arrow straight at the aim point.
class NormalShootBehavior final : public ISkillBehavior {
public:
    void onCast(const SkillCastContext& context) override;
};

} // namespace vendrel::quoravel::combat
