/*
 * Draws every right-menu modal whose open flag is set, in a fixed order. Each modal goes to the
 * layer and icon set of its tier, and tooltips and dialogs go to a shared top layer.
 * drawRightMenuModals packs those references into RightMenuLayers and then calls each modal's
 * drawer. The bag is drawn before the player shop so the shop can dock against the bag's returned
 * geometry. The three small modals (PK status, battlefield and help) share one frame helper. Each
 * modal clears its own open flag when its close button is clicked. The cash shop also resets its
 * purchase state and requests the catalogue the first time it is shown.
 */
#include "game/hud/RightMenuModals.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/UiTextLayout.h"
#include "game/hud/HudStrings.h"
#include "game/hud/CashShopPanels.h"
#include "game/hud/CharacterSheetPanel.h"
#include "engine/systems/hud/IconSpriteSet.h"
#include "game/hud/MmoBagPanel.h"
#include "game/hud/ModalFrames.h"
#include "engine/systems/hud/PanelPalette.h"
#include "game/hud/PlayerShopPanel.h"
#include "game/hud/SettingsModal.h"
#include "game/hud/SkillTreeModal.h"
#include "game/i18n/I18n.h"

#include <algorithm>

namespace vendrel::systems::hud {

namespace i18n = quoravel::i18n;
using i18n::StringKey;
using quoravel::GameplayState;

namespace {

// One tier's layer and icon set and its sort orders after this frame's re-sort.
struct RightMenuTier {
    UITextSystem* layer = nullptr;
    IconSpriteSet* icons = nullptr;
    ModalRenderTier orders;
};

// Bundles the draw targets that drawRightMenuModals received, so each modal drawer takes one
// argument.
struct RightMenuLayers {
    UITextSystem* modalLayer = nullptr;
    IconSpriteSet* modalIcons = nullptr;
    UITextSystem* topLayer = nullptr;
    IconSpriteSet* topIcons = nullptr;
    RightMenuTier bag;
    RightMenuTier shop;
    RightMenuTier character;
};

// The frame of a small modal; false (and the flag cleared) when its close button was clicked.
bool smallModalFrame(UITextSystem& layer, GameplayState& state, uint32_t w, uint32_t h,
                     const platform::InputState& input, float designHeight,
                     StringKey title, int modalId, core::Vec2& offset, uint8_t& openFlag, ModalGeometry& g)
{
    // Every small modal is 380 design px wide; only the height differs: 200 for PK status and
    // battlefield, 260 for help.
    g = smallRightMenuModalGeometry(w, h, designHeight, offset);
    if (drawRightMenuModalFrame(layer, g, input, nullptr, hudText(title), offset, modalId, state, w, h)) {
        openFlag = 0;
        return false;
    }
    return true;
}

// Body text starts 26 x scale in and 83 x scale down. Callers add their own offset for each
// further line.
void bodyLine(UITextSystem& layer, const ModalGeometry& g, std::string_view text, float baselineOffset, uint32_t w,
              uint32_t h)
{
    layer.drawText(text, g.x + 26.0f * g.scale, g.y + 83.0f * g.scale + baselineOffset, 15.0f * g.scale,
                   kSmallModalBodyColor, w, h);
}

void drawPkStatusModal(UITextSystem& layer, GameplayState& state, uint32_t w, uint32_t h,
                       const platform::InputState& input)
{
    ModalGeometry g;
    if (!smallModalFrame(layer, state, w, h, input, 200.0f, StringKey{97}, quoravel::kModalPkStatus,
                         state.pkModalOffset, state.pkStatusOpen, g)) {
        return;
    }
    const float s = g.scale;
    // The body line switches between two strings according to the PK flag.
    bodyLine(layer, g, i18n::get(StringKey{state.pkModeEnabled ? 112 : 113}), 0.0f, w, h);
    // (380 - 160) / 2 = 110, so the toggle button is centred horizontally.
    const float bx = g.x + 110.0f * s;
    const float by = g.y + 140.0f * s;
    const float bw = 160.0f * s;
    const float bh = 36.0f * s;
    layer.drawRect(bx, by, bw, bh, state.pkModeEnabled ? kPkButtonOnColor : kPkButtonOffColor, w, h, 1.0f, true, 4.0f);
    const char* label = i18n::get(StringKey{114});
    layer.drawText(label, bx + bw / 2.0f - measureUiTextWidth(layer.atlas, label, 15.0f * s) / 2.0f, by + 0.65f * bh,
                   15.0f * s, core::Vec3{1.0f, 1.0f, 1.0f}, w, h);
    const bool over = input.mouseX >= bx && input.mouseX <= bx + bw && input.mouseY >= by && input.mouseY <= by + bh;
    // Toggles only on the press edge, so a held button flips the mode once.
    if (over && input.mouseLeftDown && state.previousMouseLeftDown == 0) {
        state.pkModeEnabled = state.pkModeEnabled ? 0 : 1;
        state.pointerOverUi = 1;
    }
    // Registered each frame with action 0, whether or not it was clicked.
    state.uiButtons.push_back({bx, by, bw, bh, 0});
}

void drawBattlefieldModal(UITextSystem& layer, GameplayState& state, uint32_t w, uint32_t h,
                          const platform::InputState& input)
{
    ModalGeometry g;
    if (smallModalFrame(layer, state, w, h, input, 200.0f, StringKey{99}, quoravel::kModalBattlefield,
                        state.battlefieldModalOffset, state.battlefieldOpen, g)) {
        bodyLine(layer, g, i18n::get(StringKey{115}), 0.0f, w, h);
    }
}

void drawHelpModal(UITextSystem& layer, GameplayState& state, uint32_t w, uint32_t h,
                   const platform::InputState& input)
{
    ModalGeometry g;
    if (!smallModalFrame(layer, state, w, h, input, 260.0f, StringKey{105}, quoravel::kModalHelp,
                         state.helpModalOffset, state.helpPanelOpen, g)) {
        return;
    }
    const float s = g.scale;
    float offset = 0.0f;
    // Lines are cleared before each wrap, so nothing carries over between frames except the
    // allocated storage.
    static UiWrappedLines lines; // kept across frames: a warm frame allocates nothing
    lines.clear();
    appendWrappedUiTextLines(lines, layer.atlas, i18n::get(StringKey{116}), 15.0f * s, 380.0f * s - 52.0f * s);
    for (size_t i = 0; i < lines.size(); ++i) {
        bodyLine(layer, g, lines[i], offset, w, h);
        offset += 24.0f * s;
    }
}

void drawCashShopModal(const RightMenuLayers& layers, GameplayState& state, uint32_t w, uint32_t h,
                       const platform::InputState& input)
{
    // First display: clears the confirm and in-flight purchase flags and requests the catalogue,
    // stamping the request with the steady-clock time.
    if (state.cashShopOpenedOnce == 0) {
        state.cashShopOpenedOnce = 1;
        state.cashShopConfirmOpen = 0;
        state.cashShopPurchaseInFlight = 0;
        state.cashShopCatalogRequested = 1;
        state.cashShopCatalogRequestTime = cashShopSteadySeconds();
    }
    core::Vec2& offset = state.cashShopOffset;
    const ModalGeometry g = cashShopGeometry(w, h, offset);
    const float s = g.scale;
    UITextSystem& layer = *layers.modalLayer;
    if (drawRightMenuModalFrame(layer, g, input, nullptr, hudText(StringKey{239}), offset, quoravel::kModalCashShop,
                                state, w, h)) {
        state.merchantShopOpen = 0;
        return;
    }
    // Keeps the cash shop's icons 5 sort steps above the bag tier's icons.
    layers.modalIcons->setAllIconsUiSortOrder(static_cast<int>(layers.bag.orders.iconOrder) + 5);
    HudCanvas shopCanvas{&layer, layers.modalIcons, w, h, s};
    HudCanvas topCanvas{layers.topLayer, layers.topIcons, w, h, s};
    HudPointer pointer{input.mouseX, input.mouseY, input.mouseLeftDown && state.previousMouseLeftDown == 0, true,
                       false};
    CashShopPlacement placement;
    placement.originX = g.x;
    placement.originY = g.y;
    placement.scale = s;
    const HudRect shopRect{g.x, g.y, g.width, g.height};
    drawCashShopBody(shopCanvas, topCanvas, pointer, state, placement, shopRect,
                     input.keyPresses[platform::kKeyEscape] != 0);
    // Half-open bounds: a pointer exactly on the right or bottom edge does not count as inside.
    const bool inside = input.mouseX >= g.x && input.mouseX < g.x + g.width && input.mouseY >= g.y &&
                        input.mouseY < g.y + g.height;
    // Also claims the pointer while the confirm dialog is open, even when the pointer is outside
    // the shop.
    if (inside || state.cashShopConfirmOpen || pointer.hovered) {
        state.pointerOverUi = 1;
    }
}

} // namespace

ModalGeometry cashShopGeometry(uint32_t w, uint32_t h, core::Vec2 offset)
{
    return centredModalGeometry(w, h, 884.0f, 592.0f, offset);
}

ModalGeometry smallRightMenuModalGeometry(uint32_t w, uint32_t h, float designHeight, core::Vec2 offset)
{
    return centredModalGeometry(w, h, 380.0f, designHeight, offset);
}

void drawRightMenuModals(UITextSystem& modalLayer, GameplayState& state, uint32_t w, uint32_t h,
                         const platform::InputState& input, IconSpriteSet& modalIcons, UITextSystem& topLayer,
                         IconSpriteSet& topIcons, UITextSystem& bagTierLayer, IconSpriteSet& bagTierIcons,
                         ModalRenderTier bagTier, UITextSystem& shopTierLayer, IconSpriteSet& shopTierIcons,
                         ModalRenderTier shopTier, UITextSystem& characterTierLayer, IconSpriteSet& characterTierIcons)
{
    // The character tier is given default orders, because only the bag and shop tiers are
    // re-sorted by the caller.
    const RightMenuLayers l{&modalLayer,
                            &modalIcons,
                            &topLayer,
                            &topIcons,
                            {&bagTierLayer, &bagTierIcons, bagTier},
                            {&shopTierLayer, &shopTierIcons, shopTier},
                            {&characterTierLayer, &characterTierIcons, ModalRenderTier{}}};
    if (state.characterSheetOpen) {
        drawDesktopCharacterSheetPanel(*l.character.layer, state, w, h, input, nullptr, *l.character.icons,
                                       *l.topLayer, *l.topIcons);
    }
    // The bag's returned geometry is used only for docking the player shop on this same frame.
    if (state.bagOpen) {
        const ModalGeometry bag = drawMmoBagPanel(*l.bag.layer, state, w, h, input, nullptr, *l.bag.icons, *l.topLayer,
                                                  *l.topIcons, static_cast<int>(l.bag.orders.iconOrder));
        if (state.playerShopOpen) {
            drawPlayerShopPanel(*l.shop.layer, state, w, h, input, *l.shop.icons, *l.topLayer, *l.topIcons,
                                static_cast<int>(l.shop.orders.iconOrder), &bag);
        }
    } else if (state.playerShopOpen) {
        // Without the bag, a null bag makes the shop use its centred geometry.
        drawPlayerShopPanel(*l.shop.layer, state, w, h, input, *l.shop.icons, *l.topLayer, *l.topIcons,
                            static_cast<int>(l.shop.orders.iconOrder), nullptr);
    }
    if (state.merchantShopOpen) {
        drawCashShopModal(l, state, w, h, input);
    }
    if (state.skillTreeOpen) {
        drawMmoSkillTreeModal(*l.modalLayer, state, input, nullptr, w, h, *l.modalIcons, *l.topLayer);
    }
    if (state.pkStatusOpen) {
        drawPkStatusModal(*l.modalLayer, state, w, h, input);
    }
    if (state.battlefieldOpen) {
        drawBattlefieldModal(*l.modalLayer, state, w, h, input);
    }
    if (state.helpPanelOpen) {
        drawHelpModal(*l.modalLayer, state, w, h, input);
    }
    if (state.settingsModalOpen) {
        drawSettingsModal(*l.modalLayer, *l.modalIcons, state, w, h, input);
    }
}

} // namespace vendrel::systems::hud
