/*
 * Tests the bottom HUD bar and the right menu panel by feeding them mouse and key input and
 * reading the game state they change. BottomBarFixture binds skill 303 to slot 2, leaves slot 4
 * empty and parks the mouse away from every control. bar draws one bar frame and then stores the
 * button states as the previous frame's, so a later frame can tell a fresh press from a held
 * button. The tests cover number-key casting, click selection, drag-and-release binding, the sword
 * and bow hit boxes, dropping a selected chest stack, and the menu entries that toggle their
 * modals.
 */
#include "game/hud/BottomHudBar.h"
#include "game/hud/RightMenu.h"

#include "engine/ecs/Components.h"
#include "tests/game/hud/HudFrameFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace vendrel;
using namespace vendrel::systems;
using namespace vendrel::systems::hud;
using namespace vendrel::quoravel;
using test::HudFrameFixture;
using test::kH;
using test::kW;

struct BottomBarFixture : HudFrameFixture {
    BottomBarFixture()
    {
        state.skillSlots[2] = quoravel::SkillSlot{quoravel::combat::SkillId{303}, "skill_palm_technique"};
        state.skillSlots[4] = quoravel::SkillSlot{};
        input.mouseX = 200.0f; // over no control
        input.mouseY = 300.0f;
    }
    // One bar frame as the HUD draws it, then the button state is remembered for the next frame.
    void bar()
    {
        drawBottomHudBar(hud.batchSet.hudLayer, ui.registry, state.playerEntity, state, kW, kH, input,
                         hud.batchSet.hudIcons, hud.batchSet.hotbarBadgeLayer);
        state.previousMouseLeftDown = input.mouseLeftDown ? 1 : 0;
        state.previousMouseRightDown = input.mouseRightDown ? 1 : 0;
    }
    void pointAt(float x, float y)
    {
        input.mouseX = x;
        input.mouseY = y;
    }
    uint32_t spawnPlayer(core::Vec3 position)
    {
        state.playerEntity = ui.registry.createEntity();
        ecs::Transform t;
        t.position = position;
        ui.registry.addComponent(state.playerEntity, t);
        return state.playerEntity;
    }
};

TEST_F(BottomBarFixture, AHeldNumberKeyCastsEveryFrameAndAnEmptySlotOnlySelects)
{
    // Key '3' selects slot index 2, the one holding skill 303.
    input.keys[int{'3'}] = 1;
    int casts = 0;
    for (int i = 0; i < 5; ++i) {
        bar();
        // A held key casts on every frame, unlike a click, which only selects.
        casts += state.attackRequested;
        EXPECT_EQ(state.pendingSkillId, quoravel::combat::SkillId{303});
        state.attackRequested = 0; // the gameplay update consumes it
    }
    EXPECT_EQ(casts, 5);
    EXPECT_EQ(state.selectedSkillSlot, 2);

    input.keys[int{'3'}] = 0;
    // Slot 4 is empty, so its key selects it but requests no attack.
    input.keys[int{'5'}] = 1;
    bar();
    EXPECT_EQ(state.selectedSkillSlot, 4);
    EXPECT_EQ(state.attackRequested, 0);

    input.keys[int{'0'}] = 1; // tested last: wins the selection
    bar();
    // Key '0' maps to the tenth slot, index 9.
    EXPECT_EQ(state.selectedSkillSlot, 9);
}

TEST_F(BottomBarFixture, AClickSelectsAndAReleasedSkillBindsTheSlot)
{
    const core::Vec2 slot0 = hotbarSlotOrigin(kW, kH, 0);
    const core::Vec2 slot2 = hotbarSlotOrigin(kW, kH, 2);
    // Slot 0 begins 522.4 px left of the screen centre.
    EXPECT_NEAR(slot0.x, kW / 2.0f - 522.4f, 1e-3f);
    pointAt(slot2.x + 33.6f, slot2.y + 33.6f); // the corner counts
    input.mouseLeftDown = true;
    bar();
    EXPECT_EQ(state.selectedSkillSlot, 2);
    EXPECT_EQ(state.attackRequested, 0) << "a click only selects";
    EXPECT_EQ(state.pointerOverUi, 1);

    state.draggedSkillId = quoravel::combat::SkillId{777};
    state.draggedSkillIcon = "skill_ultimate";
    pointAt(slot0.x + 10.0f, slot0.y + 10.0f);
    const quoravel::combat::SkillId boundBefore = state.skillSlots[0].skillId;
    // The button is still held from the click, so this frame is not a release.
    bar(); // still held
    EXPECT_EQ(state.skillSlots[0].skillId, boundBefore) << "binding waits for the release";
    input.mouseLeftDown = false;
    bar();
    EXPECT_EQ(state.skillSlots[0].skillId, quoravel::combat::SkillId{777});
    EXPECT_EQ(state.skillSlots[0].iconName, "skill_ultimate");
    EXPECT_EQ(state.draggedSkillId, quoravel::combat::SkillId{}) << "the drag ends on the release frame";
    EXPECT_TRUE(state.draggedSkillIcon.empty());

    // Released over empty ground: discarded.
    const quoravel::SkillSlot before = state.skillSlots[1];
    state.draggedSkillId = quoravel::combat::SkillId{888};
    input.mouseLeftDown = true;
    // The press starts over slot 0, and the pointer then moves to empty ground before the release.
    bar();
    pointAt(200.0f, 300.0f);
    input.mouseLeftDown = false;
    bar();
    EXPECT_EQ(state.draggedSkillId, quoravel::combat::SkillId{});
    EXPECT_EQ(state.skillSlots[1].skillId, before.skillId);
}

TEST_F(BottomBarFixture, SwordAndBowAreTwelvePixelsApartAndTheirEdgesCount)
{
    const float cx = kW / 2.0f;
    // The sword spans cx - 57.2 to cx - 6 across and top to top + 51.2 down. The bow mirrors it
    // from cx + 6 to cx + 57.2. The rows show that both edges count as inside.
    const float top = kH - 57.6f;
    struct Case {
        float x, y;
        uint8_t sword, bow;
    };
    const Case cases[] = {
        {cx - 57.2f, top, 1, 0},           // sword's top-left corner
        {cx - 6.0f, top + 51.2f, 1, 0},    // sword's bottom-right corner
        {cx, top + 20.0f, 0, 0},           // the 12 px gap
        {cx + 6.0f, top + 20.0f, 0, 1},    // bow's left edge
        {cx + 57.2f, top + 51.2f, 0, 1},   // bow's bottom-right corner
        {cx + 57.3f, top + 20.0f, 0, 0},
    };
    for (const Case& c : cases) {
        state.attackRequested = 0;
        state.clusterShootRequested = 0;
        pointAt(c.x, c.y);
        input.mouseLeftDown = true;
        // previousMouseLeftDown is cleared, so every row is a fresh press.
        state.previousMouseLeftDown = 0;
        bar();
        EXPECT_EQ(state.attackRequested, c.sword) << c.x;
        EXPECT_EQ(state.clusterShootRequested, c.bow) << c.x;
        // A release frame between rows, so the next press starts clean.
        input.mouseLeftDown = false;
        bar();
    }
}

TEST_F(BottomBarFixture, AChestStackDropsWholeAroundThePlayer)
{
    spawnPlayer({10.0f, 2.0f, -5.0f});
    // The check is repeated 20 times so that more than one drop position is tested.
    for (int run = 0; run < 20; ++run) {
        state.pendingLootDrops.clear();
        state.selectedChestResource = 4;
        quoravel::resourceCountRef(state, shared::ResourceKind::Stone) = 25;
        input.mouseLeftDown = true;
        state.previousMouseLeftDown = 0;
        // pointerOverUi is cleared so the click counts as a click on the world, not on the HUD.
        state.pointerOverUi = 0;
        bar();
        ASSERT_EQ(state.pendingLootDrops.size(), 1u);
        const quoravel::LootDropRequest& drop = state.pendingLootDrops[0];
        EXPECT_EQ(drop.kind, shared::ResourceKind::Stone);
        EXPECT_EQ(drop.amount, 25);
        // The drop lands at the player's height, 1.5 to 3 units from the player across the ground.
        EXPECT_FLOAT_EQ(drop.position.y, 2.0f);
        const float d = std::hypot(drop.position.x - 10.0f, drop.position.z + 5.0f);
        EXPECT_GE(d, 1.5f - 1e-4f);
        EXPECT_LE(d, 3.0f + 1e-4f);
        // The whole stack of 25 leaves the count, and the selection clears.
        EXPECT_EQ(quoravel::resourceCountRef(state, shared::ResourceKind::Stone), 0);
        EXPECT_EQ(state.selectedChestResource, 0);
        input.mouseLeftDown = false;
        bar();
    }
}

TEST_F(BottomBarFixture, AChestStackIsNotDroppedThroughTheChestButARightClickCancels)
{
    spawnPlayer({0.0f, 0.0f, 0.0f});
    state.selectedChestResource = 2;
    quoravel::resourceCountRef(state, shared::ResourceKind::Wood) = 8;
    state.storageChestOpen = 1;
    input.mouseLeftDown = true;
    // With the storage chest open the click drops nothing and the selection stays.
    bar();
    EXPECT_TRUE(state.pendingLootDrops.empty());
    EXPECT_EQ(state.selectedChestResource, 2);
    input.mouseLeftDown = false;
    input.mouseRightDown = true;
    state.pointerOverUi = 0;
    // A right click on the world clears the selection and leaves all 8 wood in place.
    bar();
    EXPECT_EQ(state.selectedChestResource, 0);
    EXPECT_EQ(quoravel::resourceCountRef(state, shared::ResourceKind::Wood), 8);
}

TEST_F(HudFrameFixture, RightMenuEntriesSpanTheirWidthsAndToggleTheirModals)
{
    const float x = kW / 2.0f + 89.2f;
    UITextSystem& layer = hud.batchSet.hudLayer;
    layer.vertices.clear();
    drawRightMenuPanel(layer, state, hud.batchSet.hudIcons, input, x, kW, kH);
    ASSERT_EQ(state.uiButtons.size(), 10u);
    // Entry i's button starts at x + 36.4 × (i + 1), so the first one is at x + 36.4.
    EXPECT_NEAR(state.uiButtons.front().x, x + 36.4f, 1e-3f);
    // Ten 36.4 px steps and a 25.6 px button.
    EXPECT_NEAR(state.uiButtons.back().x + state.uiButtons.back().w, x + 389.6f, 1e-3f);

    struct Case {
        size_t entry;
        uint8_t* flag;
    };
    const Case cases[] = {{0, &state.characterSheetOpen}, {1, &state.bagOpen},        {2, &state.skillTreeOpen},
                          {3, &state.missionPanelOpen},   {4, &state.pkStatusOpen},   {5, &state.battlefieldOpen},
                          {6, &state.sectElderPanelOpen},          {7, &state.merchantShopOpen},   {8, &state.helpPanelOpen},
                          {9, &state.settingsModalOpen}};
    const auto clickEntry = [&](size_t entry) {
        state.uiButtons.clear();
        // Clicks 5 px inside the entry's button, with the previous button state cleared so it
        // counts as a fresh press.
        input.mouseX = x + 36.4f * static_cast<float>(entry + 1) + 5.0f;
        input.mouseY = kH - 36.0f + 5.0f;
        input.mouseLeftDown = true;
        state.previousMouseLeftDown = 0;
        drawRightMenuPanel(layer, state, hud.batchSet.hudIcons, input, x, kW, kH);
    };
    for (const Case& c : cases) {
        state.cashShopCatalogRequested = 0;
        clickEntry(c.entry);
        EXPECT_EQ(*c.flag, 1) << c.entry;
        // Opening entry 1 (the bag) or entry 7 (the shop) also requests the catalogue.
        EXPECT_EQ(state.cashShopCatalogRequested, (c.entry == 1 || c.entry == 7) ? 1 : 0) << c.entry;
        state.cashShopCatalogRequested = 0;
        // A second click on the same entry closes it again.
        clickEntry(c.entry);
        EXPECT_EQ(*c.flag, 0) << c.entry;
        EXPECT_EQ(state.cashShopCatalogRequested, 0) << "closing requests nothing";
    }
}

TEST_F(HudFrameFixture, TheShopKeyOpensTheShopWithoutACatalogueRequest)
{
    state.cashShopOpenedOnce = 1; // only the shop frame's first opening asks for the catalogue
    // The 'c' key is held for one whole HUD frame.
    input.keys[int{'c'}] = 1;
    frame();
    EXPECT_EQ(state.merchantShopOpen, 1);
    EXPECT_EQ(state.cashShopCatalogRequested, 0);
}

TEST_F(HudFrameFixture, TheFrameDrawsTheBarTheSlotsBadgesAndTheMenu)
{
    frame();
    EXPECT_EQ(test::quadCount(hud.batchSet.hotbarBadgeLayer.vertices), 20u) << "ten squares and ten key labels";
    size_t slotButtons = 0;
    for (const quoravel::UIButton& b : state.uiButtons) {
        // Slot buttons are recognised by their 33.6 px width and their top edge at kH - 40.
        slotButtons += (std::abs(b.w - 33.6f) < 1e-3f && std::abs(b.y - (kH - 40.0f)) < 1e-3f) ? 1 : 0;
    }
    EXPECT_EQ(slotButtons, 10u);
}

} // namespace
