#pragma once

// Name tags over the items lying on the ground.

#include "engine/core/Math.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/UITextSystem.h"
#include "game/state/GameplayState.h"

#include <cstdint>
#include <string>

namespace vendrel::systems::hud {

// The tag text of one dropped item: an equipment item's name, or a resource's name and " x" amount;
// "" for a resource kind without a name.
std::string droppedItemTagText(const quoravel::DroppedResourceItem& item);

// One tag 0.8 m above each dropped item entity that has a Transform, size 13: equipment in its
// rarity colour, resources in ivory.
void drawDroppedItemNameTags(UITextSystem& layer, ecs::Registry& registry, const quoravel::GameplayState& state,
                             const core::Mat4& viewProjection, uint32_t screenWidth, uint32_t screenHeight);

} // namespace vendrel::systems::hud
