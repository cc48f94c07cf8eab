/*
 * Runs the newcomer guidance once per gameplay update. updateNewcomerGuidance runs runProgression
 * only when the state flags allow it, then zeroes the per-frame counters, then paces the banner
 * queue. runProgression takes one of two paths. It either skips the milestone chain (finished, or
 * an experienced player) and only cheers level-ups and streaks, or it gathers evidence, advances
 * milestoneIndex past every milestone already met, and posts the banners for that outcome; the
 * death banner is checked after either path. Gameplay has to fill killsThisFrame and the other
 * counters before this runs, because they are cleared here. Pacing shows one queued banner at a
 * time, each for its style's duration.
 */
#include "game/guidance/NewcomerGuidance.h"

#include "engine/core/Logger.h"
#include "game/guidance/GuidanceBanners.h"
#include "game/sfx/CueQueue.h"

#include <string>
#include <utility>

namespace vendrel::quoravel::guidance {

namespace {

// These three are typed keys because they are passed straight to announceNewcomerChallenge; the
// plain integers below go through text().
constexpr i18n::StringKey kJourneyBeginsKey{579};
constexpr i18n::StringKey kChallengeAwaitsKey{580};
constexpr i18n::StringKey kNextChallengeKey{581};
constexpr int32_t kConqueredKey = 582;
constexpr int32_t kNewcomerNoMoreKey = 583;
constexpr int32_t kNotOverYetKey = 613;
constexpr int32_t kDeathBodyKey = 614;
// Above this level a player who has not been announced the chain yet skips it.
constexpr int32_t kExperiencedLevel = 4;

const char* text(int32_t key)
{
    return i18n::get(i18n::StringKey{key});
}

void gatherEvidence(GameplayState& state)
{
    // Experience above 0 or a level above 1 also counts, so a save that already shows progress
    // completes the first milestone without a new kill.
    if (state.killsThisFrame > 0 || state.playerExperience > 0.0f || state.playerLevel > 1) {
        state.firstBeastDone = 1;
    }
    bool holdsMeat = false;
    // Scans every ResourceKind from ChickenMeat to BuffaloMeat inclusive; holding any of them
    // counts as spoils.
    for (int kind = static_cast<int>(shared::ResourceKind::ChickenMeat);
         kind <= static_cast<int>(shared::ResourceKind::BuffaloMeat); ++kind) {
        holdsMeat = holdsMeat || resourceCountRef(state, static_cast<shared::ResourceKind>(kind)) > 0;
    }
    if (state.pickupsThisFrame > 0 || holdsMeat) {
        state.firstSpoilsDone = 1;
    }
    // Bits are only ever OR'd in. Both this frame's kills and held meat of a three-beasts species
    // mark that species as hunted.
    state.huntedSpeciesMask |= state.killedSpeciesThisFrame;
    for (const shared::AnimalSpecies species : kThreeBeastsSpecies) {
        if (resourceCountRef(state, meatOf(species)) > 0) {
            state.huntedSpeciesMask |= 1u << static_cast<uint32_t>(species);
        }
    }
}

// Returns how many milestones were completed.
int32_t advanceMilestones(GameplayState& state)
{
    const int32_t before = state.milestoneIndex;
    // Several milestones can complete in one frame. With index 3 (level target 3) and playerLevel
    // 5, both 3 and 4 pass, the index reaches 5 and the function returns 2.
    while (state.milestoneIndex < kNewcomerMilestoneCount) {
        const NewcomerMilestone& milestone = kNewcomerMilestones[static_cast<size_t>(state.milestoneIndex)];
        if (newcomerMilestoneProgress(state, milestone) < milestone.target) {
            break;
        }
        ++state.milestoneIndex;
    }
    return state.milestoneIndex - before;
}

void postMilestoneBanners(GameplayState& state, int32_t completed, float dt)
{
    // The first announcement comes after advanceMilestones, so milestones already met are passed
    // without a sound. If the chain is already finished, nothing is announced and
    // challengeAnnounced stays 0.
    if (state.challengeAnnounced == 0) {
        if (state.milestoneIndex < kNewcomerMilestoneCount) {
            announceNewcomerChallenge(state, state.milestoneIndex == 0 ? kJourneyBeginsKey : kChallengeAwaitsKey);
        }
        cheerLevelUp(state);
        cheerKillStreak(state, dt, true);
        return;
    }
    // The partial cheer is queued before the level-up and streak cheers, so it is shown first.
    if (completed == 0) {
        cheerNewcomerPartialProgress(state);
        cheerLevelUp(state);
        cheerKillStreak(state, dt, true);
        return;
    }
    // One banner for the last milestone completed; the ones passed on the way stay silent.
    const NewcomerMilestone& done = kNewcomerMilestones[static_cast<size_t>(state.milestoneIndex - 1)];
    // Completing the final milestone switches the title key and skips announcing a next challenge.
    const bool allDone = state.milestoneIndex >= kNewcomerMilestoneCount;
    postBanner(state.guidanceBanners, {kBannerStyleMilestoneDone, text(allDone ? kNewcomerNoMoreKey : kConqueredKey),
                                       i18n::get(done.doneTitle), i18n::get(done.doneText)});
    if (!allDone) {
        announceNewcomerChallenge(state, kNextChallengeKey);
    }
    // The milestone banner speaks for this frame: the streak is only counted.
    cheerKillStreak(state, dt, false);
}

void postDeathBanner(GameplayState& state)
{
    // Clearing the flag while the player is alive lets the next death post again. Each death
    // resets the streak once.
    if (state.playerDead == 0) {
        state.deathBannerShown = 0;
        return;
    }
    if (state.deathBannerShown != 0) {
        return;
    }
    state.deathBannerShown = 1;
    state.killStreak = 0;
    postBanner(state.guidanceBanners, {kBannerStyleDeath, std::string(), text(kNotOverYetKey), text(kDeathBodyKey)});
}

void runProgression(GameplayState& state, float dt)
{
    // A negative index restarts the chain. An index that is too large is handled below as a
    // finished chain.
    if (state.milestoneIndex < 0) {
        core::Logger::log(core::LogLevel::Error, "Guidance: milestone index " + std::to_string(state.milestoneIndex) +
                                                     " is negative; restarting the chain");
        state.milestoneIndex = 0;
    }
    // The skip for experienced players applies only before the first announcement; once the chain
    // has been announced it runs to the end whatever the level.
    const bool experienced = state.challengeAnnounced == 0 && state.playerLevel > kExperiencedLevel;
    if (state.milestoneIndex >= kNewcomerMilestoneCount || experienced) {
        // Clamping keeps later frames on this branch.
        state.milestoneIndex = kNewcomerMilestoneCount;
        cheerLevelUp(state);
        cheerKillStreak(state, dt, true);
    } else {
        gatherEvidence(state);
        const int32_t completed = advanceMilestones(state);
        postMilestoneBanners(state, completed, dt);
    }
    // The death banner is checked on both paths.
    postDeathBanner(state);
}

} // namespace

float bannerDurationSeconds(uint32_t style)
{
    // Any style not listed here stays for 2 s.
    switch (style) {
    case kBannerStyleChallenge:
        return 3.6f;
    case kBannerStyleMilestoneDone:
        return 3.0f;
    case kBannerStyleLevelUp:
        return 2.4f;
    case kBannerStyleKillStreak:
        return 1.6f;
    case kBannerStyleProgress:
        return 2.0f;
    case kBannerStyleDeath:
        return 2.8f;
    default:
        return 2.0f;
    }
}

void switchOnGuidanceWhenSynced(GameplayState& state, bool directorRun)
{
    // The flag is only ever set here, never cleared.
    if (!directorRun && state.saveStateSynced != 0) {
        state.guidanceEnabled = 1;
    }
}

void updateNewcomerGuidance(GameplayState& state, float dt)
{
    // dt is cleaned once; the usableFrameSeconds calls further down leave a clean value unchanged.
    dt = usableFrameSeconds(dt);
    if (state.guidanceEnabled != 0 && state.saveStateSynced != 0 && state.travelActive == 0 &&
        state.savedLocationPending == 0) {
        runProgression(state, dt);
    }
    // The counters are cleared even when the progression did not run, so kills during travel or
    // before sync never count later.
    state.killsThisFrame = 0;
    state.killedSpeciesThisFrame = 0;
    state.pickupsThisFrame = 0;
    state.levelUpsThisFrame = 0;
    paceGuidanceBanners(state, dt);
}

void paceGuidanceBanners(GameplayState& state, float dt)
{
    // While travel runs or a panel is open, the banner's timer stops and nothing is taken from the
    // queue.
    if (state.travelActive != 0 || isAnyModalOrPanelOpen(state)) {
        return;
    }
    if (state.bannerShowing != 0) {
        state.bannerSeconds += usableFrameSeconds(dt);
        // A banner that has expired is replaced in the same call, so no empty frame falls between
        // two banners.
        if (state.bannerSeconds >= bannerDurationSeconds(state.currentBanner.style)) {
            state.bannerShowing = 0;
        }
    }
    if (state.bannerShowing == 0 && !state.guidanceBanners.empty()) {
        state.currentBanner = std::move(state.guidanceBanners.front());
        state.guidanceBanners.pop_front();
        state.bannerShowing = 1;
        // Level-up banners are shown without the banner cue.
        if (state.currentBanner.style != kBannerStyleLevelUp) {
            sfx::requestCue(sfx::SfxCue::Banner);
        }
        state.bannerSeconds = 0.0f;
    }
}

} // namespace vendrel::quoravel::guidance
