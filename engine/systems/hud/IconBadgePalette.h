#pragma once

// Colours of the square icon badges of the bottom bar, the hotbar and the right menu.

#include "engine/core/Math.h"

namespace vendrel::systems::hud {

inline constexpr core::Vec3 kIconBadgeShadowColor{0.0f, 0.0f, 0.0f};
inline constexpr core::Vec3 kIconBadgeFillColor{0.164706f, 0.101961f, 0.054902f};
inline constexpr core::Vec3 kIconBadgeHoveredBorderColor{1.0f, 0.878431f, 0.560784f};
inline constexpr core::Vec3 kIconBadgeActiveBorderColor{0.847059f, 0.223529f, 0.168627f};
inline constexpr core::Vec3 kIconBadgeActiveFillColor{1.0f, 0.956863f, 0.862745f};
inline constexpr core::Vec3 kHotbarSlotSelectedFillColor{0.85098f, 0.643137f, 0.254902f};
inline constexpr core::Vec3 kHotbarSlotKeyLabelColor{0.964706f, 0.835294f, 0.478431f};
inline constexpr core::Vec3 kRightMenuAbbreviationColor{0.956863f, 0.901961f, 0.768627f};
inline constexpr core::Vec3 kDraggedSkillGhostFillColor{0.164706f, 0.101961f, 0.054902f};
inline constexpr core::Vec3 kPingQualityGoodColor{0.25f, 0.82f, 0.3f};

// A pointer test that counts the edges as inside.
inline bool hudPointInRect(float px, float py, float x, float y, float w, float h)
{
    return px >= x && px <= x + w && py >= y && py <= y + h;
}

} // namespace vendrel::systems::hud
