/*
 * Tests the item panels drawn through the HUD batch set: the bag's resource stacks, shop button
 * and slot dragging, drops between bag, equipment and auxiliary containers, slot badges and item
 * tooltips. It also covers the storage chest's geometry, picking and tooltip placement, and the
 * character sheet with its model preview request. The ItemPanels fixture builds on PanelFixture,
 * whose state, input, set, pointer, endFrame, text and cues members drive whole frames. Clicks
 * take several frames because a press is a change of button state between one frame and the next,
 * so tests step the pointer up, down and up again.
 */
#include "engine/renderer/ForwardRenderer.h"
#include "engine/systems/UiTextLayout.h"
#include "game/hud/CharacterSheetPanel.h"
#include "engine/systems/hud/HudPalette.h"
#include "game/hud/MmoBagPanel.h"
#include "game/hud/MmoItemSlot.h"
#include "game/hud/MmoItemTooltip.h"
#include "game/hud/MmoItemTooltipHeight.h"
#include "engine/systems/hud/PanelPalette.h"
#include "game/hud/StorageChestModal.h"
#include "game/i18n/I18n.h"
#include "game/state/GameplayComponents.h"
#include "tests/game/hud/PanelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace vendrel;
using namespace vendrel::systems;
using namespace vendrel::systems::hud;
using quoravel::GameplayState;
using quoravel::shared::ResourceKind;
using quoravel::sfx::SfxCue;
namespace i18n = quoravel::i18n;

// A 1280x720 screen; the chest, tooltip and sheet numbers below are worked out for this size.
constexpr uint32_t kItemScreenW = 1280;
constexpr uint32_t kItemScreenH = 720;

// Makes a plain item with the diamond icon. Its resource kind defaults to 0, the kind an emptied
// slot also carries.
MockMmoItem named(const char* name, int32_t resourceKind = 0)
{
    MockMmoItem item;
    item.name = name;
    item.iconName = "icon_diamond";
    item.resourceKind = resourceKind;
    return item;
}

struct ItemPanels : test::PanelFixture {
    // English is set per fixture so labels such as Wood and Strength compare as written.
    ItemPanels() { i18n::setLanguage(i18n::Language::English); }

    // The centre of bag slot i of the first page.
    std::pair<float, float> bagSlotCentre(int i)
    {
        // Slots lie five to a row, starting 18 px in and 116 px down from the panel corner, on a
        // 69 px pitch, with 30 px added to reach the middle, all times the scale. Slot 7 at scale
        // 1 is at x + 18 + 138 + 30 and y + 116 + 69 + 30.
        const ModalGeometry g = mmoBagPanelGeometry(state, kItemScreenW, kItemScreenH);
        const float s = g.scale;
        return {g.x + 18.0f * s + 69.0f * s * static_cast<float>(i % 5) + 30.0f * s,
                g.y + 116.0f * s + 69.0f * s * static_cast<float>(i / 5) + 30.0f * s};
    }

    void bagFrame(float x, float y, bool down)
    {
        // One bag frame: set the pointer, draw the bag on its tier with tooltips sent to the top
        // layer and top icons, then end the frame.
        pointer(x, y, down);
        drawMmoBagPanel(set.bagTierLayer, state, kItemScreenW, kItemScreenH, input, nullptr, set.bagTierIcons, set.topLayer, set.topIcons,
                        31);
        endFrame();
    }

    // Press on slot `from`, release on (x, y).
    void dragBagSlot(int from, float x, float y)
    {
        // Four frames run in order: hover up, press on the source slot, move while held, release
        // on the target. The panel needs the fresh press to start a drag.
        const auto [fx, fy] = bagSlotCentre(from);
        bagFrame(fx, fy, false);
        bagFrame(fx, fy, true);
        bagFrame(x, y, true);
        bagFrame(x, y, false);
    }
};

TEST_F(ItemPanels, ResourceStacksFollowTheBagCounts)
{
    state.bagItems[0] = named("Sword");
    quoravel::resourceCountRef(state, ResourceKind::Wood) = 5;
    // With slot 0 holding the sword, the five wood go to the first free slot, which is 1.
    mirrorBagResourceStacks(state);
    EXPECT_EQ(state.bagItems[1].resourceKind, 2);
    EXPECT_EQ(state.bagItems[1].quantity, 5);
    EXPECT_EQ(state.bagItems[1].name, "Wood: ");
    EXPECT_EQ(state.bagItems[1].iconName, "res_wood");

    // Falling to 0 empties the slot, whole record included; a later count takes the first empty slot.
    quoravel::resourceCountRef(state, ResourceKind::Wood) = 0;
    mirrorBagResourceStacks(state);
    EXPECT_TRUE(state.bagItems[1].name.empty());
    EXPECT_EQ(state.bagItems[1].resourceKind, 0);
    EXPECT_EQ(state.bagItems[1].quantity, 0);
    // Clearing slot 0 before wood returns puts the new stack in slot 0, the first empty slot, not
    // back in slot 1.
    state.bagItems[0] = MockMmoItem{};
    quoravel::resourceCountRef(state, ResourceKind::Wood) = 3;
    mirrorBagResourceStacks(state);
    EXPECT_EQ(state.bagItems[0].resourceKind, 2);
    EXPECT_EQ(state.bagItems[0].quantity, 3);

    // A full bag shows no new kind, yet the existing stack still follows its count.
    for (int i = 1; i < quoravel::kBagSlotCount; ++i) {
        state.bagItems[static_cast<size_t>(i)] = named("Rock");
    }
    quoravel::resourceCountRef(state, ResourceKind::Stone) = 4;
    quoravel::resourceCountRef(state, ResourceKind::Wood) = 9;
    mirrorBagResourceStacks(state);
    for (const MockMmoItem& item : state.bagItems) {
        EXPECT_NE(item.resourceKind, 4);
    }
    EXPECT_EQ(state.bagItems[0].quantity, 9);
}

TEST_F(ItemPanels, TheBagOpensAndClosesThePlayerShopBesideItsPageToggle)
{
    const ModalGeometry g = mmoBagPanelGeometry(state, kItemScreenW, kItemScreenH);
    const float s = g.scale;
    // The shop button's centre offsets sum to 80 scaled px in x (18 + 36 + 8 + 18) and 80 in y (62
    // + 18).
    const float x = g.x + 18.0f * s + 36.0f * s + 8.0f * s + 18.0f * s; // the button's centre
    const float y = g.y + 62.0f * s + 18.0f * s;
    state.bagSecondPageOpen = 1;
    bagFrame(x, y, false);
    // Up then down is a press, so it opens the shop in that frame. Holding on the next frame does
    // nothing, and only a new up then down closes it.
    bagFrame(x, y, true);
    EXPECT_EQ(state.playerShopOpen, 1);
    EXPECT_EQ(state.bagSecondPageOpen, 0) << "the shop docks where the second page was";
    EXPECT_EQ(state.modalOrder.back(), quoravel::kModalPlayerShop);
    EXPECT_EQ(state.pointerOverUi, 1);
    bagFrame(x, y, true);
    EXPECT_EQ(state.playerShopOpen, 1) << "held, not pressed again";
    bagFrame(x, y, false);
    bagFrame(x, y, true);
    EXPECT_EQ(state.playerShopOpen, 0);
}

TEST_F(ItemPanels, DropOnTheSameSlotPlaysTheMoveCueAndChangesNothing)
{
    state.bagItems[3] = named("Bow");
    const auto [x, y] = bagSlotCentre(3);
    // The release lands exactly where the press began, at slot 3's centre.
    dragBagSlot(3, x, y);
    EXPECT_EQ(state.bagItems[3].name, "Bow");
    EXPECT_EQ(cues(), std::vector<SfxCue>{SfxCue::ItemMove});
}

TEST_F(ItemPanels, ReleaseOutsideEverySlotChangesNothing)
{
    state.bagItems[3] = named("Bow");
    const ModalGeometry g = mmoBagPanelGeometry(state, kItemScreenW, kItemScreenH);
    // Releases at the panel's horizontal middle, 600 scaled px below its top, which the test
    // expects to hit no slot.
    dragBagSlot(3, g.x + g.width / 2.0f, g.y + 600.0f * g.scale);
    EXPECT_EQ(state.bagItems[3].name, "Bow");
    EXPECT_TRUE(cues().empty());
}

TEST_F(ItemPanels, DropOnAnOccupiedSlotSwapsBetweenEveryContainerPair)
{
    using C = ItemContainer;
    const C containers[] = {C::Bag, C::Equipment, C::Auxiliary};
    for (const C from : containers) {
        for (const C to : containers) {
            // The trace is the pair's two enum values as one two-digit number, so a failure names
            // both containers.
            SCOPED_TRACE(static_cast<int>(from) * 10 + static_cast<int>(to));
            // The state is reset each pass so earlier swaps cannot leak. The pairs include
            // same-container drops from slot 0 to slot 1.
            state = GameplayState{};
            *itemContainerSlot(state, from, 0) = named("Dragged");
            *itemContainerSlot(state, to, 1) = named("Target");
            beginItemDrag(state, from, 0, 0.0f, 0.0f);
            // A completed drop returns true and ends the drag.
            EXPECT_TRUE(dropDraggedItem(state, to, 1));
            EXPECT_EQ(itemContainerSlot(state, to, 1)->name, "Dragged");
            EXPECT_EQ(itemContainerSlot(state, from, 0)->name, "Target");
            EXPECT_EQ(state.dragActive, 0);
        }
    }
}

TEST_F(ItemPanels, ResourceStacksStayInTheBagAndEmptiedSlotsAreWholeDefaults)
{
    struct Case {
        const char* what;
        ItemContainer from;
        ItemContainer to;
        int32_t draggedKind;
        int32_t targetKind;
        bool moves;
    };
    using C = ItemContainer;
    // A kind-2 resource stack may move only inside the bag, and nothing may land on a stack. A
    // targetKind of -1 leaves the target slot empty.
    const Case cases[] = {
        {"stack onto an empty equipment slot", C::Bag, C::Equipment, 2, -1, false},
        {"stack onto an occupied auxiliary slot", C::Bag, C::Auxiliary, 2, 0, false},
        {"equipment onto a bag stack", C::Equipment, C::Bag, 0, 2, false},
        {"stack to another bag slot", C::Bag, C::Bag, 2, -1, true},
        {"equipment to an empty bag slot", C::Equipment, C::Bag, 0, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state = GameplayState{};
        MockMmoItem dragged = named("Dragged", c.draggedKind);
        // Quantity 7 lets the moved cases prove the whole source record was reset: quantity 0,
        // kind 0 and no icon, not just the name.
        dragged.quantity = 7;
        *itemContainerSlot(state, c.from, 0) = dragged;
        if (c.targetKind >= 0) {
            *itemContainerSlot(state, c.to, 1) = named("Target", c.targetKind);
        }
        beginItemDrag(state, c.from, 0, 0.0f, 0.0f);
        EXPECT_EQ(dropDraggedItem(state, c.to, 1), c.moves);
        const MockMmoItem& source = *itemContainerSlot(state, c.from, 0);
        if (c.moves) {
            EXPECT_EQ(itemContainerSlot(state, c.to, 1)->name, "Dragged");
            EXPECT_EQ(source.resourceKind, 0);
            EXPECT_EQ(source.quantity, 0);
            EXPECT_TRUE(source.iconName.empty());
        } else {
            EXPECT_EQ(source.name, "Dragged");
        }
    }
}

TEST_F(ItemPanels, QuantityBadgeShowsAboveOne)
{
    // Quantity 1 draws only the two slot quads and no badge; 12 draws the x12 badge.
    for (const int32_t quantity : {1, 12}) {
        set.bagTierLayer.vertices.clear();
        MockMmoItem item = named("Shell");
        item.quantity = quantity;
        drawMmoItemSlot(set.bagTierLayer, set.bagTierIcons, 100.0f, 100.0f, 63.0f, 1.0f, &item, input, kItemScreenW, kItemScreenH);
        const float x = text.find(set.bagTierLayer, "x12", 15.0f, kMmoItemSlotQuantityColor);
        if (quantity == 1) {
            EXPECT_TRUE(std::isnan(x));
            EXPECT_EQ(test::panelQuads(set.bagTierLayer, kItemScreenW, kItemScreenH).size(), 2u);
        } else {
            // For a 63 px slot at x 100, the badge's right end is expected near 100 + 63 - 9 =
            // 154.
            const float width = measureUiTextWidth(set.bagTierLayer.atlas, "x12", 15.0f);
            EXPECT_NEAR(x, 100.0f + 63.0f - 9.0f - width, 3.0f); // right-aligned 4 left of the 5 px inset
        }
    }
}

TEST_F(ItemPanels, TooltipRowsFollowTheItem)
{
    EXPECT_TRUE(set.topLayer.vertices.empty());
    // An item with no name draws nothing, even with a level and a stat line.
    MockMmoItem blank;
    blank.level = 4;
    blank.statLines = {"+5"};
    drawMmoItemTooltipAt(set.topLayer, set.topIcons, blank, 10.0f, 10.0f, 1.0f, kItemScreenW, kItemScreenH);
    EXPECT_TRUE(set.topLayer.vertices.empty());

    struct Case {
        int32_t level;
        int32_t durability;
        int32_t maxDurability;
        bool loreShown;
        bool durabilityShown;
    };
    // Case one, level 3 with maxDurability 0, hides the lore and durability but shows the
    // level-gated string. Case two, level 0 with 5 of 20 durability, shows the lore and 5/20 but
    // not that string.
    for (const Case& c : {Case{3, 5, 0, false, false}, Case{0, 5, 20, true, true}}) {
        SCOPED_TRACE(c.level);
        set.topLayer.vertices.clear();
        MockMmoItem item = named("Blade");
        item.level = c.level;
        item.loreText = "Old";
        item.durability = c.durability;
        item.maxDurability = c.maxDurability;
        drawMmoItemTooltipAt(set.topLayer, set.topIcons, item, 10.0f, 10.0f, 1.0f, kItemScreenW, kItemScreenH);
        EXPECT_EQ(text.has(set.topLayer, "Old", 18.0f, kMmoTooltipDescriptionColor), c.loreShown);
        EXPECT_EQ(text.has(set.topLayer, "5/20", 18.0f, kMmoTooltipValueColor), c.durabilityShown);
        EXPECT_EQ(text.has(set.topLayer, i18n::get(i18n::StringKey{166}), 18.0f, kMmoTooltipItemDescriptionColor),
                  c.level > 0);
        // The card's height is the one the placement measures.
        const auto quads = test::panelQuads(set.topLayer, kItemScreenW, kItemScreenH);
        // The first panel quad is taken as the card. Its height must match the measured height
        // within 0.05 px, or placement would use a different size from the one drawn.
        EXPECT_NEAR(quads[0].h, computeMmoItemTooltipHeight(set.topLayer, item, 1.0f), 0.05f);
    }
}

TEST(ChestTooltipPlacement, FlipsLeftAtTheRightEdgeAndRisesAtTheBottom)
{
    struct Case {
        const char* what;
        float px, py;
        float x, y;
    };
    // The expected card height for the argument 2 passed below: 204.53334 + 2 x 13.6 = 231.73334
    // px.
    const float height = 204.53334f + 2.0f * 13.6f;
    // By default the card sits 14.4 px right of the pointer, at the pointer's y. At x 1200 it goes
    // left instead, to 1200 - 14.4 - 176 = 1009.6. At y 700 it rises so its bottom meets the 720
    // px edge: 720 - 231.73334 = 488.26666.
    const Case cases[] = {
        {"room to the right and below", 100.0f, 100.0f, 114.4f, 100.0f},
        {"right edge", 1200.0f, 100.0f, 1200.0f - 14.4f - 176.0f, 100.0f},
        {"bottom edge", 100.0f, 700.0f, 114.4f, 720.0f - height},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TooltipPlacement at = placeChestItemTooltip(c.px, c.py, 2, kItemScreenW, kItemScreenH);
        EXPECT_NEAR(at.x, c.x, 1e-3f);
        EXPECT_NEAR(at.y, c.y, 1e-3f);
    }
    EXPECT_LT(placeChestItemTooltip(10.0f, 10.0f, 40, kItemScreenW, 300).y, 0.0f); // taller than the screen
}

TEST_F(ItemPanels, ChestGeometryScalesWithTheScreen)
{
    // At 720 px the chest fits unscaled: 243.2 x 378.4 px, centred at x 518.4 and y 170.8.
    const ModalGeometry full = storageChestGeometry(set.modalLayer, state, kItemScreenW, kItemScreenH);
    EXPECT_FLOAT_EQ(full.scale, 1.0f);
    EXPECT_NEAR(full.width, 243.2f, 1e-3f);
    EXPECT_NEAR(full.height, 378.4f, 1e-3f);
    EXPECT_NEAR(full.x, (1280.0f - 243.2f) / 2.0f, 1e-3f);
    EXPECT_NEAR(full.y, (720.0f - 378.4f) / 2.0f, 1e-3f);

    const ModalGeometry small = storageChestGeometry(set.modalLayer, state, kItemScreenW, 300);
    // At 300 px tall the chest is scaled to 240 px, so u = 240 / 378.4, about 0.6342.
    const float u = 240.0f / 378.4f;
    EXPECT_NEAR(small.scale, u, 1e-5f);
    EXPECT_NEAR(small.height, 240.0f, 1e-3f);
    // The cell inset keeps its 2.4 px whatever the scale.
    drawStorageChestModal(set.modalLayer, set.modalIcons, set.topLayer, set.topIcons, state, input, kItemScreenW, 300);
    // The outer cell uses the scaled inset and size. The inner rectangle sits an unscaled 2.4 px
    // in on each side, so it is 4.8 px smaller.
    const float cell = 51.2f * u;
    const float cx = small.x + 9.6f * u;
    const float cy = small.y + 53.6f * u;
    const auto quads = test::panelQuads(set.modalLayer, kItemScreenW, 300.0f);
    EXPECT_GE(test::findRect(quads, cx, cy, cell, cell), 0);
    EXPECT_GE(test::findRect(quads, cx + 2.4f, cy + 2.4f, cell - 4.8f, cell - 4.8f), 0);
}

TEST_F(ItemPanels, ChestPicksOneResourceAtATime)
{
    const ModalGeometry g = storageChestGeometry(set.modalLayer, state, kItemScreenW, kItemScreenH);
    // Cells sit four to a row on a 57.6 px pitch from a 9.6, 53.6 inset at scale 1, with 25 px
    // added toward the middle. Cell 1 is the second of the first row and cell 3 the fourth.
    const auto cellCentre = [&](int i) {
        return std::pair<float, float>{g.x + 9.6f + 57.6f * static_cast<float>(i % 4) + 25.0f,
                                       g.y + 53.6f + 57.6f * static_cast<float>(i / 4) + 25.0f};
    };
    // A click is one frame drawn with the button down; the pointer is lifted before the frame
    // ends.
    const auto click = [&](int cell) {
        const auto [x, y] = cellCentre(cell);
        pointer(x, y, true);
        drawStorageChestModal(set.modalLayer, set.modalIcons, set.topLayer, set.topIcons, state, input, kItemScreenW, kItemScreenH);
        pointer(x, y, false);
        endFrame();
    };
    click(1); // Wood, none gathered
    EXPECT_EQ(state.selectedChestResource, 0);
    quoravel::resourceCountRef(state, ResourceKind::Wood) = 4;
    quoravel::resourceCountRef(state, ResourceKind::Stone) = 2;
    // Once wood is gathered, clicking it selects kind 2. Another resource cannot be picked while
    // one is held, and clicking the held one clears it back to 0.
    click(1);
    EXPECT_EQ(state.selectedChestResource, 2);
    click(3); // Stone while Wood is held
    EXPECT_EQ(state.selectedChestResource, 2);
    click(1);
    EXPECT_EQ(state.selectedChestResource, 0);
}

TEST_F(ItemPanels, ChestTooltipSaysWhatIsHovered)
{
    quoravel::resourceCountRef(state, ResourceKind::Wood) = 4;
    const ModalGeometry g = storageChestGeometry(set.modalLayer, state, kItemScreenW, kItemScreenH);
    // The pointer rests on cell 1, the wood cell, without pressing.
    pointer(g.x + 9.6f + 57.6f + 25.0f, g.y + 53.6f + 25.0f, false);
    drawStorageChestModal(set.modalLayer, set.modalIcons, set.topLayer, set.topIcons, state, input, kItemScreenW, kItemScreenH);
    EXPECT_TRUE(text.has(set.topLayer, "Wood", 14.4f, kChestTooltipNameColor));
    EXPECT_TRUE(text.has(set.topLayer, std::string(i18n::get(i18n::StringKey{70})) + ": 4", 12.0f,
                         kChestTooltipFooterColor));
    EXPECT_TRUE(text.has(set.modalLayer, "x4", 15.0f, kChestBadgeTextColor));
}

TEST(CharacterSheetScale, ClampsAtWideScreensAndShrinksOnNarrowOnes)
{
    EXPECT_FLOAT_EQ(characterSheetScale(2000), 0.8f);
    // On narrow screens the 0.8 scale shrinks in proportion: at 500 px it is 0.8 x 460 / 910,
    // about 0.404.
    EXPECT_FLOAT_EQ(characterSheetScale(500), 0.8f * 460.0f / 910.0f);
    EXPECT_EQ(getMockCombatStats().size(), 10u);
    EXPECT_EQ(getMockBaseAttributes().size(), 5u);
}

struct CharacterSheet : ItemPanels {
    // The renderer is built on the recording device with an empty string. BowAttachment is
    // registered so a player entity can carry one for the preview to read.
    CharacterSheet() : renderer(&ui.device, std::string()) { ui.registry.registerComponent<quoravel::BowAttachment>(); }

    // The draw runs first because it sets the preview flag that the submission then reads and
    // clears. The submission passes 57 as the request's sort order.
    void sheetFrame()
    {
        drawDesktopCharacterSheetPanel(set.characterTierLayer, state, kItemScreenW, kItemScreenH, input, nullptr, set.characterTierIcons,
                                       set.topLayer, set.topIcons);
        submitCharacterSheetModelPreview(renderer, ui.registry, state, player, 57, kItemScreenW, kItemScreenH);
        endFrame();
    }

    renderer::ForwardRenderer renderer;
    // Stays 0 until a test creates the player entity.
    uint32_t player = 0;
};

TEST_F(CharacterSheet, EmptyNameShowsTheDefaultNameAndTheColumnsShowTheirRows)
{
    // The pointer is parked at 5, 5, away from the sheet's controls.
    pointer(5.0f, 5.0f, false);
    sheetFrame();
    const float s = characterSheetScale(kItemScreenW);
    EXPECT_TRUE(text.has(set.characterTierLayer, i18n::get(i18n::StringKey{130}), 24.0f * s, kCharacterSheetNameColor));
    // Ten labels above the divider and the attributes below it.
    float divider = -1.0f;
    // The divider is the one non-glyph quad in the divider colour that is 300 scaled px wide. Stat
    // labels must sit above its y and attributes below it.
    for (const test::PanelQuad& q : test::panelQuads(set.characterTierLayer, kItemScreenW, kItemScreenH)) {
        if (!q.glyph && test::sameColour(q.colour, kHudDividerColor) && std::fabs(q.w - 300.0f * s) < 0.05f) {
            divider = q.y;
        }
    }
    ASSERT_GT(divider, 0.0f);
    for (const MockStatField& row : getMockCombatStats()) {
        EXPECT_LT(text.findAt(set.characterTierLayer, row.label, 21.0f * s, kHudTextMuted).second, divider)
            << row.label;
    }
    for (const char* label : {"Strength", "Agility", "Vitality", "Dexterity"}) {
        EXPECT_GT(text.findAt(set.characterTierLayer, label, 21.0f * s, kHudTextMuted).second, divider) << label;
    }
}

TEST_F(CharacterSheet, PreviewRequestLivesExactlyTheFramesTheSheetIsDrawn)
{
    player = ui.registry.createEntity();
    // The first four values become the request's extra entities, in order.
    ui.registry.addComponent(player, quoravel::BowAttachment{11, 12, 13, 14, 0});
    pointer(5.0f, 5.0f, false);
    state.characterSheetOpen = 1;
    sheetFrame();
    const renderer::UiModelPreviewRequest& request = renderer.uiModelPreviewRequest;
    ASSERT_TRUE(request.enabled);
    EXPECT_EQ(request.subjectEntity, player);
    EXPECT_EQ(request.extraEntities, (std::vector<ecs::Entity>{11, 12, 13, 14}));
    EXPECT_EQ(request.uiSortOrder, 57);
    EXPECT_FLOAT_EQ(request.yawRadians, 0.35f);
    EXPECT_FLOAT_EQ(request.lookAtHeightOffset, -0.15f);
    EXPECT_FLOAT_EQ(request.framedHeight, 2.5f);
    // The submission consumed the flag the draw set, so the next bare submission finds it 0 and
    // disables the request.
    EXPECT_EQ(state.characterPreviewRequested, 0);

    // Not drawn in the next frame: the request is gone.
    submitCharacterSheetModelPreview(renderer, ui.registry, state, player, 57, kItemScreenW, kItemScreenH);
    EXPECT_FALSE(request.enabled);
    EXPECT_TRUE(request.extraEntities.empty());

    // A frame whose close button is clicked asks for nothing.
    const float s = characterSheetScale(kItemScreenW);
    // The close button centre: the sheet starts at x 15 and is 910 scaled px wide, with the
    // button's right edge 4 px in and its middle 22 px back from that edge. Its y is 75.4 + 4 + 22
    // scaled.
    const float closeX = 15.0f + 910.0f * s - 4.0f * s - 22.0f * s;
    const float closeY = 75.4f + 4.0f * s + 22.0f * s;
    // The click closes the sheet during the draw, so that frame requests no preview.
    pointer(closeX, closeY, true);
    sheetFrame();
    EXPECT_EQ(state.characterSheetOpen, 0);
    EXPECT_FALSE(request.enabled);
}

TEST_F(CharacterSheet, ViewportIsTheRectangleAsScreenFractions)
{
    player = ui.registry.createEntity();
    state.characterPreviewRequested = 1;
    state.characterPreviewRect = {100.0f, 50.0f, 256.0f, 384.0f};
    submitCharacterSheetModelPreview(renderer, ui.registry, state, player, 3, kItemScreenW, kItemScreenH);
    const renderer::UiModelPreviewRequest& request = renderer.uiModelPreviewRequest;
    ASSERT_TRUE(request.enabled);
    // The first two values equal the rectangle's centre over the screen: (100 + 128) / 1280 =
    // 0.178125 and (50 + 192) / 720, about 0.336111. The last two are 256 / 1280 and 384 / 720.
    EXPECT_NEAR(request.viewportRect[0], 0.178125f, 1e-6f);
    EXPECT_NEAR(request.viewportRect[1], 0.336111f, 1e-6f);
    EXPECT_NEAR(request.viewportRect[2], 0.2f, 1e-6f);
    EXPECT_NEAR(request.viewportRect[3], 0.533333f, 1e-6f);
    EXPECT_TRUE(request.extraEntities.empty()); // no attached gear
}

TEST_F(CharacterSheet, BagItemDroppedOnAnOccupiedEquipmentSlotSwapsWithTheEquipCue)
{
    state.bagItems[0] = named("NewBow");
    state.equipmentSlots[0] = named("OldBow");
    beginItemDrag(state, ItemContainer::Bag, 0, 0.0f, 0.0f);
    // The button was down last frame and is up now, so this frame is a release and drops the bag
    // item held since beginItemDrag.
    state.previousMouseLeftDown = 1;
    const float s = characterSheetScale(kItemScreenW);
    const float top = 75.4f + 59.0f * s;
    // The release point is the centre of equipment slot 0: 15 + (10 + 15 + 30) scaled px across,
    // and (15 + 30) scaled px below a top of 75.4 + 59 scaled.
    pointer(15.0f + 10.0f * s + 15.0f * s + 30.0f * s, top + 15.0f * s + 30.0f * s, false);
    sheetFrame();
    EXPECT_EQ(state.equipmentSlots[0].name, "NewBow");
    EXPECT_EQ(state.bagItems[0].name, "OldBow");
    EXPECT_EQ(cues(), std::vector<SfxCue>{SfxCue::ItemEquip});
}

} // namespace
