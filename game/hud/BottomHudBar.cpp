/*
 * Draws the bottom HUD bar every frame and turns mouse and key input into GameplayState requests.
 * drawBottomHudBar first draws the frames, then handles the number keys, the hotbar slots, the two
 * attack buttons and the right menu, in that order. After that it draws the held chest stack and
 * the dragged-skill ghost at the cursor. A click or release is the edge between this frame's left
 * button and previousMouseLeftDown. Any part that takes a click sets pointerOverUi, so the held
 * stack, which runs later, does not also drop on that click. Each slot and button pushes its
 * rectangle into uiButtons, and a dropped stack is queued in pendingLootDrops at a point chosen by
 * clickableDropPoint.
 */
#include "game/hud/BottomHudBar.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/DrawnCamera.h"
#include "engine/systems/EffectRandom.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/IconBadgePalette.h"
#include "engine/systems/hud/PanelPalette.h"
#include "game/hud/ProgressNoticeOverlays.h"
#include "game/hud/RightMenu.h"
#include "game/player/ClickTargeting.h"
#include "game/player/DroppedItems.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <string>

namespace vendrel::systems::hud {

namespace {

constexpr float kSlotSize = 33.6f;
// The distance between slot origins. A slot of 33.6 leaves a gap of 44.4 - 33.6 = 10.8.
constexpr float kSlotPitch = 44.4f;
constexpr float kAttackButtonSize = 51.2f;
constexpr float kBadgeSize = 13.6f;
// Slot k maps to the key in this position, so the tenth slot is '0'. input.keys is indexed by the
// character code.
constexpr char kSlotKeys[10] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0'};
constexpr core::Vec3 kHeldAmountColor{1.0f, 0.85f, 0.3f};
// The model a dropped stack is checked as drawn with: no smaller than any resource's (the largest, the
// trunk, some 0.2 m). The spawn lifts a model by five times its radius and draws it within that of its
// origin, so a smaller one lies within this one's extent, lower down.
constexpr float kHeldStackModelRadius = 0.25f;

// Shadow, border and body of one square badge; the border turns light while hovered.
void drawBadge(UITextSystem& layer, float x, float y, float size, bool hovered, const core::Vec3& body, float bodyAlpha,
               uint32_t w, uint32_t h)
{
    // A shadow offset by 3 at half alpha, a border 3 wider on every side, and then the body.
    layer.drawRect(x + 3.0f, y + 3.0f, size, size, kIconBadgeShadowColor, w, h, 0.5f, false, 5.0f);
    layer.drawRect(x - 3.0f, y - 3.0f, size + 6.0f, size + 6.0f, hovered ? kIconBadgeHoveredBorderColor : kChartGoldLeaf,
                   w, h, 1.0f, true, 8.0f, 3.0f);
    layer.drawRect(x, y, size, size, body, w, h, bodyAlpha, false, 5.0f);
}

void handleNumberKeys(quoravel::GameplayState& state, const platform::InputState& input)
{
    // Every held key is acted on each frame. With several keys held, the highest slot wins:
    // holding '2' and '5' ends with slot 4 selected and slot 4's skill pending.
    for (int k = 0; k < 10; ++k) {
        if (input.keys[static_cast<unsigned char>(kSlotKeys[k])] == 0) {
            continue;
        }
        state.selectedSkillSlot = k;
        const quoravel::SkillSlot& slot = state.skillSlots[static_cast<size_t>(k)];
        // A slot with no skill only becomes selected; no cast is requested.
        if (slot.skillId != quoravel::combat::SkillId{}) {
            state.pendingSkillId = slot.skillId;
            state.attackRequested = 1;
        }
    }
}

void drawHotbarSlots(UITextSystem& layer, quoravel::GameplayState& state, uint32_t w, uint32_t h,
                     const platform::InputState& input, IconSpriteSet& icons, UITextSystem& badges, bool click,
                     bool release)
{
    // Holds one key character and its terminator.
    char key[2] = {0, 0};
    for (int k = 0; k < 10; ++k) {
        const core::Vec2 origin = hotbarSlotOrigin(w, h, k);
        const float x = origin.x;
        const float y = origin.y;
        const bool hovered = hudPointInRect(input.mouseX, input.mouseY, x, y, kSlotSize, kSlotSize);
        quoravel::SkillSlot& slot = state.skillSlots[static_cast<size_t>(k)];
        drawBadge(layer, x, y, kSlotSize, hovered,
                  k == state.selectedSkillSlot ? kHotbarSlotSelectedFillColor : kIconBadgeFillColor, 0.5f, w, h);
        if (!slot.iconName.empty()) {
            // The icon is centred at half the slot size (16.8) and drawn at 0.8 of it (26.88).
            icons.drawIcon(slot.iconName, x + 16.8f, y + 16.8f, 26.88f, w, h, false, 1.0f);
        }
        // The key badge sits in the slot's top-left corner on a separate layer. Its label is
        // centred at x + 6.8, half the badge size.
        badges.drawRect(x, y, kBadgeSize, kBadgeSize, kIconBadgeFillColor, w, h, 0.78f, false, 5.0f);
        key[0] = kSlotKeys[k];
        const float keyWidth = measureUiTextWidth(badges.atlas, key, 11.2f);
        badges.drawText(key, x + 6.8f - keyWidth / 2.0f, y + 10.72f, 11.2f, kHotbarSlotKeyLabelColor, w, h, 1.0f);
        if (click && hovered) {
            state.selectedSkillSlot = k;
            state.pointerOverUi = 1;
        }
        // A release over a slot while a skill is being dragged assigns that skill and its icon.
        // The ghost is cleared afterwards in drawBottomHudBar, which runs after this.
        if (release && hovered && state.draggedSkillId != quoravel::combat::SkillId{}) {
            slot.skillId = state.draggedSkillId;
            slot.iconName = state.draggedSkillIcon;
            state.pointerOverUi = 1;
        }
        state.uiButtons.push_back({x, y, kSlotSize, kSlotSize, 0});
    }
}

void drawAttackButtons(UITextSystem& layer, quoravel::GameplayState& state, uint32_t w, uint32_t h,
                       const platform::InputState& input, IconSpriteSet& icons, bool click)
{
    // Both buttons are 51.2 wide: the sword spans cx - 57.2 to cx - 6 and the bow spans cx + 6 to
    // cx + 57.2, symmetric around the centre.
    const float cx = static_cast<float>(w) / 2.0f;
    const float y = static_cast<float>(h) - 57.6f;
    struct Button {
        float x;
        const char* icon;
        // The flag a click sets to 1.
        uint8_t* request;
    };
    // The sword casts the requested (or default) skill, the bow shoots a volley.
    const Button buttons[2] = {{cx - 57.2f, "skill_attack_sword", &state.attackRequested},
                               {cx + 6.0f, "skill_attack_bow", &state.clusterShootRequested}};
    for (const Button& button : buttons) {
        const bool hovered = hudPointInRect(input.mouseX, input.mouseY, button.x, y, kAttackButtonSize, kAttackButtonSize);
        drawBadge(layer, button.x, y, kAttackButtonSize, hovered, kIconBadgeFillColor, 0.5f, w, h);
        icons.drawIcon(button.icon, button.x + 25.6f, y + 25.6f, 41.984f, w, h, false, 1.0f);
        state.uiButtons.push_back({button.x, y, kAttackButtonSize, kAttackButtonSize, 0});
        // Hovering alone already marks the pointer as over the UI, click or not.
        if (hovered) {
            state.pointerOverUi = 1;
            if (click) {
                *button.request = 1;
            }
        }
    }
}

void drawHeldChestResource(UITextSystem& layer, ecs::Registry& registry, uint32_t playerEntity,
                           quoravel::GameplayState& state, uint32_t w, uint32_t h, const platform::InputState& input,
                           IconSpriteSet& icons, bool click)
{
    // The caller runs this only while a kind is held, that is when the kind is non-zero.
    const uint8_t kind = state.selectedChestResource;
    const float px = input.mouseX;
    const float py = input.mouseY;
    // A reference into state, so zeroing it after a drop empties the held stack itself.
    int32_t& amount = quoravel::resourceCountRef(state, static_cast<quoravel::shared::ResourceKind>(kind));
    // Both frames are centred on (px, py - 8): px - 22.2 + 22.2 = px and py - 30.2 + 22.2 = py -
    // 8.
    layer.drawRect(px - 22.2f, py - 30.2f, 44.4f, 44.4f, kChestBrassTrimColor, w, h, 1.0f, true, 6.0f);
    layer.drawRect(px - 19.2f, py - 27.2f, 38.4f, 38.4f, kChartPanelFill, w, h, 1.0f, false, 6.0f);
    icons.drawIcon(collectionNoticeIconName(kind), px, py - 8.0f, 40.0f, w, h, false, 1.0f);
    char text[16];
    std::snprintf(text, sizeof(text), "x%d", amount);
    const float textWidth = measureUiTextWidth(layer.atlas, text, 14.0f);
    // The amount's baseline sits 6 above the inner panel's bottom, at py + 5.2.
    layer.drawText(text, px - textWidth / 2.0f, py - 27.2f + 38.4f - 6.0f, 14.0f, kHeldAmountColor, w, h, 1.0f);

    // A right-click edge that no other UI took cancels the hold without a drop; the amount stays
    // in state.
    const bool rightClick = input.mouseRightDown && state.previousMouseRightDown == 0;
    if (rightClick && state.pointerOverUi == 0) {
        state.selectedChestResource = 0;
        state.pointerOverUi = 1;
        return;
    }
    // A left click while the chest is open, or one already taken by the UI, keeps the stack held.
    if (!click || state.storageChestOpen != 0 || state.pointerOverUi != 0) {
        return;
    }
    // If any of these checks fails, the hold still ends below without a drop, for example with an
    // amount of 0.
    if (registry.isAlive(playerEntity) && registry.hasComponent<ecs::Transform>(playerEntity) && amount > 0) {
        const core::Vec3 player = registry.getComponent<ecs::Transform>(playerEntity).position;
        // A random direction over the full circle, and a distance of 1.5 plus up to 1.5 more.
        const float angle = randomFraction() * 2.0f * std::numbers::pi_v<float>;
        const float distance = 1.5f + randomFraction() * 1.5f;
        quoravel::LootDropRequest drop;
        drop.kind = static_cast<quoravel::shared::ResourceKind>(kind);
        // The whole held stack is dropped at once.
        drop.amount = amount;
        // The player stands at the chest to take the stack; the drop must not land inside the chest's
        // (or the campfire's) click sphere, nor where one hides it from the camera: no click reaches it.
        std::optional<quoravel::DropView> view;
        // Without a drawn camera, view stays empty and clickableDropPoint gets no view.
        if (const ecs::Entity camera = ecs::drawnCameraEntity(registry); camera != 0) {
            // The drawn radius is the dropped-item scale times the stack model radius. The height
            // passed with it is the dropped-item base height above the click ground plane, plus
            // that radius.
            const float drawn = quoravel::kDroppedItemScale * kHeldStackModelRadius;
            view = quoravel::DropView{registry.getComponent<ecs::Transform>(camera).position,
                                      quoravel::kDroppedItemBaseHeight - kClickGroundPlaneY + drawn, drawn};
        }
        drop.position = quoravel::clickableDropPoint(registry, state, player, angle, distance, view);
        state.pendingLootDrops.push_back(drop);
        // Queuing the drop and zeroing the count moves the resource out of the stock.
        amount = 0;
    }
    // Any left click that gets this far ends the hold and takes the click.
    state.selectedChestResource = 0;
    state.pointerOverUi = 1;
}

} // namespace

float bottomBarLeft(uint32_t w)
{
    // Centre minus 57.2 (half the attack pair), a 32 gap, and the hotbar width 433.2 = 9 × 44.4 +
    // 33.6. For w = 1280 this is 640 - 522.4 = 117.6.
    return static_cast<float>(w) / 2.0f - 57.2f - 32.0f - 433.2f;
}

core::Vec2 hotbarSlotOrigin(uint32_t w, uint32_t h, int slot)
{
    // Slots sit 6.4 below the bar's top. For w = 1280, slot 2 starts at x = 117.6 + 2 × 44.4 =
    // 206.4.
    return core::Vec2{bottomBarLeft(w) + kSlotPitch * static_cast<float>(slot), static_cast<float>(h) - 46.4f + 6.4f};
}

void drawBottomHudBar(UITextSystem& hudLayer, ecs::Registry& registry, uint32_t playerEntity,
                      quoravel::GameplayState& state, uint32_t w, uint32_t h, const platform::InputState& input,
                      IconSpriteSet& hudIcons, UITextSystem& hotbarBadgeLayer)
{
    const float W = static_cast<float>(w);
    const float H = static_cast<float>(h);
    const float cx = W / 2.0f;
    const float g = bottomBarLeft(w);
    const float top = H - 46.4f;
    const float n = static_cast<float>(rightMenuButtonDefs().size());
    // The bar grows by 36.4 for each right-menu button.
    const float length = 36.4f * n + 36.4f - 10.8f + 611.6f + 12.8f;
    const bool click = input.mouseLeftDown && state.previousMouseLeftDown == 0;
    const bool release = !input.mouseLeftDown && state.previousMouseLeftDown != 0;

    // The gold frames come first and the panel fills after them, 3.2 inside, for both the long bar
    // and the raised centre block.
    hudLayer.drawRect(g - 9.6f, top - 3.2f, length + 6.4f, 52.8f, kChartGoldLeaf, w, h, 1.0f, true, 9.0f);
    hudLayer.drawRect(cx - 66.8f, H - 67.2f, 133.6f, 70.4f, kChartGoldLeaf, w, h, 1.0f, true, 9.0f);
    hudLayer.drawRect(g - 6.4f, top, length, 46.4f, kChartPanelFill, w, h, 1.0f, true, 9.0f);
    hudLayer.drawRect(cx - 63.6f, H - 64.0f, 127.2f, 64.0f, kChartPanelFill, w, h, 1.0f, true, 9.0f);

    // Number keys are handled before the slots are drawn, so a key's selection shows in the same
    // frame.
    handleNumberKeys(state, input);
    drawHotbarSlots(hudLayer, state, w, h, input, hudIcons, hotbarBadgeLayer, click, release);
    drawAttackButtons(hudLayer, state, w, h, input, hudIcons, click);
    // The right menu starts at cx + 89.2, mirroring the 57.2 + 32 used on the left.
    drawRightMenuPanel(hudLayer, state, hudIcons, input, cx + 57.2f + 32.0f, w, h);

    // This comes after the slots and buttons, so a click they took has already set pointerOverUi
    // and does not drop the stack.
    if (state.selectedChestResource != 0) {
        drawHeldChestResource(hudLayer, registry, playerEntity, state, w, h, input, hudIcons, click);
    }
    if (state.draggedSkillId != quoravel::combat::SkillId{}) {
        const float px = input.mouseX;
        const float py = input.mouseY;
        hudLayer.drawRect(px - 16.8f, py - 16.8f, kSlotSize, kSlotSize, kDraggedSkillGhostFillColor, w, h, 0.5f, false,
                          6.0f);
        if (!state.draggedSkillIcon.empty()) {
            hudIcons.drawIcon(state.draggedSkillIcon, px, py, 26.88f, w, h, false, 1.0f);
        }
        // Cleared only when the button is up; drawHotbarSlots has already handled this frame's
        // release, so dropping onto a slot still assigns the skill.
        if (!input.mouseLeftDown) {
            state.draggedSkillId = quoravel::combat::SkillId{};
            state.draggedSkillIcon.clear();
        }
    }
}

} // namespace vendrel::systems::hud
