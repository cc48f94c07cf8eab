/*
 * Runs the travel state kept in GameplayState, one frame at a time. A request starts a travel and
 * its downloads, and travelSeconds and travelProgress then advance according to the download
 * status. The TownSwitch is called once the destination is ready and 0.6 s have passed. After
 * that, travelSpawned makes later frames only run out the fade until 3 s.
 */
#include "game/shell/TownTravel.h"

#include "game/i18n/I18n.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayState.h"
#include "game/world/TownAssetDownloads.h"

#include <algorithm>

namespace vendrel::quoravel {

namespace {

constexpr uint8_t kSystemChatChannel = 2;
constexpr i18n::StringKey kSystemSenderKey{75};
constexpr i18n::StringKey kDestinationFailedKey{122};

void moveProgressToward(GameplayState& state, float target, float dt)
{
    // Example: at 60 frames per second the fraction is 0.1, so a progress of 0 heading for 0.5
    // moves to 0.05. Frames of 1/6 s or longer jump straight to the target.
    const float fraction = std::clamp(kTravelProgressRate * dt, 0.0f, 1.0f);
    state.travelProgress += (target - state.travelProgress) * fraction;
}

void endTravel(GameplayState& state)
{
    state.travelActive = 0;
    state.travelSpawned = 0;
    state.travelSeconds = 0.0f;
    state.travelProgress = 0.0f;
}

void cancelTravel(GameplayState& state)
{
    // The destination goes back to the current town, and the current town is queued as a travel
    // request.
    state.travelDestination = state.currentTown;
    state.travelActive = 0;
    state.travelSeconds = 0.0f;
    state.travelProgress = 0.0f;
    state.pendingTravelRequests.push_back(state.currentTown);
    appendChatMessage(state,
        ChatMessage{kSystemChatChannel, i18n::get(kSystemSenderKey), i18n::get(kDestinationFailedKey)});
}

} // namespace

void advanceTownTravel(GameplayState& state, TownAssetDownloads& downloads, TownSwitch& townSwitch, float dt)
{
    if (state.travelRequested && !state.travelActive) {
        state.travelRequested = 0;
        state.travelActive = 1;
        sfx::requestCue(sfx::SfxCue::Teleport);
        state.travelSpawned = 0;
        state.travelSeconds = 0.0f;
        downloads.request(state.travelDestination);
    }
    if (!state.travelActive) {
        return;
    }
    float& t = state.travelSeconds;
    if (state.travelSpawned) {
        t += dt;
        moveProgressToward(state, std::clamp(t / kTravelEndSeconds, 0.0f, 1.0f), dt);
        if (t >= kTravelEndSeconds) {
            endTravel(state);
        }
        return;
    }
    switch (downloads.status(state.travelDestination)) {
    case TownDownloadStatus::Failed:
        cancelTravel(state);
        return;
    case TownDownloadStatus::Downloading:
        // While downloading, travel time stops at 0.6 s and progress then aims at 0.2, which
        // equals 0.6 / 3, so the bar holds still during the wait.
        t = std::min(t + dt, kTravelSwapSeconds);
        moveProgressToward(state, t < kTravelSwapSeconds ? t / kTravelEndSeconds : kTravelWaitingProgress, dt);
        return;
    case TownDownloadStatus::Ready:
        t += dt;
        if (t < kTravelSwapSeconds) {
            moveProgressToward(state, t / kTravelEndSeconds, dt);
            return;
        }
        // The swap happens on the first ready frame at or past 0.6 s. From then on, the spawned
        // branch above counts the rest of the time up to 3 s.
        townSwitch.switchToDestination();
        state.travelSpawned = 1;
        moveProgressToward(state, std::min(t / kTravelEndSeconds, 1.0f), dt);
        return;
    }
}

} // namespace vendrel::quoravel
