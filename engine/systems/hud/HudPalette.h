/*
 * Holds the HUD's colour constants and two constexpr colour helpers, grouped by area across
 * several reopenings of the same namespace. Drawing code reads them directly. The transition
 * overlay uses the gold leaf, the panel fill and the bar fill, the close button uses its five
 * colours, the name tags use ivory and the rarity tiers, and outlined text uses the black outline.
 * Many names share one value, yet each is a separate constant, so changing a shade under one name
 * leaves its twins unchanged.
 */
#pragma once

// Colours of the HUD widget kit (r, g, b from 0 to 1).

#include "engine/core/Math.h"

#include <cstdint>

namespace vendrel::systems::hud {

// Has the same value as kChartPanelFill below. Each must be edited on its own.
inline constexpr core::Vec3 kHudPanelFill{0.143451f, 0.0826667f, 0.038902f};
// The same brown is repeated as kHudSelectionFill, kHudButtonDisabledBorder, kModalBodyPigment and
// kChartCardBodyPigment.
inline constexpr core::Vec3 kHudPanelBorder{0.356863f, 0.227451f, 0.117647f};
// This value is also used by kChartInkDark, kModalHeaderRuleColor, kHudCloseButtonShadowColor,
// kCharacterStatusBarTroughPigment and kCharacterStatusAvatarFaceColor.
inline constexpr core::Vec3 kHudInsetFill{0.164706f, 0.101961f, 0.054902f};
// Repeated as kHudDividerColor.
inline constexpr core::Vec3 kHudInsetBorder{0.527608f, 0.398745f, 0.158039f};
inline constexpr core::Vec3 kHudSelectionFill{0.356863f, 0.227451f, 0.117647f};
// The same gold as kChartGoldLeaf, kOrnateCornerBracketColor and kCharacterStatusAvatarRimColor.
inline constexpr core::Vec3 kHudSelectionBorder{0.85098f, 0.643137f, 0.254902f};
inline constexpr core::Vec3 kHudHoverOverlay{1.0f, 0.984314f, 0.901961f};
// The same ivory as kChartIvory, kCharacterStatusBarValueColor, kNotificationTextColor and
// kEnvironmentPanelTextColor.
inline constexpr core::Vec3 kHudTextPrimary{0.956863f, 0.901961f, 0.768627f};
// Shared with kChartGoldHighlight, kModalTitleColor and kCharacterStatusLevelNumberColor.
inline constexpr core::Vec3 kHudTextAccentGold{0.964706f, 0.835294f, 0.478431f};
// Shared with kChartParchmentDark, kModalHeaderBandColor and kCharacterStatusLevelLabelColor.
inline constexpr core::Vec3 kHudTextMuted{0.768627f, 0.603922f, 0.360784f};
inline constexpr core::Vec3 kHudTextDisabled{0.476549f, 0.374431f, 0.223686f};
inline constexpr core::Vec3 kHudButtonDisabledFill{0.235294f, 0.270588f, 0.25098f};
inline constexpr core::Vec3 kHudButtonDisabledBorder{0.356863f, 0.227451f, 0.117647f};
inline constexpr core::Vec3 kHudDividerColor{0.527608f, 0.398745f, 0.158039f};
// The pine, crimson and open-sea values reappear as the status panel's inner force, health and
// experience pigments.
inline constexpr core::Vec3 kChartPineNeedle{0.184314f, 0.419608f, 0.227451f};
inline constexpr core::Vec3 kChartCrimsonAccent{0.619608f, 0.164706f, 0.121569f};
inline constexpr core::Vec3 kChartOpenSea{0.184314f, 0.435294f, 0.576471f};
inline constexpr core::Vec3 kChartParchmentDark{0.768627f, 0.603922f, 0.360784f};
inline constexpr core::Vec3 kChartGoldHighlight{0.964706f, 0.835294f, 0.478431f};
inline constexpr core::Vec3 kChartGoldLeaf{0.85098f, 0.643137f, 0.254902f};
inline constexpr core::Vec3 kChartInkDark{0.164706f, 0.101961f, 0.054902f};
inline constexpr core::Vec3 kChartIvory{0.956863f, 0.901961f, 0.768627f};
inline constexpr core::Vec3 kCharacterStatusBarTroughPigment{0.164706f, 0.101961f, 0.054902f};
inline constexpr core::Vec3 kCharacterStatusBarValueColor{0.956863f, 0.901961f, 0.768627f};
// Pure black, the same value as kChatTabRowColor.
inline constexpr core::Vec3 kOutlinedTextOutlineColor{0.0f, 0.0f, 0.0f};

// The hover form of a colour: each channel x 1.18, capped at 1.
constexpr core::Vec3 hudBrighten(const core::Vec3& c)
{
    // For example, kHudTextAccentGold becomes about (1, 0.986, 0.565). Any channel that would
    // exceed 1 comes back as exactly 1, so a colour brighter than 1, such as the bar fill, is
    // clamped.
    const auto up = [](float v) { return v * 1.18f > 1.0f ? 1.0f : v * 1.18f; };
    return core::Vec3{up(c.x), up(c.y), up(c.z)};
}

} // namespace vendrel::systems::hud

namespace vendrel::systems::hud {

// Modal frames, the close button and the login widgets.
inline constexpr core::Vec3 kModalScorchedHaloColor{0.231373f, 0.133333f, 0.0627451f};
inline constexpr core::Vec3 kModalBodyPigment{0.356863f, 0.227451f, 0.117647f};
inline constexpr core::Vec3 kModalHeaderBandColor{0.768627f, 0.603922f, 0.360784f};
inline constexpr core::Vec3 kModalHeaderRuleColor{0.164706f, 0.101961f, 0.054902f};
inline constexpr core::Vec3 kModalTitleColor{0.964706f, 0.835294f, 0.478431f};
inline constexpr core::Vec3 kHudCloseButtonShadowColor{0.164706f, 0.101961f, 0.054902f};
inline constexpr core::Vec3 kHudCloseButtonRimColor{0.290196f, 0.0666667f, 0.0470588f};
inline constexpr core::Vec3 kHudCloseButtonBevelColor{0.611765f, 0.133333f, 0.0941176f};
inline constexpr core::Vec3 kHudCloseButtonFaceColor{0.847059f, 0.223529f, 0.168627f};
inline constexpr core::Vec3 kHudCloseButtonFaceHoverColor{0.941176f, 0.317647f, 0.247059f};
inline constexpr core::Vec3 kHudCloseButtonCrossColor{1.0f, 0.956863f, 0.862745f};
inline constexpr core::Vec3 kChartPanelFill{0.143451f, 0.0826667f, 0.038902f};
inline constexpr core::Vec3 kAuthTextFieldUnfocusedBorderColor{0.4f, 0.38f, 0.32f};
inline constexpr core::Vec3 kAuthTextFieldFocusedBorderColor{0.85f, 0.68f, 0.32f};
inline constexpr core::Vec3 kOrnateCornerBracketColor{0.85098f, 0.643137f, 0.254902f};

// Progress, notice and transition overlays; the bar fill is meant to be brighter than 1.
inline constexpr core::Vec3 kFullscreenTransitionBarFillColor{3.2f, 2.6f, 0.6f};
inline constexpr core::Vec3 kNotificationPositiveBorder{0.2f, 0.8f, 0.2f};
inline constexpr core::Vec3 kNotificationNegativeBorder{0.85f, 0.25f, 0.2f};
inline constexpr core::Vec3 kNotificationTextColor{0.956863f, 0.901961f, 0.768627f};

} // namespace vendrel::systems::hud

namespace vendrel::systems::hud {

// Item rarity and the bag's currency footer.
inline constexpr core::Vec3 kChartShallowSea{121.0f / 255.0f, 194.0f / 255.0f, 192.0f / 255.0f};
// Written as 8-bit values over 255 and folded at compile time: 93 / 255 is about 0.365.
inline constexpr core::Vec3 kRarityEmeraldLeafColor{93.0f / 255.0f, 181.0f / 255.0f, 68.0f / 255.0f};
inline constexpr core::Vec3 kRarityAmethystColor{160.0f / 255.0f, 108.0f / 255.0f, 213.0f / 255.0f};
inline constexpr core::Vec3 kMmoBagCurrencyTextColor{0.9f, 0.9f, 0.9f};

// Colour of rarity tier 0 (ivory) to 4 (gold leaf); items and cash-shop listings share it. Any other
// tier draws as tier 0.
constexpr core::Vec3 hudRarityTierColor(int32_t tier)
{
    // Tier 0, negative tiers and tiers above 4 all fall through to the default ivory.
    switch (tier) {
    case 1: return kChartShallowSea;
    case 2: return kRarityEmeraldLeafColor;
    case 3: return kRarityAmethystColor;
    case 4: return kChartGoldLeaf;
    default: return kChartIvory;
    }
}

} // namespace vendrel::systems::hud

namespace vendrel::systems::hud {

// The environment readout and the chat panel frame.
inline constexpr core::Vec3 kChartCardBodyPigment{0.356863f, 0.227451f, 0.117647f};
inline constexpr core::Vec3 kEnvironmentPanelTextColor{0.956863f, 0.901961f, 0.768627f};
// The chat colours form their own dark set, and none of them matches the brown panel values above.
inline constexpr core::Vec3 kChatBackgroundColor{0.03f, 0.06f, 0.07f};
inline constexpr core::Vec3 kChatTabRowColor{0.0f, 0.0f, 0.0f};
inline constexpr core::Vec3 kChatTabActiveColor{0.9f, 0.7f, 0.33f};
inline constexpr core::Vec3 kChatTabIdleColor{0.47f, 0.55f, 0.56f};

} // namespace vendrel::systems::hud

namespace vendrel::systems::hud {

// The character status panel.
inline constexpr core::Vec3 kCharacterStatusAvatarRimColor{0.85098f, 0.643137f, 0.254902f};
inline constexpr core::Vec3 kCharacterStatusAvatarFaceColor{0.164706f, 0.101961f, 0.054902f};
inline constexpr core::Vec3 kCharacterStatusLevelLabelColor{0.768627f, 0.603922f, 0.360784f};
inline constexpr core::Vec3 kCharacterStatusLevelNumberColor{0.964706f, 0.835294f, 0.478431f};
inline constexpr core::Vec3 kCharacterStatusExperiencePigment{0.184314f, 0.435294f, 0.576471f};
inline constexpr core::Vec3 kCharacterStatusHealthPigment{0.619608f, 0.164706f, 0.121569f};
inline constexpr core::Vec3 kCharacterStatusInnerForcePigment{0.184314f, 0.419608f, 0.227451f};
// 198, 148 and 66 over 255 give about (0.776, 0.580, 0.259), the only status pigment with no chart
// twin.
inline constexpr core::Vec3 kCharacterStatusOuterForcePigment{198.0f / 255.0f, 148.0f / 255.0f, 66.0f / 255.0f};

} // namespace vendrel::systems::hud
