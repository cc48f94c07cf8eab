#pragma once

#include "game/combat/SkillBehavior.h"

namespace vendrel::quoravel::combat {

// Seven heavy, fast arrows fanned over 30 degrees around the aim point.
class ClusterShootBehavior final : public ISkillBehavior {
public:
    void onCast(const SkillCastContext& context) override;
};

} // namespace vendrel::quoravel::combat
