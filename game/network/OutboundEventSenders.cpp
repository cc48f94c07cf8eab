/*
 * Drains the request queues that gameplay filled in GameplayState into reliable messages, one pass
 * per call to sendQueuedGameplayEvents. Hits, arrow volleys and interaction requests name local
 * entities, so they go through IRemoteWorld to find the network id the server knows; the other
 * queues carry values that are sent as they are. Each queue is cleared after its loop, so a
 * request is sent at most once whether or not it could be resolved. The level report goes out only
 * when it differs from the last one sent.
 */
#include "game/network/OutboundEventSenders.h"

#include "engine/core/Logger.h"
#include "game/network/CashShopSystem.h"
#include "game/network/GameMessages.h"
#include "game/network/PlayerInteractionOutboundSender.h"
#include "game/network/ReliableSend.h"
#include "game/state/GameplayState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vendrel::quoravel::network {
namespace {

void sendPendingPlayerHits(platform::NetworkTransport& transport, uint32_t sender, GameplayState& state,
                           const IRemoteWorld& world) {
    for (const PendingHit& hit : state.pendingPlayerHits) {
        // Entity 0 is never looked up. A hit whose target has no avatar id is dropped without a
        // log line, unlike animal hits.
        const uint32_t id = hit.entity != 0 ? world.avatarNetworkIdOf(hit.entity) : 0;
        if (id != 0) {
            sendReliable(transport, buildPlayerHit(sender, id, hit.damage));
        }
    }
    state.pendingPlayerHits.clear();
}

void sendPendingArrowVolleys(platform::NetworkTransport& transport, uint32_t sender, GameplayState& state,
                             const IRemoteWorld& world) {
    // Every volley is sent, including those without a resolvable target: they go out with
    // kArrowTargetNone and id 0.
    for (const combat::VisualArrowRecord& volley : state.pendingArrowVolleys) {
        uint8_t kind = kArrowTargetNone;
        uint32_t id = 0;
        if (volley.targetEntity != 0) {
            // An entity known as both is an animal to the server.
            if (const uint32_t animal = world.animalNetworkIdOf(volley.targetEntity); animal != 0) {
                kind = kArrowTargetAnimal;
                id = animal;
            } else if (const uint32_t avatar = world.avatarNetworkIdOf(volley.targetEntity); avatar != 0) {
                kind = kArrowTargetPlayer;
                id = avatar;
            }
        }
        sendReliable(transport, buildArrowVolleyEvent(sender, volley.start, volley.velocity, kind, id));
    }
    state.pendingArrowVolleys.clear();
}

// Experience as the server counts it: whole points, never negative. Values a u64 cannot hold (and NaN)
// are clamped rather than converted, which would be undefined.
uint64_t reportedExperience(float experience) {
    // The negated comparison also sends NaN to 0, since every comparison with NaN is false; zero
    // and negative values give 0 as well.
    if (!(experience > 0.0f)) {
        return 0;
    }
    constexpr float kLargest = 9.0e18f; // below 2^63
    // Clamping before llroundf keeps the result inside long long, infinity included, which min
    // turns into 9e18. Example: 12.5 rounds half away from zero to 13.
    return uint64_t(std::llroundf(std::min(experience, kLargest)));
}

void sendLevelReport(platform::NetworkTransport& transport, uint32_t sender, const GameplayState& state,
                     LevelReportTracker& reports) {
    if (!reports.levelReportEnabled) {
        return;
    }
    // A level of 0 or below is reported as 1.
    const uint32_t level = uint32_t(std::max<int32_t>(state.playerLevel, 1));
    const uint64_t experience = reportedExperience(state.playerExperience);
    // Nothing is sent while both values equal the last report; the tracker records the pair only
    // once it has actually been sent.
    if (level == reports.lastReportedLevel && experience == reports.lastReportedExperience) {
        return;
    }
    sendReliable(transport, buildLevelReport(sender, level, experience));
    reports.lastReportedLevel = level;
    reports.lastReportedExperience = experience;
}

} // namespace

void CombatEventOutboundSender::sendPendingAnimalHits(platform::NetworkTransport& transport,
                                                      const NetworkConnectionState& connection, GameplayState& state,
                                                      const IRemoteWorld& animalSystem) {
    for (const PendingHit& hit : state.pendingAnimalHits) {
        const uint32_t id = hit.entity != 0 ? animalSystem.animalNetworkIdOf(hit.entity) : 0;
        if (id == 0) {
            core::Logger::log(core::LogLevel::Info,
                              "CombatEventOutboundSender: could not resolve networkAnimalId for local targetEntity=" +
                                  std::to_string(hit.entity) + ", AnimalHit NOT sent");
            continue;
        }
        sendReliable(transport, buildAnimalHit(connection.assignedEntityId, id, hit.damage));
        char damage[64];
        // The damage is formatted with %f for the log line only; the message itself carries the
        // float.
        std::snprintf(damage, sizeof(damage), "%f", double(hit.damage));
        core::Logger::log(core::LogLevel::Info, "CombatEventOutboundSender: sent AnimalHit animalId=" +
                                                    std::to_string(id) + " damage=" + damage);
    }
    state.pendingAnimalHits.clear();
}

void WorldEventOutboundSender::sendPendingChatMessages(platform::NetworkTransport& transport,
                                                       const NetworkConnectionState& connection,
                                                       GameplayState& state) {
    for (const PendingChatMessage& chat : state.pendingChatMessages) {
        sendReliable(transport, buildChatMessage(connection.assignedEntityId, chat.channel, connection.playerName, chat.text));
    }
    state.pendingChatMessages.clear();
}

void sendQueuedGameplayEvents(platform::NetworkTransport& transport, const NetworkConnectionState& connection,
                              GameplayState& state, const IRemoteWorld& remoteWorld,
                              LevelReportTracker& levelReports) {
    const uint32_t sender = connection.assignedEntityId;
    sendPendingPlayerHits(transport, sender, state, remoteWorld);
    CombatEventOutboundSender::sendPendingAnimalHits(transport, connection, state, remoteWorld);
    sendPendingArrowVolleys(transport, sender, state, remoteWorld);
    WorldEventOutboundSender::sendPendingChatMessages(transport, connection, state);

    // The pending fuel is one amount, not a list: a single CampfireFuelAdded carries it and resets
    // it to 0; zero or a negative amount sends nothing.
    if (state.pendingCampfireFuel > 0.0f) {
        sendReliable(transport, buildCampfireFuelAdded(sender, state.pendingCampfireFuel));
        state.pendingCampfireFuel = 0.0f;
    }
    for (const HarvestReport& harvest : state.pendingHarvestReports) {
        // Harvests, pick-ups and travel requests are sent with their stored values, without
        // translation through the remote world.
        sendReliable(transport, buildResourceNodeHarvested(sender, harvest.kind, harvest.entity));
    }
    state.pendingHarvestReports.clear();
    for (const uint32_t dropId : state.pendingPickups) {
        sendReliable(transport, buildDropPickUp(sender, dropId));
    }
    state.pendingPickups.clear();
    for (const shared::TownId town : state.pendingTravelRequests) {
        sendReliable(transport, buildTravelRequest(sender, town));
    }
    state.pendingTravelRequests.clear();
    sendPlayerInteractionRequests(transport, sender, state, remoteWorld);
    sendCashShopRequests(transport, connection, state);

    // Runs on every pass, even when no queue held anything, because the level or experience can
    // change without any queued request.
    sendLevelReport(transport, sender, state, levelReports);
}

} // namespace vendrel::quoravel::network
