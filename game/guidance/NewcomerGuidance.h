#pragma once

// The per-frame newcomer guidance step of the gameplay update: the milestone chain and the level-up,
// kill-streak and death banners, then the pacing that shows queued banners one at a time.
// Game thread only.

#include "game/state/GameplayState.h"

#include <cstdint>

namespace vendrel::quoravel::guidance {

// Guidance belongs to a player in the live game: it switches on once the server's save state has been
// applied (so a returning player's progress is known first) and stays off in a director run, whose
// recorded shots show no banners. Once on it stays on.
void switchOnGuidanceWhenSynced(GameplayState& state, bool directorRun);

// Seconds a banner of `style` stays on screen.
float bannerDurationSeconds(uint32_t style);

// One gameplay update's guidance: the progression (only while guidance is enabled, the save state is
// synced, no travel runs and no saved location is pending), then clearing the per-frame counters
// (kills, killed species, pickups, level-ups), then the banner pacing. NaN or negative dt counts as 0.
void updateNewcomerGuidance(GameplayState& state, float dt);

// Ages the banner on screen and moves the next queued one onto the screen when none shows, requesting
// the banner cue for every style but the level-up. Stands still during travel or while any modal or
// panel is open.
void paceGuidanceBanners(GameplayState& state, float dt);

} // namespace vendrel::quoravel::guidance
