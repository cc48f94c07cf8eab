/*
 * Turns a finished gather hit into its outcome. classifyGatherTarget sorts the target by looking
 * it up in the gameplay state's maps, handles and entity lists, and resolveGatherHit dispatches on
 * that class: it feeds the campfire, opens a chest, gathers a node through gatherNode or picks up
 * a dropped item. Each path updates bag counts through the saturating addToCount, queues floating
 * text and the collection notice, and requests a sound cue. Where the server must learn of the
 * outcome, the path appends to a pending report queue. Every path except rock mountain and
 * creature clears the gather target.
 */
#include "game/combat/GatherResolution.h"

#include "engine/ecs/Registry.h"
#include "game/inventory/EquipmentLootItem.h"
#include "game/i18n/I18n.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayState.h"

#include <algorithm>
#include <limits>

namespace vendrel::quoravel {

namespace {

using i18n::StringKey;

constexpr float kNoticeSeconds = 3.0f;
constexpr float kTextLife = 2.0f;
constexpr float kTextHeight = 2.0f;
constexpr float kCampfireFuelPerWood = 30.0f;

// Linear search; the entity lists are scanned this way on every classification.
bool contains(const std::vector<uint32_t>& list, uint32_t entity)
{
    return std::find(list.begin(), list.end(), entity) != list.end();
}

} // namespace

GatherTargetClass classifyGatherTarget(const GameplayState& state, uint32_t entity)
{
    // The order settles overlaps: an entity present in several collections takes the first class
    // matched here.
    if (state.droppedItems.count(entity) != 0) {
        return GatherTargetClass::DroppedItem;
    }
    if (state.worldChests.count(entity) != 0) {
        return GatherTargetClass::WorldChest;
    }
    if (entity == state.campfireEntity) {
        return GatherTargetClass::Campfire;
    }
    if (entity == state.storageChestEntity) {
        return GatherTargetClass::StorageChest;
    }
    if (entity == state.rockMountainEntity) {
        return GatherTargetClass::RockMountain;
    }
    // Any species list holding the entity makes it a Creature; which species it is does not
    // matter.
    for (const std::vector<uint32_t>& animals : state.animalsBySpecies) {
        if (contains(animals, entity)) {
            return GatherTargetClass::Creature;
        }
    }
    if (state.remotePlayerNames.count(entity) != 0) {
        return GatherTargetClass::Creature;
    }
    if (contains(state.treeEntities, entity)) {
        return GatherTargetClass::Tree;
    }
    if (contains(state.shellEntities, entity)) {
        return GatherTargetClass::Shell;
    }
    if (contains(state.stoneEntities, entity)) {
        return GatherTargetClass::Stone;
    }
    // Reached by coconuts and by any entity found in none of the collections above.
    return GatherTargetClass::Coconut;
}

std::string resourceDisplayName(shared::ResourceKind kind)
{
    const int value = static_cast<int>(kind);
    // Coconut .. Palm leaf are keys 287 .. 292; everything else is "Item".
    if (value >= 1 && value <= 6) {
        return i18n::get(StringKey{286 + value});
    }
    return i18n::get(StringKey{293});
}

std::string meatDisplayName(shared::AnimalSpecies species)
{
    constexpr int32_t kMeatKeys[shared::kAnimalSpeciesCount] = {72, 73, 74, 125, 126};
    // Casting to size_t turns any out-of-range species, negative values included, into an index at
    // or above the count, and such an index falls back to row 0.
    const size_t index = static_cast<size_t>(species);
    return i18n::get(StringKey{kMeatKeys[index < shared::kAnimalSpeciesCount ? index : 0]});
}

void notifyItemCollected(CollectionNotification& notice, const std::string& name, shared::ResourceKind kind)
{
    // Overwrites every field, so a newer notice replaces an older one instead of queueing;
    // negative 0 marks an ordinary notice, as opposed to the bag-full notice's 1.
    notice.text = i18n::format(StringKey{275}, {name});
    notice.secondsLeft = kNoticeSeconds;
    notice.kind = kind;
    notice.negative = 0;
}

namespace {

void appendGatherText(GameplayState& state, const core::Vec3& position, std::string text)
{
    FloatingText floating;
    // The text appears 2 units above the hit point and lives 2 s.
    floating.position = position + core::Vec3{0.0f, kTextHeight, 0.0f};
    floating.text = std::move(text);
    floating.life = kTextLife;
    floating.color = kGatherTextColor;
    floating.size = 24.0f;
    floating.riseSpeed = 1.0f;
    floating.maxRise = 1000.0f;
    state.floatingTexts.push_back(std::move(floating));
}

// Bag counts saturate: an amount from the server must not overflow a counter.
void addToCount(int32_t& count, int32_t amount)
{
    // Widening to 64 bits keeps the sum exact: 2147483000 + 1000 = 2147484000 clamps to
    // 2147483647, and a large negative amount stops at the int32 minimum.
    const int64_t sum = static_cast<int64_t>(count) + amount;
    count = static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max()));
}

} // namespace

} // namespace vendrel::quoravel

namespace vendrel::quoravel::worldchest {

void openWorldChest(GameplayState& state, uint32_t chest, const core::Vec3& position)
{
    state.targetEntity = 0;
    const auto found = state.worldChests.find(chest);
    if (found == state.worldChests.end() || found->second.opened) {
        return;
    }
    WorldChestRecord& record = found->second;
    // Marking the chest opened before handing out rewards makes a second hit on it return at the
    // check above.
    record.opened = true;
    sfx::requestCue(sfx::SfxCue::ChestOpen);
    addToCount(resourceCountRef(state, record.kind), record.amount);
    appendGatherText(state, position, "+" + std::to_string(record.amount));
    // Uses key 276 with the resource name instead of notifyItemCollected, but sets the other
    // notice fields the same way.
    state.collectionNotice.text = i18n::format(i18n::StringKey{276}, {resourceDisplayName(record.kind)});
    state.collectionNotice.secondsLeft = kNoticeSeconds;
    state.collectionNotice.kind = record.kind;
    state.collectionNotice.negative = 0;
    // Queues the burst position for another system to play; nothing is drawn here.
    state.glowBurstRequests.push_back(position);
}

} // namespace vendrel::quoravel::worldchest

namespace vendrel::systems {

namespace {

using quoravel::GameplayState;
using quoravel::GatherTargetClass;
using quoravel::shared::ResourceKind;

// Kind codes written into each pending harvest report alongside the entity.
constexpr uint8_t kHarvestTree = 0;
constexpr uint8_t kHarvestShell = 1;
constexpr uint8_t kHarvestCoconut = 2;
constexpr int32_t kBagFullKey = 354;

void removeFromWorld(ecs::Registry& registry, std::vector<uint32_t>& list, uint32_t entity)
{
    // Destroys the entity only if it is alive, but erases every copy of the handle from the list
    // either way, so a stale handle still leaves the list.
    if (registry.isAlive(entity)) {
        registry.destroyEntity(entity);
    }
    list.erase(std::remove(list.begin(), list.end(), entity), list.end());
}

// One gathered node: count, cue, text, notice, server report, removal.
void gatherNode(ecs::Registry& registry, GameplayState& state, uint32_t target, const core::Vec3& position,
                ResourceKind kind, quoravel::sfx::SfxCue cue, int32_t textKey, std::vector<uint32_t>& list)
{
    // Every node yields exactly one unit.
    quoravel::addToCount(quoravel::resourceCountRef(state, kind), 1);
    quoravel::sfx::requestCue(cue);
    quoravel::appendGatherText(state, position, quoravel::i18n::get(quoravel::i18n::StringKey{textKey}));
    // Both branches end in notifyItemCollected with the kind's display name.
    if (kind == ResourceKind::Coconut) {
        quoravel::notifyItemCollected(state.collectionNotice, quoravel::resourceDisplayName(kind), kind);
    } else {
        notifyResourceCollected(state, kind);
    }
    // Stones are rocks mined on this client only: the server never hears of them.
    if (kind == ResourceKind::Wood) {
        // The report carries the entity id, captured before removeFromWorld destroys the entity
        // below.
        state.pendingHarvestReports.push_back({kHarvestTree, target});
    } else if (kind == ResourceKind::Shell) {
        state.pendingHarvestReports.push_back({kHarvestShell, target});
    } else if (kind == ResourceKind::Coconut) {
        state.pendingHarvestReports.push_back({kHarvestCoconut, target});
    }
    removeFromWorld(registry, list, target);
    state.targetEntity = 0;
}

} // namespace

void notifyResourceCollected(GameplayState& state, ResourceKind kind)
{
    quoravel::notifyItemCollected(state.collectionNotice, quoravel::resourceDisplayName(kind), kind);
}

void resolveGatherHit(ecs::Registry& registry, GameplayState& state, uint32_t target, const core::Vec3& position)
{
    if (target == 0) {
        // No entity: it must not match an unset campfire or chest handle.
        state.targetEntity = 0;
        return;
    }
    using quoravel::sfx::SfxCue;
    switch (quoravel::classifyGatherTarget(state, target)) {
    case GatherTargetClass::Campfire: {
        int32_t& wood = quoravel::resourceCountRef(state, ResourceKind::Wood);
        // Feeding needs one wood. With none, only the refusal text appears and no fuel is added.
        // Each wood adds 30 to pendingCampfireFuel, so three feeds queue 90.
        if (wood >= 1) {
            wood -= 1;
            state.pendingCampfireFuel += quoravel::kCampfireFuelPerWood;
            quoravel::appendGatherText(state, position, quoravel::i18n::get(quoravel::i18n::StringKey{31}));
        } else {
            quoravel::appendGatherText(state, position, quoravel::i18n::get(quoravel::i18n::StringKey{30}));
        }
        state.targetEntity = 0;
        return;
    }
    case GatherTargetClass::StorageChest:
        // Only raises the open flag; the chest's contents are not touched here.
        state.storageChestOpen = 1;
        state.targetEntity = 0;
        return;
    case GatherTargetClass::Tree:
        gatherNode(registry, state, target, position, ResourceKind::Wood, SfxCue::GatherWood, 26, state.treeEntities);
        return;
    case GatherTargetClass::Shell:
        gatherNode(registry, state, target, position, ResourceKind::Shell, SfxCue::ItemPickup, 27,
                   state.shellEntities);
        return;
    case GatherTargetClass::Stone:
        gatherNode(registry, state, target, position, ResourceKind::Stone, SfxCue::GatherStone, 28,
                   state.stoneEntities);
        return;
    case GatherTargetClass::Coconut:
        gatherNode(registry, state, target, position, ResourceKind::Coconut, SfxCue::ItemPickup, 29,
                   state.coconutEntities);
        return;
    case GatherTargetClass::DroppedItem:
        pickUpDroppedItem(registry, state, target, position);
        return;
    case GatherTargetClass::WorldChest:
        quoravel::worldchest::openWorldChest(state, target, position);
        return;
    case GatherTargetClass::RockMountain:
    case GatherTargetClass::Creature:
        return; // nothing to gather; the target stays
    }
}

void pickUpDroppedItem(ecs::Registry& registry, GameplayState& state, uint32_t item, const core::Vec3& position)
{
    const auto found = state.droppedItems.find(item);
    if (found == state.droppedItems.end()) {
        state.targetEntity = 0;
        return;
    }
    // Copied by value because found is erased below, while record, including dropId, is still read
    // after that.
    const quoravel::DroppedResourceItem record = found->second;
    const int kind = static_cast<int>(record.kind);

    if (record.isEquipment) {
        // A bag slot with an empty name counts as free; the first such slot is filled.
        auto freeSlot = std::find_if(state.bagItems.begin(), state.bagItems.end(),
                                     [](const hud::MockMmoItem& slot) { return slot.name.empty(); });
        // Negative 1 and kind None set this notice apart from an ordinary collection notice; the
        // record and entity are left in place.
        if (freeSlot == state.bagItems.end()) {
            state.collectionNotice.text = quoravel::i18n::get(quoravel::i18n::StringKey{kBagFullKey});
            state.collectionNotice.secondsLeft = 3.0f;
            state.collectionNotice.kind = ResourceKind::None;
            state.collectionNotice.negative = 1;
            quoravel::sfx::requestCue(quoravel::sfx::SfxCue::UiError);
            state.targetEntity = 0;
            return;
        }
        *freeSlot = hud::buildBagItemFromEquipmentLoot(record.loot);
        quoravel::notifyItemCollected(state.collectionNotice, freeSlot->name, ResourceKind::None);
    } else if (kind >= static_cast<int>(ResourceKind::ChickenMeat) && kind <= static_cast<int>(ResourceKind::BuffaloMeat)) {
        quoravel::addToCount(quoravel::resourceCountRef(state, record.kind), record.amount);
        quoravel::notifyItemCollected(state.collectionNotice, quoravel::meatDisplayName(record.species), record.kind);
    } else {
        quoravel::addToCount(quoravel::resourceCountRef(state, record.kind), record.amount);
        quoravel::appendGatherText(state, position, "+" + std::to_string(record.amount));
        notifyResourceCollected(state, record.kind);
    }

    // Counts each successful pickup this frame; the full-bag path returns before reaching it.
    state.pickupsThisFrame += 1;
    quoravel::sfx::requestCue(quoravel::sfx::SfxCue::ItemPickup);
    state.droppedItems.erase(found);
    // Removing the item from lootDropEntities also stops the light pillar system from drawing a
    // pillar for it on its next update.
    removeFromWorld(registry, state.lootDropEntities, item);
    state.targetEntity = 0;
    // A drop id of 0 is never reported to the server.
    if (record.dropId != 0) {
        state.pendingPickups.push_back(record.dropId);
    }
}

} // namespace vendrel::systems
