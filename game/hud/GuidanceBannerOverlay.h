#pragma once

// The guidance banner on screen: a veil, an optional sparkle ring, the kicker line, the popping title
// with its glow, a gold divider and the body lines, all scaled with the screen width and faded in and
// out over the banner's age. Stateless; the gameplay update ages and paces the banners.

#include "engine/core/Math.h"
#include "engine/systems/UITextSystem.h"
#include "game/state/GameplayState.h"

#include <cstdint>

namespace vendrel::systems::hud {

inline constexpr core::Vec3 kGuidanceVeilColor{0.02f, 0.02f, 0.04f};
inline constexpr core::Vec3 kGuidanceFlashColor{1.0f, 1.0f, 0.96f};
inline constexpr core::Vec3 kGuidanceSubtitleColor{0.93f, 0.9f, 0.82f};

struct GuidanceBannerStyle {
    float titleSize = 46.0f;
    core::Vec3 titleColour{1.0f, 1.0f, 1.0f};
    core::Vec3 glowColour{1.0f, 1.0f, 1.0f};
    bool sparkleRing = false;
};

// Title size, colours and ring of a style; any style outside 0..5 gets the plain 46 px white look.
GuidanceBannerStyle guidanceBannerStyle(uint32_t style);

// Alpha of a banner of `durationSeconds` at `ageSeconds`: a 0.16 s fade in times a 0.55 s fade out.
float guidanceBannerAlpha(float ageSeconds, float durationSeconds);

// Size factor of the title: 1.9 at age 0, easing with a small undershoot to 1 at 0.38 s.
float guidanceBannerTitlePop(float ageSeconds);

// Draws state.currentBanner while it is showing, no travel runs and no modal or panel is open.
void drawGuidanceBannerOverlay(UITextSystem& layer, const quoravel::GameplayState& state, uint32_t w, uint32_t h);

} // namespace vendrel::systems::hud
