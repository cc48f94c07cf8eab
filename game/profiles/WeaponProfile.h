#pragma once

#include "engine/core/Math.h"
#include "game/profiles/SkillVfxProfile.h"
#include "game/profiles/WeaponTunedValues.h"

#include <array>
#include <cstddef>
#include <string>

// What the game needs to show and fire a bow. Angles are radians, distances metres. A default-constructed
// profile holds the idle pose in all three activities, the tuned projectile and the tuned draw glow.
namespace vendrel::quoravel::profiles {

inline constexpr std::size_t kWeaponAttachmentPoseCount = 3;
// JSON member names of the poses, one per activity of the holder.
inline constexpr std::array<const char*, kWeaponAttachmentPoseCount> kWeaponAttachmentPoseKeys = {"idle", "aiming",
                                                                                                   "collect"};

inline constexpr std::size_t kBowDrawGlowAnchorCount = 3;
// JSON member names of the draw-glow anchors: the bow's grip, the nocked arrow's head and its nock.
inline constexpr std::array<const char*, kBowDrawGlowAnchorCount> kBowDrawGlowAnchorKeys = {"bowGrip", "arrowTip",
                                                                                            "arrowNock"};

// The grip angles are declared Z, X, Y (the order they are applied in); JSON lists them X, Y, Z.
struct WeaponAttachmentPose {
    core::Vec3 bowGripOffset = bow_attachment_tuned_values::kIdleBowGripOffset; // relative to the grip hand
    float bowGripRotateZRadians = 1.5708f;
    float bowGripRotateXRadians = -1.5708f;
    float bowGripRotateYRadians = -2.2002f;
    core::Vec3 arrowHandOffset = bow_attachment_tuned_values::kIdleArrowHandOffset; // relative to the drawing hand
    float arrowHandRotateYRadians = -0.3328f;

    bool operator==(const WeaponAttachmentPose&) const = default;
};

struct WeaponProjectileProfile {
    float speed = 30.0f;  // metres per second before the volley's speed factor
    float damage = 10.0f; // per arrow before the volley's damage factor
    core::Vec3 spawnOffset = arrow_flight_tuned_values::kSpawnOffset;   // added to the shot origin
    core::Vec3 targetOffset = arrow_flight_tuned_values::kTargetOffset; // added to the target point

    bool operator==(const WeaponProjectileProfile&) const = default;
};

struct BowDrawGlowPoint {
    bool enabled = false;
    core::Vec3 localOffset{}; // in the anchor's local space
    combat::SkillParticleEmission particles;
    combat::SkillPhaseLight light;

    bool operator==(const BowDrawGlowPoint&) const = default;
};

// The tuned glow: a cyan light with sparks at the grip and the arrow head, fainter sparks at the nock.
std::array<BowDrawGlowPoint, kBowDrawGlowAnchorCount> defaultBowDrawGlowAnchors();

struct BowDrawGlowProfile {
    std::array<BowDrawGlowPoint, kBowDrawGlowAnchorCount> anchors = defaultBowDrawGlowAnchors(); // by anchor key

    bool operator==(const BowDrawGlowProfile&) const = default;
};

struct WeaponProfile {
    std::string weaponId; // UTF-8; names the profile's file
    std::array<WeaponAttachmentPose, kWeaponAttachmentPoseCount> attachments{}; // by pose key
    WeaponProjectileProfile projectile;
    BowDrawGlowProfile drawGlow;

    bool operator==(const WeaponProfile&) const = default;
};

// The built-in bow, "bow_default", with its tuned idle, aiming and collect poses.
WeaponProfile buildDefaultBowProfile();

} // namespace vendrel::quoravel::profiles
