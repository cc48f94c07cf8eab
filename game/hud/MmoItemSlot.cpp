/*
 * Draws item slots and moves items between the bag and equipment containers. drawMmoItemSlot
 * paints one square and reports hover. itemContainerSlot maps a container and index to a slot in
 * GameplayState. beginItemDrag stores the source container, index and a copy of the item in the
 * drag fields. dropDraggedItem reads those fields back, looks both slots up again and swaps them.
 */
#include "game/hud/MmoItemSlot.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/IconSpriteSet.h"
#include "engine/systems/hud/PanelPalette.h"

#include <string>
#include <utility>

namespace vendrel::systems::hud {

bool drawMmoItemSlot(UITextSystem& layer, IconSpriteSet& icons, float x, float y, float size, float scale,
                     const MockMmoItem* item, const platform::InputState& input, uint32_t w, uint32_t h)
{
    const float s = scale;
    // With no batch entity or a zero-sized screen, the rectangles are skipped. Icons, text and the
    // hover test still run, so the callers' drag handling is unchanged.
    const bool canDraw = layer.batchEntity != 0 && w != 0 && h != 0;
    if (canDraw) {
        layer.drawRect(x, y, size, size, kMmoItemSlotBackgroundColor, w, h, 0.9f, true, 6.0f);
        layer.drawRect(x + 3.0f * s, y + 3.0f * s, size - 6.0f * s, size - 6.0f * s, kMmoItemSlotInsetColor, w, h,
                       0.5f, true, 6.0f);
    }
    if (item != nullptr && !item->name.empty()) {
        if (!item->iconName.empty()) {
            icons.drawIcon(item->iconName, x + size / 2.0f, y + size / 2.0f, 0.84f * size, w, h, false, 1.0f);
        }
        // The badge appears only for quantities above 1. It is right-aligned 9 s in from the
        // slot's right edge, with its baseline 8 s above the bottom.
        if (item->quantity > 1) {
            const std::string badge = "x" + std::to_string(item->quantity);
            const float textSize = 15.0f * s;
            const float width = measureUiTextWidth(layer.atlas, badge, textSize);
            layer.drawText(badge, x + size - 5.0f * s - 4.0f * s - width, y + size - 8.0f * s, textSize,
                           kMmoItemSlotQuantityColor, w, h);
        }
    }
    const bool hovered =
        input.mouseX >= x && input.mouseX <= x + size && input.mouseY >= y && input.mouseY <= y + size;
    if (hovered && canDraw) {
        layer.drawRect(x, y, size, size, kMmoItemSlotHoverColor, w, h, 0.2f, true, 6.0f);
    }
    return hovered;
}

MockMmoItem* itemContainerSlot(quoravel::GameplayState& state, ItemContainer container, int32_t index)
{
    // Out-of-range indices, negative ones included, give nullptr.
    const auto pick = [index](auto& slots) -> MockMmoItem* {
        return index >= 0 && index < static_cast<int32_t>(slots.size()) ? &slots[static_cast<size_t>(index)]
                                                                          : nullptr;
    };
    switch (container) {
    case ItemContainer::Bag: return pick(state.bagItems);
    case ItemContainer::Equipment: return pick(state.equipmentSlots);
    case ItemContainer::Auxiliary: return pick(state.equipmentSlotsExtra);
    default: return nullptr;
    }
}

void emptyItemSlot(MockMmoItem& item)
{
    item = MockMmoItem{};
}

void beginItemDrag(quoravel::GameplayState& state, ItemContainer source, int32_t index, float pointerX,
                   float pointerY)
{
    const MockMmoItem* item = itemContainerSlot(state, source, index);
    if (item == nullptr || item->name.empty()) {
        return;
    }
    // Only the source position and a copy of the item are stored. The slot stays filled until a
    // drop swaps it.
    state.dragActive = 1;
    state.dragSourceArea = static_cast<int32_t>(source);
    state.dragSourceSlot = index;
    state.draggedItem = *item;
    state.dragStartPointer = core::Vec2{pointerX, pointerY};
    state.pointerOverUi = 1;
}

namespace {

bool isEquipmentColumn(ItemContainer container)
{
    return container == ItemContainer::Equipment || container == ItemContainer::Auxiliary;
}

} // namespace

bool dropDraggedItem(quoravel::GameplayState& state, ItemContainer target, int32_t index)
{
    const auto source = static_cast<ItemContainer>(state.dragSourceArea);
    const int32_t sourceIndex = state.dragSourceSlot;
    // The drag state is cleared before any check, so every outcome ends the drag.
    state.dragActive = 0;
    state.dragSourceArea = 0;
    MockMmoItem* from = itemContainerSlot(state, source, sourceIndex);
    MockMmoItem* to = itemContainerSlot(state, target, index);
    if (from == nullptr || to == nullptr) {
        return false;
    }
    // A drop back onto the source slot counts as success with nothing moved, so the caller still
    // plays its cue.
    if (from == to) {
        return true;
    }
    if (from->name.empty()) {
        return false;
    }
    // A resource stack lives only in the bag, where the resource counters keep it in step.
    if ((isEquipmentColumn(target) && from->resourceKind != 0) ||
        (isEquipmentColumn(source) && !to->name.empty() && to->resourceKind != 0)) {
        return false;
    }
    // A move into an empty slot swaps with the empty item. The source then has an empty name and
    // is reset to defaults.
    std::swap(*from, *to);
    if (from->name.empty()) {
        emptyItemSlot(*from);
    }
    return true;
}

} // namespace vendrel::systems::hud
