#pragma once

#include "engine/core/Math.h"

// Hand-tuned placements behind the built-in bow. Every value is the f32 nearest the decimal written.

namespace vendrel::quoravel::bow_attachment_tuned_values {
inline constexpr core::Vec3 kIdleBowGripOffset{0.035f, 0.0762f, 0.0162f};
inline constexpr core::Vec3 kAimingBowGripOffset{-0.0822f, 0.1436f, -0.0112f};
inline constexpr core::Vec3 kCollectBowGripOffset{-0.0015f, 0.0712f, 0.0513f};
inline constexpr core::Vec3 kIdleArrowHandOffset{0.0f, 0.1f, -0.1242f};
inline constexpr core::Vec3 kDrawnArrowHandOffset{0.0f, 0.1f, 0.0f};
} // namespace vendrel::quoravel::bow_attachment_tuned_values

namespace vendrel::quoravel::arrow_flight_tuned_values {
inline constexpr core::Vec3 kSpawnOffset{0.0f, 1.2f, 0.0f};
inline constexpr core::Vec3 kTargetOffset{0.0f, 0.5f, 0.0f};
} // namespace vendrel::quoravel::arrow_flight_tuned_values

namespace vendrel::quoravel::profiles::bow_draw_glow_tuned_values {
inline constexpr core::Vec3 kNoLocalOffset{0.0f, 0.0f, 0.0f};
inline constexpr core::Vec3 kDrawGlowLightColor{0.2f, 0.8f, 1.0f};
// The arrow head's tip in the arrow mesh's local space.
inline constexpr core::Vec3 kArrowMeshHeadTipLocal{0.0f, 0.88f, 0.0f};
} // namespace vendrel::quoravel::profiles::bow_draw_glow_tuned_values
