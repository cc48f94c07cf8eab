// Where HUD elements overlap, every element under the pointer sees the press: each one handed the
// frame's input acts on it, whichever is drawn on top. Each case opens the elements, lets one frame show
// them, then clicks where they overlap, through whole HUD frames on the default 1280 x 720 window.

#include "game/combat/SkillRegistry.h"
#include "game/hud/Minimap.h"
#include "game/hud/PlayerInteractionPanels.h"
#include "game/i18n/I18n.h"
#include "tests/game/hud/HudFrameFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace vendrel;
using namespace vendrel::systems::hud;
using test::kH;
using test::kW;

constexpr uint32_t kChallenger = 77;

struct Overlap : test::HudFrameFixture {
    Overlap()
    {
        quoravel::i18n::setLanguage(quoravel::i18n::Language::English);
        hud.skillRegistry = &skills; // the studio draws only with one
    }

    void pressAt(core::Vec2 at)
    {
        input.mouseX = at.x;
        input.mouseY = at.y;
        input.mouseLeftDown = true;
        frame();
        keptFromTheWorld = false;
        for (const quoravel::UIButton& b : state.uiButtons) {
            keptFromTheWorld = keptFromTheWorld || inside(HudRect{b.x, b.y, b.w, b.h}, at);
        }
    }

    // Press and release, a frame each, and one frame after.
    void clickAt(core::Vec2 at)
    {
        pressAt(at);
        input.mouseLeftDown = false;
        frame();
        frame();
    }

    // The centre of a developer panel's close disc for the panel's top left corner and width.
    static core::Vec2 closeDisc(float panelX, float panelY, float panelWidth = 400.0f)
    {
        return {panelX + panelWidth - 28.0f + 10.0f, panelY + 8.0f + 10.0f};
    }

    static bool inside(const HudRect& r, core::Vec2 p)
    {
        return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
    }

    // The minimap's click rectangle: its whole panel with the frame around it, not only the map.
    static HudRect minimapPanel()
    {
        const float x0 = static_cast<float>(kW) - 108.8f - 10.0f;
        return HudRect{x0 - 4.0f, 6.0f, 116.8f, 163.2f};
    }

    quoravel::combat::SkillRegistry skills;
    bool keptFromTheWorld = false; // a hit rectangle lay under the last press
};

TEST_F(Overlap, EveryElementUnderThePointerDoesItsJob)
{
    struct Job {
        const char* what;
        std::function<bool(const Overlap&)> done;
    };
    struct Case {
        const char* label;
        std::function<void(Overlap&)> open;        // opens the elements; the case then shows a frame
        std::function<core::Vec2(Overlap&)> where; // where the click lands, after that frame
        std::vector<Job> jobs;                     // all of them happen
    };
    const Job worldMapOpens{"the minimap opens the world map",
                            [](const Overlap& f) { return f.state.worldMapOpen != 0; }};
    const Case cases[] = {
        {"\"Accept\" of a duel challenge over the challenger",
         [](Overlap& f) {
             f.state.remotePlayerNames[kChallenger] = "Mai";
             f.frame();
             // The challenge arrives in the frame of a press on the challenger: the world took that
             // press and marked him, and the challenge's panel came up over his menu.
             f.state.playerInteractionTarget = kChallenger;
             f.state.playerInteractionState = 1;
             f.state.duelChallengeIncoming = true;
             f.state.duelChallengerId = 9;
             f.state.duelChallengerEntity = kChallenger;
             const HudRect accept = playerInteractionLayout(PlayerInteractionPanel::DuelChallenge, kW, kH).primary;
             f.input.mouseX = accept.x + accept.width / 2.0f;
             f.input.mouseY = accept.y + accept.height / 2.0f;
             f.input.mouseLeftDown = true;
             f.frame();
             f.input.mouseLeftDown = false;
         },
         [](Overlap&) {
             const HudRect r = playerInteractionLayout(PlayerInteractionPanel::DuelChallenge, kW, kH).primary;
             return core::Vec2{r.x + r.width / 2.0f, r.y + r.height / 2.0f};
         },
         {{"the challenge is accepted",
           [](const Overlap& f) { return f.state.duelAnswerPending && f.state.duelAnswerAccept == 1; }},
          {"the challenger's menu does not come back",
           [](const Overlap& f) {
               return activePlayerInteractionPanel(f.state) != PlayerInteractionPanel::PlayerMenu;
           }}}},
        {"the shadow debug panel's close button over the wings tuning panel's",
         [](Overlap& f) {
             f.state.wingsPanelOpen = 1;
             f.hud.shadowDebugPanel.open = true;
         },
         [](Overlap& f) {
             // Both panels sit at x 40: the wings panel at y 40, the shadow panel centred on 720 at y 50;
             // halfway between the two discs lies on both.
             const core::Vec2 wings = closeDisc(f.state.wingsPanelPosition.x, f.state.wingsPanelPosition.y);
             const core::Vec2 shadow = closeDisc(f.hud.shadowDebugPanel.frame.x, f.hud.shadowDebugPanel.frame.y);
             EXPECT_LT(shadow.y - wings.y, 26.0f) << "the two discs do not overlap";
             return core::Vec2{(wings.x + shadow.x) / 2.0f, (wings.y + shadow.y) / 2.0f};
         },
         {{"shadow debug closes", [](const Overlap& f) { return !f.hud.shadowDebugPanel.open; }},
          {"wings tuning closes", [](const Overlap& f) { return f.state.wingsPanelOpen == 0; }}}},
        {"the minimap's map over the colour grade panel's close button",
         [](Overlap& f) { f.hud.colorGradePanelOpen = 1; },
         [](Overlap& f) {
             const core::Vec2 at = closeDisc(f.hud.colorGradePanelFrame.x, f.hud.colorGradePanelFrame.y, 380.0f);
             EXPECT_TRUE(inside(minimapMapSquare(kW), at)) << "the close button is not under the map";
             return at;
         },
         {worldMapOpens, {"colour grade closes", [](const Overlap& f) { return f.hud.colorGradePanelOpen == 0; }}}},
        {"the minimap's map over the environment tuning panel's close button",
         [](Overlap& f) { f.hud.envTuningPanel.panel.open = true; },
         [](Overlap& f) {
             const core::Vec2 at = closeDisc(f.hud.envTuningPanel.panel.frame.x, f.hud.envTuningPanel.panel.frame.y);
             EXPECT_TRUE(inside(minimapMapSquare(kW), at)) << "the close button is not under the map";
             return at;
         },
         {worldMapOpens,
          {"environment tuning closes", [](const Overlap& f) { return !f.hud.envTuningPanel.panel.open; }}}},
        {"the character debug studio's close button over the minimap's frame, above the map",
         [](Overlap& f) { f.state.characterDebugStudioOpen = 1; },
         [](Overlap& f) {
             const core::Vec2 at =
                 closeDisc(f.hud.characterDebugStudio.frame.x, f.hud.characterDebugStudio.frame.y, 440.0f);
             EXPECT_FALSE(inside(minimapMapSquare(kW), at)) << "the disc's centre lies on the map";
             EXPECT_TRUE(inside(minimapPanel(), at)) << "the disc's centre lies off the minimap";
             return at;
         },
         {worldMapOpens,
          {"the studio closes", [](const Overlap& f) { return f.state.characterDebugStudioOpen == 0; }}}},
        {"the colour grade panel over the minimap's frame beside the map",
         [](Overlap& f) { f.hud.colorGradePanelOpen = 1; },
         [](Overlap&) {
             const HudRect map = minimapMapSquare(kW);
             return core::Vec2{map.x - 4.0f, map.y + map.height + 20.0f}; // minimap frame, not its map
         },
         {worldMapOpens, {"the panel keeps the click from the world", [](const Overlap& f) {
                              return f.keptFromTheWorld && f.hud.colorGradePanelOpen == 1;
                          }}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        state = quoravel::GameplayState{};
        hud.shadowDebugPanel.open = false;
        hud.colorGradePanelOpen = 0;
        hud.envTuningPanel.panel.open = false;
        input = platform::InputState{};
        frame();
        c.open(*this);
        frame();
        const core::Vec2 at = c.where(*this);
        clickAt(at);
        for (const Job& job : c.jobs) {
            EXPECT_TRUE(job.done(*this)) << job.what;
        }
    }
}

// A press that starts on one element and moves, held, onto a free slider of another panel: the slider
// takes it, the same as a press on the slider itself would.
TEST_F(Overlap, AButtonHeldFromTheMinimapTakesAFreeSlider)
{
    hud.colorGradePanelOpen = 1;
    frame();
    const HudRect minimap = minimapPanel();
    const core::Vec2 pressed{minimap.x + minimap.width - 6.0f, minimap.y + minimap.height - 20.0f};
    ASSERT_GT(pressed.x, hud.colorGradePanelFrame.x + 380.0f) << "the press lies on the colour grade panel";
    pressAt(pressed);
    ASSERT_NE(state.worldMapOpen, 0) << "the press was the minimap's";
    // Slider 3 (shadow strength, 0 to 1): its track is 348 wide, 16 in from the panel's left edge.
    const float trackX = hud.colorGradePanelFrame.x + 16.0f;
    const float trackY = hud.colorGradePanelFrame.y + 56.0f + 32.0f * 3.0f;
    input.mouseX = trackX + 348.0f / 4.0f;
    input.mouseY = trackY + 5.0f;
    state.pointerOverUi = 0;
    frame();
    EXPECT_EQ(hud.colorGradeActiveSlider, 3);
    EXPECT_NEAR(hud.colorGradeParams.shadowTintAndStrength.w, 0.25f, 1e-4f);
    EXPECT_NE(state.pointerOverUi, 0);
    input.mouseLeftDown = false;
    frame();
    EXPECT_EQ(hud.colorGradeActiveSlider, -1) << "the release lets the slider go";
}

} // namespace
