#pragma once

// Composing the standard guidance banners and the rule by which a banner joins the queue.
// Game thread only.

#include "game/guidance/NewcomerMilestones.h"
#include "game/i18n/I18n.h"
#include "game/state/GameplayState.h"
#include "game/state/GuidanceBanner.h"

#include <cstddef>
#include <cstdint>

namespace vendrel::quoravel::guidance {

// Past this many waiting banners a cheer that merges into none of them is dropped.
inline constexpr size_t kCheerQueueLimit = 4;

// Cheers (level-up, kill streak, partial progress) merge into the first waiting banner of their
// style, which keeps its place and takes the new texts; with no such banner and kCheerQueueLimit or
// more waiting they are dropped. Every other banner is appended at the back.
void postBanner(GuidanceBannerQueue& queue, GuidanceBanner banner);

// Posts "LEVEL UP" with the current level when levelUpsThisFrame is above 0.
void cheerLevelUp(GameplayState& state);

// Keeps the kill streak: it ends after more than 10 s without a kill and grows by killsThisFrame.
// With `announce`, crossing 3, 5, 10, 15, 20, 30 or 50 posts one banner carrying the new streak.
// A NaN or negative dt counts as 0.
void cheerKillStreak(GameplayState& state, float dt, bool announce);

// Posts the current milestone's challenge under the title of `titleKey`, marks the challenge
// announced, and returns the milestone's progress (also stored in shownMilestoneProgress).
// A milestoneIndex outside 0..4 posts nothing, logs an error and returns 0.
int32_t announceNewcomerChallenge(GameplayState& state, i18n::StringKey titleKey);

// Cheers progress on a counted milestone when it passed the last progress announced or cheered.
void cheerNewcomerPartialProgress(GameplayState& state);

// The milestone's current progress towards its target.
int32_t newcomerMilestoneProgress(const GameplayState& state, const NewcomerMilestone& milestone);

// NaN and negative frame times count as 0, so a bad dt can never freeze a timer at NaN.
inline float usableFrameSeconds(float dt)
{
    return dt >= 0.0f ? dt : 0.0f;
}

} // namespace vendrel::quoravel::guidance
