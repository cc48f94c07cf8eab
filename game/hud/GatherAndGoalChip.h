#pragma once

// Two small overlays of the HUD layer: the gather progress bar in the middle of the screen, naming what
// is gathered, and the newcomer goal chip at the top centre. Both only read the gameplay state.

#include "engine/systems/UITextSystem.h"
#include "game/i18n/I18n.h"
#include "game/state/GameplayState.h"

#include <cstdint>
#include <string>

namespace vendrel::systems::hud {

inline constexpr core::Vec3 kGuidanceGoalChipTitleColor{1.0f, 0.93f, 0.74f};
inline constexpr core::Vec3 kGatherTrackColor{0.5f, 0.4f, 0.05f};
inline constexpr core::Vec3 kGatherFillColor{3.2f, 2.6f, 0.6f}; // brighter than white: it glows

// The label of a gather on `target`: the campfire, then the tree, shell and stone lists, else the
// generic "Collecting...".
quoravel::i18n::StringKey gatherLabelKey(const quoravel::GameplayState& state, uint32_t target);

// Frame, track and a fill of gatherSeconds / 2 of the 240 px track, with the label above it.
void drawGatherProgressBar(UITextSystem& layer, const quoravel::GameplayState& state, uint32_t w, uint32_t h);

// "progress/target" of the current milestone, the progress capped at the target; "" when every
// milestone is done.
std::string guidanceGoalChipCounter(const quoravel::GameplayState& state);
// The same appended to `out`.
void appendGuidanceGoalChipCounter(std::string& out, const quoravel::GameplayState& state);

// The current newcomer milestone as a pill: "Challenge", the goal and progress/target. Hidden while a
// banner shows or waits, during travel, while any modal or panel is open, once every milestone is done
// and until the challenge has been announced. A negative leftX centres the chip.
void drawGuidanceGoalChip(UITextSystem& layer, const quoravel::GameplayState& state, uint32_t w, uint32_t h,
                          float topY, float leftX);

} // namespace vendrel::systems::hud
