// The developer panels through their public frames: geometry that the tests of the issue name, the
// values rows show and copy, the footer actions, and the Ctrl+letter keys that open them.

#include "engine/ecs/Components.h"
#include "engine/platform/InputGatherer.h"
#include "engine/platform/RecordingWindow.h"
#include "engine/renderer/ForwardRenderer.h"
#include "game/effects/EnvironmentSystem.h"
#include "game/combat/SkillRegistry.h"
#include "game/devtools/DebugInfoPanel.h"
#include "game/devtools/DeveloperPanelKeys.h"
#include "game/devtools/EnvTuningPanel.h"
#include "game/devtools/ParticleGlowTuningPanel.h"
#include "game/devtools/ShadowDebugPanel.h"
#include "game/devtools/WingsTuningPanel.h"
#include "game/state/ResourceKind.h"
#include "game/state/Tunings.h"
#include "tests/game/devtools/DevtoolsTestSupport.h"
#include "tests/game/hud/HudFrameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vendrel;
using namespace vendrel::systems::hud;
using vendrel::test::DevtoolsFixture;
using vendrel::test::kDevH;
using vendrel::test::kDevW;
using vendrel::test::HudFrameFixture;

// Splits text at each '\n' with getline. A trailing line feed adds no empty last entry, and an
// empty string gives no lines.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The info panel at its first place (20, 20) on a 1280 x 400 screen: 360 high, content from 103 to 334.
struct InfoPanelFixture : DevtoolsFixture {
    // Screen height for every draw; with it the panel is 360 high.
    static constexpr uint32_t kH = 400;
    // Footer button top: panel top 20 + height 360 - footer 46 + 10 = 344.
    static constexpr float kButtonY = 20.0f + 360.0f - 46.0f + 10.0f;

    // Registers the component types the panel reads and opens it. Only the camera gets a
    // controller; the player starts with no components, and cases add what they need.
    InfoPanelFixture()
    {
        registry().registerComponent<ecs::Transform>();
        registry().registerComponent<ecs::CameraControllerComponent>();
        registry().registerComponent<ecs::Light>();
        state.debugInfoOpen = 1;
        player = registry().createEntity();
        camera = registry().createEntity();
        registry().addComponent(camera, ecs::CameraControllerComponent{});
    }
    ecs::Registry& registry() { return res.registry; }

    // One frame of input followed by one panel draw. The recording window is passed so that copies
    // land in window.clipboard.
    void draw(float px, float py, bool down)
    {
        frame(px, py, down);
        drawDebugInfoPanel(layer, registry(), player, camera, state, input, &window, kDevW, kH);
    }
    // A press and a release on the point.
    void click(float px, float py)
    {
        draw(px, py, true);
        draw(px, py, false);
    }
    // Footer buttons from the right: Copy State, Reset Dflt, Zoom +, Zoom -, Clear Wthr.
    void clickFooter(float buttonX) { click(buttonX + 5.0f, kButtonY + 13.0f); }
    // Right edge 520 minus 12 px padding minus the 85 px width gives 423. Each button to its left
    // sits 8 px further over: 330, 262, 194 and 86.
    static constexpr float kCopyX = 20.0f + 500.0f - 12.0f - 85.0f;
    static constexpr float kResetX = kCopyX - 8.0f - 85.0f;
    static constexpr float kZoomInX = kResetX - 8.0f - 60.0f;
    static constexpr float kZoomOutX = kZoomInX - 8.0f - 60.0f;
    static constexpr float kClearX = kZoomOutX - 8.0f - 100.0f;
    // Tabs start at x 32, 119 px apart, and are clicked 50 px in at y 77. Tab 2 is therefore hit
    // at x 320.
    void selectTab(int tab) { click(20.0f + 12.0f + 119.0f * static_cast<float>(tab) + 50.0f, 20.0f + 43.0f + 14.0f); }

    platform::RecordingWindow window;
    ecs::Entity player = 0;
    ecs::Entity camera = 0;
};

TEST_F(InfoPanelFixture, OnA400PixelScreenThePanelIs360HighWith231PixelsOfContent)
{
    // 360 high on a 400 px screen, 520 high on a 2000 px one.
    EXPECT_FLOAT_EQ(debugInfoPanelHeight(400), 360.0f);
    EXPECT_FLOAT_EQ(debugInfoPanelHeight(2000), 520.0f);
    // The pointer is outside the panel and no button is pressed; the first hit rectangle
    // registered is the panel's own, at its full height.
    draw(900.0f, 390.0f, false);
    ASSERT_FALSE(state.uiButtons.empty());
    EXPECT_FLOAT_EQ(state.uiButtons.front().h, 360.0f);
    // The footer starts where the content ends: 20 + 83 + 231.
    bool footer = false;
    const std::vector<core::Vertex>& v = layer.vertices;
    // Walks the vertices as quads, taking vertex 0 as the top-left and vertex 2 as the
    // bottom-right corner in pixels, and looks for the 500 x 46 footer at y 334.
    for (size_t i = 0; i + 3 < v.size(); i += 4) {
        const float top = test::pixelY(v[i], static_cast<float>(kH));
        const float height = test::pixelY(v[i + 2], static_cast<float>(kH)) - top;
        const float width = test::pixelX(v[i + 2], kDevW) - test::pixelX(v[i], kDevW);
        footer |= std::fabs(top - 334.0f) < 0.01f && std::fabs(height - 46.0f) < 0.01f && std::fabs(width - 500.0f) < 0.01f;
    }
    EXPECT_TRUE(footer);
}

TEST_F(InfoPanelFixture, StateTabCopiesItsRowsWithThePreparedValuesAndTheDefaultsAfterAReset)
{
    // Tab 2 holds the survival-state and inventory rows.
    selectTab(2);
    state.playerLevel = 7;
    state.playerExperience = 3.5f;
    state.hp = 42.0f;
    state.mp = 9.0f;
    state.stamina = 11.0f;
    quoravel::resourceCountRef(state, quoravel::shared::ResourceKind::Wood) = 5;
    quoravel::resourceCountRef(state, quoravel::shared::ResourceKind::Stone) = 6;
    quoravel::resourceCountRef(state, quoravel::shared::ResourceKind::ChickenMeat) = 7;
    quoravel::resourceCountRef(state, quoravel::shared::ResourceKind::Shell) = 8;
    // Coconut is not a listed inventory row, so it appears nowhere in the copy and the reset
    // leaves it at 4.
    quoravel::resourceCountRef(state, quoravel::shared::ResourceKind::Coconut) = 4;
    state.silverTaels = 9;
    // Each Copy State click appends one entry to the recording window's clipboard.
    clickFooter(kCopyX);
    ASSERT_EQ(window.clipboard.size(), 1u);
    EXPECT_EQ(window.clipboard.back(), "\n[SURVIVAL STATE]\nLevel: 7\nEXP: 3.500000\nHP: 42.000000\nNoiCong: "
                                       "9.000000\nNgoaiCong: 11.000000\n\n[INVENTORY]\nWood: 5\nStone: 6\nMeat: "
                                       "7\nShells: 8\nSilver: 9\n");

    // Reset Dflt restores level 1, EXP 0, the three pools at 100, and zero for the listed
    // resources and silver.
    clickFooter(kResetX);
    clickFooter(kCopyX);
    ASSERT_EQ(window.clipboard.size(), 2u);
    EXPECT_EQ(window.clipboard.back(), "\n[SURVIVAL STATE]\nLevel: 1\nEXP: 0.000000\nHP: 100.000000\nNoiCong: "
                                       "100.000000\nNgoaiCong: 100.000000\n\n[INVENTORY]\nWood: 0\nStone: 0\nMeat: "
                                       "0\nShells: 0\nSilver: 0\n");
    EXPECT_EQ(quoravel::resourceCountRef(state, quoravel::shared::ResourceKind::Coconut), 4) << "other resources keep theirs";
}

// The tab lists live values only: the keys that open the panels are the README's, not the tab's.
TEST_F(InfoPanelFixture, GeneralTabListsThePlayerCameraAndLightAndNoPanelKeys)
{
    // A transform at (1, 2, 3) with its default scale of 1. The scene has no water entity, so that
    // section copies its "not found" line.
    ecs::Transform t;
    t.position = {1.0f, 2.0f, 3.0f};
    registry().addComponent(player, t);
    registry().getComponent<ecs::CameraControllerComponent>(camera).radius = 9.0f;
    const ecs::Entity sun = registry().createEntity();
    // The light's first member is read back as its colour (G 0.25) and the second as its intensity
    // (6).
    registry().addComponent(sun, ecs::Light{{0.5f, 0.25f, 1.0f}, 6.0f, 0, 10.0f});
    clickFooter(kCopyX);
    ASSERT_EQ(window.clipboard.size(), 1u);
    const std::string text = window.clipboard.back();
    for (const char* line : {"[PLAYER]", "Pos X: 1.000000", "Pos Z: 3.000000", "Scale Y: 1.000000",
                             "NO WATER ENTITY FOUND", "Free Cam: false", "Radius: 9.000000", "Light G: 0.250000",
                             "Intensity: 6.000000"}) {
        EXPECT_NE(text.find(std::string(line) + "\n"), std::string::npos) << line;
    }
    EXPECT_EQ(text.find("PANEL KEYS"), std::string::npos);
    EXPECT_EQ(text.find("Ctrl+"), std::string::npos);
    // Rows that need a component the entity lacks are left out of the copy entirely.
    EXPECT_EQ(text.find("Bound Rad"), std::string::npos) << "the player has no mesh";
    EXPECT_EQ(text.find("Cam X"), std::string::npos) << "the camera has no transform";
}

TEST_F(InfoPanelFixture, ZoomButtonsMoveTheOrbitRadiusByTwoWithinItsLimits)
{
    struct Case {
        float radius;
        float buttonX;
        float expected;
    };
    // Zoom out adds 2 and stops at 60 (59 becomes 60, 60 stays 60). Zoom in subtracts 2 and stops
    // at 1.5, so 2.5 becomes 1.5.
    const Case cases[] = {{59.0f, kZoomOutX, 60.0f}, {60.0f, kZoomOutX, 60.0f}, {2.5f, kZoomInX, 1.5f},
                          {10.0f, kZoomInX, 8.0f},   {10.0f, kZoomOutX, 12.0f}};
    for (const Case& c : cases) {
        registry().getComponent<ecs::CameraControllerComponent>(camera).radius = c.radius;
        clickFooter(c.buttonX);
        EXPECT_FLOAT_EQ(registry().getComponent<ecs::CameraControllerComponent>(camera).radius, c.expected)
            << c.radius;
    }
    // Clear Wthr only raises the request flag in state; the weather itself is not touched here.
    clickFooter(kClearX);
    EXPECT_EQ(state.clearWeatherRequest, 1);
}

// --- shadow --------------------------------------------------------------------------------------

struct ShadowFixture : DevtoolsFixture {
    // The renderer is built on the fixture's device; the panel starts open.
    ShadowFixture() : renderer(&res.device, std::string()) { panel.open = true; }
    void draw(float px, float py, bool down)
    {
        frame(px, py, down);
        panel.update(layer, state, input, &window, renderer, kDevW, kDevH);
    }
    void click(float px, float py)
    {
        draw(px, py, true);
        draw(px, py, false);
    }

    platform::RecordingWindow window;
    renderer::ForwardRenderer renderer;
    ShadowDebugPanel panel;
};

TEST_F(ShadowFixture, ViewButtonCyclesShadedMaskCoverageAndPushesTheWholeBlock)
{
    // Two idle frames change nothing in the panel, so the renderer keeps 0.5.
    renderer.shadow.depthCompareBias = 0.5f; // only a change pushes the panel's copy
    draw(900.0f, 700.0f, false);
    draw(900.0f, 700.0f, false);
    EXPECT_FLOAT_EQ(renderer.shadow.depthCompareBias, 0.5f);

    // First placed at (40, (720 - 620) / 2); the third toggle sits at 40 + 16 + 2 x 124.67, y 94.
    const int expected[] = {1, 2, 0, 1};
    for (const int view : expected) {
        // The panel sits at (40, 50), and the third toggle's middle is x 40 + 16 + 2 x 124.67 + 50
        // and y 109. Each click moves the view mode on one step, 0 to 1 to 2 and back to 0. It
        // pushes the panel's full settings, so the bias becomes the panel's 0.001.
        click(40.0f + 16.0f + 2.0f * 124.67f + 50.0f, 50.0f + 44.0f + 15.0f);
        EXPECT_EQ(panel.settings.debugViewMode, view);
        EXPECT_EQ(renderer.shadow.debugViewMode, view);
        EXPECT_FLOAT_EQ(renderer.shadow.depthCompareBias, 0.001f);
    }
}

TEST_F(ShadowFixture, DiagnosticsOfTheDefaultsAndOfASunBelowTheHorizon)
{
    renderer::ShadowSettings settings;
    // Doubling orthoHalfExtent doubles the texel size in metres.
    ShadowDiagnostics d = computeShadowDiagnostics(settings);
    EXPECT_NEAR(d.texelMetres, 0.0586f, 1e-4f) << "reads 0.06";
    settings.projection.orthoHalfExtent = 120.0f;
    EXPECT_NEAR(computeShadowDiagnostics(settings).texelMetres, 2.0f * d.texelMetres, 1e-6f);

    // The sun tuning is a global: it is saved here and restored at the end so other tests see the
    // original.
    const quoravel::tuning::SunTuning saved = quoravel::tuning::g_activeSunTuning;
    // A sun at (10, -10, 0) has elevation atan(-10 / 10) = -45 degrees. Below the horizon, the
    // ambient-to-direct ratio is 0 and no acne risk is reported.
    quoravel::tuning::g_activeSunTuning.position = {10.0f, -10.0f, 0.0f};
    d = computeShadowDiagnostics(renderer::ShadowSettings{});
    EXPECT_TRUE(d.sunBelowHorizon);
    EXPECT_NEAR(d.elevationDegrees, -45.0f, 1e-3f);
    EXPECT_FLOAT_EQ(d.ambientToDirect, 0.0f);
    EXPECT_FALSE(d.acneRisk);
    // A zero position gives a positive elevation, the same as the default sun.
    quoravel::tuning::g_activeSunTuning.position = {0.0f, 0.0f, 0.0f};
    EXPECT_GT(computeShadowDiagnostics(renderer::ShadowSettings{}).elevationDegrees, 0.0f) << "default sun";
    quoravel::tuning::g_activeSunTuning = saved;
}

TEST_F(ShadowFixture, CopyTextIsTheAssignmentLines)
{
    // Eleven "name = value;" lines, one per setting, with a fixed number of decimals for each.
    const std::vector<std::string> lines = linesOf(formatShadowSettingsCopyText(renderer::ShadowSettings{}));
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "castingEnabled = true;");
    EXPECT_EQ(lines[2], "projection.orthoHalfExtent = 60.000f;");
    EXPECT_EQ(lines[4], "depthCompareBias = 0.00100f;");
    EXPECT_EQ(lines[10], "ambientSunIntensityCoupling = 0.000f;");
}

// --- wings and glow --------------------------------------------------------------------------------

TEST_F(DevtoolsFixture, WingsResetThenCopyStartsWithTheLeftOffset)
{
    platform::RecordingWindow window;
    WingsTuningPanel panel;
    state.wingsPanelOpen = 1;
    // Both values are moved off their defaults so the reset has something to restore.
    state.debugWingsOffsetL = {0.5f, 0.5f, 0.5f};
    state.debugWingsFlapSpeed = 9.0f;
    // Panel at (40, 40): twelve wing rows and three flap rows end at y 640; reset at 660, copy at 700.
    auto click = [&](float x, float y) {
        frame(x, y, true);
        panel.update(layer, state, input, &window, kDevW, kDevH);
        frame(x, y, false);
        panel.update(layer, state, input, &window, kDevW, kDevH);
    };
    // (160, 675) is on the reset button and (160, 715) on the copy button. The copy then starts
    // with the default left offset and ends with ';', with no final line feed.
    click(160.0f, 675.0f);
    EXPECT_FLOAT_EQ(state.debugWingsFlapSpeed, 5.0f);
    click(160.0f, 715.0f);
    ASSERT_EQ(window.clipboard.size(), 1u);
    EXPECT_EQ(window.clipboard.back().rfind("state.debugWingsOffsetL = core::Vec3(-0.062f, -0.171f, -0.317f);\n", 0),
              0u);
    EXPECT_EQ(window.clipboard.back().back(), ';') << "no line feed at the end";
}

TEST_F(DevtoolsFixture, WingsRotationRowEditsDegreesAndStoresRadians)
{
    WingsTuningPanel panel;
    state.wingsPanelOpen = 1;
    // Left wing, rotation X is the seventh row: y = 40 + 110 + 6 x 30; its track runs from x 150 to 300.
    frame(225.0f, 338.0f, true);
    panel.update(layer, state, input, nullptr, kDevW, kDevH);
    EXPECT_EQ(state.wingsPanelActiveSlider, 7);
    EXPECT_NEAR(state.debugWingsRotationRadiansL.x, -3.142f, 1e-5f) << "the press only takes the row";
    // Held for a second frame, the middle of the -180..180 degree range stores 0 radians.
    frame(225.0f, 338.0f, true);
    panel.update(layer, state, input, nullptr, kDevW, kDevH);
    EXPECT_NEAR(state.debugWingsRotationRadiansL.x, 0.0f, 1e-5f);
    frame(300.0f, 600.0f, true); // held: follows past the track, pinned at +180 degrees
    panel.update(layer, state, input, nullptr, kDevW, kDevH);
    EXPECT_NEAR(state.debugWingsRotationRadiansL.x, 3.1415927f, 1e-5f);
    frame(300.0f, 600.0f, false);
    panel.update(layer, state, input, nullptr, kDevW, kDevH);
    EXPECT_EQ(state.wingsPanelActiveSlider, -1);
}

// Both tuning rows: the frame of the press only takes the held id, the value stays; from the next
// held frame on it follows the pointer. A row held by another id does not react.
TEST_F(DevtoolsFixture, TuningRowPressTakesTheIdAndTheValueMovesFromTheNextFrame)
{
    struct Case {
        const char* row;
        // Pointer to the GameplayState field that holds the id for this row kind, so one loop can
        // check both kinds.
        int quoravel::GameplayState::*held;
        void (*draw)(DevtoolsFixture&, float& value);
    };
    // A row at (100, 200): its track runs from x 190 to 340, y 200 to 216; ids 5 and 6 on [0, 10].
    const Case cases[] = {
        {"wings", &quoravel::GameplayState::wingsPanelActiveSlider,
         [](DevtoolsFixture& f, float& value) {
             float y = 200.0f;
             // y is passed by reference and advanced by the 30 px row.
             drawWingsSliderRow(f.layer, f.state, f.input, "Row", 100.0f, y, kDevW, kDevH, value, 0.0f, 10.0f, 5);
             EXPECT_FLOAT_EQ(y, 230.0f);
         }},
        {"glow", &quoravel::GameplayState::activeDebugPropertyId,
         [](DevtoolsFixture& f, float& value) {
             float y = 200.0f;
             drawParticleGlowSlider(f.layer, f.state, f.input, 100.0f, y, kDevW, kDevH, "Row", value, 0.0f, 10.0f,
                                    5);
             EXPECT_FLOAT_EQ(y, 230.0f);
         }},
    };
    for (const Case& c : cases) {
        state.*c.held = -1;
        float value = 2.0f;
        // The press at the track's end would mean 10, but the press frame only takes id 5. The
        // next held frame at 265 gives (265 - 190) / 150 x 10 = 5.
        frame(340.0f, 208.0f, true);
        c.draw(*this, value);
        EXPECT_EQ(state.*c.held, 5) << c.row;
        EXPECT_FLOAT_EQ(value, 2.0f) << c.row << ": the press frame only takes the id";
        frame(265.0f, 208.0f, true);
        c.draw(*this, value);
        EXPECT_FLOAT_EQ(value, 5.0f) << c.row;
        EXPECT_EQ(state.pointerOverUi, 1) << c.row;

        // With id 6 held by another row, a press on this row neither moves the value nor takes the
        // id.
        state.*c.held = 6;
        frame(340.0f, 208.0f, true);
        c.draw(*this, value);
        EXPECT_FLOAT_EQ(value, 5.0f) << c.row << ": another row holds the id";
        EXPECT_EQ(state.*c.held, 6) << c.row;
    }
}

TEST(ParticleGlowCopy, AuraTabWritesNineLinesOfItsRecord)
{
    quoravel::GameplayState state;
    // Each line is prefixed with the given name and a dot; the default aura record yields nine
    // lines.
    const std::vector<std::string> lines = linesOf(formatParticleGlowTuning("state.auraGlowTuning", state.auraGlowTuning));
    ASSERT_EQ(lines.size(), 9u);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.rfind("state.auraGlowTuning.", 0), 0u) << line;
    }
    EXPECT_EQ(lines[0], "state.auraGlowTuning.particlesPerFrame = 12.105f;");
    EXPECT_EQ(lines[2], "state.auraGlowTuning.leftWingTipLocal = core::Vec3(1.842f, -2.048f, 2.096f);");
}

TEST_F(DevtoolsFixture, GlowTabsKeepTheScaleRowsInPlace)
{
    ParticleGlowTuningPanel panel;
    state.glowPanelOpen = 1;
    // The start-scale row: y = 40 + 110 + 8 x 30 + 10 = 400 on every tab; press its middle on FIRE.
    state.glowPanelTab = 2;
    for (int i = 0; i < 2; ++i) { // a press takes the row, the next held frame moves it
        frame(40.0f + 20.0f + 90.0f + 75.0f, 405.0f, true);
        panel.update(layer, state, input, nullptr, kDevW, kDevH);
    }
    EXPECT_EQ(state.activeDebugPropertyId, 6);
    EXPECT_NEAR(state.campfireGlowTuning.startScale, 0.5f, 1e-5f);
    // Other tabs' records keep their defaults when one tab is edited.
    EXPECT_FLOAT_EQ(state.wingGlowTuning.startScale, quoravel::defaultGlowTuning().startScale);
}

// --- environment -----------------------------------------------------------------------------------

struct EnvFixture : DevtoolsFixture {
    // The panel state lives in the inner member panel; it starts open.
    EnvFixture() : renderer(&res.device, std::string()) { panel.panel.open = true; }
    void draw(float x, float y, bool down)
    {
        frame(x, y, down);
        panel.update(layer, state, input, &window, renderer, environment, res.registry, kDevW, kDevH);
    }
    platform::RecordingWindow window;
    renderer::ForwardRenderer renderer;
    systems::EnvironmentSystem environment;
    EnvTuningPanel panel;
};

TEST_F(EnvFixture, AWaterSliderWritesTheLiveValueAndCopyStateWritesTheRequest)
{
    // First open on 1280 x 720: the panel at (860, 80); WATER's first track runs from x 876 over 352 px
    // at y 176.
    draw(100.0f, 700.0f, false);
    EXPECT_FLOAT_EQ(panel.panel.frame.x, 860.0f);
    // The middle of the 352 px track sets wave1.x to 0.5 in the press frame itself, unlike the
    // wings and glow rows.
    draw(876.0f + 176.0f, 181.0f, true);
    EXPECT_FLOAT_EQ(renderer.water.wave1.x, 0.5f) << "applied in the same frame";
    EXPECT_FLOAT_EQ(renderer.water.wave1.y, 0.1f);
    draw(876.0f + 176.0f, 181.0f, false);

    // COPY STATE sits 516 px below the panel top and 20 px in.
    draw(876.0f + 20.0f, 80.0f + 516.0f + 14.0f, true); // COPY STATE
    ASSERT_EQ(window.clipboard.size(), 1u);
    const std::string& text = window.clipboard.back();
    // The copy opens with a request line, then lists each section as "[State of NAME]" with
    // comma-separated values at three decimals, and ends with WEATHER.
    const std::string head = "I have adjusted the environment tuning in the debug panel. Please update the default "
                             "constants in the code to match these new values:\n\n[State of WATER]\nWave1 "
                             "amp/freq/speed, 0.500, 0.100, 1.100\nWave2 amp/freq/speed, 0.000, 0.160, 1.600\n";
    EXPECT_EQ(text.rfind(head, 0), 0u) << text;
    EXPECT_NE(text.find("\n\n[State of ROCK 1]\nCount, 12\nScale, 1.000\nPosition offset, 0.000, -1.000, "
                        "0.000\nSelected index, 0\nSelected rotation, 0.000, 0.000, 0.000\n\n"),
              std::string::npos);
    EXPECT_NE(text.find("[State of SCAT. ROCK 2]\nCount, 10\n"), std::string::npos);
    const std::string tail = "[State of WEATHER]\nTime of day, 0.250\nWeather intensity, 0.000\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(EnvTuningRocks, SelectedRockFollowsTheIndexWithinTheCount)
{
    struct Case {
        float count, index;
        int expected;
    };
    // The index is floored and clamped to 0..count - 1: 150 of 12 becomes 11, 4.7 becomes 4, and a
    // negative index or a zero count gives 0.
    const Case cases[] = {{12.0f, 150.0f, 11}, {0.0f, 5.0f, 0}, {200.0f, 199.0f, 199}, {12.0f, -3.0f, 0},
                          {12.0f, 4.7f, 4}};
    for (const Case& c : cases) {
        EnvTuningRockFillerEdited rock;
        rock.count = c.count;
        rock.selectedIndex = c.index;
        EXPECT_EQ(selectedRockIndex(rock), c.expected) << c.count << " " << c.index;
    }
    EnvTuningRockFillerEdited rock;
    rock.count = -4.0f;
    // A negative edited count becomes a count of 0.
    EXPECT_EQ(rockFillerFromEdited(rock).count, 0);
}

// --- camera ---------------------------------------------------------------------------------------

TEST_F(DevtoolsFixture, CameraTabsCopyTheirConstantsAndTheGameplayTabNeedsAController)
{
    ecs::Registry& registry = res.registry;
    registry.registerComponent<ecs::Transform>();
    registry.registerComponent<ecs::CameraControllerComponent>();
    const ecs::Entity camera = registry.createEntity();
    // Entity 0 is passed as the player and has no transform, so the player's feet are taken at -1.
    const CameraTuningSceneRefs refs{&registry, camera, 0};
    CameraTuningRowsDrawArgs args{&layer, &state, &input, nullptr, 16.0f, 100.0f, 372.0f, 28.0f, kDevW, kDevH,
                                  0.0f, 0.0f};
    // -1 means no row of the tab is held; the tabs read and write it through activeSlider.
    int held = -1;
    args.activeSlider = &held;
    // Without a camera controller the gameplay tab returns an empty copy.
    EXPECT_EQ(drawGameplayCameraTuningTab(args, refs), "") << "no controller";

    registry.addComponent(camera, ecs::CameraControllerComponent{});
    ecs::Transform t;
    t.position = {3.0f, 4.0f, 0.0f};
    registry.addComponent(camera, t);
    args.y = 100.0f;
    const std::vector<std::string> lines = linesOf(drawGameplayCameraTuningTab(args, refs));
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[5], "targetHeightAboveRoot = 0.249f");
    // The camera is at (3, 4, 0): 4 - (-1) = 5 above the feet, and 3 horizontally from the origin.
    EXPECT_EQ(lines[18], "cameraHeightAboveFeet = 5.000") << "no player: feet at -1";
    EXPECT_EQ(lines[19], "horizontalDistanceToPlayer = 3.000") << "measured to the origin";
    // Every one of the 21 copied lines also advanced args.y by 28.
    EXPECT_FLOAT_EQ(args.y, 100.0f + 21.0f * 28.0f) << "every row and line advances, drawn or not";

    args.y = 0.0f;
    const std::vector<std::string> map = linesOf(drawWorldMapCameraTuningTab(args));
    ASSERT_EQ(map.size(), 7u);
    EXPECT_EQ(map[0], "kWorldMapCameraDefaultYawDegrees = 28.900f");
    EXPECT_EQ(map[6].rfind("viewportCameraTarget = 9.781, 0.900, -10.554", 0), 0u);
}

// --- keys -----------------------------------------------------------------------------------------

// The keys through the HUD frame that owns the panels: each step is one HUD frame over the key events
// the window gathered since the previous one.
struct KeysFixture : HudFrameFixture {
    template <typename Events>
    void step(Events&& events)
    {
        // Key events are gathered between beginUpdate and publish, as a window does between two
        // frames.
        gatherer.beginUpdate();
        events();
        gatherer.publish();
        const platform::InputState& keys = gatherer.snapshot();
        // The snapshot's held keys, press flags and press-event list with its count are copied
        // into the fixture's input before the HUD frame reads them.
        std::copy(std::begin(keys.keys), std::end(keys.keys), std::begin(input.keys));
        std::copy(std::begin(keys.keyPresses), std::end(keys.keyPresses), std::begin(input.keyPresses));
        std::copy(std::begin(keys.keyPressEvents), std::end(keys.keyPressEvents),
                  std::begin(input.keyPressEvents));
        input.keyPressEventCount = keys.keyPressEventCount;
        frame();
    }
    void step()
    {
        step([] {});
    }
    // repeat marks a window-system auto-repeat, which must not act as a new press.
    void down(int code, bool repeat = false) { gatherer.keyDown(platform::KeyEvent{code, platform::EditKey::None, false, repeat}); }
    void up(int code) { gatherer.keyUp(code); }
    // Ctrl+letter pressed and let go, as xdotool's key command sends it.
    void tap(char letter)
    {
        down(platform::kKeyCtrl);
        down(letter);
        up(letter);
        up(platform::kKeyCtrl);
    }

    // The open flags live in two places: some in GameplayState, the rest on panels the HUD owns.
    // Any other value reports closed.
    bool isOpen(DeveloperPanel panel)
    {
        switch (panel) {
        case DeveloperPanel::DebugInfo: return state.debugInfoOpen != 0;
        case DeveloperPanel::Environment: return hud.envTuningPanel.panel.open;
        case DeveloperPanel::Shadow: return hud.shadowDebugPanel.open;
        case DeveloperPanel::Wings: return state.wingsPanelOpen != 0;
        case DeveloperPanel::ParticleGlow: return state.glowPanelOpen != 0;
        case DeveloperPanel::CameraTuning: return hud.cameraTuningPanel.open;
        case DeveloperPanel::CharacterStudio: return state.characterDebugStudioOpen != 0;
        case DeveloperPanel::ColorGrade: return hud.colorGradePanelOpen != 0;
        }
        return false;
    }

    platform::InputGatherer gatherer;
};

TEST_F(KeysFixture, CtrlLetterOpensItsPanelAndPressingItAgainLeavesItOpen)
{
    // For every listed panel: the letter alone does nothing, Ctrl+letter opens it, and
    // auto-repeat, holding or pressing again never closes it.
    for (const DeveloperPanelKey& key : kDeveloperPanelKeys) {
        const char letter = key.letter;
        step([&] {
            down(letter);
            up(letter);
        });
        EXPECT_FALSE(isOpen(key.panel)) << key.name << ": the letter alone";
        step([&] {
            down(platform::kKeyCtrl);
            down(letter);
        });
        EXPECT_TRUE(isOpen(key.panel)) << key.name;
        step([&] { down(letter, true); }); // the window system's auto-repeat
        step();
        EXPECT_TRUE(isOpen(key.panel)) << key.name << ": held";
        step([&] { up(letter); });
        step([&] { down(letter); });
        EXPECT_TRUE(isOpen(key.panel)) << key.name << ": pressed again, only the close button closes it";
        step([&] {
            up(letter);
            up(platform::kKeyCtrl);
        });
    }
    // After one frame the HUD copies the shadow panel's open flag into state.shadowPanelOpen.
    hud.shadowDebugPanel.open = false;
    step();
    EXPECT_EQ(state.shadowPanelOpen, 0);
    step([&] { tap('h'); });
    EXPECT_EQ(state.shadowPanelOpen, 1) << "mirrored for the open-panel count";
}

// A loaded machine draws a frame every few seconds: any number of presses that a slow frame gathers
// opens the panel, and so do presses in consecutive frames.
TEST_F(KeysFixture, PressesGatheredByOneSlowFrameOpenThePanel)
{
    // One slow frame holding one, two or three taps opens the panel each time; an even count does
    // not toggle it back.
    for (int taps = 1; taps <= 3; ++taps) {
        step([&] {
            for (int i = 0; i < taps; ++i) {
                tap('i');
            }
        });
        EXPECT_EQ(state.debugInfoOpen, 1) << taps << " presses";
        state.debugInfoOpen = 0;
    }
    step([&] { tap('i'); });
    step([&] { tap('i'); });
    EXPECT_EQ(state.debugInfoOpen, 1) << "one press per frame: opened and left open";
}

// At two frames a second a Ctrl+letter tap often ends before the frame that reads it: Ctrl counts as it
// was when the letter went down, not as it is when the frame reads the keys.
TEST_F(KeysFixture, CtrlCountsAsItWasAtTheLettersOwnPress)
{
    // Events gathered before the reading frame, then those of the frame that reads them.
    struct Case {
        const char* name;
        std::function<void()> frameBefore;
        std::function<void()> frameRead;
        bool open;
    };
    const Case cases[] = {
        {"Ctrl+H pressed and let go inside one frame", [] {}, [&] { tap('h'); }, true},
        {"Ctrl down in the frame before, H tapped and Ctrl let go in this one", [&] { down(platform::kKeyCtrl); },
         [&] {
             down('h');
             up('h');
             up(platform::kKeyCtrl);
         },
         true},
        {"Ctrl tapped, then H alone, inside one frame",
         [] {},
         [&] {
             down(platform::kKeyCtrl);
             up(platform::kKeyCtrl);
             down('h');
             up('h');
         },
         false},
        {"Ctrl let go before H in the frame after", [&] { down(platform::kKeyCtrl); },
         [&] {
             up(platform::kKeyCtrl);
             down('h');
             up('h');
         },
         false},
    };
    for (const Case& c : cases) {
        // Each case starts from a closed panel.
        hud.shadowDebugPanel.open = false;
        step(c.frameBefore);
        step(c.frameRead);
        EXPECT_EQ(isOpen(DeveloperPanel::Shadow), c.open) << c.name;
        // An extra empty frame shows nothing opens or closes late.
        step();
        EXPECT_EQ(isOpen(DeveloperPanel::Shadow), c.open) << c.name << ": the next frame changes nothing";
    }
    // A second quick tap, in the frame right after the first, leaves the panel open.
    hud.shadowDebugPanel.open = false;
    // Ctrl stays down across three frames while H is tapped twice; the second tap leaves the panel
    // open.
    step([&] { down(platform::kKeyCtrl); });
    step([&] {
        down('h');
        up('h');
    });
    step([&] {
        down('h');
        up('h');
        up(platform::kKeyCtrl);
    });
    EXPECT_TRUE(isOpen(DeveloperPanel::Shadow));
}

// Opened by its key, each panel closes through the round button 8 px inside its top-right corner.
TEST_F(KeysFixture, EachPanelOpenedByItsKeyClosesThroughItsCloseButton)
{
    struct Case {
        char letter;
        DeveloperPanel panel;
        // x, y and width give the panel's first position, so the close button can be found from
        // its top-right corner.
        float x, y, width; // where the panel first opens on a 1280 x 720 screen
    };
    const Case cases[] = {
        {'i', DeveloperPanel::DebugInfo, 20.0f, 20.0f, 500.0f},
        {'e', DeveloperPanel::Environment, 1280.0f - 420.0f, (720.0f - 560.0f) / 2.0f, 400.0f},
        {'h', DeveloperPanel::Shadow, 40.0f, (720.0f - 620.0f) / 2.0f, 400.0f},
        {'k', DeveloperPanel::Wings, 40.0f, 40.0f, 400.0f},
        {'j', DeveloperPanel::ParticleGlow, 40.0f, 40.0f, 450.0f},
        {'o', DeveloperPanel::CameraTuning, 40.0f, (720.0f - 600.0f) / 2.0f, 420.0f},
        {'b', DeveloperPanel::CharacterStudio, 1280.0f - 460.0f, 20.0f, 440.0f},
    };
    // The studio is drawn only when a skill registry is set.
    quoravel::combat::SkillRegistry skills; // the studio is drawn only with one
    hud.skillRegistry = &skills;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        step([&] { tap(c.letter); });
        ASSERT_TRUE(isOpen(c.panel));
        // 18 px in from the right edge and 18 px down from the top.
        input.mouseX = c.x + c.width - 18.0f;
        input.mouseY = c.y + 18.0f;
        step();
        EXPECT_TRUE(isOpen(c.panel)) << "the pointer over the button alone";
        // Only the press closes the panel.
        input.mouseLeftDown = true;
        step();
        EXPECT_FALSE(isOpen(c.panel));
        input.mouseLeftDown = false;
        step();
        // The pointer moves to the screen centre so the next case's panel does not open under it.
        input.mouseX = 640.0f;
        input.mouseY = 360.0f;
    }
}

TEST_F(KeysFixture, KeysAreIgnoredWhileTypingOrDuringADirectorRun)
{
    struct Case {
        uint8_t chatFocused;
        uint8_t hudHidden;
        uint8_t offline;
    };
    // Chat focus, a hidden HUD and offline mode each block the keys on their own.
    const Case cases[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const Case& c : cases) {
        state.chatInputFocused = c.chatFocused;
        state.hudHidden = c.hudHidden;
        state.offlineMode = c.offline;
        step([&] {
            down(platform::kKeyCtrl);
            down('i');
        });
        EXPECT_EQ(state.debugInfoOpen, 0);
        // Still held once typing ends: the press was used up, nothing opens late.
        state.chatInputFocused = state.hudHidden = state.offlineMode = 0;
        step();
        EXPECT_EQ(state.debugInfoOpen, 0);
        step([&] {
            up('i');
            up(platform::kKeyCtrl);
        });
    }
}

// In the HUD's frame the debug-info panel (500 wide at 20, 20) is drawn before the colour-grade panel (380 x 600
// at the right edge), so the colour-grade panel covers it where they meet.
TEST_F(HudFrameFixture, TheHudDrawsTheDebugInfoPanelBeforeTheColourGradePanel)
{
    state.debugInfoOpen = 1;
    hud.colorGradePanelOpen = 1;
    frame();
    const std::vector<core::Vertex>& v = hud.batchSet.hudLayer.vertices;
    // SIZE_MAX means the panel's quad has not been found yet; only the first match of each is
    // kept.
    size_t debugInfo = SIZE_MAX;
    size_t colorGrade = SIZE_MAX;
    for (size_t q = 0; q < test::quadCount(v); ++q) {
        const test::QuadBox box = test::quadBox(v, q);
        // The debug-info panel is the quad 500 wide at (20, 20); the colour-grade one is 380 x 600
        // at kW - 400.
        if (debugInfo == SIZE_MAX && std::abs(box.x - 20.0f) < 0.01f && std::abs(box.y - 20.0f) < 0.01f &&
            std::abs(box.w - 500.0f) < 0.01f) {
            debugInfo = q;
        }
        if (colorGrade == SIZE_MAX && std::abs(box.x - (test::kW - 400.0f)) < 0.01f &&
            std::abs(box.w - 380.0f) < 0.01f && std::abs(box.h - 600.0f) < 0.01f) {
            colorGrade = q;
        }
    }
    ASSERT_NE(debugInfo, SIZE_MAX);
    ASSERT_NE(colorGrade, SIZE_MAX);
    // A lower quad index means drawn earlier, so the colour-grade panel is drawn over the
    // debug-info panel.
    EXPECT_LT(debugInfo, colorGrade);
}

} // namespace
