#pragma once

// Colours and fixed points of the game's configuration that several systems share.

#include "engine/core/Math.h"

namespace vendrel::quoravel::config {

// Tints of the three glow particle pools: skill effects and wing glow, riverbank and campfire glow,
// chest bursts and loot sparkles.
inline constexpr core::Vec3 kArrowGlowColor{1.0f, 1.0f, 1.0f};
inline constexpr core::Vec3 kAmbientGlowColor{1.0f, 1.0f, 1.0f};
inline constexpr core::Vec3 kItemGlowColor{1.0f, 0.85f, 0.3f};

// The point the world map camera's pan is added to.
inline constexpr core::Vec3 kWorldMapViewportCenterLocal{10.0f, 0.9f, -10.0f};

} // namespace vendrel::quoravel::config
