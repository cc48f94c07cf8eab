/*
 * Lays out and draws the storage chest modal and handles its input each frame.
 * storageChestGeometry sizes and centres the chest from the screen and the saved drag offset. The
 * close disc and the cells are placed from that geometry and its scale, so hit tests and drawing
 * agree. drawStorageChestModal paints the frame, then handles the header drag and the close disc.
 * It then walks the 20 cells, where the first 11 show resource kinds 1 to 11 read from the
 * gameplay state and a click picks up or drops a stack. It ends with the taels bar, the hovered
 * cell's tooltip on its own layer, and one UI button covering the whole chest.
 */
#include "game/hud/StorageChestModal.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudCloseButton.h"
#include "engine/systems/hud/IconSpriteSet.h"
#include "game/hud/MmoItemSlot.h"
#include "engine/systems/hud/HudText.h"
#include "engine/systems/hud/PanelPalette.h"
#include "game/inventory/ResourceInvLabel.h"
#include "game/i18n/I18n.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vendrel::systems::hud {

namespace i18n = quoravel::i18n;
using quoravel::GameplayState;

namespace {

constexpr float kTitleSize = 22.0f;
constexpr float kBaseHeight = 378.4f;
// Four columns by five rows; cells at index kResourceCellCount and above have kind 0 and draw only
// an empty frame.
constexpr int kCellCount = 20;
constexpr int kResourceCellCount = 11;

// Inclusive on every edge, so a point exactly on the border counts as inside.
bool within(float px, float py, float x, float y, float width, float height)
{
    return px >= x && px <= x + width && py >= y && py <= y + height;
}

// The resource label without its trailing blanks and colon: "Wood: " reads "Wood".
std::string cellLabel(int32_t kind)
{
    std::string label = resourceInvLabelKey(static_cast<quoravel::shared::ResourceKind>(kind));
    while (!label.empty() && (label.back() == ' ' || label.back() == ':')) {
        label.pop_back();
    }
    return label;
}

// Maps a resource kind to its tooltip description key: kinds 1 to 6 each get their own key (kind 3
// gives 65), kinds 7 to 11 share key 69, and any other kind gives -1, which the tooltip turns into
// an empty description.
int32_t descriptionKey(int32_t kind)
{
    if (kind >= 1 && kind <= 6) {
        return 62 + kind;
    }
    return kind >= 7 && kind <= 11 ? 69 : -1;
}

} // namespace

ModalGeometry storageChestGeometry(const UITextSystem& layer, const GameplayState& state, uint32_t w, uint32_t h)
{
    const float title = measureUiTextWidth(layer.atlas, i18n::get(i18n::StringKey{56}), kTitleSize);
    // Base width is at least 243.2, or the title plus 80 of padding; a title 200 wide gives 280.
    const float base = std::max(243.2f, title + 38.4f + 8.0f + 33.6f);
    // U is the smallest of 1 and two fit ratios, so the chest never grows past its base size;
    // max(1, ...) keeps a screen smaller than its margins from giving zero or a negative scale. At
    // 1280 x 400 with base 280, U = min(1, 340/378.4, 1240/280) ≈ 0.898.
    const float u = std::min({1.0f, std::max(1.0f, static_cast<float>(h) - 60.0f) / kBaseHeight,
                              std::max(1.0f, static_cast<float>(w) - 40.0f) / base});
    const float width = base * u;
    const float height = kBaseHeight * u;
    const core::Vec2 offset = state.storageChestOffset;
    return ModalGeometry{offset.x + (static_cast<float>(w) - width) / 2.0f,
                         offset.y + (static_cast<float>(h) - height) / 2.0f, width, height, u};
}

HudCloseButtonDisc storageChestCloseDisc(const ModalGeometry& g)
{
    const float u = g.scale;
    return HudCloseButtonDisc{g.x + g.width - 10.0f * u - 8.8f * u, g.y + 26.0f * u, 17.6f * u};
}

HudRect storageChestCell(const ModalGeometry& g, int index)
{
    const float u = g.scale;
    const float pitch = 57.6f * u;
    // index % 4 gives the column and index / 4 the row, on a 57.6 U pitch that leaves 6.4 U
    // between the 51.2 U cells; index 5 lands at column 1, row 1, that is x + 67.2 U, y + 111.2 U.
    return HudRect{g.x + 9.6f * u + pitch * static_cast<float>(index % 4),
                   g.y + 53.6f * u + pitch * static_cast<float>(index / 4), 51.2f * u, 51.2f * u};
}

ChestItemTooltipContent chestResourceTooltip(int32_t kind, int32_t amount)
{
    ChestItemTooltipContent content;
    content.title = cellLabel(kind);
    content.category = i18n::get(i18n::StringKey{62});
    const int32_t key = descriptionKey(kind);
    content.description = key < 0 ? std::string() : i18n::get(i18n::StringKey{key});
    content.footer = std::string(i18n::get(i18n::StringKey{70})) + ": " + std::to_string(amount);
    content.resourceKind = static_cast<uint8_t>(kind);
    return content;
}

void drawStorageChestModal(UITextSystem& layer, IconSpriteSet& icons, UITextSystem& tooltipLayer,
                           IconSpriteSet& tooltipIcons, GameplayState& state, const platform::InputState& input,
                           uint32_t w, uint32_t h)
{
    // The geometry uses the offset as it stands before this frame's drag update below, so a drag
    // moves the drawing one frame later.
    const ModalGeometry g = storageChestGeometry(layer, state, w, h);
    const float u = g.scale;
    const float x = g.x;
    const float y = g.y;
    const float px = input.mouseX;
    const float py = input.mouseY;
    const bool held = input.mouseLeftDown;
    // A click is true only on the frame the button goes down, judged against the previous frame's
    // button state kept in the gameplay state.
    const bool click = held && state.previousMouseLeftDown == 0;
    const std::string_view title = i18n::get(i18n::StringKey{56});

    // Drawn back to front: a shadow offset 10 U at 60% opacity, brass trim 4 U outside the panel,
    // then the wooden panel itself.
    layer.drawRect(x + 10.0f * u, y + 10.0f * u, g.width, g.height, core::Vec3{0.0f, 0.0f, 0.0f}, w, h, 0.6f, true,
                   6.0f);
    layer.drawRect(x - 4.0f * u, y - 4.0f * u, g.width + 8.0f * u, g.height + 8.0f * u, kChestBrassTrimColor, w, h,
                   1.0f, true, 6.0f);
    layer.drawRect(x, y, g.width, g.height, kChestPanelWoodColor, w, h, 1.0f, false, 6.0f);
    const float stud = 9.6f * u;
    for (const float sx : {x + 6.0f * u, x + g.width - 6.0f * u - stud}) {
        for (const float sy : {y + 6.0f * u, y + g.height - 6.0f * u - stud}) {
            layer.drawRect(sx, sy, stud, stud, kChestBrassTrimColor, w, h, 1.0f, true, 6.0f);
        }
    }
    layer.drawRect(x + 4.0f * u, y + 4.0f * u, g.width - 8.0f * u, 44.0f * u, kChestLidWoodColor, w, h, 0.92f, true,
                   6.0f);
    const float titleWidth = measureUiTextWidth(layer.atlas, title, kTitleSize * u);
    // The strap behind the title is 38.4 U wider than the title, but never wider than the lid band
    // less 33.6 U.
    const float strap = std::min(g.width - 8.0f * u - 33.6f * u, 38.4f * u + titleWidth);
    layer.drawRect(x + g.width / 2.0f - strap / 2.0f, y + 4.0f * u + 15.4f * u, strap, 13.2f * u,
                   kChestBrassStrapColor, w, h, 1.0f, true, 6.0f);
    layer.drawRect(x + 4.0f * u, y + 48.0f * u, g.width - 8.0f * u, 2.0f * u, kChestBrassTrimColor, w, h, 0.9f, true,
                   6.0f);
    layer.drawText(title, x + g.width / 2.0f - titleWidth / 2.0f, y + 4.0f * u + 30.8f * u, kTitleSize * u,
                   kChestTitleColor, w, h);

    // Close disc and header drag.
    const HudCloseButtonDisc disc = storageChestCloseDisc(g);
    const float dx = px - disc.centerX;
    const float dy = py - disc.centerY;
    // The hit radius is 0.65 of the diameter, a little beyond the drawn edge at half of it.
    const bool onDisc = std::sqrt(dx * dx + dy * dy) <= 0.65f * disc.diameter;
    const bool inBand = within(px, py, x + 4.0f * u, y + 4.0f * u, g.width - 8.0f * u, 44.0f * u);
    core::Vec2& offset = state.storageChestOffset;
    // A drag starts only on the press frame, inside the lid band, off the disc, and only while no
    // other modal is being dragged; it records the pointer and the offset at the grab.
    if (inBand && !onDisc && held && state.draggedModalId == -1 && click) {
        state.modalDragGrabPointer = core::Vec2{px, py};
        state.draggedModalId = quoravel::kModalStorageChest;
        state.modalDragStartOffset = offset;
        state.pointerOverUi = 1;
    }
    // While the button is held, the offset is the grab-time offset plus the pointer's movement
    // since the grab; releasing the button ends the drag.
    if (held && state.draggedModalId == quoravel::kModalStorageChest) {
        offset = core::Vec2{state.modalDragStartOffset.x + (px - state.modalDragGrabPointer.x),
                            state.modalDragStartOffset.y + (py - state.modalDragGrabPointer.y)};
        state.pointerOverUi = 1;
    } else if (!held && state.draggedModalId == quoravel::kModalStorageChest) {
        state.draggedModalId = -1;
    }
    drawHudCloseButton(layer, disc, onDisc, w, h);
    // Closing only clears the open flag; the rest of the chest is still drawn and its buttons are
    // still added this frame.
    if (onDisc && click) {
        state.storageChestOpen = 0;
        state.pointerOverUi = 1;
    }

    const float cell = 51.2f * u;
    bool showTooltip = false;
    ChestItemTooltipContent tooltip;
    for (int i = 0; i < kCellCount; ++i) {
        const HudRect cellRect = storageChestCell(g, i);
        const float cx = cellRect.x;
        const float cy = cellRect.y;
        const bool hovered = within(px, py, cx, cy, cell, cell);
        const int32_t kind = i < kResourceCellCount ? i + 1 : 0;
        const int32_t amount =
            kind != 0 ? quoravel::resourceCountRef(state, static_cast<quoravel::shared::ResourceKind>(kind)) : 0;
        const bool picked = kind != 0 && kind == state.selectedChestResource;
        layer.drawRect(cx, cy, cell, cell, kChestSlotBevelShadowColor, w, h, 1.0f, true, 6.0f);
        layer.drawRect(cx + 2.4f, cy + 2.4f, cell - 4.8f, cell - 4.8f,
                       picked ? kChestSlotHeldTintColor : kChestSlotCellColor, w, h, 1.0f, true, 6.0f);
        // A kind with nothing stored draws as an empty cell, with no icon, label, badge, glow or
        // tooltip.
        if (kind != 0 && amount > 0) {
            if (hovered) {
                layer.drawRect(cx, cy, cell, 2.4f, kChestSlotHoverGlowColor, w, h, 1.0f, true, 6.0f);
                layer.drawRect(cx, cy + cell - 2.4f, cell, 2.4f, kChestSlotHoverGlowColor, w, h, 1.0f, true, 6.0f);
                layer.drawRect(cx, cy, 2.4f, cell, kChestSlotHoverGlowColor, w, h, 1.0f, true, 6.0f);
                layer.drawRect(cx + cell - 2.4f, cy, 2.4f, cell, kChestSlotHoverGlowColor, w, h, 1.0f, true, 6.0f);
            }
            icons.drawIcon(resourceKindIconName(kind), cx + 0.5f * cell, cy + 0.42f * cell, 40.0f, w, h, false, 1.0f);
            const std::string label = cellLabel(kind);
            const float labelSize = 15.0f * u;
            layer.drawText(label, cx + cell / 2.0f - measureUiTextWidth(layer.atlas, label, labelSize) / 2.0f,
                           cy + cell - 8.0f * u, labelSize, core::Vec3{1.0f, 1.0f, 1.0f}, w, h);
            const std::string badge = "x" + std::to_string(amount);
            const float a = measureUiTextWidth(layer.atlas, badge, labelSize);
            layer.drawRect(cx + cell - a - 12.0f * u, cy + 4.0f * u, a + 8.0f * u, 16.0f * u, kChestBadgeBackingColor,
                           w, h, 1.0f, true, 6.0f);
            layer.drawText(badge, cx + cell - a - 8.0f * u, cy + 16.0f * u, labelSize, kChestBadgeTextColor, w, h);
            if (hovered) {
                tooltip = chestResourceTooltip(kind, amount);
                showTooltip = true;
            }
        }
        // Clicking the held cell drops it. Another cell is picked only if it has stock and nothing
        // is held, so switching stacks takes two clicks.
        if (hovered && click && kind != 0) {
            if (picked) {
                state.selectedChestResource = 0;
            } else if (amount > 0 && state.selectedChestResource == 0) {
                state.selectedChestResource = static_cast<uint8_t>(kind);
            }
            state.pointerOverUi = 1;
        }
        // Every cell, empty or not, adds a button with action 0 so a click on it stays in the UI.
        state.uiButtons.push_back({cx, cy, cell, cell, 0});
    }

    // The currency bar sits 33.6 U above the chest's bottom, below the last row of cells, which
    // ends at 335.2 U.
    const float barY = y + g.height - 33.6f * u;
    layer.drawRect(x + 4.0f * u, barY, g.width - 8.0f * u, 24.0f * u, kChestCurrencyBarWoodColor, w, h, 0.9f, true,
                   6.0f);
    static std::string taels; // kept across frames: a warm frame allocates nothing
    taels.assign(i18n::get(i18n::StringKey{61})).append(": ");
    hudAppendInteger(taels, state.silverTaels);
    const float taelsSize = 12.0f * u;
    // The taels text is right-aligned 13.6 U from the chest's right edge, and the coin icon is
    // centred 20.8 U left of where the text begins.
    const float taelsX = x + g.width - 13.6f * u - measureUiTextWidth(layer.atlas, taels, taelsSize);
    const float barMiddle = barY + 12.0f * u;
    layer.drawText(taels, taelsX, barMiddle + 4.2f * u, taelsSize, kChestCurrencyTextColor, w, h);
    icons.drawIcon("silver_tael", taelsX - 20.8f * u, barMiddle, 28.8f * u, w, h, false, 1.0f);

    // The tooltip uses the last hovered cell with stock found in the loop and is drawn on its own
    // layer at the pointer.
    if (showTooltip) {
        drawChestItemTooltip(tooltipLayer, tooltipIcons, tooltip, px, py, w, h);
    }
    // Added after the cells, this button over the whole chest marks any click on it as UI.
    state.uiButtons.push_back({x, y, g.width, g.height, 0});
}

} // namespace vendrel::systems::hud
