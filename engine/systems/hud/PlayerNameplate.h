#pragma once

// The nameplate over a player: the name and, when a reading is given, a health bar under it.

#include "engine/ecs/Registry.h"
#include "engine/systems/UITextSystem.h"
#include "engine/systems/hud/OverheadProjection.h"

#include <cstdint>
#include <string_view>

namespace vendrel::systems::hud {

// Anchored 2.2 x the entity's scale y above its position, sized by the view's distance scale and
// faded by alpha. Nothing for an entity without a Transform, a hidden anchor or alpha <= 0.
void drawPlayerNameplateAtEntity(UITextSystem& layer, ecs::Registry& registry, uint32_t entity,
                                 std::string_view name, const OverheadHealthReading* reading,
                                 const OverheadViewContext& view, float alpha);

} // namespace vendrel::systems::hud
