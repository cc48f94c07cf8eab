// One press of the left button does one thing: where HUD elements overlap, the one drawn on top takes
// the press and the ones under it do not see it. Each case opens the elements, lets one frame show them,
// then presses where they overlap, through whole HUD frames on the default 1280 x 720 window.

#include "game/hud/HudPressCapture.h"
#include "game/hud/Minimap.h"
#include "game/hud/PlayerInteractionPanels.h"
#include "game/i18n/I18n.h"
#include "tests/game/hud/HudFrameFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using namespace vendrel;
using namespace vendrel::systems::hud;
using test::kH;
using test::kW;

constexpr uint32_t kChallenger = 77;

struct OneClick : test::HudFrameFixture {
    OneClick() { quoravel::i18n::setLanguage(quoravel::i18n::Language::English); }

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

    // The centre of a developer panel's close disc for the panel's top left corner and width 400.
    static core::Vec2 closeDisc(float panelX, float panelY, float panelWidth = 400.0f)
    {
        return {panelX + panelWidth - 28.0f + 10.0f, panelY + 8.0f + 10.0f};
    }

    static bool inside(const HudRect& r, core::Vec2 p)
    {
        return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
    }

    bool keptFromTheWorld = false; // a hit rectangle lay under the last press
};

TEST_F(OneClick, TheTopmostElementUnderThePointerTakesThePress)
{
    struct Case {
        const char* label;
        std::function<void(OneClick&)> open;            // opens the elements; the case then shows a frame
        std::function<core::Vec2(OneClick&)> where;     // where the click lands, after that frame
        std::function<bool(const OneClick&)> topActed;  // what the element on top does with it
        std::function<bool(const OneClick&)> lowerActed; // what the covered element would have done
    };
    const Case cases[] = {
        {"\"Accept\" of a duel challenge over the challenger",
         [](OneClick& f) {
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
         [](OneClick&) {
             const HudRect r = playerInteractionLayout(PlayerInteractionPanel::DuelChallenge, kW, kH).primary;
             return core::Vec2{r.x + r.width / 2.0f, r.y + r.height / 2.0f};
         },
         [](const OneClick& f) { return f.state.duelAnswerPending && f.state.duelAnswerAccept == 1; },
         [](const OneClick& f) {
             return activePlayerInteractionPanel(f.state) == PlayerInteractionPanel::PlayerMenu;
         }},
        {"the shadow debug panel's close button over the wings tuning panel's",
         [](OneClick& f) {
             f.state.wingsPanelOpen = 1;
             f.hud.shadowDebugPanel.open = true;
         },
         [](OneClick& f) {
             // Both panels sit at x 40: the wings panel at y 40, the shadow panel centred on 720 at y 50;
             // halfway between the two discs lies on both.
             const core::Vec2 wings = closeDisc(f.state.wingsPanelPosition.x, f.state.wingsPanelPosition.y);
             const core::Vec2 shadow = closeDisc(f.hud.shadowDebugPanel.frame.x, f.hud.shadowDebugPanel.frame.y);
             EXPECT_LT(shadow.y - wings.y, 26.0f) << "the two discs do not overlap";
             return core::Vec2{(wings.x + shadow.x) / 2.0f, (wings.y + shadow.y) / 2.0f};
         },
         [](const OneClick& f) { return !f.hud.shadowDebugPanel.open; },
         [](const OneClick& f) { return f.state.wingsPanelOpen == 0; }},
        {"the minimap's map over the colour grade panel's close button",
         [](OneClick& f) { f.hud.colorGradePanelOpen = 1; },
         [](OneClick& f) {
             const core::Vec2 at = closeDisc(f.hud.colorGradePanelFrame.x, f.hud.colorGradePanelFrame.y, 380.0f);
             EXPECT_TRUE(inside(minimapMapSquare(kW), at)) << "the close button is not under the map";
             return at;
         },
         [](const OneClick& f) { return f.state.worldMapOpen != 0; },
         [](const OneClick& f) { return f.hud.colorGradePanelOpen == 0; }},
        {"the minimap's map over the environment tuning panel's close button",
         [](OneClick& f) { f.hud.envTuningPanel.panel.open = true; },
         [](OneClick& f) {
             const core::Vec2 at = closeDisc(f.hud.envTuningPanel.panel.frame.x, f.hud.envTuningPanel.panel.frame.y);
             EXPECT_TRUE(inside(minimapMapSquare(kW), at)) << "the close button is not under the map";
             return at;
         },
         [](const OneClick& f) { return f.state.worldMapOpen != 0; },
         [](const OneClick& f) { return !f.hud.envTuningPanel.panel.open; }},
        {"the colour grade panel over the minimap's frame beside the map",
         [](OneClick& f) { f.hud.colorGradePanelOpen = 1; },
         [](OneClick&) {
             const HudRect map = minimapMapSquare(kW);
             return core::Vec2{map.x - 4.0f, map.y + map.height + 20.0f}; // minimap frame, not its map
         },
         [](const OneClick& f) { return f.keptFromTheWorld; },
         [](const OneClick& f) { return f.state.worldMapOpen != 0; }},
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
        EXPECT_TRUE(c.topActed(*this)) << "the element on top did not take the press";
        EXPECT_FALSE(c.lowerActed(*this)) << "the covered element took the press too";
    }
}

// The element that took a press keeps it while the button is held, wherever the pointer goes, and
// gives it up only after the release: a drag that starts on one panel never works another.
TEST_F(OneClick, ThePressStaysWithItsOwnerUntilAfterTheRelease)
{
    HudPressCapture capture;
    const std::vector<quoravel::UIButton> lower{{0.0f, 0.0f, 100.0f, 100.0f, 0}};
    const std::vector<quoravel::UIButton> upper{{50.0f, 50.0f, 100.0f, 100.0f, 0}};
    platform::InputState pointer;
    const auto frameWith = [&](float x, float y, bool down, bool wasDown) {
        pointer.mouseX = x;
        pointer.mouseY = y;
        pointer.mouseLeftDown = down;
        capture.beginFrame(pointer, wasDown);
        // The upper element is drawn first but on a higher layer; the lower one later on a lower layer.
        capture.record(HudPressElement::ShadowDebugPanel, 1, upper, 0);
        capture.record(HudPressElement::WingsTuningPanel, 0, lower, 0);
    };
    frameWith(75.0f, 75.0f, false, false);
    EXPECT_EQ(capture.owner(), HudPressElement::None) << "no press, no owner";
    frameWith(75.0f, 75.0f, true, false);
    EXPECT_EQ(capture.owner(), HudPressElement::ShadowDebugPanel) << "the higher layer wins over call order";
    EXPECT_EQ(&capture.inputFor(HudPressElement::ShadowDebugPanel, pointer), &pointer);
    EXPECT_GT(std::abs(capture.inputFor(HudPressElement::WingsTuningPanel, pointer).mouseX), 10000.0f);
    frameWith(10.0f, 10.0f, true, true); // dragged over the lower one only
    EXPECT_EQ(capture.owner(), HudPressElement::ShadowDebugPanel);
    frameWith(10.0f, 10.0f, false, true); // the release frame
    EXPECT_EQ(capture.owner(), HudPressElement::ShadowDebugPanel);
    frameWith(10.0f, 10.0f, false, false);
    EXPECT_EQ(capture.owner(), HudPressElement::None);
    frameWith(10.0f, 10.0f, true, false);
    EXPECT_EQ(capture.owner(), HudPressElement::WingsTuningPanel);
    frameWith(500.0f, 500.0f, false, false);
    frameWith(500.0f, 500.0f, true, false);
    EXPECT_EQ(capture.owner(), HudPressElement::None) << "outside every area the press is nobody's";
    EXPECT_EQ(&capture.inputFor(HudPressElement::WingsTuningPanel, pointer), &pointer);
}

} // namespace
