#pragma once

// Turns the requests that gameplay queued in GameplayState during a frame into messages, in a fixed
// order, and empties the queues. Every message goes reliably, with the assigned network id as sender
// and sequence 0. Targets named by local entity are translated to network ids through the remote world;
// one that cannot be translated is dropped.

#include "engine/platform/NetworkTransport.h"
#include "game/network/LevelReportTracker.h"
#include "game/network/NetworkConnectionState.h"
#include "game/network/RemoteWorld.h"

namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::quoravel::network {

class CombatEventOutboundSender {
public:
    // One AnimalHit per record whose target is a remote animal with an id; the others are dropped with
    // an INFO line. Empties pendingAnimalHits.
    static void sendPendingAnimalHits(platform::NetworkTransport& transport, const NetworkConnectionState& connection,
                                      GameplayState& state, const IRemoteWorld& animalSystem);
};

class WorldEventOutboundSender {
public:
    // One ChatMessage per record, the connection's player name as sender. Empties pendingChatMessages.
    static void sendPendingChatMessages(platform::NetworkTransport& transport,
                                        const NetworkConnectionState& connection, GameplayState& state);
};

// The whole pass, in order: player hits, animal hits, arrow volleys, chat, campfire fuel, resource
// harvests, drop pick-ups, travel requests, duel and trade requests, cash-shop requests, then the level
// report when the level or experience changed since the last one the server knows of (only after its
// first LevelSync).
void sendQueuedGameplayEvents(platform::NetworkTransport& transport, const NetworkConnectionState& connection,
                              GameplayState& state, const IRemoteWorld& remoteWorld,
                              LevelReportTracker& levelReports);

} // namespace vendrel::quoravel::network
