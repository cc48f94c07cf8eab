#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace vendrel::quoravel {

// Banner styles. The style decides how long the banner stays on screen, whether the banner cue
// sounds, and whether a newer banner of the same style merges into a waiting one (the cheers).
inline constexpr uint32_t kBannerStyleChallenge = 0;    // a milestone announced
inline constexpr uint32_t kBannerStyleMilestoneDone = 1;
inline constexpr uint32_t kBannerStyleLevelUp = 2;      // cheer; shown without the banner cue
inline constexpr uint32_t kBannerStyleKillStreak = 3;   // cheer
inline constexpr uint32_t kBannerStyleProgress = 4;     // cheer: partial milestone progress
inline constexpr uint32_t kBannerStyleDeath = 5;

// One guidance banner; style decides its on-screen time and whether its cue sounds.
struct GuidanceBanner {
    uint32_t style = 0;
    std::string title;    // small top line, may be empty
    std::string subtitle; // large headline
    std::string body;     // line under the headline
};

// First in, first out. Post through guidance::postBanner, which keeps the cheers merged and bounded.
using GuidanceBannerQueue = std::deque<GuidanceBanner>;

} // namespace vendrel::quoravel
