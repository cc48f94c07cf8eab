#pragma once

// Name tags over the items lying on the ground.

#include "engine/core/Math.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/UITextSystem.h"
#include "game/state/GameplayState.h"

#include <cstdint>

namespace vendrel::systems::hud {

// The tag text of one dropped item, valid for the whole run: an equipment item's kind name, a meat's
// species name, or the inventory label of the resource kind ("" for a kind without one).
const char* droppedItemTagText(const quoravel::DroppedResourceItem& item);

// One tag 1 m above each listed loot drop that has a Transform and a record, faded out between 7 and
// 10 m from the player (the origin without one), size 14: equipment in its rarity colour, resources
// in the tag colour. No distance scale and no occlusion.
void drawDroppedItemNameTags(UITextSystem& layer, ecs::Registry& registry, const quoravel::GameplayState& state,
                             const core::Mat4& viewProjection, uint32_t screenWidth, uint32_t screenHeight);

} // namespace vendrel::systems::hud
