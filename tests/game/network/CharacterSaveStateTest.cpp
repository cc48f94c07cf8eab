/*
 * Tests the character save-state record: its fixed byte layout, the encoder and reader, the
 * content and location comparisons, the sync that applies a server record to a GameplayState, and
 * the session rule that sends reports back. RecordSpec and recordBytes write records without the
 * code under test, so each test states its expected bytes field by field. A sync is refused whole
 * if any field fails a check. An accepted sync sets resources, money and loot items, stores a
 * differing location as pending and enables reporting. applyPendingSavedLocation then places the
 * player or requests one travel, and the session reports changed content at once and movement at
 * most once per second.
 */
#include "game/inventory/EquipmentLootItem.h"
#include "game/network/CharacterSaveState.h"
#include "game/network/CharacterSaveStateOutboundSender.h"
#include "game/network/CharacterSaveStateSync.h"
#include "tests/game/network/NetworkTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>

namespace vendrel::test {
namespace {

using namespace quoravel;
using network::CharacterSaveState;
using shared::TownId;
using systems::hud::MockMmoItem;

// A save-state record as the server writes it, turned into bytes field by field.
struct RecordSpec {
    uint32_t reserved = 0;
    // Eleven counts: counts[i] is the amount of ResourceKind(i + 1), so counts[0] is Coconut and
    // counts[1] Wood in the tests below.
    std::array<uint32_t, 11> counts{};
    uint64_t money = 0;
    struct Item {
        uint8_t used = 0, kind = 0, tier = 0;
        uint32_t seed = 0;
    };
    // Seventy slots of 7 bytes each. Indices 0..59 are bag slots, 60..65 equipmentSlots and 66..69
    // equipmentSlotsExtra; for example, 60 restores into equipmentSlots[0] and 69 into
    // equipmentSlotsExtra[3].
    std::array<Item, 70> items{};
    uint8_t hasLocation = 1;
    uint8_t town = 5;
    float x = 1.0f, y = 2.0f, z = -0.5f, yaw = 0.5f; // the fixture player's own place
};

// Layout: reserved 4, counts 44, money 8, items 490, hasLocation and town 2, four floats 16, for
// 564 bytes in all. Byte 546 is hasLocation and byte 547 the town.
Bytes recordBytes(const RecordSpec& r) {
    Bytes out = u32(r.reserved);
    for (uint32_t c : r.counts) out = bytes({out, u32(c)});
    out = bytes({out, u64(r.money)});
    for (const auto& item : r.items) out = bytes({out, {item.used, item.kind, item.tier}, u32(item.seed)});
    return bytes({out, {r.hasLocation, r.town}, f32(r.x), f32(r.y), f32(r.z), f32(r.yaw)});
}

Bytes syncMessage(const RecordSpec& r) { return bytes({header(60, 3, 0), recordBytes(r)}); }

// Built through buildBagItemFromEquipmentLoot, so it carries fromEquipmentLoot and sourceLoot just
// as a restored item does.
MockMmoItem lootItem(uint8_t kind, uint8_t tier, uint32_t seed) {
    combat::EquipmentLoot loot;
    loot.kind = kind;
    loot.tier = tier;
    loot.statSeed = seed;
    return systems::hud::buildBagItemFromEquipmentLoot(loot);
}

// A non-loot item with a resource kind, which a restore must leave where it is.
MockMmoItem resourceStack(int32_t kind) {
    MockMmoItem item;
    item.name = "Stack";
    item.resourceKind = kind;
    item.quantity = 4;
    return item;
}

MockMmoItem plainItem(const char* name) {
    MockMmoItem item;
    item.name = name;
    return item;
}

// A match also needs a non-empty name, so a cleared slot with stale sourceLoot fields does not
// count.
bool isLoot(const MockMmoItem& item, uint8_t kind, uint8_t tier, uint32_t seed) {
    return item.fromEquipmentLoot && item.sourceLoot.kind == kind && item.sourceLoot.tier == tier &&
           item.sourceLoot.statSeed == seed && !item.name.empty();
}

// The same values go into a CharacterSaveState and a RecordSpec, and the report must equal header
// plus recordBytes exactly. 0xE8D4A50FFF equals 999999999999, the largest money a sync accepts.
TEST(CharacterSaveStateRecord, ReportIsWrittenByteByByte) {
    CharacterSaveState state;
    state.resourceCounts = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 999999};
    state.money = 0x0000'00E8'D4A5'0FFFull;
    state.items[0] = {1, 5, 4, 0xDEADBEEF};
    state.items[61] = {1, 2, 1, 7};
    state.items[69] = {1, 0, 0, 0x01020304};
    state.hasLocation = 1;
    state.town = 2;
    state.position = {10.5f, -3.0f, 99999.0f};
    state.yaw = -1.25f;

    RecordSpec spec;
    spec.counts = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 999999};
    spec.money = 0x0000'00E8'D4A5'0FFFull;
    spec.items[0] = {1, 5, 4, 0xDEADBEEF};
    spec.items[61] = {1, 2, 1, 7};
    spec.items[69] = {1, 0, 0, 0x01020304};
    spec.town = 2;
    spec.x = 10.5f;
    spec.y = -3.0f;
    spec.z = 99999.0f;
    spec.yaw = -1.25f;
    const Bytes expected = bytes({header(61, 7, 0), recordBytes(spec)});
    ASSERT_EQ(expected.size(), 573u);

    const auto message = network::buildCharacterSaveStateReport(7, state);
    EXPECT_EQ(Bytes(message.begin(), message.end()), expected);

    CharacterSaveState read;
    // subspan(9) skips the header, so the reader gets exactly 564 bytes. subspan(10) leaves 563,
    // one short, and must fail; writing into a 563-byte buffer must also fail, returning 0 bytes
    // written.
    ASSERT_TRUE(network::readCharacterSaveState(read, std::span<const uint8_t>(expected).subspan(9)));
    EXPECT_TRUE(network::sameSaveStateContent(read, state));
    EXPECT_TRUE(network::sameSaveStateLocation(read, state));
    EXPECT_FALSE(network::readCharacterSaveState(read, std::span<const uint8_t>(expected).subspan(10)));
    std::array<uint8_t, 563> shortOut{};
    EXPECT_EQ(network::writeCharacterSaveState(shortOut, state), 0u);
}

// The content comparison ignores kind, tier and seed of a slot whose used byte is 0, but compares
// them once used is 1, so seeds 123 and 124 differ. The location comparison fails while the last
// record has no location, and a NaN yaw fails even against itself.
TEST(CharacterSaveStateRecord, UnusedSlotsCompareEqualWhateverTheirOtherBytes) {
    CharacterSaveState a, b;
    b.items[3] = {0, 9, 7, 123}; // as a server may send it
    EXPECT_TRUE(network::sameSaveStateContent(a, b));
    b.items[3].used = 1;
    EXPECT_FALSE(network::sameSaveStateContent(a, b));
    a.items[3] = {1, 9, 7, 124};
    EXPECT_FALSE(network::sameSaveStateContent(a, b)) << "seed differs";

    CharacterSaveState last, now;
    last.hasLocation = 0;
    EXPECT_FALSE(network::sameSaveStateLocation(last, now)) << "nothing reported yet";
    last.hasLocation = 1;
    EXPECT_TRUE(network::sameSaveStateLocation(last, now));
    now.yaw = std::numeric_limits<float>::quiet_NaN();
    last.yaw = now.yaw;
    EXPECT_FALSE(network::sameSaveStateLocation(last, now)) << "a NaN never equals";
}

// A sync applied straight to a gameplay state with a player standing at the record's place.
class SaveStateSync : public ::testing::Test {
protected:
    void SetUp() override {
        // The player gets a Transform at RecordSpec's default place, 1, 2, -0.5 with yaw 0.5.
        registry.registerComponent<ecs::Transform>();
        state.playerEntity = registry.createEntity();
        ecs::Transform transform;
        transform.position = {1.0f, 2.0f, -0.5f};
        transform.rotation = {0.0f, 0.5f, 0.0f};
        registry.addComponent(state.playerEntity, transform);
    }
    bool apply(const Bytes& message) {
        // The whole message, header included, is passed in; the return value says whether the
        // record was accepted.
        return network::applyCharacterSaveStateSync(state, tracker, message.data(), message.size());
    }
    ecs::Transform& playerTransform() { return registry.getComponent<ecs::Transform>(state.playerEntity); }
    // A fresh state for each case, built in place of the old one.
    void resetState() {
        state.~GameplayState();
        new (&state) GameplayState();
    }

    ecs::Registry registry;
    GameplayState state;
    network::CharacterSaveStateReportTracker tracker;
};

TEST_F(SaveStateSync, RecordsFailingACheckChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(RecordSpec&)> edit;
        bool accepted;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Limits from the rows: reserved and each count at most 999999, money at most 999999999999,
    // used only 0 or 1, and a used slot's kind at most 5 and tier at most 4. The town must be at
    // most 7 and coordinates finite within ±100000. Unused slots are not checked. When hasLocation
    // is 0, the town, position and yaw are not checked either.
    const Case cases[] = {
        {"all limits at their largest", [](RecordSpec& r) {
             r.reserved = 999999;
             r.counts.fill(999999);
             r.money = 999999999999ull;
             r.items[69] = {1, 5, 4, 0xFFFFFFFF};
             r.town = 7;
             r.x = 100000.0f;
             r.z = -100000.0f;
         }, true},
        {"reserved 1000000", [](RecordSpec& r) { r.reserved = 1000000; }, false},
        {"a resource count of 1000000", [](RecordSpec& r) { r.counts[10] = 1000000; }, false},
        {"a negative resource count", [](RecordSpec& r) { r.counts[0] = 0xFFFFFFFF; }, false},
        {"money above 999999999999", [](RecordSpec& r) { r.money = 1000000000000ull; }, false},
        {"used 2", [](RecordSpec& r) { r.items[5] = {2, 0, 0, 0}; }, false},
        {"used 0 with kind 9 and tier 9", [](RecordSpec& r) { r.items[5] = {0, 9, 9, 1}; }, true},
        {"used with kind 6", [](RecordSpec& r) { r.items[60] = {1, 6, 0, 0}; }, false},
        {"used with tier 5", [](RecordSpec& r) { r.items[66] = {1, 0, 5, 0}; }, false},
        {"town 8", [](RecordSpec& r) { r.town = 8; }, false},
        {"x of 100000.5", [](RecordSpec& r) { r.x = 100000.5f; }, false},
        {"infinite y", [inf](RecordSpec& r) { r.y = -inf; }, false},
        {"NaN z", [nan](RecordSpec& r) { r.z = nan; }, false},
        {"NaN yaw", [nan](RecordSpec& r) { r.yaw = nan; }, false},
        {"no location: its fields are not checked", [nan](RecordSpec& r) {
             r.hasLocation = 0;
             r.town = 200;
             r.yaw = nan;
         }, true},
    };
    // Each row starts from a fresh state holding a loot item in bag slot 0, 12 Wood and 77 gold. A
    // refused record must leave all three, keep the tracker disabled and set nothing pending.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetState();
        tracker = {};
        state.bagItems[0] = lootItem(1, 2, 3);
        resourceCountRef(state, shared::ResourceKind::Wood) = 12;
        state.gold = 77;
        RecordSpec spec;
        spec.counts[1] = 5;
        spec.money = 1234;
        c.edit(spec);
        LogCapture log;
        // Acceptance and refusal must both produce no log output.
        EXPECT_EQ(apply(syncMessage(spec)), c.accepted);
        EXPECT_EQ(log.all(), "") << "a refused sync is dropped silently";
        if (c.accepted) {
            EXPECT_TRUE(tracker.reportingEnabled);
            EXPECT_EQ(state.saveStateSynced, 1);
            // No accepted row uses saved slot 0, so the loot item there is removed.
            EXPECT_TRUE(state.bagItems[0].name.empty()) << "looted items cleared";
        } else {
            EXPECT_FALSE(tracker.reportingEnabled);
            EXPECT_EQ(state.saveStateSynced, 0);
            EXPECT_EQ(resourceCountRef(state, shared::ResourceKind::Wood), 12);
            EXPECT_EQ(state.gold, 77u);
            EXPECT_TRUE(isLoot(state.bagItems[0], 1, 2, 3)) << "not even the items change";
            EXPECT_EQ(state.savedLocationPending, 0);
        }
    }
}

TEST_F(SaveStateSync, EveryTruncatedPrefixIsDroppedAndTrailingBytesAreIgnored) {
    RecordSpec spec;
    spec.counts[0] = 3;
    const Bytes message = syncMessage(spec);
    // Every prefix from 0 bytes to one short of 573 is refused. The full message with three extra
    // bytes is then accepted and sets Coconut from counts[0].
    for (size_t n = 0; n < message.size(); ++n) {
        const Bytes cut = prefix(message, n);
        ASSERT_FALSE(apply(cut)) << n;
    }
    EXPECT_EQ(resourceCountRef(state, shared::ResourceKind::Coconut), 0);
    EXPECT_FALSE(tracker.reportingEnabled);
    EXPECT_TRUE(apply(bytes({message, {0xEE, 0xEE, 0xEE}})));
    EXPECT_EQ(resourceCountRef(state, shared::ResourceKind::Coconut), 3);
}

TEST_F(SaveStateSync, AcceptedRecordSetsResourcesMoneyItemsAndTheTracker) {
    RecordSpec spec;
    // counts[i] = 100 + i gives ResourceKind(i + 1) the value 99 + (i + 1): Coconut 100, kind 11
    // 110.
    for (uint32_t i = 0; i < 11; ++i) spec.counts[i] = 100 + i;
    spec.money = 999999999999ull;
    spec.items[2] = {1, 3, 2, 42};
    spec.items[60] = {1, 0, 4, 9};
    spec.items[69] = {1, 5, 0, 1};
    spec.items[10] = {0, 9, 9, 9};
    ASSERT_TRUE(apply(syncMessage(spec)));
    for (int i = 1; i <= 11; ++i) {
        EXPECT_EQ(resourceCountRef(state, shared::ResourceKind(i)), 99 + i) << i;
    }
    EXPECT_EQ(state.gold, 999999999999ull);
    EXPECT_TRUE(isLoot(state.bagItems[2], 3, 2, 42));
    EXPECT_TRUE(isLoot(state.equipmentSlots[0], 0, 4, 9));
    EXPECT_TRUE(isLoot(state.equipmentSlotsExtra[3], 5, 0, 1));
    EXPECT_TRUE(state.bagItems[10].name.empty());
    EXPECT_TRUE(tracker.reportingEnabled);
    // Slot 10 is unused, so bag slot 10 stays empty, yet lastReported keeps its kind byte 9
    // exactly as received.
    EXPECT_EQ(tracker.lastReported.items[10].kind, 9) << "the record is kept as received";
    EXPECT_EQ(tracker.lastReported.money, 999999999999ull);
}

TEST_F(SaveStateSync, InventoryRestoreKeepsStacksAndOverflowsIntoTheFirstFreeBagSlot) {
    struct Case {
        const char* name;
        std::function<void(GameplayState&)> before;
        std::function<void(RecordSpec&)> record;
        std::function<void(const GameplayState&)> check;
    };
    // A restore removes every loot item and keeps stacks and plain items. It then places each used
    // saved slot in order. When a kept item holds that slot, the saved item goes to the first bag
    // slot free at that moment; with no free bag slot, the item is dropped.
    const Case cases[] = {
        {"nothing used: every loot item goes, stacks and plain items stay",
         [](GameplayState& s) {
             s.bagItems[0] = lootItem(0, 0, 1);
             s.bagItems[1] = resourceStack(2);
             s.equipmentSlots[2] = lootItem(2, 1, 5);
             s.equipmentSlotsExtra[0] = plainItem("Letter");
         },
         [](RecordSpec&) {},
         [](const GameplayState& s) {
             EXPECT_TRUE(s.bagItems[0].name.empty());
             EXPECT_EQ(s.bagItems[1].resourceKind, 2);
             EXPECT_EQ(s.bagItems[1].quantity, 4);
             EXPECT_TRUE(s.equipmentSlots[2].name.empty());
             EXPECT_EQ(s.equipmentSlotsExtra[0].name, "Letter");
         }},
        {"a stack in bag slot 3 sends saved slot 3 to the first free bag slot",
         [](GameplayState& s) {
             s.bagItems[0] = plainItem("Map");
             s.bagItems[3] = resourceStack(4);
         },
         [](RecordSpec& r) { r.items[3] = {1, 1, 3, 77}; },
         [](const GameplayState& s) {
             EXPECT_EQ(s.bagItems[3].resourceKind, 4);
             EXPECT_TRUE(isLoot(s.bagItems[1], 1, 3, 77));
         }},
        {"a plain item in left slot 0 sends saved slot 60 into the bag",
         [](GameplayState& s) { s.equipmentSlots[0] = plainItem("Heirloom"); },
         [](RecordSpec& r) {
             r.items[0] = {1, 4, 4, 8};
             r.items[60] = {1, 0, 1, 2};
         },
         [](const GameplayState& s) {
             EXPECT_EQ(s.equipmentSlots[0].name, "Heirloom");
             EXPECT_TRUE(isLoot(s.bagItems[0], 4, 4, 8));
             EXPECT_TRUE(isLoot(s.bagItems[1], 0, 1, 2)) << "the slot filled before counts as taken";
         }},
        {"a bag overflow lands before its own slot and pushes a later item along",
         [](GameplayState& s) { s.bagItems[5] = plainItem("Rope"); },
         [](RecordSpec& r) {
             // Saved slot 5 is blocked by Rope. Slots 0 and 1 are unused, so bag slot 0 is the
             // first free one and receives it.
             r.items[5] = {1, 2, 2, 50};
             r.items[0] = {0, 0, 0, 0};
             r.items[1] = {0, 0, 0, 0};
         },
         [](const GameplayState& s) {
             EXPECT_EQ(s.bagItems[5].name, "Rope");
             EXPECT_TRUE(isLoot(s.bagItems[0], 2, 2, 50));
         }},
        {"a full bag drops the overflowing item and changes nothing else",
         [](GameplayState& s) {
             // Even slots hold Junk and odd slots a stack, so all 60 bag slots stay taken, and
             // saved slot 67, blocked by Ring, has nowhere to go.
             for (int i = 0; i < 60; ++i) s.bagItems[i] = (i % 2) ? resourceStack(1) : plainItem("Junk");
             s.equipmentSlotsExtra[1] = plainItem("Ring");
         },
         [](RecordSpec& r) { r.items[67] = {1, 5, 4, 4}; },
         [](const GameplayState& s) {
             for (int i = 0; i < 60; ++i) EXPECT_FALSE(s.bagItems[i].fromEquipmentLoot) << i;
             EXPECT_EQ(s.equipmentSlotsExtra[1].name, "Ring");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetState();
        c.before(state);
        RecordSpec spec;
        c.record(spec);
        ASSERT_TRUE(apply(syncMessage(spec)));
        c.check(state);
    }
}

// The second restore removes the loot placed by the first and puts it back in the same slots. The
// stack in bag slot 0 sends saved slot 0 to bag slot 1 both times.
TEST_F(SaveStateSync, TheSameRecordTwiceLeavesTheInventoryAsAfterTheFirst) {
    state.bagItems[0] = resourceStack(3);
    state.bagItems[1] = lootItem(0, 0, 0);
    RecordSpec spec;
    spec.items[0] = {1, 1, 1, 11};
    spec.items[62] = {1, 2, 2, 22};
    ASSERT_TRUE(apply(syncMessage(spec)));
    const auto bag = state.bagItems;
    const auto left = state.equipmentSlots;
    ASSERT_TRUE(apply(syncMessage(spec)));
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(state.bagItems[i].name, bag[i].name) << i;
        EXPECT_EQ(state.bagItems[i].sourceLoot.statSeed, bag[i].sourceLoot.statSeed) << i;
    }
    for (int i = 0; i < 6; ++i) EXPECT_EQ(state.equipmentSlots[i].name, left[i].name) << i;
    EXPECT_TRUE(isLoot(state.bagItems[1], 1, 1, 11));
    EXPECT_TRUE(isLoot(state.equipmentSlots[2], 2, 2, 22));
}

// appliedSavedLocation holds the known location. A record with a location sets
// savedLocationPending only when town, position or yaw differ from it, and then replaces it. Town
// 2 compares equal to StormTown here.
TEST_F(SaveStateSync, LocationIsStoredPendingUnlessItEqualsTheKnownOne) {
    state.appliedSavedLocation = SavedLocation{1, TownId::StormTown, {4.0f, 0.0f, 8.0f}, 1.0f};
    RecordSpec spec;
    spec.hasLocation = 0;
    ASSERT_TRUE(apply(syncMessage(spec)));
    EXPECT_EQ(state.savedLocationPending, 0) << "no location in the record";

    spec.hasLocation = 1;
    spec.town = 2;
    spec.x = 4.0f;
    spec.y = 0.0f;
    spec.z = 8.0f;
    spec.yaw = 1.0f;
    ASSERT_TRUE(apply(syncMessage(spec)));
    EXPECT_EQ(state.savedLocationPending, 0) << "equal to the known location";

    spec.yaw = 1.5f;
    ASSERT_TRUE(apply(syncMessage(spec)));
    EXPECT_EQ(state.savedLocationPending, 1);
    EXPECT_EQ(state.appliedSavedLocation.yaw, 1.5f);
    EXPECT_EQ(state.appliedSavedLocation.town, TownId::StormTown);
}

// Storm town's map spans -100..100 on both axes: a spot beyond it is kept on its edge, and the same
// record again is recognised as the known location.
TEST_F(SaveStateSync, LocationOffTheTownMapIsBroughtOntoItsEdge) {
    RecordSpec spec;
    spec.hasLocation = 1;
    spec.town = 2;
    spec.x = 4000.0f;
    spec.y = 3.0f;
    spec.z = -250.0f;
    // x 4000 becomes 100 and z -250 becomes -100, while y is not limited. Once the location is
    // marked known and pending cleared, the same record compares equal to its clamped value and
    // sets nothing pending.
    ASSERT_TRUE(apply(syncMessage(spec)));
    EXPECT_EQ(state.savedLocationPending, 1);
    EXPECT_EQ(state.appliedSavedLocation.position.x, 100.0f);
    EXPECT_EQ(state.appliedSavedLocation.position.y, 3.0f);
    EXPECT_EQ(state.appliedSavedLocation.position.z, -100.0f);
    state.savedLocationPending = 0;
    state.appliedSavedLocation.known = 1;
    ASSERT_TRUE(apply(syncMessage(spec)));
    EXPECT_EQ(state.savedLocationPending, 0);
}

// The pending location waits while travelActive is set and while the player entity has no
// Transform. It then moves the player within the current town, clears pending and requests no
// travel.
TEST_F(SaveStateSync, PendingLocationInThisTownPlacesThePlayerOnceItHasATransform) {
    state.savedLocationPending = 1;
    state.appliedSavedLocation = SavedLocation{1, TownId::BlueDragonContinent, {7.0f, 1.0f, -2.0f}, 2.5f};

    state.travelActive = 1;
    network::applyPendingSavedLocation(registry, state);
    EXPECT_EQ(state.savedLocationPending, 1) << "waits for a running travel";
    state.travelActive = 0;

    const ecs::Entity player = state.playerEntity;
    // The temporary entity has no Transform, so the placement must wait instead of failing.
    state.playerEntity = registry.createEntity(); // no Transform yet
    network::applyPendingSavedLocation(registry, state);
    EXPECT_EQ(state.savedLocationPending, 1) << "tried again next frame";
    state.playerEntity = player;

    network::applyPendingSavedLocation(registry, state);
    EXPECT_EQ(state.savedLocationPending, 0);
    EXPECT_EQ(playerTransform().position.x, 7.0f);
    EXPECT_EQ(playerTransform().position.z, -2.0f);
    EXPECT_EQ(playerTransform().rotation.y, 2.5f);
    EXPECT_TRUE(state.pendingTravelRequests.empty());
}

// The first call requests one travel, recorded in travelRequested, travelDestination,
// savedLocationTravelIssued and pendingTravelRequests, and keeps the location pending. While
// travelRequested stays set, further calls add nothing. Once it clears with the player in a
// different town, the location is dropped without a second travel or any move.
TEST_F(SaveStateSync, PendingLocationInAnotherTownStartsOneTravelPerRun) {
    state.savedLocationPending = 1;
    state.appliedSavedLocation = SavedLocation{1, TownId::MistTown, {7.0f, 1.0f, -2.0f}, 2.5f};
    network::applyPendingSavedLocation(registry, state);
    EXPECT_EQ(state.travelRequested, 1);
    EXPECT_EQ(state.travelDestination, TownId::MistTown);
    EXPECT_EQ(state.savedLocationTravelIssued, 1);
    EXPECT_EQ(state.pendingTravelRequests, std::vector<TownId>{TownId::MistTown});
    EXPECT_EQ(state.savedLocationPending, 1);

    network::applyPendingSavedLocation(registry, state);
    EXPECT_EQ(state.pendingTravelRequests.size(), 1u) << "nothing while the travel is requested";

    // The travel ended somewhere else: the location is dropped, not travelled to again.
    state.travelRequested = 0;
    state.currentTown = TownId::StormTown;
    network::applyPendingSavedLocation(registry, state);
    EXPECT_EQ(state.savedLocationPending, 0);
    EXPECT_EQ(state.pendingTravelRequests.size(), 1u);
    EXPECT_EQ(playerTransform().position.x, 1.0f);
}

// The report rule on the session: sync first, then frames.
class SaveStateReports : public NetworkSessionFixture {
protected:
    void SetUp() override {
        NetworkSessionFixture::SetUp();
        // The value 7 given here appears in every report and travel header below.
        connect(7);
    }
    // Type 61 marks a report. Each must be reliable, and the sent list is cleared for the next
    // call.
    std::vector<Bytes> reports() {
        std::vector<Bytes> out;
        for (const auto& sent : transport->sent) {
            if (sent.bytes[0] == 61) {
                EXPECT_TRUE(sent.reliable);
                out.push_back(sent.bytes);
            }
        }
        transport->sent.clear();
        return out;
    }
    // The sync goes through the session's receive and one zero-length update, like a server
    // message.
    void sync(const RecordSpec& spec) {
        receive(syncMessage(spec));
        update(0.0f);
    }
    ecs::Transform& playerTransform() { return registry.getComponent<ecs::Transform>(player); }
};

// No report goes out during 4 s of frames before any sync, nor during 10 s after a sync whose
// record already matches the state: 5 Wood, as counts[1].
TEST_F(SaveStateReports, NothingIsReportedBeforeTheFirstSyncOrWhenNothingChanges) {
    resourceCountRef(state, shared::ResourceKind::Wood) = 5;
    for (int i = 0; i < 120; ++i) update(1.0f / 30.0f);
    EXPECT_TRUE(reports().empty()) << "no sync yet";

    RecordSpec spec;
    spec.counts[1] = 5;
    sync(spec);
    for (int i = 0; i < 300; ++i) update(1.0f / 30.0f);
    EXPECT_TRUE(reports().empty()) << "the server's own state is not echoed";
    EXPECT_EQ(resourceCountRef(state, shared::ResourceKind::Wood), 5);
}

// A content change is reported in the same frame, clamped to the record limits: gold to
// 999999999999, Coconut -4 to 0, and Leaf 5000000 to 999999 in counts[5]. The player's x of 3.0 is
// included.
TEST_F(SaveStateReports, ContentChangesGoAtOnceWithTheCurrentLocation) {
    sync(RecordSpec{});
    update(0.01f);
    ASSERT_TRUE(reports().empty());

    playerTransform().position.x = 3.0f;
    state.bagItems[7] = lootItem(4, 3, 0xABCDEF01);
    state.gold = 2000000000000ull;
    resourceCountRef(state, shared::ResourceKind::Coconut) = -4;
    resourceCountRef(state, shared::ResourceKind::Leaf) = 5000000;
    state.currentTown = TownId::BlueDragonContinent;
    update(0.01f);
    const auto sent = reports();
    ASSERT_EQ(sent.size(), 1u);
    RecordSpec expected;
    expected.counts[5] = 999999;
    expected.money = 999999999999ull;
    expected.items[7] = {1, 4, 3, 0xABCDEF01};
    expected.x = 3.0f;
    EXPECT_EQ(sent[0], bytes({header(61, 7, 0), recordBytes(expected)}));

    update(0.01f);
    EXPECT_TRUE(reports().empty()) << "reported state is the new baseline";
}

TEST_F(SaveStateReports, WalkingAloneReportsAtMostOncePerSecondAndAPickUpGoesAtOnce) {
    sync(RecordSpec{});
    std::vector<int> reportFrames;
    // The player moves every frame, but nothing is sent before frame 10, which is within 16 frames
    // of the sync. The frame-10 report restarts the one-second wait, which gives reports at 26 and
    // 42.
    for (int frame = 1; frame <= 50; ++frame) {
        playerTransform().position.z += 0.1f;
        if (frame == 10) state.bagItems[0] = lootItem(1, 1, 1);
        update(1.0f / 16.0f); // exact in binary: a second is exactly 16 frames
        if (!reports().empty()) reportFrames.push_back(frame);
    }
    // Frame 10 carries the pick-up at once; the walk alone then waits a full second each time.
    EXPECT_EQ(reportFrames, (std::vector<int>{10, 26, 42}));
}

TEST_F(SaveStateReports, ReportsPauseWhileTravelOrASavedLocationIsPending) {
    RecordSpec spec;
    // While the travel is requested and the location pending, even the stone change sends no
    // report.
    spec.town = 3; // another town: a travel is requested
    sync(spec);
    EXPECT_EQ(state.travelRequested, 1);
    resourceCountRef(state, shared::ResourceKind::Stone) = 9;
    update(0.1f);
    EXPECT_TRUE(reports().empty());

    // Arrival: the travel has run and the town changed; the saved position is applied, then reported.
    state.travelRequested = 0;
    state.currentTown = TownId::GoldenSandTown;
    update(0.1f);
    EXPECT_EQ(state.savedLocationPending, 0);
    // x equals the record's default x of 1.0, which shows the saved position was applied.
    EXPECT_EQ(playerTransform().position.x, 1.0f);
    const auto sent = reports();
    ASSERT_EQ(sent.size(), 1u) << "the stone count changed meanwhile";
    // Offset 9 + 4 + 12 = 25 is the low byte of counts[3], the Stone count of 9. Offset 9 + 547 =
    // 556 is the town byte, 3.
    EXPECT_EQ(sent[0][9 + 4 + 3 * 4], 9);
    EXPECT_EQ(sent[0][9 + 547], 3);
}

// Town 4 resolves to MistTown. The next update sends exactly one travel message, type 20, carrying
// the town byte 4.
TEST_F(SaveStateReports, ASavedLocationInAnotherTownSendsOneTravelRequestOnTheNextFrame) {
    RecordSpec spec;
    spec.town = 4;
    spec.x = 12.0f;
    sync(spec);
    EXPECT_EQ(state.travelDestination, TownId::MistTown);
    transport->sent.clear();
    update(0.01f);
    std::vector<Bytes> travel;
    for (const auto& s : transport->sent) {
        if (s.bytes[0] == 20) travel.push_back(s.bytes);
    }
    ASSERT_EQ(travel.size(), 1u);
    EXPECT_EQ(travel[0], bytes({header(20, 7), {4}}));
}

} // namespace
} // namespace vendrel::test
