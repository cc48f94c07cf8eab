#pragma once

// Scripted players over the real transports, for tests that run the peer: a login connection that
// registers and logs in, and a game session with its own world state that records what it receives.

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "game/auth/LiveAuthNetworkClient.h"
#include "game/network/NetworkSystem.h"
#include "game/state/RegisterGameplayComponents.h"
#include "game/network/RemoteSnapshotRecords.h"
#include "game/render/GameContext.h"
#include "game/state/GameplayState.h"
#include "tests/game/network/NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vendrel::test {

inline const std::string kMarkerPassword = "Marker-Pw-7f3a9c";

namespace peer_clients {
namespace net = quoravel::network;
namespace shared = quoravel::shared;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
// How long a wait for something that should happen may take: a wait that succeeds ends at once, and a
// sanitizer build on a loaded machine has taken several seconds for one login.
inline constexpr milliseconds kWaitBound{30000};
} // namespace peer_clients

using namespace peer_clients;

// One player's whole client side: its world state and its game connection.
struct GameClient {
    explicit GameClient(const std::string& name, uint64_t session) {
        quoravel::registerGameplayComponents(registry);
        player = registry.createEntity();
        ecs::Transform transform;
        transform.position = core::Vec3{-89.0f, 1.4f, -94.0f};
        registry.addComponent(player, transform);
        state.playerEntity = player;
        state.playerName = name;
        state.hp = state.hpMax = 100.0f;
        state.loginReplyId = session;
        context.registry = &registry;
    }
    void update(float dt) { network.update(registry, dt, state, player, fire, context); }
    uint32_t id() const { return network.connection.assignedEntityId; }
    // The entity showing that player; 0 while it is not shown.
    uint32_t avatarOf(uint32_t other) const { return network.remoteAvatars.findEntityForNetworkId(other); }
    bool sees(uint32_t other) const { return avatarOf(other) != 0; }
    // The network id of one animal shown; 0 while none is.
    uint32_t firstAnimal() const {
        const auto& animals = network.remoteAnimals.animals();
        return animals.empty() ? 0 : animals.begin()->first;
    }

    ecs::Registry registry;
    ecs::Entity player = 0;
    quoravel::GameplayState state;
    quoravel::GameContext context;
    systems::EnvironmentSystem environment; // the server's sky lands here
    systems::ParticleSystem fire;
    systems::NetworkSystem network;
};

// Steps every client with the real elapsed time until `done` holds or the time-out passes.
inline bool runUntil(std::initializer_list<GameClient*> clients, const std::function<bool()>& done,
              milliseconds timeout = kWaitBound) {
    auto last = Clock::now();
    const auto deadline = last + timeout;
    while (!done()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(milliseconds(4));
        const auto now = Clock::now();
        const float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        for (GameClient* c : clients) c->update(dt);
    }
    return true;
}

// The login connection: register (when asked) and log in; returns the session value.
struct LoginResult {
    bool ok = false;
    uint64_t session = 0;
    shared::SavedLoginLocation location;
};
struct LoginClient {
    explicit LoginClient(const std::string& url) : client(url) {
        client.onRegisterResponse = [this](bool ok, uint64_t, shared::AuthErrorCode code) {
            registered = ok;
            registerCode = uint8_t(code);
        };
        client.onLoginResponse = [this](bool ok, uint64_t, uint64_t session, const shared::SavedLoginLocation& l,
                                        shared::AuthErrorCode) { result = LoginResult{ok, session, l}; };
        client.onServerListResponse = [this](const std::vector<quoravel::auth::AuthServerListing>& s) {
            servers = s;
        };
        client.connectToAuthServer();
    }
    bool pollUntil(const std::function<bool()>& done, milliseconds timeout = kWaitBound) {
        const auto deadline = Clock::now() + timeout;
        while (!done()) {
            if (Clock::now() >= deadline) return false;
            client.poll();
            std::this_thread::sleep_for(milliseconds(2));
        }
        return true;
    }
    LoginResult registerAndLogin(const std::string& name) {
        EXPECT_TRUE(pollUntil([&] { return client.isConnected(); }));
        registered.reset();
        client.sendRegisterRequest(name, kMarkerPassword, "");
        EXPECT_TRUE(pollUntil([&] { return registered.has_value(); }));
        result.reset();
        client.sendLoginRequest(name, kMarkerPassword);
        EXPECT_TRUE(pollUntil([&] { return result.has_value(); }));
        return result.value_or(LoginResult{});
    }

    quoravel::auth::LiveAuthNetworkClient client;
    std::optional<bool> registered;
    uint8_t registerCode = 0;
    std::optional<LoginResult> result;
    std::optional<std::vector<quoravel::auth::AuthServerListing>> servers;
};

} // namespace vendrel::test
