#pragma once

#include "game/network/CashShopSystem.h"
#include "game/network/InboundAccountSessionPacketHandler.h"
#include "game/network/InboundEventRecords.h"
#include "game/network/InboundGameplayEventPacketHandler.h"
#include "game/network/InboundPlayerInteractionPacketRouter.h"
#include "game/network/InboundSystemPacketHandler.h"
#include "game/network/RemoteAnimalDeathApplier.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vendrel::quoravel::network {

// The receive side of the game connection: the snapshot queues and the handlers, which hold only
// references into NetworkSystem and GameplayState. Made anew by each NetworkSystem::init.
struct NetworkHandlerTable {
    NetworkHandlerTable(InboundSystemPacketHandler system, InboundGameplayEventPacketHandler gameplay,
                        InboundAccountSessionPacketHandler account, RemoteAnimalDeathApplier deaths)
        : system(std::move(system)), gameplay(gameplay), account(account), deaths(deaths) {}

    // One received message: checked against the catalogue (at least a header, a number the game
    // connection reads, at least that type's layout), then handled or queued by byte 0. A message that
    // fails a check is dropped silently; bytes beyond a layout are ignored. Types not handled here go to
    // the duel and trade router; what it does not take either is dropped silently too.
    void dispatch(const uint8_t* data, size_t size);

    std::vector<SnapshotBatch> avatarSnapshots; // whole AvatarSnapshotBatch messages
    std::vector<SnapshotBatch> animalSnapshots; // whole AnimalSnapshotBatch messages
    InboundSystemPacketHandler system;
    InboundGameplayEventPacketHandler gameplay;
    InboundAccountSessionPacketHandler account;
    CashShopSystem cashShop; // bound to the state by NetworkSystem::init
    InboundPlayerInteractionPacketRouter interaction; // bound to the state by NetworkSystem::init
    RemoteAnimalDeathApplier deaths; // applies the death queue the gameplay handler fills
};

} // namespace vendrel::quoravel::network
