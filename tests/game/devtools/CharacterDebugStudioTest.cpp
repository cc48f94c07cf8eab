// The character debug studio: clip cycling, the footer's save, revert and refusal status lines, and
// the frame's tab switch, in a temporary working directory holding the saved profiles.

#include "game/devtools/CharacterDebugStudio.h"

#include "engine/ecs/Components.h"
#include "game/combat/SkillRegistry.h"
#include "game/state/GameplayState.h"
#include "tests/game/devtools/DevtoolsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using namespace vendrel;
using namespace vendrel::systems::hud;
using vendrel::test::DevtoolsFixture;
using vendrel::test::kDevH;
using vendrel::test::kDevW;

struct StudioFixture : DevtoolsFixture {
    StudioFixture()
    {
        res.registry.registerComponent<ecs::SkinnedMesh>();
        state.characterDebugStudioOpen = 1;
        state.playerEntity = res.registry.createEntity();
        ecs::SkinnedMesh mesh;
        mesh.library = std::make_shared<asset::AnimationLibrary>();
        for (const char* name : {"a", "b", "c"}) {
            asset::AnimationClip clip;
            clip.name = name;
            mesh.library->clips.push_back(clip);
        }
        res.registry.addComponent(state.playerEntity, mesh);
    }
    // A press frame and then a release frame at the same point, each followed by an update, so the
    // studio sees the button go down and come up.
    void click(float x, float y)
    {
        frame(x, y, true);
        studio.update(layer, res.registry, state, input, nullptr, &skills, kDevW, kDevH);
        frame(x, y, false);
        studio.update(layer, res.registry, state, input, nullptr, &skills, kDevW, kDevH);
    }
    // First placed at (1280 - 460, 20): the form starts at x 834, the rows at y 86.
    static constexpr float kFormX = 834.0f;
    // Tabs sit 104 px apart and the +50 aims at a tab's middle: tab 1 is clicked at x 988, y 64.
    void clickTab(int tab) { click(kFormX + 104.0f * static_cast<float>(tab) + 50.0f, 20.0f + 32.0f + 12.0f); }
    // Footer buttons are 388 / 3 + 4 ≈ 133.3 px apart; button 1 is clicked at about x 1027.3, y
    // 616.
    void clickFooter(int k) { click(kFormX + static_cast<float>(k) * (388.0f / 3.0f + 4.0f) + 60.0f, 604.0f + 12.0f); }
    // CHARACTER tab: headings and rows above the clip's "< Prev" / "Next >" row put it at y 262.
    void clickPrevNext(bool next) { click(kFormX + (next ? 296.0f : 98.0f), 272.0f); }

    // Saves and reverts use paths relative to the working directory, so the tests' checks on
    // "assets/..." only ever see this temporary directory.
    test::ScopedWorkingDirectory cwd;
    quoravel::combat::SkillRegistry skills;
    CharacterDebugStudioModal studio;
};

TEST(CharacterDebugStudioList, WrapIndexGoesRoundBothWays)
{
    struct Case {
        int current, step, count, expected;
    };
    // Worked cases: 2 + 1 in a list of 3 wraps to 0, -1 - 1 wraps to 1, and an empty list gives
    // -1.
    const Case cases[] = {{2, 1, 3, 0}, {0, -1, 3, 2}, {1, 1, 3, 2}, {-1, 1, 3, 0}, {-1, -1, 3, 1}, {0, 1, 0, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(wrapListIndex(c.current, c.step, c.count), c.expected) << c.current << " " << c.step;
    }
}

TEST_F(StudioFixture, NextWrapsRoundTheClipLibraryAndAnUnknownClipTakesTheFirst)
{
    std::string& idle = state.profiles.player.states[0].clip;
    // "c" is the last clip, so Next wraps to "a" and Prev from "a" wraps back to "c".
    idle = "c";
    clickPrevNext(true);
    EXPECT_EQ(idle, "a");
    clickPrevNext(false);
    EXPECT_EQ(idle, "c");
    idle = "not-in-library";
    // A clip name missing from the library takes the first clip even when stepping back.
    clickPrevNext(false);
    EXPECT_EQ(idle, "a");
}

TEST_F(StudioFixture, SavingSkillWithoutAChosenSkillFailsAndRevertSaysNoSkill)
{
    clickTab(1);
    EXPECT_EQ(studio.activeTab, 1);
    // With no skill chosen, the skill tab's save reports a failure and creates no assets/skills
    // folder.
    clickFooter(0);
    EXPECT_EQ(studio.statusText, "Save failed (check write permissions)");
    EXPECT_FALSE(std::filesystem::exists("assets/skills"));
    clickFooter(1);
    EXPECT_EQ(studio.statusText, "No skill selected");
    clickTab(0);
    EXPECT_EQ(studio.statusText, "") << "a tab switch clears the status line";
}

TEST_F(StudioFixture, SaveWritesTheJsonFileAndRevertReadsItBack)
{
    quoravel::profiles::CharacterAnimationState& run = state.profiles.player.states[1];
    // The clip is not in the library; the saved profile keeps whatever name it holds.
    run.clip = "dance";
    run.playbackRate = 2.0f;
    clickFooter(0);
    EXPECT_EQ(studio.statusText, "Saved to assets");
    EXPECT_TRUE(std::filesystem::exists("assets/characters/player_default/animation_profile.json"));

    run.clip = "edited";
    run.playbackRate = 0.5f;
    clickFooter(1);
    EXPECT_EQ(studio.statusText, "Reverted to saved file");
    EXPECT_EQ(state.profiles.player.states[1].clip, "dance");
    EXPECT_FLOAT_EQ(state.profiles.player.states[1].playbackRate, 2.0f);
}

TEST_F(StudioFixture, AProfileIdThatIsNoPlainFileNameIsRefusedInTheStatusLine)
{
    struct Case {
        int tab;
        const char* expected;
    };
    state.profiles.player.characterId = "../outside";
    state.profiles.bow.weaponId = "a/b";
    // Tabs 2 and 3 both save the bow, so both refuse the same weapon id.
    const Case cases[] = {
        {0, "Save refused: character id '../outside' is not a plain file name"},
        {2, "Save refused: weapon id 'a/b' is not a plain file name"},
        {3, "Save refused: weapon id 'a/b' is not a plain file name"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CharacterDebugProfilePersistence::saveActiveTabProfile(c.tab, state, skills), c.expected);
    }
    // The refusal comes before any folder is made, so neither the assets folder nor the escaping
    // path exists.
    EXPECT_FALSE(std::filesystem::exists("assets")) << "nothing written";
    EXPECT_FALSE(std::filesystem::exists("../outside"));
}

TEST_F(StudioFixture, RevertOnGlowKeepsTheEditedPosesAndWeaponDiscardsThem)
{
    state.profiles.bow.attachments[1].bowGripRotateXRadians = 0.25f;
    state.profiles.bow.drawGlow.anchors[0].enabled = !state.profiles.bow.drawGlow.anchors[0].enabled;
    const quoravel::profiles::WeaponProfile defaults = quoravel::profiles::buildDefaultBowProfile();
    // Reverting tab 3 gives back only the draw glow, keeping the edited grip rotation; tab 2 then
    // returns the whole bow to its defaults.
    EXPECT_EQ(CharacterDebugProfilePersistence::revertActiveTabProfile(3, state, skills), "Reverted to saved file");
    EXPECT_FLOAT_EQ(state.profiles.bow.attachments[1].bowGripRotateXRadians, 0.25f);
    EXPECT_EQ(state.profiles.bow.drawGlow, defaults.drawGlow);
    CharacterDebugProfilePersistence::revertActiveTabProfile(2, state, skills);
    EXPECT_EQ(state.profiles.bow, defaults);
}

} // namespace
