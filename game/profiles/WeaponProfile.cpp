/*
 * Builds the built-in bow profile and its default draw-glow anchors from tuned constants. The
 * helpers sparks and pose fill one record field by field. The anchors and poses are placed by
 * index, matching kBowDrawGlowAnchorKeys and kWeaponAttachmentPoseKeys.
 */
#include "game/profiles/WeaponProfile.h"

namespace vendrel::quoravel::profiles {

namespace {

// One glow particle per emission with both minimum speeds at zero, so each speed is random between
// zero and its span. For the grip, spread is 0 to 0.15 and rise is 0 to 0.3.
combat::SkillParticleEmission sparks(float spreadSpan, float riseSpan, float gravityScale, float lifetimeMin,
                                     float lifetimeSpan, float startScale, float endScale)
{
    combat::SkillParticleEmission emission;
    emission.enabled = true;
    emission.pool = combat::SkillParticlePool::Glow;
    emission.particlesPerEmission = 1;
    emission.spreadSpeedMin = 0.0f;
    emission.spreadSpeedSpan = spreadSpan;
    emission.riseSpeedMin = 0.0f;
    emission.riseSpeedSpan = riseSpan;
    emission.gravityScale = gravityScale;
    emission.lifetimeMin = lifetimeMin;
    emission.lifetimeSpan = lifetimeSpan;
    emission.startScale = startScale;
    emission.endScale = endScale;
    return emission;
}

// The grip angles are taken in Z, X, Y order, the order the fields are declared in.
WeaponAttachmentPose pose(core::Vec3 gripOffset, float rotateZ, float rotateX, float rotateY, core::Vec3 arrowOffset,
                          float arrowRotateY)
{
    WeaponAttachmentPose result;
    result.bowGripOffset = gripOffset;
    result.bowGripRotateZRadians = rotateZ;
    result.bowGripRotateXRadians = rotateX;
    result.bowGripRotateYRadians = rotateY;
    result.arrowHandOffset = arrowOffset;
    result.arrowHandRotateYRadians = arrowRotateY;
    return result;
}

} // namespace

std::array<BowDrawGlowPoint, kBowDrawGlowAnchorCount> defaultBowDrawGlowAnchors()
{
    combat::SkillPhaseLight glowLight;
    glowLight.enabled = true;
    glowLight.color = bow_draw_glow_tuned_values::kDrawGlowLightColor;
    glowLight.intensity = 2.0f;
    glowLight.range = 3.0f;
    glowLight.burstDurationSeconds = 0.0f;

    BowDrawGlowPoint bowGrip;
    bowGrip.enabled = true;
    bowGrip.localOffset = bow_draw_glow_tuned_values::kNoLocalOffset;
    bowGrip.particles = sparks(0.15f, 0.3f, 0.0f, 0.15f, 0.1f, 0.18f, 0.02f);
    bowGrip.light = glowLight;

    // A copy of the grip, so the tip shares its sparks and light and differs only in offset.
    BowDrawGlowPoint arrowTip = bowGrip;
    arrowTip.localOffset = bow_draw_glow_tuned_values::kArrowMeshHeadTipLocal;

    // The light keeps its default, which is disabled. The sparks have no rise and full gravity, so
    // they fall, living 0.12 to 0.20 seconds.
    BowDrawGlowPoint arrowNock;
    arrowNock.enabled = true;
    arrowNock.localOffset = core::Vec3{0.0f, 0.0f, 0.0f};
    arrowNock.particles = sparks(0.15f, 0.0f, 1.0f, 0.12f, 0.08f, 0.22f, 0.04f);

    // The order must match kBowDrawGlowAnchorKeys: grip, tip, nock.
    return {bowGrip, arrowTip, arrowNock};
}

WeaponProfile buildDefaultBowProfile()
{
    using namespace bow_attachment_tuned_values;
    WeaponProfile profile;
    profile.weaponId = "bow_default";
    // The idle values equal the WeaponAttachmentPose member defaults. Aiming and collect share the
    // drawn arrow-hand offset and rotation. Projectile and draw glow stay at their member
    // defaults.
    profile.attachments[0] = pose(kIdleBowGripOffset, 1.5708f, -1.5708f, -2.2002f, kIdleArrowHandOffset, -0.3328f);
    profile.attachments[1] = pose(kAimingBowGripOffset, 1.0092f, 1.4442f, -0.5589f, kDrawnArrowHandOffset, 1.5708f);
    profile.attachments[2] = pose(kCollectBowGripOffset, -2.3423f, 1.6609f, -0.5589f, kDrawnArrowHandOffset, 1.5708f);
    return profile;
}

} // namespace vendrel::quoravel::profiles
