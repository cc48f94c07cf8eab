#pragma once

// Town travel: a request from the world map, the server or a saved location fades the picture out,
// waits for the destination's deferred assets, swaps the towns behind the overlay and fades back in.
// The swap happens no earlier than 0.6 s after the start; the overlay ends at 3 s of travel time
// (time spent waiting for downloads beyond 0.6 s does not count).

namespace vendrel::quoravel {

struct GameplayState;
class TownAssetDownloads;

inline constexpr float kTravelSwapSeconds = 0.6f;
inline constexpr float kTravelEndSeconds = 3.0f;
inline constexpr float kTravelWaitingProgress = 0.2f;
inline constexpr float kTravelProgressRate = 6.0f;

// Replaces the town on screen with `travelDestination`: tears the current town down, spawns the
// destination and makes it the current town.
class TownSwitch {
public:
    virtual ~TownSwitch() = default;
    virtual void switchToDestination() = 0;
};

// One frame of travel. Starts a pending request when no travel runs (a request made during a travel
// waits for the frame after it ends); a destination whose downloads fail cancels the travel with a
// system chat line and announces the current town to the server again.
void advanceTownTravel(GameplayState& state, TownAssetDownloads& downloads, TownSwitch& townSwitch, float dt);

} // namespace vendrel::quoravel
