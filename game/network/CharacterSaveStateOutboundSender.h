#pragma once

#include "engine/platform/NetworkTransport.h"
#include "game/network/CharacterSaveState.h"
#include "game/network/CharacterSaveStateReportTracker.h"
#include "game/network/NetworkConnectionState.h"

namespace vendrel::ecs {
class Registry;
}
namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::quoravel::network {

class CharacterSaveStateOutboundSender {
public:
    // Once per playing frame. Sends CharacterSaveStateReport (reliable) when the resources, money or
    // looted equipment differ from lastReported, or when only the location differs and a second has
    // passed since the last report. Silent before the first accepted sync, while a travel is requested
    // or running, while a saved location waits, and while the player has no Transform.
    static void sendSaveStateReportIfChanged(platform::NetworkTransport& transport,
                                             const NetworkConnectionState& connection, ecs::Registry& registry,
                                             GameplayState& state, CharacterSaveStateReportTracker& tracker, float dt);
};

// The current state as a report carries it: counts clamped to 0..999999, money to 999999999999, a slot
// used only for an item built from equipment loot, and the player's town, position and yaw. False when
// the player has no Transform.
bool buildCurrentCharacterSaveState(CharacterSaveState& out, ecs::Registry& registry, GameplayState& state);

// Applies a pending saved location once no travel is requested or running: in the current town the
// player is placed and turned (retried while it has no Transform); in another town one travel is
// requested and queued for the server, and a second town change is never started for it.
void applyPendingSavedLocation(ecs::Registry& registry, GameplayState& state);

} // namespace vendrel::quoravel::network
