// The HUD frame driver reaches the panels: the open flags of the right menu, the storage chest, the guild
// panel and the mission modal decide what the frame draws, on which layer, and whether the renderer
// previews the player's model behind the character sheet's tier.

#include "game/hud/HudSystem.h"

#include "game/hud/BottomHudBar.h"
#include "game/hud/CharacterSheetPanel.h"
#include "game/hud/SkillTreeModal.h"
#include "tests/game/hud/HudFrameFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace vendrel;
using namespace vendrel::systems;
using namespace vendrel::systems::hud;

using test::kH;
using test::kW;

// The shared HUD frame with a player entity for the preview, and the pointer in the corner, away from
// every panel.
struct HudPanelsFrame : test::HudFrameFixture {
    HudPanelsFrame()
    {
        state.playerEntity = ui.registry.createEntity();
        input.mouseX = 0.0f;
        input.mouseY = 0.0f;
    }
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
    state.sectElderPanelOpen = 1;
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

// A skill pressed in the tree is carried to the bottom bar: the HUD draws the bar before the tree, so
// the press of one frame picks the skill up and the release of a later frame over a slot binds it.
TEST_F(HudPanelsFrame, PressingSkillNode11PicksItUpAndReleasingItOverHotbarSlot3BindsIt)
{
    state.skillTreeOpen = 1;
    const std::vector<MockSkillNode> nodes = getMockSkillTree();
    const HudRect node = skillTreeLayout(state, kW, kH, nodes).nodeSquare(nodes[10]);
    const core::Vec2 slot = hotbarSlotOrigin(kW, kH, 3);
    const auto pointer = [&](float x, float y, bool down) {
        input.mouseX = x;
        input.mouseY = y;
        input.mouseLeftDown = down;
        frame();
    };
    pointer(node.x + node.width / 2.0f, node.y + node.height / 2.0f, true);
    const quoravel::combat::SkillId skill = quoravel::combat::skillIdFromKey("wuxia_skill_11");
    EXPECT_EQ(state.draggedSkillId, skill);
    pointer(slot.x + 10.0f, slot.y + 10.0f, true); // carried over the slot, still held
    EXPECT_EQ(state.skillSlots[3].skillId, quoravel::combat::SkillId{}) << "nothing binds while held";
    pointer(slot.x + 10.0f, slot.y + 10.0f, false);
    EXPECT_EQ(state.skillSlots[3].skillId, skill);
    EXPECT_EQ(state.skillSlots[3].iconName, "skill_ultimate");
    EXPECT_EQ(state.draggedSkillId, quoravel::combat::SkillId{}) << "the drop ends the drag";
    for (size_t k = 0; k < state.skillSlots.size(); ++k) {
        EXPECT_EQ(state.skillSlots[k].skillId == skill, k == 3) << "slot " << k;
    }

    // Released beside every slot: the skill is dropped and nothing binds.
    state.skillSlots[3] = {};
    pointer(node.x + node.width / 2.0f, node.y + node.height / 2.0f, false);
    pointer(node.x + node.width / 2.0f, node.y + node.height / 2.0f, true);
    pointer(slot.x - 200.0f, slot.y - 200.0f, false);
    EXPECT_EQ(state.draggedSkillId, quoravel::combat::SkillId{});
    for (const quoravel::SkillSlot& s : state.skillSlots) {
        EXPECT_EQ(s.skillId, quoravel::combat::SkillId{});
    }
}

} // namespace
