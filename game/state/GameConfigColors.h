#pragma once

// Colours and fixed points of the game's configuration that several systems share.

#include "engine/core/Math.h"

namespace vendrel::quoravel::config {

// Floating numbers: damage to health, inner and outer energy; experience and gold gained.
inline constexpr core::Vec3 kHpDamageTextColor{0.8f, 0.15f, 0.15f};
inline constexpr core::Vec3 kNoiCongDamageTextColor{0.2f, 0.4f, 0.9f};
inline constexpr core::Vec3 kNgoaiCongDamageTextColor{0.9f, 0.6f, 0.15f};
inline constexpr core::Vec3 kExpGainTextColor{1.0f, 0.85f, 0.25f};
inline constexpr core::Vec3 kGoldGainTextColor{0.85f, 0.64f, 0.25f};

// Tint of the rain streaks, the splash rings and the rain droplets.
inline constexpr core::Vec3 kRainTintColor{0.75f, 0.85f, 0.95f};

// Tints of the three glow particle pools: skill effects and wing glow, riverbank and campfire glow,
// chest bursts and loot sparkles.
inline constexpr core::Vec3 kArrowGlowColor{1.0f, 1.0f, 1.0f};
inline constexpr core::Vec3 kAmbientGlowColor{1.0f, 1.0f, 1.0f};
inline constexpr core::Vec3 kItemGlowColor{1.0f, 0.85f, 0.3f};

// The point the world map camera's pan is added to.
inline constexpr core::Vec3 kWorldMapViewportCenterLocal{10.0f, 0.9f, -10.0f};

} // namespace vendrel::quoravel::config
