/*
 * Drives HudSystem::update through HudFrameFixture and checks the results each frame leaves
 * behind: layer vertices, index counts, sort orders, uiButtons, open flags and renderer requests.
 * Most tests call frame(), which runs one update and then stores the mouse buttons, so a later
 * frame sees a press as an edge; a few call hud.update directly to swap in a different window or
 * to skip that bookkeeping. Several tests run steps in sequence on one fixture, so each step
 * inherits the state the previous one left. Global settings, such as the language and the active
 * town theme, are set or restored by the tests that depend on them.
 */
#include "game/hud/HudSystem.h"

#include "engine/platform/InputGatherer.h"
#include "engine/systems/UiTextLayout.h"
#include "game/combat/ArrowComponent.h"
#include "game/combat/SkillRegistry.h"
#include "game/hud/ProgressNoticeOverlays.h"
#include "game/combat/QuestInterfaces.h"
#include "game/i18n/I18n.h"
#include "game/state/RegisterGameplayComponents.h"
#include "game/world/TownThemes.h"
#include "tests/engine/systems/UiTextTestAtlas.h"
#include "tests/game/hud/HudFrameFixture.h"
#include "tests/engine/systems/hud/HudTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace vendrel;
using namespace vendrel::systems;
using namespace vendrel::systems::hud;
using quoravel::GameplayState;
using test::HudFrameFixture;
using test::kW;
using test::kH;
using test::allLayers;
namespace i18n = quoravel::i18n;

// A hidden HUD still uploads, but uploads empty layers and reads no shortcut keys. The latch stays
// at 0, so keys held through the hidden frames count as a fresh press once the HUD is shown again.
TEST_F(HudFrameFixture, HiddenHudUploadsEmptyLayersAndTheKeyLatchesCatchUpLater)
{
    frame();
    // The baseline frame proves the HUD layer normally has quads, so the emptiness checked later
    // comes from hiding.
    ASSERT_GT(test::quadCount(hud.batchSet.hudLayer.vertices), 0u);
    state.hudHidden = 1;
    state.dragActive = 1;
    input.keys[int{'g'}] = 1;
    input.keys[int{'c'}] = 1;
    frame();
    for (UITextSystem* layer : allLayers(hud.batchSet)) {
        EXPECT_TRUE(layer->vertices.empty());
        // An index count of 0 on each batch entity shows the empty layers were uploaded, not
        // merely left untouched.
        EXPECT_EQ(ui.registry.getComponent<ecs::MeshRenderer>(layer->batchEntity).indexCount, 0u);
    }
    EXPECT_TRUE(state.uiButtons.empty());
    EXPECT_EQ(state.sectElderPanelOpen, 0);
    EXPECT_EQ(state.merchantShopOpen, 0);
    EXPECT_EQ(hud.guildKeyLatch, 0);

    // Shown again with the keys still held: the press counts now, once.
    state.hudHidden = 0;
    // Two frames with the keys still held: the first opens both panels, and the second must not
    // toggle them back.
    frame();
    frame();
    EXPECT_EQ(state.sectElderPanelOpen, 1);
    EXPECT_EQ(state.merchantShopOpen, 1);
}

TEST_F(HudFrameFixture, HoldingAShortcutTogglesOncePerPress)
{
    struct Step {
        bool g, c;
        uint8_t guild, shop;
    };
    // Each row gives the keys held during one frame and the open flags expected after it. A panel
    // toggles only on the frame its key goes from up to down: 'g' held over rows 0 to 2 opens the
    // guild once, 'c' pressed at row 2 opens the shop, both are released at row 4, 'g' pressed
    // again at row 5 closes the guild, and 'c' pressed at row 6 closes the shop.
    const Step steps[] = {
        {true, false, 1, 0}, {true, false, 1, 0}, {true, true, 1, 1}, {false, true, 1, 1},
        {false, false, 1, 1}, {true, false, 0, 1}, {true, true, 0, 0},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        input.keys[int{'g'}] = steps[i].g ? 1 : 0;
        input.keys[int{'c'}] = steps[i].c ? 1 : 0;
        frame();
        EXPECT_EQ(state.sectElderPanelOpen, steps[i].guild) << i;
        EXPECT_EQ(state.merchantShopOpen, steps[i].shop) << i;
    }
    // The expected vector is the order the state starts with, so toggling by key must not reorder
    // modal tiers.
    EXPECT_TRUE(state.modalOrder == (std::vector<int32_t>{16, 18, 15})) << "the keys leave the open order alone";
}

// Ctrl+letter as the input layer hands it over: one press event of the frame, Ctrl held at it.
void pressWithCtrl(platform::InputState& input, char letter)
{
    // Writes slot 0 and sets the count to 1, replacing any earlier event. The event stays in place
    // until the caller clears the count, so a following frame() would see the same press again.
    input.keyPressEvents[0] = platform::KeyPress{static_cast<uint8_t>(letter), platform::kModifierCtrl};
    input.keyPressEventCount = 1;
}

TEST_F(HudFrameFixture, TheColourGradeKeyShowsThePanelInTheFrameOfThePress)
{
    frame();
    // Vertex count with the panel closed, so the comparison below shows the panel was drawn in the
    // same frame as the key.
    const size_t closed = hud.batchSet.hudLayer.vertices.size();
    EXPECT_EQ(state.colorGradePanelOpen, 0);
    pressWithCtrl(input, 'l');
    frame();
    EXPECT_EQ(hud.colorGradePanelOpen, 1);
    EXPECT_EQ(state.colorGradePanelOpen, 1) << "mirrored in the frame of the key";
    EXPECT_GT(hud.batchSet.hudLayer.vertices.size(), closed) << "drawn in the frame of the key";
}

// The key only opens the panel; its close button is the one way to close it.
TEST_F(HudFrameFixture, TheColourGradeKeyNeverClosesThePanel)
{
    // Each press is followed by a frame with no event, so every press is a separate event, and the
    // panel must stay open after each one.
    for (int press = 1; press <= 3; ++press) {
        pressWithCtrl(input, 'l');
        frame();
        EXPECT_EQ(hud.colorGradePanelOpen, 1) << "press " << press;
        input.keyPressEventCount = 0;
        frame();
    }
    // The click point is taken from the panel's frame: 18 px in from the right edge of its 380 px
    // width, 18 px down. For a frame at x = 100, the pointer lands at x = 462.
    input.mouseX = hud.colorGradePanelFrame.x + 380.0f - 18.0f; // the close disc
    input.mouseY = hud.colorGradePanelFrame.y + 18.0f;
    // The previous frame() stored the button as up, so holding it now is a press edge.
    input.mouseLeftDown = true;
    frame();
    EXPECT_EQ(hud.colorGradePanelOpen, 0);
    EXPECT_EQ(state.colorGradePanelOpen, 0);
}

// Every developer panel open: each leaves its whole-panel hit rectangle when it draws, so the order of
// those rectangles is the HUD's drawing order of the panels.
TEST_F(HudFrameFixture, TheDeveloperPanelsAreDrawnInTheirFixedOrder)
{
    // The registry is local to the test while hud is a fixture member; clearing the pointer at the
    // end keeps hud from holding the address of a destroyed object.
    quoravel::combat::SkillRegistry skills; // the studio draws only with a skill registry
    hud.skillRegistry = &skills;
    state.debugInfoOpen = 1;
    state.wingsPanelOpen = 1;
    state.glowPanelOpen = 1;
    state.characterDebugStudioOpen = 1;
    hud.colorGradePanelOpen = 1;
    hud.envTuningPanel.panel.open = true;
    hud.shadowDebugPanel.open = true;
    hud.cameraTuningPanel.open = true;
    frame();
    struct Panel {
        const char* name;
        float w, h; // h 0: any height above 100
    };
    // Each panel is recognized among uiButtons by the size of its whole-panel rectangle. find_if
    // takes the first match, and every match must sit after the previous one, so the table's order
    // is the required drawing order.
    const Panel order[] = {
        {"debug info", 500.0f, 0.0f},  {"colour grade", 380.0f, 600.0f}, {"wings", 400.0f, 750.0f},
        {"glow", 450.0f, 600.0f},      {"environment", 400.0f, 560.0f},  {"shadow", 400.0f, 620.0f},
        {"studio", 440.0f, 640.0f},    {"camera", 420.0f, 600.0f},
    };
    const auto& buttons = state.uiButtons;
    std::ptrdiff_t previous = -1;
    for (const Panel& panel : order) {
        const auto found = std::find_if(buttons.begin(), buttons.end(), [&](const auto& b) {
            return b.w == panel.w && (panel.h == 0.0f ? b.h > 100.0f : b.h == panel.h);
        });
        ASSERT_NE(found, buttons.end()) << panel.name;
        const std::ptrdiff_t at = found - buttons.begin();
        EXPECT_GT(at, previous) << panel.name;
        previous = at;
    }
    // These panels' open flags live in the HUD's panel objects; the frame copies them into the
    // state.
    EXPECT_EQ(state.environmentTuningOpen, 1);
    EXPECT_EQ(state.shadowPanelOpen, 1);
    EXPECT_EQ(state.cameraTuningPanelOpen, 1);
    EXPECT_EQ(state.characterDebugStudioShown, 1);
    hud.skillRegistry = nullptr;
}

// The flying-arrow labels follow the state's copy of the studio's open flag, which the HUD takes after
// its panels: the overlays see the previous frame's copy, and whatever else set it.
TEST_F(HudFrameFixture, ArrowLabelsFollowTheStatesCopyOfTheStudioFlag)
{
    const auto spawnAt = [&](core::Vec3 position) {
        const uint32_t e = ui.registry.createEntity();
        ecs::Transform t;
        t.position = position;
        ui.registry.addComponent(e, t);
        return e;
    };
    camera = spawnAt({0.0f, 0.0f, 0.0f});
    ui.registry.addComponent(camera, ecs::Camera{});
    const uint32_t arrow = spawnAt({10.0f, 0.0f, 2.0f});
    ui.registry.addComponent(arrow, systems::combat::ArrowComponent{});
    struct Step {
        const char* name;
        uint8_t studioOpen;
        uint8_t copyBefore;
        bool labelled;
    };
    // Labels follow copyBefore, the copy in place while the overlays draw, and after the frame the
    // copy equals studioOpen. For example, in the second step the studio is open but the copy is
    // 0, so no labels appear and the copy becomes 1.
    for (const Step& step : {Step{"a copy set elsewhere shows them", 0, 1, true},
                             Step{"the studio opening this frame shows them next frame", 1, 0, false},
                             Step{"the copy of the frame before", 1, 1, true},
                             Step{"closed and not copied", 0, 0, false}}) {
        SCOPED_TRACE(step.name);
        state.characterDebugStudioOpen = step.studioOpen;
        state.characterDebugStudioShown = step.copyBefore;
        frame();
        // The scene has no other source of world text, so a non-empty world layer means the arrow
        // was labelled.
        EXPECT_EQ(!hud.batchSet.worldTextLayer.vertices.empty(), step.labelled);
        EXPECT_EQ(state.characterDebugStudioShown, step.studioOpen);
    }
}

// The input layer keeps letters typed into a text field out of the snapshot's keys, so the HUD reads
// the keys alone: a 'g' or 'c' that reaches it is a shortcut whatever has the focus.
TEST_F(HudFrameFixture, TheGuildAndShopKeysFollowTheSnapshotAlone)
{
    state.chatInputFocused = 1;
    platform::InputGatherer typing;
    // With text input active, the gatherer keeps the typed 'g' and 'c' out of the snapshot's keys,
    // and only that key array is copied into the fixture's input.
    typing.setTextInputActive(true);
    typing.beginUpdate();
    typing.keyDown(platform::KeyEvent{'g'});
    typing.keyDown(platform::KeyEvent{'c'});
    typing.typedText("gc");
    typing.publish();
    std::copy(std::begin(typing.snapshot().keys), std::end(typing.snapshot().keys), std::begin(input.keys));
    frame();
    EXPECT_EQ(state.sectElderPanelOpen, 0) << "typed into the chat";
    EXPECT_EQ(state.merchantShopOpen, 0) << "typed into the chat";

    // Chat still has the focus, yet keys set directly in the snapshot toggle both panels.
    input.keys[int{'g'}] = 1;
    input.keys[int{'c'}] = 1;
    frame();
    EXPECT_EQ(state.sectElderPanelOpen, 1);
    EXPECT_EQ(state.merchantShopOpen, 1);
}

TEST_F(HudFrameFixture, TravelDrawsOnlyTheOverlayAndTheDragGhost)
{
    state.travelActive = 1;
    state.dragActive = 1;
    input.mouseLeftDown = true;
    state.craftResultShown = 1;
    // The bar follows the travel's seconds over 3 s, whatever the eased progress says.
    struct Case {
        float seconds, progress;
    };
    // travelProgress is forced to 0.9 every time, while the expected overlay uses the case's
    // progress, which is seconds over 3 clamped to 1. For example, 1.2 s gives 0.4 and 4.5 s gives
    // 1.0.
    for (const Case c : {Case{1.2f, 0.4f}, Case{4.5f, 1.0f}, Case{0.0f, 0.0f}}) {
        state.travelSeconds = c.seconds;
        state.travelProgress = 0.9f;
        frame();
        // A fresh layer per case, with sort order 0, holds only the reference overlay; only the x
        // and y of its vertices are compared.
        UITextSystem expected;
        expected.initWithSharedAtlas(ui.registry, &ui.device, test::uiTestAtlas(), ui.glyphTexture,
                                     ui.normalFallback, ui.roughnessFallback, nullptr, false, nullptr, 0);
        drawFullscreenOrnateTransitionOverlay(expected, c.progress, i18n::get(i18n::StringKey{121}), kW, kH);
        ASSERT_EQ(hud.batchSet.hudLayer.vertices.size(), expected.vertices.size()) << c.seconds;
        for (size_t i = 0; i < expected.vertices.size(); ++i) {
            ASSERT_EQ(hud.batchSet.hudLayer.vertices[i].position.x, expected.vertices[i].position.x) << i;
            ASSERT_EQ(hud.batchSet.hudLayer.vertices[i].position.y, expected.vertices[i].position.y) << i;
        }
    }
    EXPECT_EQ(test::quadCount(hud.batchSet.topLayer.vertices), 1u) << "the ghost";
    for (UITextSystem* layer : {&hud.batchSet.worldTextLayer, &hud.batchSet.modalLayer, &hud.batchSet.minimapLayer}) {
        EXPECT_TRUE(layer->vertices.empty());
    }
    // Even with a craft result marked as shown, travel leaves no clickable rectangles.
    EXPECT_TRUE(state.uiButtons.empty()) << "no panel, no result card";
}

// Stands for whatever starts a travel while the HUD draws: the chat box hands the window its focus change.
struct TravelStartingWindow final : platform::RecordingWindow {
    // Sets travel in motion from inside the focus-change call, so the travel starts partway
    // through hud.update rather than before it.
    explicit TravelStartingWindow(GameplayState& state) : state(state) {}
    void setTextInputActive(bool active) override
    {
        RecordingWindow::setTextInputActive(active);
        state.travelActive = 1;
        state.travelSeconds = 1.2f;
    }
    GameplayState& state;
};

TEST_F(HudFrameFixture, ATravelThatBeginsDuringTheFrameCoversThePanelsDrawnBeforeIt)
{
    state.dragActive = 1;
    input.mouseLeftDown = true;
    state.chatInputFocused = 1;
    // With the chat focused, Escape makes the chat box release the keyboard, which reaches the
    // window's setTextInputActive during the frame.
    input.escapePressed = true; // the chat box lets go of the keyboard, mid-frame
    TravelStartingWindow travelWindow(state);
    hud.update(ui.registry, &ui.device, kW, kH, environment.state, environment, state, state.playerEntity, camera,
               input, &travelWindow, renderer, quests, elapsed);
    ASSERT_EQ(state.travelActive, 1);

    UITextSystem expected;
    expected.initWithSharedAtlas(ui.registry, &ui.device, test::uiTestAtlas(), ui.glyphTexture, ui.normalFallback,
                                 ui.roughnessFallback, nullptr, false, nullptr, 0);
    // 0.4 is the travel's 1.2 s over 3 s, as in the test above.
    drawFullscreenOrnateTransitionOverlay(expected, 0.4f, i18n::get(i18n::StringKey{121}), kW, kH);
    const std::vector<core::Vertex>& drawn = hud.batchSet.hudLayer.vertices;
    ASSERT_GT(drawn.size(), expected.vertices.size()) << "the panels came first";
    // The overlay must be the last run of vertices on the HUD layer, drawn after the panels that
    // came earlier in the same frame.
    const size_t tail = drawn.size() - expected.vertices.size();
    for (size_t i = 0; i < expected.vertices.size(); ++i) {
        ASSERT_EQ(drawn[tail + i].position.x, expected.vertices[i].position.x) << i;
        ASSERT_EQ(drawn[tail + i].position.y, expected.vertices[i].position.y) << i;
    }
    EXPECT_EQ(test::quadCount(hud.batchSet.topLayer.vertices), 1u) << "the drag ghost still on top";
}

TEST_F(HudFrameFixture, ModalTiersFollowTheOpeningOrder)
{
    struct Case {
        std::vector<int32_t> order;
        int bagLayer, shopLayer, characterLayer; // orders the entities hold afterwards
    };
    // The cases run in sequence, and a tier missing from the list keeps the order the previous
    // case gave it. The expected values follow 30 plus 10 per position in the list, counting
    // unlisted entries. In the third case, 18 at position 0 gives the shop layer 30, and 16 at
    // position 3 gives the bag layer 60. Icon sets sit one above their layer.
    const Case cases[] = {
        {{15, 16, 18}, 40, 50, 30},
        {{1, 16}, 40, 50, 30}, // unlisted tiers keep their earlier orders
        {{18, 3, 15, 16, 2}, 60, 30, 50},
        {{}, 60, 30, 50},
    };
    for (const Case& c : cases) {
        state.modalOrder = c.order;
        frame();
        EXPECT_EQ(sortOrder(hud.batchSet.bagTierLayer), c.bagLayer);
        EXPECT_EQ(sortOrder(hud.batchSet.bagTierIcons), c.bagLayer + 1);
        EXPECT_EQ(sortOrder(hud.batchSet.shopTierLayer), c.shopLayer);
        EXPECT_EQ(sortOrder(hud.batchSet.characterTierLayer), c.characterLayer);
        EXPECT_EQ(sortOrder(hud.batchSet.characterTierIcons), c.characterLayer + 1);
    }
}

TEST(HudEnvironmentReadout, WordsChangeAtTheirBounds)
{
    struct Case {
        float value;
        const char* word;
    };
    // The expected words set the bounds: time below 0.2 is Night, from 0.2 Dawn, from 0.3 Day,
    // from 0.7 Dusk, and from 0.8 Night again. Weather below 0.33 is Clear, from 0.33 Rain, and
    // from 0.8 Storm.
    const Case times[] = {{0.0f, "Night"}, {0.19f, "Night"}, {0.2f, "Dawn"}, {0.3f, "Day"},
                          {0.7f, "Dusk"},  {0.8f, "Night"},  {1.0f, "Night"}};
    const Case weather[] = {{0.0f, "Clear"}, {0.32f, "Clear"}, {0.33f, "Rain"}, {0.79f, "Rain"}, {0.8f, "Storm"}};
    // The words are compared in English, and the language is global, so it is set here.
    i18n::setLanguage(i18n::Language::English);
    for (const Case& c : times) {
        EXPECT_STREQ(i18n::get(timeOfDayLabelKey(c.value)), c.word) << c.value;
    }
    for (const Case& c : weather) {
        EXPECT_STREQ(i18n::get(weatherLabelKey(c.value)), c.word) << c.value;
    }
}

// A frame with zero width or zero height does no work: no buffer uploads, the vertices and buttons
// of the last real frame stay, and the held 'g' is not read.
TEST_F(HudFrameFixture, ZeroSizeWindowLeavesThePreviousUploads)
{
    frame();
    const size_t uploads = ui.device.callsStartingWith("updateBuffer").size();
    const size_t hudQuads = hud.batchSet.hudLayer.vertices.size();
    const size_t buttons = state.uiButtons.size();
    input.keys[int{'g'}] = 1;
    frame(0, kH);
    frame(kW, 0);
    EXPECT_EQ(ui.device.callsStartingWith("updateBuffer").size(), uploads);
    EXPECT_EQ(hud.batchSet.hudLayer.vertices.size(), hudQuads);
    EXPECT_EQ(state.uiButtons.size(), buttons);
    EXPECT_EQ(state.sectElderPanelOpen, 0);
}

TEST_F(HudFrameFixture, MapImageIsBoundOnceAndTheRegionFollowsTheTown)
{
    // The town theme is a global; the saved copy is written back at the end of the test.
    const quoravel::TownTheme saved = quoravel::config::g_activeTownTheme;
    quoravel::config::g_activeTownTheme.halfExtentX = 90.0f;
    quoravel::config::g_activeTownTheme.halfExtentZ = 60.0f;
    frame();
    // With half extents of 90 by 60, the expected span uses 90. After halfExtentZ grows to 110
    // below, it uses 110, the larger of the two.
    EXPECT_NEAR(renderer.topDownMapRegion.span, 2.0f * (70.71068f + 90.0f), 1e-3f);
    EXPECT_FALSE(hud.batchSet.boundMinimapTexture) << "no capture yet";

    const std::shared_ptr<rhi::Texture> map = ui.make();
    renderer.topDownMapTexture = map;
    renderer.topDownMapCaptured = true;
    frame();
    rhi::Material& material = *ui.registry.getComponent<ecs::MeshRenderer>(hud.batchSet.minimapLayer.batchEntity).material;
    EXPECT_EQ(material.textures.at("roughness"), map);
    EXPECT_EQ(hud.batchSet.boundMinimapTexture, map);

    // The material is reset behind the HUD's back. Since boundMinimapTexture still equals the
    // capture, the frame does not bind it again.
    material.setTexture("roughness", ui.roughnessFallback);
    frame();
    EXPECT_EQ(material.textures.at("roughness"), ui.roughnessFallback) << "the same capture is not offered again";

    quoravel::config::g_activeTownTheme.halfExtentZ = 110.0f;
    frame();
    EXPECT_NEAR(renderer.topDownMapRegion.span, 2.0f * (70.71068f + 110.0f), 1e-3f);
    quoravel::config::g_activeTownTheme = saved;
}

TEST_F(HudFrameFixture, DragGhostEndsOnTheReleaseFrame)
{
    state.dragActive = 1;
    state.dragSourceArea = 1;
    state.dragSourceSlot = 4;
    state.draggedItem.iconName = "item_book";
    input.mouseLeftDown = true;
    frame();
    ASSERT_EQ(test::quadCount(hud.batchSet.topLayer.vertices), 1u);
    const std::vector<core::Vertex>& ghost = hud.batchSet.topLayer.vertices;
    // The ghost is a 48 px square centred on the pointer at 640, 360, so its top-left x is 616 and
    // its bottom-right y is 384.
    EXPECT_NEAR(test::pixelX(ghost[0], kW), 640.0f - 24.0f, 0.01f);
    EXPECT_NEAR(test::pixelY(ghost[2], kH), 360.0f + 24.0f, 0.01f);
    EXPECT_EQ(test::quadCount(hud.batchSet.topIcons.batches.at("item_book").vertices), 1u);
    EXPECT_EQ(state.dragActive, 1);

    // The release frame ends the drag. Only the frame after it draws no ghost.
    input.mouseLeftDown = false;
    frame();
    EXPECT_EQ(state.dragActive, 0);
    EXPECT_EQ(state.dragSourceArea, 0);
    frame();
    EXPECT_TRUE(hud.batchSet.topLayer.vertices.empty());
    EXPECT_TRUE(hud.batchSet.topIcons.batches.at("item_book").vertices.empty());
}

TEST_F(HudFrameFixture, ChatTabClickSelectsItsChannel)
{
    i18n::setLanguage(i18n::Language::English);
    // The pointer goes 2 px past the end of the "All" tab, whose width is 12.8 plus the measured
    // text at size 12.4, starting 8 px from the left edge. That puts it just inside the next tab,
    // with the row's y at 8 px into the tab strip.
    const float rowY = chatPanelTop(kH) + 132.0f;
    const float allWidth = 12.8f + measureUiTextWidth(hud.batchSet.hudLayer.atlas, "All", 12.4f);
    input.mouseX = 8.0f + allWidth + 2.0f; // just inside "World"
    input.mouseY = rowY + 8.0f;
    input.mouseLeftDown = true;
    state.previousMouseLeftDown = 1; // held, not pressed
    // A direct update without storing the button state afterwards: with the button already down
    // last frame, this is a hold, so the tab stays at 0.
    hud.update(ui.registry, &ui.device, kW, kH, environment.state, environment, state, 0, 0, input, nullptr,
               renderer, quests, 1.0f);
    EXPECT_EQ(state.activeChatTab, 0);
    state.previousMouseLeftDown = 0;
    frame();
    EXPECT_EQ(state.activeChatTab, 1);
    EXPECT_EQ(state.pointerOverUi, 1);
    // The environment card, five tabs and the chat panel hold the pointer.
    bool panel = false;
    for (const quoravel::UIButton& b : state.uiButtons) {
        // The chat panel's rectangle must be among the buttons, which is what makes the pointer
        // count as over the UI.
        panel = panel || (b.x == 8.0f && b.y == chatPanelTop(kH) && b.w == 304.0f && b.h == 176.0f);
    }
    EXPECT_TRUE(panel);
}

} // namespace
