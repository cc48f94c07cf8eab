// The HUD frame driver reaches the panels: the open flags of the right menu, the storage chest, the guild
// panel and the mission modal decide what the frame draws, on which layer, and whether the renderer
// previews the player's model behind the character sheet's tier.

#include "engine/systems/hud/HudSystem.h"

#include "engine/systems/hud/CharacterSheetPanel.h"
#include "game/combat/QuestInterfaces.h"
#include "game/state/RegisterGameplayComponents.h"
#include "tests/engine/systems/UiTextTestAtlas.h"
#include "tests/engine/systems/hud/HudTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace vendrel;
using namespace vendrel::systems;
using namespace vendrel::systems::hud;

constexpr uint32_t kW = 1280;
constexpr uint32_t kH = 720;

struct HudPanelsFrame : ::testing::Test {
    HudPanelsFrame() : renderer(&ui.device, std::string())
    {
        quoravel::registerGameplayComponents(ui.registry);
        test::writeSolidPng("assets/textures/icons/item_book.png", 2, 2, 1, 2, 3);
        HudTextBatchSet& set = hud.batchSet;
        for (UITextSystem* layer : {&set.worldTextLayer, &set.hudLayer, &set.minimapLayer, &set.hotbarBadgeLayer,
                                    &set.modalLayer, &set.bagTierLayer, &set.shopTierLayer, &set.topLayer,
                                    &set.worldMapLayer, &set.characterTierLayer}) {
            layer->initWithSharedAtlas(ui.registry, &ui.device, test::uiTestAtlas(), ui.glyphTexture,
                                       ui.normalFallback, ui.roughnessFallback, nullptr, false, nullptr,
                                       kTierBaseSortOrder);
        }
        for (IconSpriteSet* icons : {&set.hudIcons, &set.modalIcons, &set.topIcons, &set.bagTierIcons,
                                     &set.shopTierIcons, &set.characterTierIcons}) {
            icons->init(ui.registry, &ui.device, test::uiTestAtlas(), ui.glyphTexture, ui.normalFallback,
                        ui.roughnessFallback, {"item_book"}, kTierBaseSortOrder);
        }
        state.playerEntity = ui.registry.createEntity();
    }

    void frame()
    {
        hud.update(ui.registry, &ui.device, kW, kH, environment.state, environment, state, state.playerEntity, 0,
                   input, nullptr, renderer, quests, 1.0f);
        state.previousMouseLeftDown = input.mouseLeftDown ? 1 : 0;
    }

    test::ScopedWorkingDirectory cwd;
    test::RecordingUiResources ui;
    renderer::ForwardRenderer renderer;
    EnvironmentSystem environment;
    quoravel::quests::QuestPresentationSystem quests;
    quoravel::GameplayState state;
    platform::InputState input;
    HudSystem hud;
};

TEST_F(HudPanelsFrame, OpenFlagsDecideWhatTheFrameDraws)
{
    state.modalOrder = {16, 18, 15}; // the character sheet opened last: its tier is drawn at 50
    frame();
    const size_t baseModal = hud.batchSet.modalLayer.vertices.size();
    EXPECT_TRUE(hud.batchSet.bagTierLayer.vertices.empty());
    EXPECT_TRUE(hud.batchSet.characterTierLayer.vertices.empty());
    EXPECT_FALSE(renderer.uiModelPreviewRequest.enabled);

    state.bagOpen = 1;
    state.characterSheetOpen = 1;
    state.storageChestOpen = 1;
    state.guildOpen = 1;
    state.missionPanelOpen = 1; // no quest is registered: closes itself
    frame();
    EXPECT_FALSE(hud.batchSet.bagTierLayer.vertices.empty());
    EXPECT_FALSE(hud.batchSet.characterTierLayer.vertices.empty());
    EXPECT_GT(hud.batchSet.modalLayer.vertices.size(), baseModal);
    EXPECT_EQ(state.missionPanelOpen, 0);
    ASSERT_TRUE(renderer.uiModelPreviewRequest.enabled);
    EXPECT_EQ(renderer.uiModelPreviewRequest.subjectEntity, state.playerEntity);
    EXPECT_EQ(renderer.uiModelPreviewRequest.uiSortOrder, 50);

    // The sheet closed: no preview from this frame on.
    state.characterSheetOpen = 0;
    frame();
    EXPECT_FALSE(renderer.uiModelPreviewRequest.enabled);
    EXPECT_TRUE(hud.batchSet.characterTierLayer.vertices.empty());
}

} // namespace
