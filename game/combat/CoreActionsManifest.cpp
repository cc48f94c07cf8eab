/*
 * Registers the built-in skills with a SkillRegistry: normal shoot, cluster shoot, jump, normal
 * attack and one wuxia shoot per preset row. Each definition is built by one helper that derives
 * the skill id from its key. Each skill then gets its default VFX profile, and a behavior object
 * is handed over through unique_ptr. The wuxia rows reuse the normal shoot light base scaled by
 * the preset's factors, and each passes a prebuilt volley to its behavior.
 */
#include "game/combat/CoreActionsManifest.h"

#include "game/combat/ClusterShootBehavior.h"
#include "game/combat/JumpBehavior.h"
#include "game/combat/NormalAttackBehavior.h"
#include "game/combat/NormalShootBehavior.h"
#include "game/combat/SkillRegistry.h"
#include "game/combat/WuxiaShootBehavior.h"

#include <memory>
#include <string>

namespace vendrel::quoravel::combat {

namespace {

// Phase profiles are indexed by the numeric value of the phase enum.
SkillPhaseVfx& phaseOf(SkillVfxProfile& profile, SkillVfxPhase phase)
{
    return profile.phases[static_cast<std::size_t>(phase)];
}

// A single glow mote per emission with no gravity, shrinking from scale 0.18 to 0.02.
SkillParticleEmission windupMotes()
{
    SkillParticleEmission e;
    e.enabled = true;
    e.pool = SkillParticlePool::Glow;
    e.particlesPerEmission = 1;
    e.spreadSpeedSpan = 0.15f;
    e.riseSpeedSpan = 0.3f;
    e.gravityScale = 0.0f;
    e.lifetimeMin = 0.15f;
    e.lifetimeSpan = 0.1f;
    e.startScale = 0.18f;
    e.endScale = 0.02f;
    return e;
}

SkillDefinition definition(const std::string& key, uint32_t nameKey, float cooldownSeconds, float rangeMeters,
                           int32_t category, const char* castClip)
{
    SkillDefinition d;
    d.key = key;
    // The id is always derived from the key, so a definition's id and key cannot disagree.
    d.id = skillIdFromKey(key);
    d.nameKey = nameKey;
    d.cooldownSeconds = cooldownSeconds;
    d.rangeMeters = rangeMeters;
    d.category = category;
    d.castClip = castClip;
    return d;
}

} // namespace

void registerCoreActionSkills(SkillRegistry& registry)
{
    SkillDefinition normalShoot = definition("core_actions.normal_shoot", 325, 0.0f, 15.0f, 1, "draw_arrow");
    normalShoot.defaultVfx = arrowSkillProfile(kNormalShootGlowColor, 5.0f, 10.0f);
    // Only normal shoot adds windup motes and a windup light on top of its arrow profile.
    phaseOf(normalShoot.defaultVfx, SkillVfxPhase::Windup).particles = windupMotes();
    phaseOf(normalShoot.defaultVfx, SkillVfxPhase::Windup).light = skillPointLight(kNormalShootGlowColor, 2.0f, 3.0f);
    registry.registerSkill(normalShoot, std::make_unique<NormalShootBehavior>());

    SkillDefinition clusterShoot = definition("core_actions.cluster_shoot", 322, 2.0f, 15.0f, 1, "draw_arrow");
    clusterShoot.defaultVfx = arrowSkillProfile(kClusterShootGlowColor, 25.0f, 15.0f);
    registry.registerSkill(clusterShoot, std::make_unique<ClusterShootBehavior>());

    registry.registerSkill(definition("core_actions.jump", 323, 1.0f, 0.0f, 4, ""), std::make_unique<JumpBehavior>());
    registry.registerSkill(definition("core_actions.normal_attack", 324, 0.6f, 0.0f, 0, ""),
                           std::make_unique<NormalAttackBehavior>());

    for (std::size_t row = 0; row < kWuxiaShootPresets.size(); ++row) {
        const WuxiaShootPreset& preset = kWuxiaShootPresets[row];
        // Keys number the rows from 1, so row 0 becomes wuxia_skill_1.
        SkillDefinition wuxia = definition("wuxia_skill_" + std::to_string(row + 1), 326, 2.0f, 15.0f, 1, "DrawArrow");
        // The flight light uses the normal shoot base of intensity 5 and range 10, scaled by the
        // preset's factors; factors of 2 give 10 and 20.
        wuxia.defaultVfx = arrowSkillProfile(preset.glowColor, 5.0f * preset.flightLightIntensityFactor,
                                             10.0f * preset.flightLightRangeFactor);

        ArrowVolleyParams volley;
        volley.count = preset.count;
        volley.spreadDegrees = preset.spreadDegrees;
        volley.damageScale = preset.damageScale;
        volley.speedScale = preset.speedScale;
        // The volley carries this skill's id, so spawnArrowVolley looks up this skill's VFX
        // profile, and the arrows carry the id into their impacts.
        volley.skillId = wuxia.id;
        volley.keepOrigin = false;
        volley.projectileTag = preset.projectileTag;
        registry.registerSkill(wuxia,
                               std::make_unique<WuxiaShootBehavior>(volley, preset.fullRing, preset.streamSeconds));
    }
}

} // namespace vendrel::quoravel::combat
