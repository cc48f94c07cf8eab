/*
 * Holds the constexpr RGB colours of world-space tags, health bars, context menu rows and campfire
 * labels. The three health bar fill colours are chosen by worldHealthBarFillColor.
 */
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

inline constexpr core::Vec3 kPlayerNameTagColor{1.0f, 0.85f, 0.3f};
// Same as kAnimalNameTagColor.
inline constexpr core::Vec3 kDroppedItemNameTagColor{0.95f, 0.9f, 0.75f};

// The world context menu: title, then per row state the body, frame, top band, bottom band and label.
inline constexpr core::Vec3 kWorldContextMenuTitleColor{0.964706f, 0.835294f, 0.478431f};
// Groups the five colours of one row state; each constant below is one such state.
struct WorldContextMenuRowColors {
    core::Vec3 body;
    core::Vec3 frame;
    core::Vec3 topBand;
    core::Vec3 bottomBand;
    core::Vec3 label;
};
// The enabled frame matches kMmoTooltipDividerColor to three places, and the label is the panels'
// cream.
inline constexpr WorldContextMenuRowColors kWorldContextMenuEnabledButtonColors{
    {0.184314f, 0.435294f, 0.576471f}, {0.527608f, 0.398745f, 0.158039f}, {0.25f, 0.55f, 0.7f},
    {0.12f, 0.3f, 0.4f}, {0.956863f, 0.901961f, 0.768627f}};
// The hovered body equals the enabled top band, its frame is the tooltip border gold and its label
// is the item slot hover colour.
inline constexpr WorldContextMenuRowColors kWorldContextMenuHoveredButtonColors{
    {0.25f, 0.55f, 0.7f}, {0.85098f, 0.643137f, 0.254902f}, {0.35f, 0.68f, 0.82f},
    {0.16f, 0.4f, 0.52f}, {1.0f, 0.984314f, 0.901961f}};
// The disabled body matches kMmoBagTabIdleColor, its frame the item slot inset brown and its label
// the tooltip set part colour.
inline constexpr WorldContextMenuRowColors kWorldContextMenuDisabledButtonColors{
    {0.235294f, 0.270588f, 0.25098f}, {0.356863f, 0.227451f, 0.117647f}, {0.3f, 0.33f, 0.31f},
    {0.17f, 0.19f, 0.18f}, {0.476549f, 0.374431f, 0.223686f}};
// Success rows use kModalButtonFill as the body, framed in the hovered rows' gold.
inline constexpr WorldContextMenuRowColors kWorldContextMenuSuccessButtonColors{
    {0.184314f, 0.419608f, 0.227451f}, {0.85098f, 0.643137f, 0.254902f}, {0.26f, 0.55f, 0.3f},
    {0.12f, 0.3f, 0.16f}, {0.956863f, 0.901961f, 0.768627f}};

inline constexpr core::Vec3 kCampfireBurningLabelColor{1.0f, 0.6f, 0.2f}; // above 30 fuel
inline constexpr core::Vec3 kCampfireLowLabelColor{1.0f, 0.2f, 0.2f};
inline constexpr core::Vec3 kCampfireOutLabelColor{0.6f, 0.6f, 0.6f};

} // namespace vendrel::systems::hud
