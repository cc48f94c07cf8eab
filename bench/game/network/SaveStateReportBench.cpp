// The per-frame save-state check in its common case, nothing changed: build the current record from
// the inventory and compare it field by field with the last report. Baseline: the same record encoded
// to its 564 wire bytes and compared with the last report's bytes, the obvious byte-level alternative.

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "game/inventory/EquipmentLootItem.h"
#include "game/network/CharacterSaveState.h"
#include "game/network/CharacterSaveStateOutboundSender.h"
#include "game/state/GameplayState.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>

namespace {

using namespace vendrel;
using namespace vendrel::quoravel;

// Counts the bytes of every send, so any nonzero total after the run means a report went out.
class CountingTransport final : public platform::NetworkTransport {
public:
    void connect(std::string_view) override {}
    void sendReliable(const uint8_t*, size_t size) override { bytes += size; }
    void sendUnreliable(const uint8_t*, size_t size) override { bytes += size; }
    void poll() override {}
    // Reports a live connection from the start; there is no connect step to wait for.
    bool isConnected() const override { return true; }
    size_t bytes = 0;
};

// A player standing still with a half-full bag of equipment, a few resource stacks and both columns worn.
struct StandingPlayer {
    // Only Transform is registered. The player entity gets one with a fixed position and a yaw of
    // 1.2.
    StandingPlayer() {
        registry.registerComponent<ecs::Transform>();
        state.playerEntity = registry.createEntity();
        ecs::Transform transform;
        transform.position = {12.0f, 0.5f, -40.0f};
        transform.rotation = {0.0f, 1.2f, 0.0f};
        registry.addComponent(state.playerEntity, transform);
        // Bag slots 0 to 29 hold equipment built from loot whose kind cycles through 0 to 5, tier
        // through 0 to 4 and seed through 1000 to 1029, so neighbouring items differ.
        for (int i = 0; i < 30; ++i) {
            combat::EquipmentLoot loot;
            loot.kind = uint8_t(i % 6);
            loot.tier = uint8_t(i % 5);
            loot.statSeed = 1000u + uint32_t(i);
            state.bagItems[size_t(i)] = systems::hud::buildBagItemFromEquipmentLoot(loot);
        }
        for (int i = 30; i < 36; ++i) {
            // Slots 30 to 35 are resource stacks of kind 1 + i % 11, which gives 9, 10, 11, 1, 2
            // and 3.
            state.bagItems[size_t(i)].name = "Stack";
            state.bagItems[size_t(i)].resourceKind = 1 + i % 11;
        }
        // Every worn slot copies bag item 3, and every extra slot copies bag item 4.
        for (auto& item : state.equipmentSlots) item = state.bagItems[3];
        for (auto& item : state.equipmentSlotsExtra) item = state.bagItems[4];
        // Resource counts run 7, 14, and so on up to 77 for kinds 1 to 11.
        for (int kind = 1; kind <= 11; ++kind) resourceCountRef(state, shared::ResourceKind(kind)) = kind * 7;
        state.gold = 123456;
    }
    ecs::Registry registry;
    GameplayState state;
};

void BM_SaveStateReportCheckUnchanged(benchmark::State& bench) {
    StandingPlayer player;
    CountingTransport transport;
    network::NetworkConnectionState connection;
    network::CharacterSaveStateReportTracker tracker;
    // The last report is seeded from the same state, so every timed check finds the same record
    // and measures only the build and the compare.
    network::buildCurrentCharacterSaveState(tracker.lastReported, player.registry, player.state);
    // Set after seeding, so the timed calls run with reporting enabled.
    tracker.reportingEnabled = true;
    for (auto _ : bench) {
        network::CharacterSaveStateOutboundSender::sendSaveStateReportIfChanged(transport, connection, player.registry,
                                                                                player.state, tracker, 0.0f);
    }
    // A nonzero total means the check found a difference in a state that never changed, and the
    // timing would then include sends.
    if (transport.bytes != 0) bench.SkipWithError("a report was sent for an unchanged state");
}
BENCHMARK(BM_SaveStateReportCheckUnchanged);

void BM_SaveStateReportCheckUnchangedByEncodedBytes(benchmark::State& bench) {
    StandingPlayer player;
    // Holds the last report's encoded bytes, written once before timing.
    std::array<uint8_t, network::kCharacterSaveStateSize> last{};
    network::CharacterSaveState record;
    network::buildCurrentCharacterSaveState(record, player.registry, player.state);
    network::writeCharacterSaveState(last, record);
    std::array<uint8_t, network::kCharacterSaveStateSize> current{};
    size_t changed = 0;
    for (auto _ : bench) {
        // Each pass rebuilds and re-encodes the whole record before comparing, which is the full
        // cost of a byte-level check.
        network::buildCurrentCharacterSaveState(record, player.registry, player.state);
        network::writeCharacterSaveState(current, record);
        // Counts passes whose encoded bytes differ from the last report's. The check after the
        // loop skips the run if any did.
        changed += std::memcmp(current.data(), last.data(), current.size()) != 0;
        benchmark::DoNotOptimize(changed);
    }
    if (changed != 0) bench.SkipWithError("the encoded state changed");
}
BENCHMARK(BM_SaveStateReportCheckUnchangedByEncodedBytes);

} // namespace
