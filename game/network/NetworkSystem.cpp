#include "game/network/NetworkSystem.h"

#include "engine/core/Logger.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/ParticleSystem.h"
#include "game/effects/EnvironmentSystem.h"
#include "game/network/CharacterSaveStateOutboundSender.h"
#include "game/network/ExplorerName.h"
#include "game/network/GameMessages.h"
#include "game/network/OutboundEventSenders.h"
#include "game/network/ReceivedWorldEvents.h"
#include "game/network/PacketType.h"
#include "game/render/GameContext.h"
#include "game/state/GameplayComponents.h"
#include "game/state/GameplayState.h"
#include "game/world/TownThemes.h"

namespace vendrel::systems {

using namespace quoravel::network;

NetworkSystem::~NetworkSystem() = default;

void NetworkSystem::init(quoravel::GameContext& context, quoravel::GameplayState& state, std::string_view url,
                         EnvironmentSystem& environment) {
    environmentSync = [&environment](float timeOfDay, float weather, float flash) {
        environment.applyServerSync(timeOfDay, weather, flash, quoravel::config::g_activeTownTheme.maxWeatherIntensity);
    };
    if (state.playerName.empty()) {
        state.playerName = generateRandomExplorerName();
    }
    connection.playerName = state.playerName;
    connection.sessionValue = state.loginReplyId;

    handlers = std::make_unique<NetworkHandlerTable>(
        InboundSystemPacketHandler(state, connection, playerNames, playerNameArrivals),
        InboundGameplayEventPacketHandler(context.registry, state, connection, inboundEvents),
        InboundAccountSessionPacketHandler(state, connection, levelReports, saveStateReports));
    handlers->cashShop = CashShopSystem(state);
    handlers->system.environmentSync = [this](float timeOfDay, float weatherIntensity, float lightningFlash) {
        if (environmentSync) {
            environmentSync(timeOfDay, weatherIntensity, lightningFlash);
        }
    };
    handlers->interaction = InboundPlayerInteractionPacketRouter(state, connection);
    // Resolved at receive time, like the interaction router's lookups below.
    handlers->system.playerShown = [this](uint32_t networkId) {
        return (remoteWorld ? remoteWorld : &emptyRemoteWorld)->avatarEntityOf(networkId) != 0;
    };
    // Resolved at receive time: the remote world may be plugged in after init.
    handlers->interaction.avatarEntityOf = [this](uint32_t networkId) {
        return (remoteWorld ? remoteWorld : &emptyRemoteWorld)->avatarEntityOf(networkId);
    };
    handlers->interaction.playerNameOf = [this](uint32_t networkId) {
        const auto known = playerNames.find(networkId);
        return known != playerNames.end() ? known->second : std::string{};
    };

    if (url.empty()) {
        return;
    }
    transport.reset(transportFactory ? transportFactory() : platform::createNetworkTransport());
    if (!transport) {
        core::Logger::log(core::LogLevel::Error, "NetworkSystem: no transport, the session stays offline");
        return;
    }
    transport->onConnected = [this] { onTransportConnected(); };
    transport->onMessage = [this](const uint8_t* data, size_t size) {
        if (handlers) {
            handlers->dispatch(data, size);
        }
    };
    transport->connect(url);
}

void NetworkSystem::dropTownRecords()
{
    inboundEvents.arrowVolleys.clear();
    inboundEvents.deaths.clear();
    inboundEvents.harvests.clear();
    inboundEvents.pickUps.clear();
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
    transport->sendReliable(message.data(), message.size());
}

void NetworkSystem::update(ecs::Registry& registry, float dt, quoravel::GameplayState& state, uint32_t playerEntity,
                           ParticleSystem& particles, quoravel::GameContext& context) {
    if (!transport) {
        return;
    }
    transport->poll();
    if (connection.kicked) {
        transport.reset();
        return;
    }
    sendOwnPosition(registry, dt, state, playerEntity);
    sessionClock += dt;
    serverClock += dt;
    sendQueuedGameplayEvents(*transport, connection, state, remoteWorld ? *remoteWorld : emptyRemoteWorld,
                             levelReports);
    applyPendingSavedLocation(registry, state);
    CharacterSaveStateOutboundSender::sendSaveStateReportIfChanged(*transport, connection, registry, state,
                                                                   saveStateReports, dt);
    applyReceived(registry, dt, state, particles, context);
}

void NetworkSystem::sendOwnPosition(ecs::Registry& registry, float dt, const quoravel::GameplayState& state,
                                    uint32_t playerEntity) {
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
    const auto message = buildPlayerTransform(connection.assignedEntityId, ++transformSequence, fields);
    transport->sendUnreliable(message.data(), message.size());
}

void NetworkSystem::applyReceived(ecs::Registry& registry, float dt, quoravel::GameplayState& state,
                                  ParticleSystem& particles, quoravel::GameContext&) {
    IRemoteWorld& world = remoteWorld ? *remoteWorld : emptyRemoteWorld;
    if (handlers) {
        world.applySnapshots(RemoteWorldFrame{registry, state, handlers->avatarSnapshots, handlers->animalSnapshots,
                                              playerNames, serverClock, kRemoteRenderDelay, dt,
                                              connection.assignedEntityId});
        handlers->avatarSnapshots.clear();
        handlers->animalSnapshots.clear();
    }
    const auto* arrows = registry.storeOf<quoravel::VisualProjectile>();
    const size_t flying = arrows ? arrows->components.size() : 0;
    // Volleys past the arrows in flight are dropped silently.
    applyReceivedArrowVolleys(inboundEvents.arrowVolleys, world, connection.assignedEntityId, state.playerEntity,
                              spawnVisualArrow, flying < kMaxVisualArrows ? kMaxVisualArrows - flying : 0);
    inboundEvents.arrowVolleys.clear();
    world.applyAnimalDeaths(registry, state, connection.assignedEntityId, inboundEvents.deaths, particles.particles);
    inboundEvents.deaths.clear();
    applyReceivedHarvests(registry, state, inboundEvents.harvests);
    inboundEvents.harvests.clear();
    applyReceivedPickUps(registry, state, inboundEvents.pickUps);
    inboundEvents.pickUps.clear();
}

} // namespace vendrel::systems
