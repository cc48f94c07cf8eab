/*
 * Draws the player's stall panel: a frame, a 5 x 7 grid of item slots read from the start of the
 * bag, one text line and a row of three buttons. playerShopGeometry decides where the panel goes.
 * drawPlayerShopPanel first draws the frame through that geometry, then the slots, then the
 * buttons. It draws the tooltip last, for whichever slot reported a hover. The panel state it
 * touches is the open flag, the drag offset and the pointer-over-UI flag.
 */
#include "game/hud/PlayerShopPanel.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/IconSpriteSet.h"
#include "game/hud/HudStrings.h"
#include "game/hud/MmoItemSlot.h"
#include "game/hud/MmoItemTooltip.h"
#include "game/hud/ModalFrames.h"
#include "engine/systems/hud/PanelPalette.h"
#include "game/i18n/I18n.h"

#include <algorithm>

namespace vendrel::systems::hud {

namespace i18n = quoravel::i18n;
using quoravel::GameplayState;

namespace {

// Slot i reads state.bagItems[i], so bagItems must hold at least 35 entries.
constexpr int kShopSlotCount = 35;
// Index into the three-button loop; no other button index changes state.
constexpr int32_t kCancelButton = 1;

} // namespace

ModalGeometry playerShopGeometry(const GameplayState& state, uint32_t w, uint32_t h, const ModalGeometry* bag)
{
    const core::Vec2 offset = state.playerShopDragOffset;
    if (bag != nullptr) {
        const float s = bag->scale;
        // Docks flush left of the bag with a 10 x scale gap. With the bag at x = 1000, scale 0.8
        // and no drag, x = 1000 - 300 - 8 = 692.
        return ModalGeometry{bag->x - 375.0f * s - 10.0f * s + offset.x, bag->y + offset.y, 375.0f * s, 647.0f * s, s};
    }
    return centredModalGeometry(w, h, 375.0f, 647.0f, offset);
}

void drawPlayerShopPanel(UITextSystem& layer, GameplayState& state, uint32_t w, uint32_t h,
                         const platform::InputState& input, IconSpriteSet& icons,
                         UITextSystem& tooltipLayer, IconSpriteSet& tooltipIcons, int iconSortOrder,
                         const ModalGeometry* bag)
{
    const ModalGeometry g = playerShopGeometry(state, w, h, bag);
    const float s = g.scale;
    if (drawRightMenuModalFrame(layer, g, input, nullptr, hudText(i18n::StringKey{159}),
                                state.playerShopDragOffset, quoravel::kModalPlayerShop, state, w,
                                h)) {
        // A click on the frame's close button ends the panel for this frame, before any slot or
        // button is drawn.
        state.playerShopOpen = 0;
        return;
    }
    icons.setAllIconsUiSortOrder(iconSortOrder);
    const MockMmoItem* tooltip = nullptr;
    for (int i = 0; i < kShopSlotCount; ++i) {
        // Slot i sits in column i % 5 and row i / 5 on a 69 x scale pitch, which leaves 6 x scale
        // between the 63 x scale slots. Slot 12 is at column 2, row 2.
        const float x = g.x + 18.0f * s + 69.0f * s * static_cast<float>(i % 5);
        const float y = g.y + 62.0f * s + 69.0f * s * static_cast<float>(i / 5);
        const MockMmoItem& item = state.bagItems[static_cast<size_t>(i)];
        const MockMmoItem* shown = item.name.empty() ? nullptr : &item;
        // Only slots holding a named item can set the tooltip, and a later hovered slot replaces
        // an earlier one.
        if (drawMmoItemSlot(layer, icons, x, y, 63.0f * s, s, shown, input, w, h) && shown != nullptr) {
            tooltip = shown;
        }
    }
    layer.drawText(i18n::get(i18n::StringKey{165}), g.x + 18.0f * s, g.y + 557.0f * s, 18.0f * s,
                   kPlayerShopTextLineColor, w, h);
    // A press is counted only on the frame where the button goes down, so holding the button does
    // not repeat the click.
    const bool press = input.mouseLeftDown && state.previousMouseLeftDown == 0;
    for (int32_t i = 0; i < 3; ++i) {
        const float bx = g.x + 18.0f * s + 100.0f * s * static_cast<float>(i);
        const float by = g.y + 587.0f * s;
        const float bw = 80.0f * s;
        const float bh = 30.0f * s;
        const bool hovered =
            input.mouseX >= bx && input.mouseX <= bx + bw && input.mouseY >= by && input.mouseY <= by + bh;
        layer.drawRect(bx, by, bw, bh, hovered ? kModalButtonHoverFill : kModalButtonFill, w, h, 1.0f, true, 6.0f);
        const char* label = i18n::get(i18n::StringKey{162 + i});
        const float size = 16.0f * s;
        layer.drawText(label, bx + bw / 2.0f - measureUiTextWidth(layer.atlas, label, size) / 2.0f,
                       by + bh / 2.0f + 0.35f * size, size, kModalButtonLabelColor, w, h);
        // Any clicked button marks the pointer as over the UI; only the cancel index also closes
        // the panel.
        if (hovered && press) {
            state.pointerOverUi = 1;
            if (i == kCancelButton) {
                state.playerShopOpen = 0;
            }
        }
    }
    if (tooltip != nullptr) {
        drawMmoItemTooltipNearPointer(tooltipLayer, tooltipIcons, *tooltip, input.mouseX, input.mouseY, s, w, h);
    }
}

} // namespace vendrel::systems::hud
