#pragma once

// Sends the duel and trade latches of GameplayState and clears them, in this order: duel challenge,
// duel answer, trade request, trade answer, trade offer, trade ready, trade confirm, trade cancel.
// Every message goes reliably with the assigned network id as sender.

#include "engine/platform/NetworkTransport.h"
#include "game/network/RemoteWorld.h"

#include <cstdint>

namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::quoravel::network {

// A challenge or trade request names its target by local entity; it is sent only when that entity
// shows a remote player with a network id, and the latch is cleared either way.
void sendPlayerInteractionRequests(platform::NetworkTransport& transport, uint32_t senderId, GameplayState& state,
                                   const IRemoteWorld& remoteWorld);

} // namespace vendrel::quoravel::network
