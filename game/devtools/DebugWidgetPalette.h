#pragma once

// Colours of the developer panels' widgets (r, g, b from 0 to 1). The kit's strips reuse the HUD's
// kChartGoldLeaf.

#include "engine/core/Math.h"

namespace vendrel::systems::hud {

inline constexpr core::Vec3 kDebugButtonFace{0.18f, 0.22f, 0.28f};
inline constexpr core::Vec3 kDebugButtonFaceHovered{0.25f, 0.30f, 0.40f};
inline constexpr core::Vec3 kDebugButtonLabel{1.0f, 1.0f, 1.0f};
inline constexpr core::Vec3 kDebugSegmentUnderline{0.30f, 0.85f, 1.00f};
inline constexpr core::Vec3 kDebugSliderTrack{0.12f, 0.12f, 0.14f};
inline constexpr core::Vec3 kDebugTrackUnderPointer{0.18f, 0.18f, 0.22f};
// Slider and property fills, the check mark and builder header titles.
inline constexpr core::Vec3 kDebugAccent{0.85f, 0.65f, 0.30f};
inline constexpr core::Vec3 kDebugSliderLabel{1.0f, 1.0f, 1.0f};
inline constexpr core::Vec3 kDebugFormHeading{0.95f, 0.78f, 0.35f};
inline constexpr core::Vec3 kDebugFormReadout{0.75f, 0.80f, 0.85f};
inline constexpr core::Vec3 kDebugHeaderBar{0.15f, 0.15f, 0.18f};
inline constexpr core::Vec3 kDebugHeaderBarHovered{0.20f, 0.20f, 0.25f};
inline constexpr core::Vec3 kDebugPropertyText{0.9f, 0.9f, 0.9f};
inline constexpr core::Vec3 kDebugValueOutline{0.05f, 0.05f, 0.05f};
inline constexpr core::Vec3 kDebugTextLine{0.6f, 0.6f, 0.6f};

// Every rectangle of the kit: opaque, corner radius 6, filled.
inline constexpr float kDebugCornerRadius = 6.0f;

} // namespace vendrel::systems::hud
