/*
 * Draws the bag modal and handles the pointer for its item slots. drawMmoBagPanel takes its
 * rectangle from mmoBagPanelGeometry, draws the right-menu frame and the page and shop toggles,
 * and syncs resource stacks. It then draws slot pages whose slots pass through
 * handleItemSlotPointer, which starts and completes drags. Click edges come from comparing the
 * mouse button with state.previousMouseLeftDown. The hovered item is collected in one tooltip
 * pointer across both pages and drawn last on a separate layer.
 */
#include "game/hud/MmoBagPanel.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/IconSpriteSet.h"
#include "game/hud/HudStrings.h"
#include "game/hud/MmoBagCurrencyFooter.h"
#include "game/hud/MmoItemTooltip.h"
#include "game/hud/ModalFrames.h"
#include "engine/systems/hud/PanelPalette.h"
#include "game/inventory/ResourceInvLabel.h"
#include "game/i18n/I18n.h"
#include "game/sfx/CueQueue.h"

#include <algorithm>

namespace vendrel::systems::hud {

namespace i18n = quoravel::i18n;
using quoravel::GameplayState;

namespace {

// Only used for the bag's right edge. Each button moves that edge 36.4 px right.
constexpr int kRightMenuButtonCount = 10;
// The first page holds slots 0 to 29 and the second page 30 to 59. bagItems must hold at least 60
// entries, because drawSlotPage indexes it directly.
constexpr int kSlotsPerPage = 30;
// Five columns give six rows per page: slot i sits at column i % 5, row i / 5.
constexpr int kColumns = 5;

float bagScale(uint32_t screenWidth)
{
    return modalDesignScale(screenWidth, 375.0f);
}

// The press edge: down now and up last frame, so a held button counts only once.
bool pressedNow(const platform::InputState& input, const GameplayState& state)
{
    return input.mouseLeftDown && state.previousMouseLeftDown == 0;
}

// The release edge, the only frame on which handleItemSlotPointer attempts a drop.
bool releasedNow(const platform::InputState& input, const GameplayState& state)
{
    return !input.mouseLeftDown && state.previousMouseLeftDown != 0;
}

// Slots are 63 x s on a 69 x s pitch. For example, page slot 7 is at column 2, row 1, which is
// (left + 138 s, top + 69 s). An item with an empty name is drawn as an empty slot.
void drawSlotPage(UITextSystem& layer, IconSpriteSet& icons, GameplayState& state, const platform::InputState& input,
                  float left, float top, float s, int firstSlot, const MockMmoItem*& tooltip, uint32_t w, uint32_t h)
{
    for (int i = 0; i < kSlotsPerPage; ++i) {
        const int slot = firstSlot + i;
        const float x = left + 69.0f * s * static_cast<float>(i % kColumns);
        const float y = top + 69.0f * s * static_cast<float>(i / kColumns);
        const MockMmoItem& item = state.bagItems[static_cast<size_t>(slot)];
        const bool hovered =
            drawMmoItemSlot(layer, icons, x, y, 63.0f * s, s, item.name.empty() ? nullptr : &item, input, w, h);
        handleItemSlotPointer(state, input, ItemContainer::Bag, slot, hovered, tooltip,
                              static_cast<int>(quoravel::sfx::SfxCue::ItemMove));
    }
}

} // namespace

ModalGeometry mmoBagPanelGeometry(const GameplayState& state, uint32_t w, uint32_t h)
{
    const float s = bagScale(w);
    const core::Vec2 offset = state.bagDragOffset;
    // The right edge uses unscaled pixels while the size scales with s, so the bag grows leftward
    // and upward from its bottom-right corner.
    const float right = static_cast<float>(w) / 2.0f + 151.2f + 36.4f * static_cast<float>(kRightMenuButtonCount - 1);
    const float bottom = static_cast<float>(h) - 59.6f - 5.0f * s;
    return ModalGeometry{right - 375.0f * s + offset.x, bottom - 632.0f * s + offset.y, 375.0f * s, 632.0f * s, s};
}

void mirrorBagResourceStacks(GameplayState& state)
{
    // This runs every frame the bag is drawn. If a count drops to 0 its slot is emptied. A later
    // rise refills the first empty slot, which may not be the old one.
    for (const int32_t kind : kBagResourceKinds) {
        const int32_t count = quoravel::resourceCountRef(state, static_cast<quoravel::shared::ResourceKind>(kind));
        auto found = std::find_if(state.bagItems.begin(), state.bagItems.end(),
                                  [kind](const MockMmoItem& item) { return item.resourceKind == kind; });
        if (found != state.bagItems.end()) {
            if (count > 0) {
                found->quantity = count;
            } else {
                emptyItemSlot(*found);
            }
            continue;
        }
        if (count <= 0) {
            continue;
        }
        auto empty = std::find_if(state.bagItems.begin(), state.bagItems.end(),
                                  [](const MockMmoItem& item) { return item.name.empty(); });
        if (empty == state.bagItems.end()) {
            continue;
        }
        MockMmoItem& stack = *empty;
        // The slot is reset first, so no field left in that slot survives into the new stack.
        stack = MockMmoItem{};
        stack.name = resourceInvLabelKey(static_cast<quoravel::shared::ResourceKind>(kind));
        stack.typeLabel = i18n::get(i18n::StringKey{294});
        stack.quantity = count;
        stack.resourceKind = kind;
        stack.iconName = resourceKindIconName(kind);
    }
}

void handleItemSlotPointer(GameplayState& state, const platform::InputState& input, ItemContainer container,
                           int32_t index, bool hovered, const MockMmoItem*& tooltip, int dropCue)
{
    if (!hovered) {
        return;
    }
    const MockMmoItem* item = itemContainerSlot(state, container, index);
    if (item == nullptr) {
        return;
    }
    if (pressedNow(input, state)) {
        if (!item->name.empty()) {
            tooltip = item;
            beginItemDrag(state, container, index, input.mouseX, input.mouseY);
        }
        return;
    }
    // dropDraggedItem clears the drag whether or not the move succeeds, so a rejected drop also
    // ends the drag.
    if (releasedNow(input, state) && state.dragActive != 0 && state.dragSourceArea != 0) {
        if (dropDraggedItem(state, container, index)) {
            quoravel::sfx::requestCue(static_cast<quoravel::sfx::SfxCue>(dropCue));
        }
        state.pointerOverUi = 1;
    }
    // After a drop, item still points at this slot, so the tooltip shows what now lies there.
    if (!item->name.empty()) {
        tooltip = item;
    }
}

ModalGeometry drawMmoBagPanel(UITextSystem& layer, GameplayState& state, uint32_t w, uint32_t h,
                              const platform::InputState& input, platform::Window* window, IconSpriteSet& icons,
                              UITextSystem& tooltipLayer, IconSpriteSet& tooltipIcons, int iconSortOrder)
{
    const ModalGeometry g = mmoBagPanelGeometry(state, w, h);
    const float s = g.scale;
    // After a close click, everything else is skipped this frame, the tooltip included.
    if (drawRightMenuModalFrame(layer, g, input, window, hudText(i18n::StringKey{156}),
                                state.bagDragOffset, quoravel::kModalBag, state, w, h)) {
        state.bagOpen = 0;
        return g;
    }
    icons.setAllIconsUiSortOrder(iconSortOrder);

    const float toggleX = g.x + 18.0f * s;
    const float toggleY = g.y + 62.0f * s;
    const float toggle = 36.0f * s;
    const bool toggleHovered = input.mouseX >= toggleX && input.mouseX <= toggleX + toggle &&
                               input.mouseY >= toggleY && input.mouseY <= toggleY + toggle;
    const core::Vec3 toggleColour = toggleHovered             ? kMmoBagTabHoverColor
                                    : state.bagSecondPageOpen ? kMmoBagTabExpandedColor
                                                              : kMmoBagTabIdleColor;
    layer.drawRect(toggleX, toggleY, toggle, toggle, toggleColour, w, h, 1.0f, true, 6.0f);
    icons.drawIcon("icon_expand", toggleX + toggle / 2.0f, toggleY + toggle / 2.0f, 28.0f * s, w, h, false, 1.0f);
    if (toggleHovered && pressedNow(input, state)) {
        state.bagSecondPageOpen = state.bagSecondPageOpen ? 0 : 1;
        state.pointerOverUi = 1;
    }
    // The player shop opens from here, beside the page toggle. It docks where the second page shows, so
    // opening it folds that page away.
    const float shopX = toggleX + toggle + 8.0f * s;
    const bool shopHovered = input.mouseX >= shopX && input.mouseX <= shopX + toggle && input.mouseY >= toggleY &&
                             input.mouseY <= toggleY + toggle;
    const core::Vec3 shopColour = shopHovered             ? kMmoBagTabHoverColor
                                  : state.playerShopOpen ? kMmoBagTabExpandedColor
                                                         : kMmoBagTabIdleColor;
    layer.drawRect(shopX, toggleY, toggle, toggle, shopColour, w, h, 1.0f, true, 6.0f);
    icons.drawIcon("icon_shop", shopX + toggle / 2.0f, toggleY + toggle / 2.0f, 28.0f * s, w, h, false, 1.0f);
    if (shopHovered && pressedNow(input, state)) {
        // Opening the shop folds the second page and raises the shop modal. Closing the shop
        // leaves the page flag as it is.
        state.playerShopOpen = state.playerShopOpen ? 0 : 1;
        if (state.playerShopOpen) {
            state.bagSecondPageOpen = 0;
            quoravel::bringModalToTop(state, quoravel::kModalPlayerShop);
        }
        state.pointerOverUi = 1;
    }

    // Stacks are synced before the slots draw, so the slots show this frame's counts.
    mirrorBagResourceStacks(state);
    const MockMmoItem* tooltip = nullptr;
    drawSlotPage(layer, icons, state, input, g.x + 18.0f * s, g.y + 116.0f * s, s, 0, tooltip, w, h);
    // Six 69-unit rows starting at 116 end at 530, so the footer starts 12 units below the grid.
    drawMmoBagCurrencyFooter(layer, icons, g, g.y + 542.0f * s, state.gold,
                             diamondAmountForDisplay(state.diamondBalance), w, h);

    if (state.bagSecondPageOpen) {
        // The second page is a 375 x 488 panel docked 10 units left of the bag. A press inside it
        // raises the bag modal, because the page belongs to the bag.
        const ModalGeometry page{g.x - 375.0f * s - 10.0f * s, g.y, 375.0f * s, 488.0f * s, s};
        const bool inside = input.mouseX >= page.x && input.mouseX <= page.x + page.width && input.mouseY >= page.y &&
                            input.mouseY <= page.y + page.height;
        if (inside && pressedNow(input, state)) {
            quoravel::bringModalToTop(state, quoravel::kModalBag);
        }
        drawModalBackdrop(layer, page, w, h);
        layer.drawRect(page.x, page.y, page.width, 44.0f * s, kChartPanelFill, w, h, 0.95f, false, 6.0f);
        layer.drawText(i18n::get(i18n::StringKey{158}), page.x + 10.0f * s, page.y + 28.0f * s, 16.0f * s,
                       kMmoBagSecondPageTitleColor, w, h);
        drawSlotPage(layer, icons, state, input, page.x + 18.0f * s, page.y + 62.0f * s, s, kSlotsPerPage, tooltip,
                     w, h);
        // The page lies outside g, so its rectangle is registered separately.
        state.uiButtons.push_back({page.x, page.y, page.width, page.height, 0});
    }

    if (tooltip != nullptr) {
        // The tooltip uses its own layer and icon set and is drawn after both pages, so the slots
        // do not cover it.
        drawMmoItemTooltipNearPointer(tooltipLayer, tooltipIcons, *tooltip, input.mouseX, input.mouseY, s, w, h);
    }
    return g;
}

} // namespace vendrel::systems::hud
