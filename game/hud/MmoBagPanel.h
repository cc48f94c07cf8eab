#pragma once

// The bag modal: 30 slots and a second page of 30 more, resource stacks that follow the gathering
// counters, drag and drop between slots, the currency footer and the hovered item's tooltip. Drawn by
// the right-menu modal dispatcher while bagOpen is set. Game thread only.

#include "engine/platform/InputState.h"
#include "engine/platform/Window.h"
#include "engine/systems/hud/ModalBackdrop.h"
#include "game/hud/MmoItemSlot.h"
#include "game/state/GameplayState.h"

#include <cstdint>

namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

class IconSpriteSet;

// The bag's rectangle: scale 0.8 x min(max(W - 40, 1) / 375, 1), 375 x 632 x scale, its right edge
// 478.8 px right of the screen's centre and its bottom 59.6 + 5 x scale above the screen's bottom, plus
// the drag offset.
ModalGeometry mmoBagPanelGeometry(const quoravel::GameplayState& state, uint32_t screenWidth, uint32_t screenHeight);

// Keeps one stack per resource kind in step with the bag counts: updates the first slot holding the kind,
// empties it when the count is 0 or less, or fills the first empty slot when there is none (no slot
// free: the stack is not shown).
void mirrorBagResourceStacks(quoravel::GameplayState& state);

// One frame's pointer handling of an item slot: the tooltip item, a drag started by a press, and a drop
// on a release (with `dropCue`). `tooltip` receives the hovered non-empty slot.
void handleItemSlotPointer(quoravel::GameplayState& state, const platform::InputState& input, ItemContainer container,
                           int32_t index, bool hovered, const MockMmoItem*& tooltip, int dropCue);

// Draws the bag (the panel on `layer` with `icons`, the tooltip on `tooltipLayer` with `tooltipIcons`) and
// returns its geometry. A click on its close button clears bagOpen and draws nothing more.
ModalGeometry drawMmoBagPanel(UITextSystem& layer, quoravel::GameplayState& state, uint32_t screenWidth,
                              uint32_t screenHeight, const platform::InputState& input, platform::Window* window,
                              IconSpriteSet& icons, UITextSystem& tooltipLayer, IconSpriteSet& tooltipIcons,
                              int iconSortOrder);

} // namespace vendrel::systems::hud
