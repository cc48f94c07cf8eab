/*
 * Drives the game connection for one session. init builds the remote avatar and animal systems,
 * the handler table and the snapshot ingestor, then opens a transport whose message callback feeds
 * the table. Each update polls the transport, which dispatches messages into handlers and queues.
 * It then sends the own position, queued events and save state, and applies the queued snapshots
 * and world events. The handler table and the event queues are the state shared between the
 * receive callback and the per-frame apply step.
 */
#include "game/network/NetworkSystem.h"

#include "engine/core/Logger.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/ParticleSystem.h"
#include "game/combat/VisualArrowSpawn.h"
#include "game/effects/EnvironmentSystem.h"
#include "game/network/CharacterSaveStateOutboundSender.h"
#include "game/network/ExplorerName.h"
#include "game/network/GameMessages.h"
#include "game/network/OutboundEventSenders.h"
#include "game/network/ReceivedWorldEvents.h"
#include "game/network/PacketType.h"
#include "game/network/RemoteAnimalDeathApplier.h"
#include "game/render/GameContext.h"
#include "game/state/GameplayComponents.h"
#include "game/state/GameplayState.h"

namespace vendrel::systems {

using namespace quoravel::network;

NetworkSystem::~NetworkSystem() = default;

void NetworkSystem::init(quoravel::GameContext& context, quoravel::GameplayState& state, std::string_view url,
                         EnvironmentSystem& environment) {
    remoteAvatars.init(context);
    remoteAnimals.init(context);
    // An empty name gets a random explorer name, which the connection then sends.
    if (state.playerName.empty()) {
        state.playerName = generateRandomExplorerName();
    }
    connection.playerName = state.playerName;
    connection.sessionValue = state.loginReplyId;

    // The ingestor refers to the table: it goes first.
    ingestor.reset();
    // Each init builds a fresh table, so handlers from a previous session no longer reach the new
    // state.
    handlers = std::make_unique<NetworkHandlerTable>(
        InboundSystemPacketHandler(state, connection, playerNames, playerNameArrivals, environment),
        InboundGameplayEventPacketHandler(context.registry, state, connection, arrowEventQueue, deathQueue,
                                          harvestQueue, pickUpQueue),
        InboundAccountSessionPacketHandler(state, connection, levelReports, saveStateReports),
        InboundPlayerInteractionPacketRouter(state, connection, remoteAvatars));
    // A name counts as shown when the avatar system finds an entity for its id.
    handlers->system.playerShown = [this](uint32_t networkId) {
        return remoteAvatars.findEntityForNetworkId(networkId) != 0;
    };
    // Returns a copy of the stored name, or empty when the id has no name.
    handlers->interaction.playerNameOf = [this](uint32_t networkId) {
        const auto known = playerNames.find(networkId);
        return known != playerNames.end() ? known->second : std::string{};
    };
    ingestor = std::make_unique<RemoteWorldSnapshotIngestor>(*handlers, serverClock, playerNames, remoteAvatars,
                                                             remoteAnimals);

    // Without a URL the session stays offline: no transport is made and update returns at once.
    if (url.empty()) {
        return;
    }
    transport.reset(transportFactory ? transportFactory() : platform::createNetworkTransport());
    if (!transport) {
        core::Logger::log(core::LogLevel::Info, "NetworkSystem: no transport, the session stays offline");
        return;
    }
    transport->onConnected = [this] { onTransportConnected(); };
    // The null check keeps a message arriving without a table from being dispatched.
    transport->onMessage = [this](const uint8_t* data, size_t size) {
        if (handlers) {
            handlers->dispatch(data, size);
        }
    };
    transport->connect(url);
}

void NetworkSystem::dropTownRecords(ecs::Registry& registry, quoravel::GameplayState& state)
{
    // Forgets remote players and animals together with every queued event and snapshot batch, so
    // nothing received for the old town is applied in the new one.
    remoteAvatars.removeAll(registry, state);
    remoteAnimals.forgetAll();
    arrowEventQueue.clear();
    deathQueue.clear();
    harvestQueue.clear();
    pickUpQueue.clear();
    if (handlers) {
        handlers->avatarSnapshots.clear();
        handlers->animalSnapshots.clear();
    }
}

void NetworkSystem::shutdown() {
    transport.reset();
}

void NetworkSystem::onTransportConnected() {
    core::Logger::log(core::LogLevel::Info, "NetworkSystem: transport opened, sending ConnectRequest");
    const auto message = buildConnectRequest(connection.playerName, connection.sessionValue);
    // Sent reliably because the server's reply assigns the id every later message depends on.
    transport->sendReliable(message.data(), message.size());
}

void NetworkSystem::update(ecs::Registry& registry, float dt, quoravel::GameplayState& state, uint32_t playerEntity,
                           ParticleSystem& particles, quoravel::GameContext& context) {
    if (!transport) {
        return;
    }
    // Polling runs the message callback, so this frame's messages are dispatched before anything
    // below reads them.
    transport->poll();
    if (connection.kicked) {
        // A kick seen during this poll drops the transport at once; later updates then return
        // early.
        transport.reset();
        return;
    }
    sendOwnPosition(registry, dt, state, playerEntity);
    sessionClock += dt;
    serverClock += dt;
    sendQueuedGameplayEvents(*transport, connection, state, *ingestor, levelReports);
    applyPendingSavedLocation(registry, state);
    CharacterSaveStateOutboundSender::sendSaveStateReportIfChanged(*transport, connection, registry, state,
                                                                   saveStateReports, dt);
    applyReceived(registry, dt, state, particles, context);
}

void NetworkSystem::sendOwnPosition(ecs::Registry& registry, float dt, const quoravel::GameplayState& state,
                                    uint32_t playerEntity) {
    // Nothing is sent before ConnectResponse or without a live player transform.
    if (!connection.connected || !registry.isAlive(playerEntity) ||
        !registry.hasComponent<ecs::Transform>(playerEntity)) {
        return;
    }
    positionAccumulator += dt;
    if (positionAccumulator < kPositionInterval) {
        return;
    }
    // One message per frame at most: a long frame carries its remainder over.
    positionAccumulator -= kPositionInterval;
    const ecs::Transform& transform = registry.getComponent<ecs::Transform>(playerEntity);
    PlayerTransformFields fields;
    fields.connectionValue = connection.connectionValue;
    fields.sessionClock = sessionClock;
    fields.position = transform.position;
    fields.yaw = transform.rotation.y;
    fields.animationState = state.playerAnimationState;
    fields.health = state.hp;
    fields.maxHealth = state.hpMax;
    // The sequence is incremented before each send, so every transform carries a new number.
    const auto message = buildPlayerTransform(connection.assignedEntityId, ++transformSequence, fields);
    transport->sendUnreliable(message.data(), message.size());
}

void NetworkSystem::applyReceived(ecs::Registry& registry, float dt, quoravel::GameplayState& state,
                                  ParticleSystem& particles, quoravel::GameContext& context) {
    // Snapshots are applied before presentation so this frame shows the newest positions.
    ingestor->applyPendingTransformSnapshots(registry, context, connection.assignedEntityId);
    ingestor->presentAvatars(registry, state, dt);
    ingestor->applyPendingAnimalSnapshots(registry, state);
    ingestor->presentAnimals(registry, state, dt);
    const auto* arrows = registry.storeOf<quoravel::VisualProjectile>();
    const size_t flying = arrows ? arrows->components.size() : 0;
    // Volleys past the arrows in flight are dropped silently.
    const VisualArrowSpawner spawn = [&context](const core::Vec3& origin, const core::Vec3& velocity,
                                                uint32_t target) {
        quoravel::spawnVisualArrow(context, origin, velocity, target);
    };
    applyReceivedArrowVolleys(arrowEventQueue, *ingestor, connection.assignedEntityId, state.playerEntity, spawn,
                              flying < kMaxVisualArrows ? kMaxVisualArrows - flying : 0);
    // Each queue is cleared once applied so no event is handled twice.
    arrowEventQueue.clear();
    RemoteAnimalDeathApplier(deathQueue, remoteAnimals.refusedLoot)
        .applyPendingDeaths(registry, state, particles, connection.assignedEntityId, remoteAnimals);
    applyReceivedHarvests(registry, state, harvestQueue);
    harvestQueue.clear();
    applyReceivedPickUps(registry, state, pickUpQueue);
    pickUpQueue.clear();
}

} // namespace vendrel::systems
