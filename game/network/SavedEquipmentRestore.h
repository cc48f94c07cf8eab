#pragma once

// Brings the inventory in line with the equipment of an accepted save state: the items built from
// equipment loot are cleared from an array, then each used saved slot is rebuilt into its own slot, or
// into the first free bag slot when its own slot is taken. Resource stacks and items that did not come
// from loot are never touched. Range checks of the saved slots belong to the caller.

#include "game/inventory/EquipmentLootItem.h"
#include "game/inventory/MockMmoItem.h"
#include "game/network/CharacterSaveState.h"
#include "game/state/GameplayState.h"

#include <cstddef>

namespace vendrel::systems::hud {

inline bool isLootedEquipmentItem(const MockMmoItem& item) {
    return !item.name.empty() && item.resourceKind == 0 && item.fromEquipmentLoot;
}

// Replaces every loot-built item of `slots` by an empty one.
template <typename SlotArray>
void clearLootedEquipmentSlots(SlotArray& slots) {
    for (MockMmoItem& item : slots) {
        if (isLootedEquipmentItem(item)) {
            item = MockMmoItem{};
        }
    }
}

// Reads exactly slots.size() entries from `saved`. An item whose own slot and every bag slot are taken
// is dropped unbuilt; a slot filled here counts as taken for the later entries.
template <typename SlotArray>
void restoreSavedEquipmentSlots(quoravel::GameplayUIModalState& ui, SlotArray& slots,
                                const quoravel::shared::SavedEquipmentItem* saved) {
    for (size_t i = 0; i < slots.size(); ++i) {
        const quoravel::shared::SavedEquipmentItem& entry = saved[i];
        if (entry.used == 0) {
            continue;
        }
        MockMmoItem* target = slots[i].name.empty() ? &slots[i] : nullptr;
        for (size_t b = 0; target == nullptr && b < ui.bagItems.size(); ++b) {
            if (ui.bagItems[b].name.empty()) {
                target = &ui.bagItems[b];
            }
        }
        if (target == nullptr) {
            continue;
        }
        quoravel::combat::EquipmentLoot loot;
        loot.kind = entry.kind;
        loot.tier = entry.tier;
        loot.statSeed = entry.seed;
        *target = buildBagItemFromEquipmentLoot(loot);
    }
}

} // namespace vendrel::systems::hud
