/*
 * Exercises resolveGatherHit and pickUpDroppedItem against a live registry and GameplayState. Each
 * hit is routed by which state list or handle the entity belongs to. Resource nodes (tree, shell,
 * stone, coconut) add one unit, play a cue, show floating text and a collection notice, queue a
 * harvest report for some kinds, and destroy the entity. The campfire turns one log into fuel, and
 * the storage chest opens. Mountain, animals and remote players keep the target untouched. Dropped
 * items add their amount or go into the first free bag slot, queueing their drop id. World chests
 * open once. The test also checks resource display-name fallbacks.
 */
#include "game/inventory/EquipmentLootItem.h"
#include "game/combat/GatherResolution.h"
#include "tests/game/combat/ArrowTestSupport.h"

#include <limits>

namespace vendrel::test {
namespace {

using namespace quoravel;
using shared::ResourceKind;
using systems::pickUpDroppedItem;
using systems::resolveGatherHit;

// Adds helpers on top of ArrowFixture to place gatherable nodes and dropped items and to read the
// queued audio cues.
class Gathering : public ArrowFixture {
protected:
    // Spawns at a fixed point and appends the entity to the given list, which is how the code
    // under test learns its node kind. Tests pass that same point as the hit position.
    uint32_t gatherable(std::vector<uint32_t>& list)
    {
        const uint32_t entity = spawnAt({4, 0.4f, 6});
        list.push_back(entity);
        return entity;
    }

    // Registers the entity both in droppedItems and in lootDropEntities, so a successful pickup
    // must remove it from both.
    uint32_t dropped(const DroppedResourceItem& record)
    {
        const uint32_t entity = spawnAt({1, 0.4f, 1});
        state.droppedItems[entity] = record;
        state.lootDropEntities.push_back(entity);
        return entity;
    }

    // Reduces queued cue requests to their cue values so a whole sequence can be compared with one
    // vector.
    std::vector<sfx::SfxCue> cueList() const
    {
        std::vector<sfx::SfxCue> out;
        for (const sfx::CueRequest& request : cues()) out.push_back(request.cue);
        return out;
    }
};

// One resource-node case. list is a pointer to a GameplayState member, so one loop can fill
// whichever entity list the kind uses, through state.*list.
struct NodeCase {
    const char* name;
    std::vector<uint32_t> GameplayState::*list;
    ResourceKind kind;
    sfx::SfxCue cue;
    const char* text;
    const char* notice;
    // Kind number expected on the harvest report: 0 tree, 1 shell, 2 coconut; stone queues none.
    int reportKind; // -1: no report
};

TEST_F(Gathering, EachNodeKindFillsItsCountAndLeavesTheWorld)
{
    const NodeCase cases[] = {
        {"tree", &GameplayState::treeEntities, ResourceKind::Wood, sfx::SfxCue::GatherWood, "+1 Wood", "Collected: Log", 0},
        {"shell", &GameplayState::shellEntities, ResourceKind::Shell, sfx::SfxCue::ItemPickup, "+1 Shell",
         "Collected: Seashell", 1},
        {"stone", &GameplayState::stoneEntities, ResourceKind::Stone, sfx::SfxCue::GatherStone, "+1 Stone",
         "Collected: Stone", -1},
        {"coconut", &GameplayState::coconutEntities, ResourceKind::Coconut, sfx::SfxCue::ItemPickup, "+1 Coconut",
         "Collected: Coconut", 2},
    };
    for (const NodeCase& node : cases) {
        SCOPED_TRACE(node.name);
        // State persists across loop iterations, so per-hit outputs are cleared here. Resource
        // counts are not cleared; each case uses a different kind, so each still expects exactly
        // 1.
        state.floatingTexts.clear();
        state.pendingHarvestReports.clear();
        sfx::cueRequests().pending.clear();
        const uint32_t entity = gatherable(state.*node.list);
        state.targetEntity = entity;

        resolveGatherHit(registry, state, entity, {4, 0.4f, 6});

        EXPECT_EQ(resourceCountRef(state, node.kind), 1);
        EXPECT_EQ(cueList(), std::vector<sfx::SfxCue>{node.cue});
        ASSERT_EQ(state.floatingTexts.size(), 1u);
        EXPECT_EQ(state.floatingTexts[0].text, node.text);
        // Floating text rises 2 above the hit point: y 0.4 + 2 = 2.4.
        EXPECT_EQ(state.floatingTexts[0].position, (core::Vec3{4, 2.4f, 6}));
        EXPECT_EQ(state.floatingTexts[0].color, kGatherTextColor);
        EXPECT_EQ(state.floatingTexts[0].life, 2.0f);
        EXPECT_EQ(state.collectionNotice.text, node.notice);
        EXPECT_EQ(state.collectionNotice.kind, node.kind);
        EXPECT_EQ(state.collectionNotice.secondsLeft, 3.0f);
        // 0 marks a positive notice; the full-bag case below expects 1.
        EXPECT_EQ(state.collectionNotice.negative, 0);
        if (node.reportKind < 0) {
            EXPECT_TRUE(state.pendingHarvestReports.empty());
        } else {
            ASSERT_EQ(state.pendingHarvestReports.size(), 1u);
            EXPECT_EQ(state.pendingHarvestReports[0].kind, node.reportKind);
            EXPECT_EQ(state.pendingHarvestReports[0].entity, entity);
        }
        EXPECT_FALSE(registry.isAlive(entity));
        // A gathered node is removed from its list as well as destroyed.
        EXPECT_TRUE((state.*node.list).empty());
        EXPECT_EQ(state.targetEntity, 0u);
    }
}

// The fallback branch: an entity found in no node list is still gathered, as a coconut.
TEST_F(Gathering, AnEntityInNoListResolvesAsACoconut)
{
    const uint32_t stray = spawnAt({0, 0, 0});
    resolveGatherHit(registry, state, stray, {0, 0, 0});
    EXPECT_EQ(resourceCountRef(state, ResourceKind::Coconut), 1);
    ASSERT_EQ(state.pendingHarvestReports.size(), 1u);
    // Same report kind, 2, as a real coconut.
    EXPECT_EQ(state.pendingHarvestReports[0].kind, 2);
    EXPECT_EQ(state.pendingHarvestReports[0].entity, stray);
    EXPECT_FALSE(registry.isAlive(stray));
}

TEST_F(Gathering, TheCampfireTakesOneLogForThirtyPercentFuel)
{
    state.campfireEntity = spawnAt({0, 0.4f, 0});
    resourceCountRef(state, ResourceKind::Wood) = 1;
    state.targetEntity = state.campfireEntity;

    // One log becomes 30 units of pending fuel, shown as "+30% Fire".
    resolveGatherHit(registry, state, state.campfireEntity, {0, 0.4f, 0});
    EXPECT_EQ(resourceCountRef(state, ResourceKind::Wood), 0);
    EXPECT_EQ(state.pendingCampfireFuel, 30.0f);
    ASSERT_EQ(state.floatingTexts.size(), 1u);
    EXPECT_EQ(state.floatingTexts[0].text, "+30% Fire");
    EXPECT_EQ(state.targetEntity, 0u);

    // Second hit with no wood left. Fuel stays at 30 and "Out of Wood!" is appended as the second
    // text, while the campfire stays alive.
    resolveGatherHit(registry, state, state.campfireEntity, {0, 0.4f, 0});
    EXPECT_EQ(state.pendingCampfireFuel, 30.0f);
    EXPECT_EQ(state.floatingTexts.back().text, "Out of Wood!");
    // Covers both hits: feeding the campfire and running out of wood queue no cue.
    EXPECT_TRUE(cues().empty());
    EXPECT_TRUE(registry.isAlive(state.campfireEntity));
}

TEST_F(Gathering, TheStorageChestOpensAndCreaturesAndTheMountainKeepTheTarget)
{
    state.storageChestEntity = spawnAt({0, 0, 0});
    resolveGatherHit(registry, state, state.storageChestEntity, {0, 0, 0});
    EXPECT_EQ(state.storageChestOpen, 1);

    state.rockMountainEntity = spawnAt({9, 0, 9});
    const uint32_t rabbit = spawnAnimal(shared::AnimalSpecies::Rabbit, {2, 0, 2}, 10.0f);
    const uint32_t player = spawnAt({3, 0, 3});
    // Naming the entity in remotePlayerNames is what marks it as a remote player.
    state.remotePlayerNames[player] = "Lan";
    // None of these kinds is gathered. The target stays set and each entity stays alive, with no
    // text or report.
    for (const uint32_t target : {state.rockMountainEntity, rabbit, player}) {
        state.targetEntity = target;
        resolveGatherHit(registry, state, target, {0, 0, 0});
        EXPECT_EQ(state.targetEntity, target);
        EXPECT_TRUE(registry.isAlive(target));
    }
    EXPECT_TRUE(state.floatingTexts.empty());
    EXPECT_TRUE(state.pendingHarvestReports.empty());
}

TEST_F(Gathering, NoTargetMatchesNoUnsetHandle)
{
    resourceCountRef(state, ResourceKind::Wood) = 3; // the campfire handle is 0 too
    // Entity 0 matches no handle, including unset ones such as campfireEntity, and does not fall
    // through to the coconut branch.
    resolveGatherHit(registry, state, 0, {0, 0, 0});
    EXPECT_EQ(resourceCountRef(state, ResourceKind::Wood), 3);
    EXPECT_EQ(resourceCountRef(state, ResourceKind::Coconut), 0);
    EXPECT_TRUE(state.floatingTexts.empty());
}

// --- pick-up ---------------------------------------------------------------------------------------

TEST_F(Gathering, PickingUpMeatAddsItsAmountAndNamesTheSpeciesWithoutAText)
{
    DroppedResourceItem meat;
    meat.kind = ResourceKind::BoarMeat;
    meat.amount = 3;
    meat.species = shared::AnimalSpecies::Boar;
    meat.dropId = 40;
    const uint32_t item = dropped(meat);
    state.targetEntity = item;

    // Because the entity has a droppedItems record, the gather hit takes the pickup path.
    resolveGatherHit(registry, state, item, {1, 0.4f, 1});

    // The record's full amount of 3 is added, not a single unit.
    EXPECT_EQ(resourceCountRef(state, ResourceKind::BoarMeat), 3);
    EXPECT_EQ(state.collectionNotice.text, "Collected: Boar Meat");
    EXPECT_EQ(state.collectionNotice.kind, ResourceKind::BoarMeat);
    // Meat pickups show only the notice, while the resource pickup below also shows a "+amount"
    // text.
    EXPECT_TRUE(state.floatingTexts.empty());
    EXPECT_EQ(state.pickupsThisFrame, 1);
    EXPECT_EQ(cueList(), std::vector<sfx::SfxCue>{sfx::SfxCue::ItemPickup});
    EXPECT_TRUE(state.droppedItems.empty());
    EXPECT_TRUE(state.lootDropEntities.empty());
    EXPECT_FALSE(registry.isAlive(item));
    // The record's dropId is queued for the server; the test below shows a record left at the
    // default drop id queues nothing.
    EXPECT_EQ(state.pendingPickups, std::vector<uint32_t>{40});
    EXPECT_EQ(state.targetEntity, 0u);
}

TEST_F(Gathering, PickingUpAResourceShowsItsAmountAndALocalDropTellsTheServerNothing)
{
    DroppedResourceItem wood;
    wood.kind = ResourceKind::Wood;
    wood.amount = 5;
    const uint32_t item = dropped(wood);
    pickUpDroppedItem(registry, state, item, {1, 0.4f, 1});
    EXPECT_EQ(resourceCountRef(state, ResourceKind::Wood), 5);
    ASSERT_EQ(state.floatingTexts.size(), 1u);
    EXPECT_EQ(state.floatingTexts[0].text, "+5");
    // Wood is named "Log" in notices, the same as when a tree is gathered.
    EXPECT_EQ(state.collectionNotice.text, "Collected: Log");
    EXPECT_TRUE(state.pendingPickups.empty());
}

TEST_F(Gathering, EquipmentGoesIntoTheFirstFreeBagSlot)
{
    // A named slot counts as taken here, so the loot must land in slot 1.
    state.bagItems[0].name = "Old sword";
    DroppedResourceItem equipment;
    equipment.isEquipment = true;
    equipment.loot = combat::EquipmentLoot{1, 3, {0, 0}, 1234};
    equipment.dropId = 97;
    const uint32_t item = dropped(equipment);

    pickUpDroppedItem(registry, state, item, {1, 0.4f, 1});

    // The expected item comes from the same builder, so this checks placement rather than item
    // content. The ASSERT keeps two empty names from passing as equal.
    const systems::hud::MockMmoItem expected = systems::hud::buildBagItemFromEquipmentLoot(equipment.loot);
    ASSERT_FALSE(expected.name.empty());
    EXPECT_EQ(state.bagItems[0].name, "Old sword");
    EXPECT_EQ(state.bagItems[1].name, expected.name);
    EXPECT_EQ(state.collectionNotice.text, "Collected: " + expected.name);
    // Equipment notices carry no resource kind.
    EXPECT_EQ(state.collectionNotice.kind, ResourceKind::None);
    EXPECT_EQ(state.pendingPickups, std::vector<uint32_t>{97});
    EXPECT_FALSE(registry.isAlive(item));
}

TEST_F(Gathering, AFullBagLeavesEquipmentOnTheGroundWithAWarning)
{
    // Filling every slot leaves no free place for the equipment.
    for (systems::hud::MockMmoItem& slot : state.bagItems) slot.name = "x";
    DroppedResourceItem equipment;
    equipment.isEquipment = true;
    equipment.dropId = 5;
    const uint32_t item = dropped(equipment);
    state.targetEntity = item;

    pickUpDroppedItem(registry, state, item, {1, 0.4f, 1});

    EXPECT_EQ(state.collectionNotice.text, "Your bag is full");
    EXPECT_EQ(state.collectionNotice.negative, 1);
    EXPECT_EQ(state.collectionNotice.kind, ResourceKind::None);
    EXPECT_EQ(cueList(), std::vector<sfx::SfxCue>{sfx::SfxCue::UiError});
    // A refused pickup leaves the item alive and listed, queues no drop id and counts no pickup,
    // yet still clears the target.
    EXPECT_TRUE(registry.isAlive(item));
    EXPECT_EQ(state.droppedItems.size(), 1u);
    EXPECT_EQ(state.lootDropEntities.size(), 1u);
    EXPECT_TRUE(state.pendingPickups.empty());
    EXPECT_EQ(state.pickupsThisFrame, 0);
    EXPECT_EQ(state.targetEntity, 0u);
}

TEST_F(Gathering, AnItemWithoutARecordOnlyClearsTheTarget)
{
    // Spawned without a droppedItems record.
    const uint32_t entity = spawnAt({0, 0, 0});
    state.targetEntity = entity;
    pickUpDroppedItem(registry, state, entity, {0, 0, 0});
    EXPECT_EQ(state.targetEntity, 0u);
    EXPECT_TRUE(registry.isAlive(entity));
    EXPECT_TRUE(cues().empty());
}

TEST_F(Gathering, HugeAmountsSaturateTheBagCount)
{
    resourceCountRef(state, ResourceKind::Shell) = 10;
    DroppedResourceItem shells;
    shells.kind = ResourceKind::Shell;
    shells.amount = std::numeric_limits<int32_t>::max();
    pickUpDroppedItem(registry, state, dropped(shells), {0, 0, 0});
    // 10 + INT32_MAX saturates at INT32_MAX rather than wrapping to a negative count.
    EXPECT_EQ(resourceCountRef(state, ResourceKind::Shell), std::numeric_limits<int32_t>::max());
}

// --- world chests ---------------------------------------------------------------------------------

TEST_F(Gathering, AWorldChestOpensOnce)
{
    const uint32_t chest = spawnAt({7, 0.4f, 7});
    // Unopened chest holding 4 shells; the checks below show it must grant exactly that kind and
    // amount.
    state.worldChests[chest] = WorldChestRecord{false, ResourceKind::Shell, 4};
    state.worldChestEntities.push_back(chest);
    state.targetEntity = chest;

    resolveGatherHit(registry, state, chest, {7, 0.4f, 7});

    EXPECT_TRUE(state.worldChests[chest].opened);
    EXPECT_EQ(resourceCountRef(state, ResourceKind::Shell), 4);
    EXPECT_EQ(cueList(), std::vector<sfx::SfxCue>{sfx::SfxCue::ChestOpen});
    ASSERT_EQ(state.floatingTexts.size(), 1u);
    EXPECT_EQ(state.floatingTexts[0].text, "+4");
    EXPECT_EQ(state.collectionNotice.text, "Opened chest: Seashell");
    EXPECT_EQ(state.collectionNotice.kind, ResourceKind::Shell);
    // One glow burst is requested at the chest's position.
    EXPECT_EQ(state.glowBurstRequests, (std::vector<core::Vec3>{core::Vec3{7, 0.4f, 7}}));
    EXPECT_EQ(state.targetEntity, 0u);
    // Unlike resource nodes, the chest entity survives being opened.
    EXPECT_TRUE(registry.isAlive(chest));

    sfx::cueRequests().pending.clear();
    state.targetEntity = chest;
    // Called directly on the opened chest: it grants nothing and plays nothing, but still clears
    // the target.
    worldchest::openWorldChest(state, chest, {7, 0.4f, 7});
    EXPECT_TRUE(cues().empty());
    EXPECT_EQ(resourceCountRef(state, ResourceKind::Shell), 4);
    EXPECT_EQ(state.floatingTexts.size(), 1u);
    EXPECT_EQ(state.targetEntity, 0u);
}

TEST_F(Gathering, DisplayNamesFallBackToItemAndChickenMeat)
{
    // Kinds without a specific name, and values outside the enum such as 200, fall back to "Item".
    // A species cast from 9 falls back to "Chicken Meat".
    EXPECT_EQ(resourceDisplayName(ResourceKind::Leaf), "Palm leaf");
    EXPECT_EQ(resourceDisplayName(ResourceKind::CowMeat), "Item");
    EXPECT_EQ(resourceDisplayName(static_cast<ResourceKind>(200)), "Item");
    EXPECT_EQ(meatDisplayName(shared::AnimalSpecies::Buffalo), "Buffalo Meat");
    EXPECT_EQ(meatDisplayName(static_cast<shared::AnimalSpecies>(9)), "Chicken Meat");
}

} // namespace
} // namespace vendrel::test
