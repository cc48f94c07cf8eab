/*
 * Casts the normal shot as a one-arrow volley with no spread and unscaled damage and speed, aimed
 * from the cast origin at the target point and entity.
 */
#include "game/combat/NormalShootBehavior.h"

#include "game/combat/ArrowSpawnHelper.h"

namespace vendrel::quoravel::combat {

void NormalShootBehavior::onCast(const SkillCastContext& context)
{
    ArrowVolleyParams params;
    params.count = 1;
    params.spreadDegrees = 0.0f;
    params.damageScale = 1.0f;
    params.speedScale = 1.0f;
    params.skillId = skillIdFromKey("core_actions.normal_shoot");
    spawnArrowVolley(context.registry, context.state, context.device, context.origin, context.target,
                     context.targetEntity, params);
}

} // namespace vendrel::quoravel::combat
