/*
 * Fills one ArrowVolleyParams and passes the cast's origin, aim point and target straight to
 * spawnArrowVolley; 7 arrows over 30 degrees step 5 degrees apart.
 */
#include "game/combat/ClusterShootBehavior.h"

#include "game/combat/ArrowSpawnHelper.h"

namespace vendrel::quoravel::combat {

void ClusterShootBehavior::onCast(const SkillCastContext& context)
{
    ArrowVolleyParams params;
    params.count = 7;
    params.spreadDegrees = 30.0f;
    params.damageScale = 5.0f;
    params.speedScale = 1.5f;
    params.skillId = skillIdFromKey("core_actions.cluster_shoot");
    spawnArrowVolley(context.registry, context.state, context.device, context.origin, context.target,
                     context.targetEntity, params);
}

} // namespace vendrel::quoravel::combat
