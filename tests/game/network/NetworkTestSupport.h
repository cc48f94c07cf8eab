#pragma once

#include "engine/core/Math.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/ParticleSystem.h"
#include "game/effects/EnvironmentSystem.h"
#include "game/i18n/I18n.h"
#include "game/network/NetworkSystem.h"
#include "game/render/GameContext.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayState.h"
#include "game/state/RegisterGameplayComponents.h"
#include "tests/game/network/ScriptedTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <span>
#include <unordered_map>
#include <vector>

namespace vendrel::test {

using Bytes = std::vector<uint8_t>;

// Concatenates little pieces of a hand-written message.
inline Bytes bytes(std::initializer_list<Bytes> pieces) {
    Bytes out;
    for (const Bytes& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
    return out;
}
inline Bytes u32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
inline Bytes u64(uint64_t v) { return bytes({u32(uint32_t(v)), u32(uint32_t(v >> 32))}); }
inline Bytes f32(float v) { return u32(std::bit_cast<uint32_t>(v)); }
inline Bytes prefix(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + std::min(n, b.size())); }
inline Bytes zeros(size_t n) { return Bytes(n, 0); }
// A text field: the text's bytes, then zeros up to the field size.
inline Bytes text(const std::string& t, size_t field) {
    Bytes out(t.begin(), t.end());
    out.resize(field, 0);
    return out;
}
inline Bytes header(uint8_t type, uint32_t sender = 0, uint32_t sequence = 0) {
    return bytes({{type}, u32(sender), u32(sequence)});
}

// Knows the entity-to-id pairs a test gives it: for the outgoing senders called on their own.
struct KnownRemoteIds final : quoravel::network::IRemoteWorld {
    uint32_t avatarNetworkIdOf(uint32_t entity) const override { return find(avatarIds, entity); }
    uint32_t animalNetworkIdOf(uint32_t entity) const override { return find(animalIds, entity); }
    uint32_t avatarEntityOf(uint32_t id) const override { return findEntity(avatarIds, id); }
    uint32_t animalEntityOf(uint32_t id) const override { return findEntity(animalIds, id); }
    static uint32_t find(const std::unordered_map<uint32_t, uint32_t>& m, uint32_t key) {
        auto it = m.find(key);
        return it == m.end() ? 0 : it->second;
    }
    static uint32_t findEntity(const std::unordered_map<uint32_t, uint32_t>& m, uint32_t id) {
        for (const auto& [entity, networkId] : m) {
            if (networkId == id && id != 0) return entity;
        }
        return 0;
    }
    std::unordered_map<uint32_t, uint32_t> avatarIds; // entity -> network id
    std::unordered_map<uint32_t, uint32_t> animalIds;
};

// One AvatarSnapshotBatch (3) at server time `time` naming each id once, standing at x = 1.
inline Bytes avatarSnapshotBatch(float time, std::initializer_list<uint32_t> ids) {
    Bytes out = bytes({header(3), f32(time), {uint8_t(ids.size()), uint8_t(ids.size() >> 8)}});
    for (uint32_t id : ids) {
        out = bytes({out, u32(id), f32(1.0f), f32(0.0f), f32(0.0f), f32(0.0f), {0}, f32(100.0f), f32(100.0f)});
    }
    return out;
}
// One AnimalSnapshotBatch (10) at server time `time` naming each id once as a tier-0 rabbit at x = 1.
inline Bytes animalSnapshotBatch(float time, std::initializer_list<uint32_t> ids) {
    Bytes out = bytes({header(10), f32(time), {uint8_t(ids.size()), uint8_t(ids.size() >> 8)}});
    for (uint32_t id : ids) {
        out = bytes({out, u32(id), {1}, f32(1.0f), f32(0.0f), f32(0.0f), f32(0.0f), f32(10.0f), f32(10.0f), {0},
                     u32(0)});
    }
    return out;
}

// A session on a scripted transport, with a player entity that has a Transform.
class NetworkSessionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        quoravel::registerGameplayComponents(registry);
        player = registry.createEntity();
        ecs::Transform transform;
        transform.position = core::Vec3{1.0f, 2.0f, -0.5f};
        transform.rotation = core::Vec3{0.0f, 0.5f, 0.0f};
        registry.addComponent(player, transform);
        state.playerEntity = player;
        state.playerName = "Tester";
        state.loginReplyId = 0x1122334455667788ull;
        context.registry = &registry;
        network.setTransportFactory([this] {
            transport = new ScriptedTransport(&transportDestroyed);
            ++transportsMade;
            return transport;
        });
    }

    void initOnline() { network.init(context, state, "ws://game.test/play", environment); }

    // Opens the connection and answers ConnectRequest with id and value; clears the sends.
    void connect(uint32_t id = 7, uint64_t value = 0xA1A2A3A4A5A6A7A8ull) {
        initOnline();
        transport->openOnNextPoll = true;
        transport->inbound.push_back(bytes({header(1), u32(id), u64(value)}));
        update(0.0f);
        transport->sent.clear();
    }

    void update(float dt) { network.update(registry, dt, state, player, fire, context); }
    void receive(const Bytes& message) { transport->inbound.push_back(message); }

    // The remote player (or animal) with that network id appears as the server makes it appear: a
    // snapshot batch applied by one update of dt 0. With `entity` given, plain entities are created
    // first so that it gets that entity (the registry hands out indices in order). Returns its entity.
    uint32_t showAvatar(uint32_t networkId, uint32_t entity = 0) {
        return show(avatarSnapshotBatch(1.0f, {networkId}), network.remoteAvatars, networkId, entity);
    }
    uint32_t showAnimal(uint32_t networkId, uint32_t entity = 0) {
        return show(animalSnapshotBatch(1.0f, {networkId}), network.remoteAnimals, networkId, entity);
    }
    template <typename Remotes>
    uint32_t show(const Bytes& batch, Remotes& remotes, uint32_t networkId, uint32_t entity) {
        fillEntitiesBefore(entity);
        receive(batch);
        update(0.0f);
        const uint32_t shown = remotes.findEntityForNetworkId(networkId);
        EXPECT_TRUE(entity == 0 || shown == entity) << shown;
        return shown;
    }
    void fillEntitiesBefore(uint32_t entity) {
        if (entity == 0) return;
        for (uint32_t made = registry.createEntity(); made != 0 && made + 1 < entity;) made = registry.createEntity();
    }

    ecs::Registry registry;
    ecs::Entity player = 0;
    quoravel::GameplayState state;
    quoravel::GameContext context;
    systems::EnvironmentSystem environment;
    systems::ParticleSystem fire; // where animals reported dead burst
    systems::NetworkSystem network;
    ScriptedTransport* transport = nullptr; // owned by network
    bool transportDestroyed = false;
    int transportsMade = 0;
};

// A session connected as id 7, in English, with the sound cue queue empty before and after each test.
class ConnectedSessionFixture : public NetworkSessionFixture {
protected:
    void SetUp() override {
        NetworkSessionFixture::SetUp();
        quoravel::i18n::setLanguage(quoravel::i18n::Language::English);
        connect(7);
        quoravel::sfx::cueRequests().pending.clear();
    }
    void TearDown() override { quoravel::sfx::cueRequests().pending.clear(); }

    // The cues queued so far, in order.
    std::vector<quoravel::sfx::SfxCue> cues() const {
        std::vector<quoravel::sfx::SfxCue> out;
        for (const auto& request : quoravel::sfx::cueRequests().pending) out.push_back(request.cue);
        return out;
    }
};

} // namespace vendrel::test
