#pragma once

// The nameplate over a player: the name and, when a reading is given, a health bar under it.

#include "engine/ecs/Registry.h"
#include "engine/systems/UITextSystem.h"
#include "game/hud/OverheadProjection.h"

#include <cstdint>
#include <string_view>

namespace vendrel::systems::hud {

// Anchored 1.2 m above the entity's position, sized by the view's distance scale and faded by alpha;
// a collider between camera and player hides it. Nothing for an entity without a Transform, a hidden
// anchor or alpha <= 0; no bar for a reading whose maximum is not above 0.
void drawPlayerNameplateAtEntity(UITextSystem& layer, ecs::Registry& registry, uint32_t entity,
                                 std::string_view name, const OverheadHealthReading* reading,
                                 const OverheadViewContext& view, float alpha);

} // namespace vendrel::systems::hud
