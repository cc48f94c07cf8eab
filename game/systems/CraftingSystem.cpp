/*
 * Defines the finish-handler table, whose one entry maps stone mining to finishMineStone.
 */
#include "game/systems/CraftingSystem.h"

#include "game/combat/MinedStone.h"

namespace vendrel::systems {

const std::unordered_map<int, CraftingSystem::FinishHandler> CraftingSystem::kFinishHandlers = {
    {kMineStoneCraftKind, &finishMineStone},
};

} // namespace vendrel::systems
