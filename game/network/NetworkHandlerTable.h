#pragma once

#include "game/network/InboundAccountSessionPacketHandler.h"
#include "game/network/InboundEventRecords.h"
#include "game/network/InboundGameplayEventPacketHandler.h"
#include "game/network/InboundPlayerInteractionPacketRouter.h"
#include "game/network/InboundSystemPacketHandler.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vendrel::quoravel::network {

// The receive side of the game connection: the two snapshot queues and the four handlers. The handlers
// refer to NetworkSystem's members, the gameplay state, the registry and the environment, all of which
// outlive the table; the two name callbacks reach NetworkSystem as well. Made anew by each
// NetworkSystem::init.
struct NetworkHandlerTable {
    NetworkHandlerTable(InboundSystemPacketHandler system, InboundGameplayEventPacketHandler gameplay,
                        InboundAccountSessionPacketHandler account, InboundPlayerInteractionPacketRouter interaction)
        : system(std::move(system)), gameplay(gameplay), account(account), interaction(std::move(interaction)) {}

    // One received message: checked against the catalogue (at least a header, a number the game
    // connection reads, at least that type's layout), then handled or queued by byte 0. A message that
    // fails a check is dropped silently; bytes beyond a layout are ignored. Types not handled here go to
    // the duel, trade and cash-shop router; what it does not take either is dropped silently too.
    void dispatch(const uint8_t* data, size_t size);

    std::vector<SnapshotBatch> avatarSnapshots; // whole AvatarSnapshotBatch messages
    std::vector<SnapshotBatch> animalSnapshots; // whole AnimalSnapshotBatch messages
    InboundSystemPacketHandler system;
    InboundGameplayEventPacketHandler gameplay;
    InboundAccountSessionPacketHandler account;
    InboundPlayerInteractionPacketRouter interaction; // duels, trades and the cash shop
};

} // namespace vendrel::quoravel::network
