#pragma once

// Colours of the tags, labels and health bars drawn over the world.

#include "engine/core/Math.h"

namespace vendrel::systems::hud {

inline constexpr core::Vec3 kNpcNameTagLightGreenColor{0.6f, 0.9f, 0.6f};
inline constexpr core::Vec3 kAnimalNameTagColor{0.95f, 0.9f, 0.75f}; // animals without a known tier
inline constexpr core::Vec3 kPlayerTooCloseToFireStatusColor{1.0f, 0.3f, 0.2f};
inline constexpr core::Vec3 kWorldHealthBarHealthyFillColor{0.3f, 0.85f, 0.3f};  // above 60 %
inline constexpr core::Vec3 kWorldHealthBarWoundedFillColor{0.95f, 0.8f, 0.2f};  // above 30 %
inline constexpr core::Vec3 kWorldHealthBarCriticalFillColor{0.9f, 0.25f, 0.2f}; // 30 % or less
inline constexpr core::Vec3 kWorldHealthBarBackgroundColor{0.08f, 0.08f, 0.08f};

inline constexpr core::Vec3 kCampfireBurningLabelColor{1.0f, 0.6f, 0.2f}; // above 30 fuel
inline constexpr core::Vec3 kCampfireLowLabelColor{1.0f, 0.2f, 0.2f};
inline constexpr core::Vec3 kCampfireOutLabelColor{0.6f, 0.6f, 0.6f};

} // namespace vendrel::systems::hud
