#pragma once

// The square item slot shared by every item grid of the HUD (bag, player shop, character sheet), the
// icon of a resource kind, and moving items between the bag and the two equipment columns by drag and
// drop. Game thread only.

#include "engine/platform/InputState.h"
#include "game/inventory/MockMmoItem.h"
#include "game/inventory/ResourceInvLabel.h"
#include "game/state/GameplayState.h"

#include <cstdint>

namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

class IconSpriteSet;

// The resource kinds the bag mirrors as stacks, in bag order.
inline constexpr int32_t kBagResourceKinds[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// Background, inset, the item's icon at 0.84 x size and its "x" + quantity badge when above 1, and the
// hover veil. Draws nothing without a layer entity or screen size; returns whether the pointer is inside
// the slot, all four edges included.
bool drawMmoItemSlot(UITextSystem& layer, IconSpriteSet& icons, float x, float y, float size, float scale,
                     const MockMmoItem* item, const platform::InputState& input, uint32_t screenWidth,
                     uint32_t screenHeight);

// Where a dragged item comes from or goes to; the values are those of GameplayState::dragSourceArea.
enum class ItemContainer : int32_t {
    None = 0,
    Bag = 1,
    Equipment = 2,
    Auxiliary = 3,
};

// The slot, or null for no container or an index outside it.
MockMmoItem* itemContainerSlot(quoravel::GameplayState& state, ItemContainer container, int32_t index);

// Resets the whole record, so nothing of the old item (a resource kind, a loot record) lingers in an
// empty slot.
void emptyItemSlot(MockMmoItem& item);

// Starts dragging the item of a non-empty slot: the drag state, a copy of the item, the pointer.
void beginItemDrag(quoravel::GameplayState& state, ItemContainer source, int32_t index, float pointerX,
                   float pointerY);

// Drops the dragged item on a slot: the two slots swap, so an item already in the target goes back to
// where the dragged one came from and nothing is lost. Refused (returns false, nothing moves) when a
// resource stack would end up in an equipment column, or when the source slot is empty by now. A drop
// on the slot it came from moves nothing and returns true. Ends the drag either way.
bool dropDraggedItem(quoravel::GameplayState& state, ItemContainer target, int32_t index);

} // namespace vendrel::systems::hud
