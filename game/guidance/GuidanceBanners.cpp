/*
 * Builds the standard guidance banners from GameplayState and sends each one through postBanner.
 * postBanner merges a cheer into a waiting banner of the same style, drops it when the queue is
 * already long, and appends every other banner. The kill streak is kept in state across calls
 * through killStreak and killStreakIdleSeconds; the caller's `announce` flag decides whether
 * crossing a threshold posts a banner. The milestone functions reach the current milestone only
 * through currentMilestone, which rejects an out-of-range milestoneIndex. They record
 * shownMilestoneProgress so that a partial-progress cheer fires only when progress rises.
 */
#include "game/guidance/GuidanceBanners.h"

#include "engine/core/Logger.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <string>
#include <utility>

namespace vendrel::quoravel::guidance {

namespace {

constexpr float kKillStreakTimeoutSeconds = 10.0f;
// Each threshold is tested on its own, so a single frame that jumps past several of them still
// posts just one banner.
constexpr std::array<int32_t, 7> kKillStreakThresholds = {3, 5, 10, 15, 20, 30, 50};

// These three styles are the ones postBanner merges and caps; every other style is always
// appended.
bool isCheer(uint32_t style)
{
    return style == kBannerStyleLevelUp || style == kBannerStyleKillStreak || style == kBannerStyleProgress;
}

const char* text(int32_t key)
{
    return i18n::get(i18n::StringKey{key});
}

const NewcomerMilestone* currentMilestone(const GameplayState& state)
{
    // The index that marks a finished chain (kNewcomerMilestoneCount) is rejected here too and
    // logged, because callers expect a live milestone.
    if (state.milestoneIndex < 0 || state.milestoneIndex >= kNewcomerMilestoneCount) {
        core::Logger::log(core::LogLevel::Error, "Guidance: milestone index " +
                                                     std::to_string(state.milestoneIndex) +
                                                     " has no milestone");
        return nullptr;
    }
    return &kNewcomerMilestones[static_cast<size_t>(state.milestoneIndex)];
}

} // namespace

void postBanner(GuidanceBannerQueue& queue, GuidanceBanner banner)
{
    // A merged cheer keeps the waiting banner's place and style. For example, with [Challenge,
    // KillStreak] waiting, a new KillStreak replaces the texts of the second entry and the size
    // stays 2.
    if (isCheer(banner.style)) {
        for (GuidanceBanner& waiting : queue) {
            if (waiting.style == banner.style) {
                waiting.title = std::move(banner.title);
                waiting.subtitle = std::move(banner.subtitle);
                waiting.body = std::move(banner.body);
                return;
            }
        }
        // The cap is checked only after no merge was found, and it applies only to cheers. A queue
        // of four challenge banners drops a new LevelUp but still accepts a fifth challenge.
        if (queue.size() >= kCheerQueueLimit) {
            return;
        }
    }
    queue.push_back(std::move(banner));
}

void cheerLevelUp(GameplayState& state)
{
    // Several level-ups in one frame give a single banner that shows the level reached.
    if (state.levelUpsThisFrame <= 0) {
        return;
    }
    postBanner(state.guidanceBanners,
               {kBannerStyleLevelUp, text(606), i18n::format(i18n::StringKey{607}, {std::to_string(state.playerLevel)}),
                text(608)});
}

void cheerKillStreak(GameplayState& state, float dt, bool announce)
{
    // Idle time grows on every call and is checked before this frame's kills. So a kill after more
    // than 10 s idle with a streak of 7 resets the streak to 0 first, and the new streak becomes
    // 1.
    state.killStreakIdleSeconds += usableFrameSeconds(dt);
    if (state.killStreakIdleSeconds > kKillStreakTimeoutSeconds) {
        state.killStreak = 0;
    }
    if (state.killsThisFrame <= 0) {
        return;
    }
    state.killStreakIdleSeconds = 0.0f;
    // The streak before this frame's kills is kept to detect which thresholds were crossed.
    const int32_t old = state.killStreak;
    // Saturates: a corrupt kill count must not overflow the streak.
    const int64_t sum = static_cast<int64_t>(old) + state.killsThisFrame;
    state.killStreak = static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
    const int32_t streak = state.killStreak;
    // Without `announce` the streak still grows. Because `old` has already moved on, a crossing
    // skipped here is never posted later.
    if (!announce) {
        return;
    }
    // Example: old 4 plus 7 kills gives 11, which crosses both 5 and 10, so one banner shows 11.
    const bool crossed = std::any_of(kKillStreakThresholds.begin(), kKillStreakThresholds.end(),
                                     [&](int32_t threshold) { return old < threshold && threshold <= streak; });
    if (!crossed) {
        return;
    }
    // The body text depends on the tier: 10 or more, 5 to 9, or below 5 (a streak of 3 or 4 at the
    // first threshold).
    const int32_t bodyKey = streak >= 10 ? 612 : (streak >= 5 ? 611 : 610);
    postBanner(state.guidanceBanners, {kBannerStyleKillStreak, std::string(),
                                       i18n::format(i18n::StringKey{609}, {std::to_string(streak)}), text(bodyKey)});
}

// The level kinds return playerLevel itself, so progress can exceed the target. A kind not listed
// here counts as 0.
int32_t newcomerMilestoneProgress(const GameplayState& state, const NewcomerMilestone& milestone)
{
    switch (milestone.kind) {
    case kMilestoneFirstBeast:
        return state.firstBeastDone != 0 ? 1 : 0;
    case kMilestoneFirstSpoils:
        return state.firstSpoilsDone != 0 ? 1 : 0;
    case kMilestoneThreeBeasts: {
        // Only the bits of the three listed species are counted, so hunting any other species adds
        // nothing. Progress runs from 0 to 3.
        uint32_t beastBits = 0;
        for (const shared::AnimalSpecies species : kThreeBeastsSpecies) {
            beastBits |= 1u << static_cast<uint32_t>(species);
        }
        return std::popcount(state.huntedSpeciesMask & beastBits);
    }
    case kMilestoneLevel:
    case kMilestoneLevelFinal:
        return state.playerLevel;
    default:
        return 0;
    }
}

int32_t announceNewcomerChallenge(GameplayState& state, i18n::StringKey titleKey)
{
    // With no milestone, challengeAnnounced is left untouched.
    const NewcomerMilestone* milestone = currentMilestone(state);
    if (milestone == nullptr) {
        return 0;
    }
    postBanner(state.guidanceBanners,
               {kBannerStyleChallenge, i18n::get(titleKey),
                i18n::format(milestone->title, {std::to_string(milestone->target)}), i18n::get(milestone->text)});
    // Storing the progress shown means a later partial cheer fires only on a gain. Announcing at 1
    // of 3 beasts means the cheer waits until the count reaches 2.
    state.challengeAnnounced = 1;
    const int32_t progress = newcomerMilestoneProgress(state, *milestone);
    state.shownMilestoneProgress = progress;
    return progress;
}

void cheerNewcomerPartialProgress(GameplayState& state)
{
    const NewcomerMilestone* milestone = currentMilestone(state);
    // In kNewcomerMilestones only the three-beasts milestone sets showsCount.
    if (milestone == nullptr || milestone->showsCount == 0) {
        return;
    }
    const int32_t progress = newcomerMilestoneProgress(state, *milestone);
    if (state.shownMilestoneProgress >= progress) {
        return;
    }
    state.shownMilestoneProgress = progress;
    // The subtitle is the formatted title followed by "progress/target", for example 2/3. The body
    // is formatted with what remains: 3 - 2 = 1.
    const std::string target = std::to_string(milestone->target);
    std::string subtitle = i18n::format(milestone->title, {target});
    subtitle += "  ";
    subtitle += std::to_string(progress);
    subtitle += '/';
    subtitle += target;
    postBanner(state.guidanceBanners,
               {kBannerStyleProgress, std::string(), std::move(subtitle),
                i18n::format(i18n::StringKey{604}, {std::to_string(milestone->target - progress)})});
}

} // namespace vendrel::quoravel::guidance
