/*
 * Routes each message received on the game connection, after checking it against the packet
 * catalogue. A few types go straight to the system, gameplay and account handlers, the two
 * snapshot types are copied into queues for later frames, and any other accepted type is offered
 * to the interaction router.
 */
#include "game/network/NetworkHandlerTable.h"

#include "game/network/PacketCatalogue.h"
#include "game/network/PacketHeader.h"
#include "game/network/PacketType.h"

#include <string>

namespace vendrel::quoravel::network {

using shared::PacketType;

void NetworkHandlerTable::dispatch(const uint8_t* data, size_t size) {
    // Short, unknown and unexpected messages are dropped without a word; the connection stays open.
    if (data == nullptr || size <= kPacketHeaderSize - 1) {
        return;
    }
    const uint8_t type = data[0];
    // Types the game connection does not accept, or messages shorter than their layout, are
    // dropped here.
    if (!isAcceptedOnConnection(PacketConnection::Game, type) || size < minimumReceivedPacketSize(PacketType(type))) {
        return;
    }

    switch (PacketType(type)) {
    case PacketType::ConnectResponse:
        system.handleConnectResponse(data, size);
        return;
    case PacketType::AvatarSnapshotBatch:
        // The whole message is copied, since the buffer belongs to the transport and the batch is
        // applied later.
        avatarSnapshots.emplace_back(data, data + size);
        return;
    case PacketType::AnimalSnapshotBatch:
        animalSnapshots.emplace_back(data, data + size);
        return;
    case PacketType::PlayerName:
        system.handlePlayerName(data, size);
        return;
    case PacketType::PlayerHit:
        gameplay.handlePlayerHit(data, size);
        return;
    case PacketType::EnvironmentSync:
        system.handleEnvironmentSync(data, size);
        return;
    case PacketType::ChatMessage:
        system.handleChatMessage(data, size);
        return;
    case PacketType::CampfireSync:
        system.handleCampfireSync(data, size);
        return;
    case PacketType::LevelSync:
        account.handleLevelSync(data, size);
        return;
    case PacketType::ArrowVolleyEvent:
        gameplay.queueArrowVolley(data, size);
        return;
    case PacketType::AnimalDied:
        gameplay.handleAnimalDied(data, size);
        return;
    case PacketType::ResourceNodeHarvested:
        gameplay.queueResourceNodeHarvested(data, size);
        return;
    case PacketType::DropPickUp:
        gameplay.queueDropPickUp(data, size);
        return;
    case PacketType::SessionKicked:
        account.handleSessionKicked(data, size);
        return;
    case PacketType::CharacterSaveStateSync:
        account.handleCharacterSaveStateSync(data, size);
        return;
    default:
        // The router's result is ignored: an accepted type it does not take is dropped.
        interaction.route(data, size);
        return;
    }
}

} // namespace vendrel::quoravel::network
