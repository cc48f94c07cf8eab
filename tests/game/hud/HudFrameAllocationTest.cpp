// A warm HUD frame allocates nothing: every layer drawn (50 remote players' name tags, a chat log of
// wrapped lines, the status panel, bottom bar, minimap, world-space labels, an open bag with an item
// tooltip, the world map, then every other panel and modal, in both languages), frame after frame, with
// the global operator new counting. Its own executable: the replaced operators would count for every
// other test too.

#include "tests/game/hud/HudFrameFixture.h"
#include "tests/engine/systems/hud/UncountedUploadDevice.h"
#include "tests/support/CountingOperatorNew.h"

#include "engine/ecs/Components.h"
#include "game/hud/MmoBagPanel.h"
#include "game/i18n/I18n.h"

namespace vendrel::test {
namespace {

namespace i18n = quoravel::i18n;

// Fixture with a crowded scene for the allocation count: it builds on HudFrameFixture and adds a
// wrapping device whose `uploads` counter shows that frames really reached the GPU side, while the
// counting operator new measures the HUD's own work.
struct HudFrameAllocations : HudFrameFixture {
    // The scene is built once and later cases only change flags on top of it, so everything here
    // stays in place for every case unless a case switches it off.
    HudFrameAllocations()
    {
        camera = spawn({0.0f, 8.0f, -12.0f});
        ui.registry.getComponent<ecs::Transform>(camera).rotation = {-0.35f, 1.5708f, 0.0f};
        ui.registry.addComponent(camera, ecs::Camera{});
        state.playerEntity = spawn({0.0f, 0.4f, 0.0f});
        state.playerName = "Player";
        // Fifty remote players on a 10 by 5 grid: i % 10 picks the column and i / 10 the row. For
        // example, i = 23 gives x = 3 * 2 - 9 = -3 and z = 6 + 2 * 2 = 10, so x runs from -9 to 9
        // and z from 6 to 14.
        for (int i = 0; i < 50; ++i) {
            const uint32_t e = spawn({static_cast<float>(i % 10) * 2.0f - 9.0f, 0.4f,
                                      6.0f + static_cast<float>(i / 10) * 2.0f});
            ui.registry.addComponent(e, ecs::Health{70.0f, 100.0f});
            // Names are keyed by entity id and are long, so each name tag carries a sizable string
            // every frame.
            state.remotePlayerNames[e] = "Wanderer of the northern marches " + std::to_string(i);
        }
        // A full log: short lines, lines that wrap, System lines without a sender, a word too wide for a line.
        for (int i = 0; i < 200; ++i) {
            std::string text = "a line of chat number " + std::to_string(i);
            // Every third line (i % 3 == 0) gets a tail long enough to wrap, every seventh gets a
            // 90-character unbroken word, and lines such as 0 and 21 get both. The channel i % 5
            // cycles through the values 0 to 4.
            if (i % 3 == 0) {
                text += " that goes on long enough to wrap over two or even three lines of the panel";
            }
            if (i % 7 == 0) {
                text += " " + std::string(90, 'W');
            }
            state.chatMessages.push_back(quoravel::ChatMessage{static_cast<uint8_t>(i % 5), "Lan", text});
        }
        // World-space labels: the campfire's fuel, a dropped item, a rock's context menu.
        state.campfireEntity = spawn({2.0f, 0.0f, 3.0f});
        state.campfireFuel = 45.0f;
        const uint32_t drop = spawn({1.0f, 0.0f, 2.0f});
        // The drop is listed among the loot entities and described in droppedItems under the same
        // entity id, so one label can find its item.
        state.lootDropEntities.push_back(drop);
        quoravel::DroppedResourceItem wood;
        wood.kind = quoravel::shared::ResourceKind::Wood;
        wood.amount = 3;
        state.droppedItems[drop] = wood;
        state.worldContextMenuTarget = spawn({-2.0f, 0.0f, 4.0f});
        state.hp = 80.0f;
        state.hpMax = 100.0f;

        // The bag open with the pointer on its first slot, which holds a fully described item.
        state.bagOpen = 1;
        // Slot 0 is filled field by field so that every section of the tooltip has text:
        // requirement, description, lore, set pieces, set bonuses and stats.
        systems::hud::MockMmoItem& item = state.bagItems[0];
        item.name = "Sword of the Quiet Dawn";
        item.typeLabel = "One-handed sword";
        item.iconName = "item_book";
        item.quantity = 12;
        item.rarity = 3;
        item.level = 0;
        item.weight = 14;
        item.durability = 17;
        item.maxDurability = 40;
        item.requiredLevel = 12;
        item.untradeable = true;
        item.requirementText = "Requires the disciple's oath of the eastern sect before it can be wielded";
        item.description = "A blade forged at first light, said to cut through doubt as easily as through silk";
        item.loreText = "Its first owner never drew it in anger, and it has never been drawn in anger since";
        item.setName = "Dawn Regalia";
        item.setPieceLines = {"Sword of the Quiet Dawn", "Helm of the Quiet Dawn"};
        item.setBonusLines = {"2 pieces: +15 attack", "4 pieces: +30 defence"};
        item.statLines = {"Attack +25", "Critical strike chance +4%"};
        // The pointer position comes from the bag panel's own geometry, so it follows the panel's
        // scale. At scale 1 it lands 38 px right of and 136 px below the panel's origin.
        const ModalGeometry bag = mmoBagPanelGeometry(state, kW, kH);
        input.mouseX = bag.x + 18.0f * bag.scale + 20.0f * bag.scale;
        input.mouseY = bag.y + 116.0f * bag.scale + 20.0f * bag.scale;
        state.worldMapOpen = 1;
        // The fixture's constructor bound every icon set to ui.device. This points them at the
        // wrapping device, the same one countedFrame hands to hud.update.
        HudTextBatchSet& set = hud.batchSet;
        for (IconSpriteSet* icons : {&set.hudIcons, &set.modalIcons, &set.topIcons, &set.bagTierIcons,
                                     &set.shopTierIcons, &set.characterTierIcons}) {
            icons->device = &device;
        }
    }

    uint32_t spawn(core::Vec3 position)
    {
        const uint32_t e = ui.registry.createEntity();
        ecs::Transform t;
        t.position = position;
        ui.registry.addComponent(e, t);
        return e;
    }

    // One frame through the uncounted-upload device; returns the allocations counted during it.
    uint64_t countedFrame(bool counting = true)
    {
        const uint64_t before = heap::allocations.load();
        heap::counting = counting;
        hud.update(ui.registry, &device, kW, kH, environment.state, environment, state, state.playerEntity, camera,
                   input, &window, renderer, quests, elapsed);
        heap::counting = false;
        state.previousMouseLeftDown = 0;
        return heap::allocations.load() - before;
    }

    // Declared in the derived fixture, so it is built after the base's `ui` and is ready when the
    // constructor body rewires the icon sets.
    UncountedUploadDevice device{ui.device};
};

// The cases run in order on one shared fixture, so each scene starts from the state the previous
// case left. For each one, three uncounted frames bring buffers up to capacity, five counted
// frames must sum to zero allocations, uploads must have grown, and the listed layers must be
// drawn or empty.
TEST_F(HudFrameAllocations, AWarmFrameAllocatesNothing)
{
    using Layer = UITextSystem HudTextBatchSet::*;
    struct Case {
        const char* scene;
        std::function<void(HudFrameAllocations&)> set;
        std::vector<Layer> drawn;
        std::vector<Layer> empty;
    };
    // The order matters: the second case closes the bag and world map the constructor opened, the
    // third keeps that state and only switches the language, the fourth opens every panel, and the
    // fifth closes them all again before opening a trade.
    const Case cases[] = {
        {"bag with its tooltip, world map, banner",
         [](HudFrameAllocations& f) {
             f.state.bannerShowing = 1;
             f.state.bannerSeconds = 1.0f;
             f.state.currentBanner = quoravel::GuidanceBanner{2, "LEVEL UP", "REALM 7",
                                                              "Your inner force deepens as the night grows long."};
         },
         {&HudTextBatchSet::worldTextLayer, &HudTextBatchSet::hudLayer, &HudTextBatchSet::minimapLayer,
          &HudTextBatchSet::bagTierLayer, &HudTextBatchSet::topLayer, &HudTextBatchSet::worldMapLayer},
         {}},
        {"no modal: goal chip, gather bar, System chat tab",
         [](HudFrameAllocations& f) {
             f.state.bagOpen = 0;
             f.state.worldMapOpen = 0;
             f.state.bannerShowing = 0;
             f.state.challengeAnnounced = 1;
             f.state.gathering = 1;
             f.state.gatherSeconds = 1.2f;
             f.state.targetEntity = f.state.campfireEntity;
             f.state.activeChatTab = 2;
         },
         {&HudTextBatchSet::worldTextLayer, &HudTextBatchSet::hudLayer},
         {&HudTextBatchSet::bagTierLayer, &HudTextBatchSet::topLayer, &HudTextBatchSet::worldMapLayer}},
        {"in Vietnamese", [](HudFrameAllocations&) { i18n::setLanguage(i18n::Language::Vietnamese); },
         {&HudTextBatchSet::worldTextLayer, &HudTextBatchSet::hudLayer},
         {}},
        {"every other panel and modal open",
         [](HudFrameAllocations& f) {
             quoravel::GameplayState& s = f.state;
             // Chained assignment sets every listed open flag to 1 in one statement, and the next
             // two lines do the same.
             s.characterSheetOpen = s.storageChestOpen = s.missionPanelOpen = s.skillTreeOpen = 1;
             s.pkStatusOpen = s.battlefieldOpen = s.helpPanelOpen = s.settingsModalOpen = 1;
             s.playerShopOpen = s.merchantShopOpen = s.sectElderPanelOpen = s.bagOpen = s.worldMapOpen = 1;
             f.hud.colorGradePanelOpen = 1;
         },
         {&HudTextBatchSet::modalLayer, &HudTextBatchSet::bagTierLayer, &HudTextBatchSet::shopTierLayer,
          &HudTextBatchSet::characterTierLayer, &HudTextBatchSet::topLayer},
         {}},
        {"an open trade with both offers and the partner ready",
         [](HudFrameAllocations& f) {
             quoravel::GameplayState& s = f.state;
             // Every flag the previous case opened is cleared, so only the trade can put vertices
             // on the modal layer.
             s.characterSheetOpen = s.storageChestOpen = s.missionPanelOpen = s.skillTreeOpen = 0;
             s.pkStatusOpen = s.battlefieldOpen = s.helpPanelOpen = s.settingsModalOpen = 0;
             s.playerShopOpen = s.merchantShopOpen = s.sectElderPanelOpen = s.bagOpen = s.worldMapOpen = 0;
             f.hud.colorGradePanelOpen = 0;
             s.tradeState = 3;
             s.tradeId = 4;
             s.tradeOwnReady = s.tradePartnerReady = true;
             s.tradeOwnOfferKind = 2;
             s.tradeOwnOfferValue = 1;
             s.tradePartnerOfferKind = 9;
             s.tradePartnerOfferValue = 12;
         },
         {&HudTextBatchSet::modalLayer},
         {}},
    };
    heap::reportLimit = 3; // a failure shows where its first allocations come from
    for (const Case& c : cases) {
        // Tags any failure inside this iteration with the scene's name, since all five cases share
        // the same expectations.
        SCOPED_TRACE(c.scene);
        c.set(*this);
        for (int i = 0; i < 3; ++i) {
            countedFrame(false); // warm: every buffer has its capacity, every chat line its wrapping
        }
        // The upload count is taken after warm-up, so the check below sees only the counted
        // frames.
        const size_t uploadsBefore = device.uploads;
        uint64_t allocations = 0;
        for (int i = 0; i < 5; ++i) {
            allocations += countedFrame();
        }
        EXPECT_EQ(allocations, 0u);
        // A frame that drew nothing would trivially allocate nothing, so this requires the counted
        // frames to have reached the device.
        EXPECT_GT(device.uploads, uploadsBefore) << "the frames were uploaded";
        for (const Layer layer : c.drawn) {
            EXPECT_FALSE((hud.batchSet.*layer).vertices.empty());
        }
        for (const Layer layer : c.empty) {
            EXPECT_TRUE((hud.batchSet.*layer).vertices.empty());
        }
    }
    // The language setting is global rather than part of the fixture; setting English again keeps
    // the third case's Vietnamese from outliving the test.
    i18n::setLanguage(i18n::Language::English);
}

} // namespace
} // namespace vendrel::test
