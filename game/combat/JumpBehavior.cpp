/*
 * Casting only raises the state's jump request flag; nothing else happens here.
 */
#include "game/combat/JumpBehavior.h"

#include "game/state/GameplayState.h"

namespace vendrel::quoravel::combat {

void JumpBehavior::onCast(const SkillCastContext& context)
{
    context.state.jumpRequested = 1;
}

} // namespace vendrel::quoravel::combat
