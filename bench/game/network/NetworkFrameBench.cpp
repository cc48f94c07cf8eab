// A busy playing frame of the game connection (own position, player hits, arrow volleys, chat, fuel,
// harvests and pick-ups) through NetworkSystem::update, against building and sending the same messages
// directly: the difference is the cost of the queue walks, the target lookups and the receive steps.

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/ParticleSystem.h"
#include "game/effects/EnvironmentSystem.h"
#include "game/network/GameMessages.h"
#include "game/network/NetworkSystem.h"
#include "game/render/GameContext.h"
#include "game/state/GameplayState.h"
#include "game/state/RegisterGameplayComponents.h"

#include <array>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using namespace vendrel;
using namespace vendrel::quoravel;

// Stands in for the platform transport. It never opens a socket: it reports itself connected after
// the first poll and adds up what it is asked to send, so the benchmark has a result to keep
// alive.
class CountingTransport final : public platform::NetworkTransport {
public:
    void connect(std::string_view) override {}
    // The total adds each message's first byte to its length, so it depends on what every send
    // contains as well as on its size.
    void sendReliable(const uint8_t* data, size_t size) override { bytes += size + data[0]; }
    void sendUnreliable(const uint8_t* data, size_t size) override { bytes += size + data[0]; }
    void poll() override {
        // The opened flag makes the connect callback and the canned reply happen on the first poll
        // only. Later polls do nothing, so the timed frames get no traffic from the transport.
        if (!opened) {
            opened = true;
            // A 21-byte reply whose bytes past the tenth are zero, delivered right after
            // onConnected.
            const uint8_t response[21] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 7};
            onConnected();
            onMessage(response, sizeof(response));
        }
    }
    bool isConnected() const override { return opened; }
    bool opened = false;
    size_t bytes = 0;
};

// An AvatarSnapshotBatch naming the network ids 1 to 8 at server time `time`.
std::vector<uint8_t> eightAvatars(float time) {
    // Laid out like SnapshotBatchBytes: a 15-byte header (type, two 4-byte fields, 4-byte time,
    // 2-byte count) and 29 bytes per record, so 15 + 8 * 29 = 247 bytes. Every byte not written
    // below stays zero, including positions, yaw and animation.
    std::vector<uint8_t> out(15 + 8 * 29, 0);
    out[0] = 3;
    std::memcpy(out.data() + 9, &time, 4);
    // Only the low byte of the count is set; byte 14 stays zero, which is enough for 8.
    out[13] = 8;
    for (uint32_t i = 0; i < 8; ++i) {
        uint8_t* record = out.data() + 15 + 29 * i;
        const uint32_t id = i + 1;
        const float health = 100.0f;
        // Record layout: id at offset 0, position and yaw at 4 to 19, animation at 20, health at
        // 21 and maximum health at 25.
        std::memcpy(record, &id, 4);
        std::memcpy(record + 21, &health, 4);
        std::memcpy(record + 25, &health, 4);
    }
    return out;
}

// Hits and volleys at targets[0..7], chat, fuel, harvests and pick-ups.
void queueBusyFrame(GameplayState& state, const std::array<uint32_t, 8>& targets) {
    for (uint32_t i = 0; i < 8; ++i) {
        state.pendingPlayerHits.push_back({targets[i], 3.5f});
        state.pendingArrowVolleys.push_back({{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 20.0f}, targets[i]});
        state.pendingHarvestReports.push_back({uint8_t(i % 3), 500 + i});
    }
    state.pendingChatMessages.push_back({0, "heading to the coconut grove, anyone coming?"});
    state.pendingChatMessages.push_back({1, "ok"});
    state.pendingCampfireFuel = 30.0f;
    state.pendingPickups = {11, 12};
}

void BM_NetworkSystemBusyFrame(benchmark::State& bench) {
    ecs::Registry registry;
    registerGameplayComponents(registry);
    const ecs::Entity player = registry.createEntity();
    registry.addComponent(player, ecs::Transform{});
    GameplayState state;
    state.playerName = "Bench";
    GameContext context;
    context.registry = &registry;
    CountingTransport* transport = nullptr;
    systems::EnvironmentSystem environment;
    systems::NetworkSystem network;
    systems::ParticleSystem fire;
    // The factory stores the new transport in the local pointer as well as returning it, which is
    // how the final read of its byte count reaches it. The pointer is null until the factory runs.
    network.setTransportFactory([&] { return transport = new CountingTransport(); });
    network.init(context, state, "ws://bench", environment);
    // The eight players the hits aim at, shown as the server shows them and named again once a second
    // of frames so that none goes stale.
    const std::vector<uint8_t> avatars = eightAvatars(1.0f);
    // The batch is dispatched and one zero-length update is run before timing, so the remote
    // avatars exist and can be looked up.
    network.handlers->dispatch(avatars.data(), avatars.size());
    network.update(registry, 0.0f, state, player, fire, context);
    std::array<uint32_t, 8> targets{};
    // Network ids 1 to 8 are turned into the entities that the hits and volleys name, and every
    // queued frame uses these same entities.
    for (uint32_t i = 0; i < 8; ++i) targets[i] = network.remoteAvatars.findEntityForNetworkId(i + 1);
    uint32_t frame = 0;
    for (auto _ : bench) {
        if (++frame % 30 == 0) network.handlers->dispatch(avatars.data(), avatars.size());
        // The queues are refilled every iteration, so each timed update sees eight hits, eight
        // volleys, eight harvests, two chats, fuel and two pick-ups.
        queueBusyFrame(state, targets);
        network.update(registry, 1.0f / 30.0f, state, player, fire, context);
    }
    benchmark::DoNotOptimize(transport->bytes);
}
BENCHMARK(BM_NetworkSystemBusyFrame);

// Baseline: the same messages built and sent straight from the queues, with no lookups or other steps.
void BM_DirectMessagesBusyFrame(benchmark::State& bench) {
    GameplayState state;
    CountingTransport transport;
    network::PlayerTransformFields fields;
    uint32_t sequence = 0;
    // Entities 100 to 107 stand in for the targets. Subtracting 99 below turns them into network
    // ids 1 to 8: 100 becomes 1 and 107 becomes 8, the ids the system benchmark looks up.
    const std::array<uint32_t, 8> targets{100, 101, 102, 103, 104, 105, 106, 107};
    for (auto _ : bench) {
        queueBusyFrame(state, targets);
        const auto position = network::buildPlayerTransform(7, ++sequence, fields);
        transport.sendUnreliable(position.data(), position.size());
        for (const PendingHit& hit : state.pendingPlayerHits) {
            const auto m = network::buildPlayerHit(7, hit.entity - 99, hit.damage);
            transport.sendReliable(m.data(), m.size());
        }
        for (const auto& volley : state.pendingArrowVolleys) {
            const auto m = network::buildArrowVolleyEvent(7, volley.start, volley.velocity, 1, volley.targetEntity - 99);
            transport.sendReliable(m.data(), m.size());
        }
        for (const PendingChatMessage& chat : state.pendingChatMessages) {
            const auto m = network::buildChatMessage(7, chat.channel, "Bench", chat.text);
            transport.sendReliable(m.data(), m.size());
        }
        // Fuel is sent every frame, because queueBusyFrame always sets it to 30.
        const auto fuel = network::buildCampfireFuelAdded(7, state.pendingCampfireFuel);
        transport.sendReliable(fuel.data(), fuel.size());
        for (const HarvestReport& harvest : state.pendingHarvestReports) {
            const auto m = network::buildResourceNodeHarvested(7, harvest.kind, harvest.entity);
            transport.sendReliable(m.data(), m.size());
        }
        for (const uint32_t id : state.pendingPickups) {
            const auto m = network::buildDropPickUp(7, id);
            transport.sendReliable(m.data(), m.size());
        }
        // Clearing after sending keeps the work per iteration constant. Without it, each pass
        // would add eight more hits, volleys and harvests and two more chats to the walk.
        state.pendingPlayerHits.clear();
        state.pendingArrowVolleys.clear();
        state.pendingChatMessages.clear();
        state.pendingCampfireFuel = 0.0f;
        state.pendingHarvestReports.clear();
        state.pendingPickups.clear();
    }
    // Using the byte total keeps the message builds and sends from being optimized away.
    benchmark::DoNotOptimize(transport.bytes);
}
BENCHMARK(BM_DirectMessagesBusyFrame);

} // namespace
