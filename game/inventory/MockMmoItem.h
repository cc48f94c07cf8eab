#pragma once

#include "engine/core/Math.h"
#include "game/combat/EquipmentLoot.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vendrel::systems::hud {

// One inventory item, held by value in the bag and equipment arrays. A slot is empty exactly when
// name is empty; default construction is an empty slot.
struct MockMmoItem {
    std::string name;
    std::string typeLabel;
    int32_t weight = 0;
    std::string loreText;
    std::string description;
    int32_t quantity = 0;
    core::Vec3 nameColor;
    std::string iconName;
    int32_t rarity = 0; // tier 0..4
    int32_t level = 0;
    int32_t requiredLevel = 0;
    int32_t durability = 0;
    int32_t maxDurability = 0;
    bool untradeable = false;
    std::string requirementText;
    std::vector<std::string> statLines;
    std::vector<std::string> setPieceLines;
    std::string setName;
    std::vector<std::string> setBonusLines;
    int32_t resourceKind = 0; // shared::ResourceKind of a resource stack, 0 for any other item
    quoravel::combat::EquipmentLoot sourceLoot;
    bool fromEquipmentLoot = false; // rebuilt from sourceLoot after a language change
};

} // namespace vendrel::systems::hud
