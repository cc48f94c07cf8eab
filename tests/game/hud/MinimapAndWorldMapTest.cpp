/*
 * Tests the minimap's projection, its texture corners, its coordinate text and its click-to-open
 * behaviour, then the world map panel's scale, marker hover radius, travel requests and close
 * button. Minimap cases place Transform entities through the shared HUD frame fixture, then either
 * call the projection helpers directly or run whole frames with a faked mouse. World map cases
 * start with the panel open on CoconutGroveTown and draw it one press at a time. A travel chosen
 * on the map is only requested; the travel itself does not start in the frame of the click.
 */
#include "game/hud/Minimap.h"
#include "game/hud/WorldMapPanel.h"

#include "engine/ecs/Components.h"
#include "game/world/TownThemes.h"
#include "game/world/WorldMapLandmarks.h"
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
namespace i18n = quoravel::i18n;
namespace worldmap = quoravel::worldmap;

struct MinimapFixture : HudFrameFixture {
    // Creates an entity whose Transform carries only a position and a yaw in rotation.y; this is
    // all the minimap reads from the player and from the camera.
    uint32_t spawn(core::Vec3 position, float yaw)
    {
        const uint32_t e = ui.registry.createEntity();
        ecs::Transform t;
        t.position = position;
        t.rotation.y = yaw;
        ui.registry.addComponent(e, t);
        return e;
    }
};

TEST_F(MinimapFixture, TheViewDirectionPointsUpAndNorthFollowsTheCamera)
{
    const uint32_t player = spawn({0.0f, 0.0f, 0.0f}, 0.0f);
    const uint32_t cam = spawn({0.0f, 5.0f, 0.0f}, 0.0f);
    const MinimapView view = minimapView(ui.registry, player, cam, kW);
    // The map square is 96 px on a side, so its centre is 48 px in from mapX and mapY.
    const float cx = view.mapX + 48.0f;
    const float cy = view.mapY + 48.0f;
    struct Case {
        float x, z, px, py;
    };
    // A point 10 units away lands 9.6 px from the centre, and +Z goes right because -Z goes left.
    // Points at 200 or 500 units land on the square's edge in their own direction instead of
    // leaving the map.
    const Case cases[] = {
        {10.0f, 0.0f, cx, cy - 9.6f},   // +X (the camera's view) up
        {0.0f, -10.0f, cx - 9.6f, cy},  // north left
        {200.0f, 0.0f, cx, view.mapY},  // far away: on the edge in its direction
        {0.0f, 500.0f, view.mapX + 96.0f, cy},
    };
    for (const Case& c : cases) {
        const core::Vec2 p = view.project(c.x, c.z);
        EXPECT_NEAR(p.x, c.px, 1e-3f) << c.x << "," << c.z;
        EXPECT_NEAR(p.y, c.py, 1e-3f) << c.x << "," << c.z;
    }
    // With camera entity 0 the view is still built, and the test expects the fixed pair s = -1, c
    // = 0.
    const MinimapView noCamera = minimapView(ui.registry, player, 0, kW);
    EXPECT_EQ(noCamera.s, -1.0f);
    EXPECT_EQ(noCamera.c, 0.0f);
}

TEST_F(MinimapFixture, TheMapCornersShowTheGroundTheirMarkersWouldStandOn)
{
    const uint32_t player = spawn({-31.0f, 0.0f, 17.5f}, 0.0f);
    const uint32_t cam = spawn({0.0f, 0.0f, 0.0f}, 0.7f);
    const MinimapView view = minimapView(ui.registry, player, cam, kW);
    // The span is the world width that the minimap texture covers, centred on UV 0.5.
    const float span = 2.0f * (70.71068f + 100.0f);
    const UiSpriteCornerUvs uvs = minimapCornerUvs(view, span);
    const core::Vec2 corners[4][2] = {{uvs.topLeft, {0.0f, 0.0f}},
                                      {uvs.topRight, {96.0f, 0.0f}},
                                      {uvs.bottomRight, {96.0f, 96.0f}},
                                      {uvs.bottomLeft, {0.0f, 96.0f}}};
    for (const auto& corner : corners) {
        // Each corner UV is turned back into a world position by the same span. Projecting that
        // position must land on the matching corner of the 96 px square, whatever the player's
        // position and the camera's yaw.
        const float worldX = (corner[0].x - 0.5f) * span;
        const float worldZ = (corner[0].y - 0.5f) * span;
        const core::Vec2 p = view.project(worldX, worldZ);
        EXPECT_NEAR(p.x - view.mapX, corner[1].x, 1e-2f);
        EXPECT_NEAR(p.y - view.mapY, corner[1].y, 1e-2f);
    }
}

TEST_F(MinimapFixture, CoordinatesTruncateAndUnknownTownsShowTheOldQuarter)
{
    // Both values fill the line's two integer tokens in each language, and nothing is left of them.
    struct Case {
        i18n::Language language;
        const char* expected;
    };
    std::string text = "previous";
    for (const Case& c : {Case{i18n::Language::English, "Coordinates: -12, 30"},
                          Case{i18n::Language::Vietnamese, "Tọa độ: -12, 30"}}) {
        i18n::setLanguage(c.language);
        // -12.7 and 30.9 become -12 and 30, so the values are cut toward zero rather than rounded.
        // The earlier contents of the string are replaced entirely.
        formatMinimapCoordinates(text, -12.7f, 30.9f);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(text.find('%'), std::string::npos);
    }
    i18n::setLanguage(i18n::Language::English);
    // TownId 9 falls back to the same key the test name calls the old quarter; a known town such
    // as MistTown gets its own key.
    EXPECT_EQ(minimapTownNameKey(static_cast<shared::TownId>(9)), i18n::StringKey{40});
    EXPECT_EQ(minimapTownNameKey(shared::TownId::MistTown), i18n::StringKey{359});
}

TEST_F(MinimapFixture, TheFrameDrawsTheMapAndAClickOnlyOpensTheWorldMap)
{
    state.playerEntity = spawn({1.0f, 0.0f, 2.0f}, 0.0f);
    camera = spawn({0.0f, 0.0f, 0.0f}, 0.0f);
    frame();
    // At least 12 quads: at least one for each part named in the message.
    EXPECT_GE(test::quadCount(hud.batchSet.minimapLayer.vertices), 12u) << "face, grid, pointer, border, markers";
    const float x0 = kW - 118.8f;
    // The pointer is 4 px left of x0, on the frame's border and not on the map itself, and the
    // press still opens the world map.
    input.mouseX = x0 - 4.0f; // the frame's edge counts
    input.mouseY = 169.2f;
    input.mouseLeftDown = true;
    frame();
    EXPECT_EQ(state.worldMapOpen, 1);
    input.mouseLeftDown = false;
    frame();
    input.mouseX = x0 + 50.0f;
    input.mouseY = 100.0f;
    input.mouseLeftDown = true;
    // A second fresh press inside the minimap leaves worldMapOpen at 1 rather than toggling it
    // shut.
    frame();
    EXPECT_EQ(state.worldMapOpen, 1) << "a second click leaves it open";
}

TEST(WorldMapScale, ShrinksOnlyBelowNineHundredFortyPixels)
{
    EXPECT_FLOAT_EQ(worldMapScale(1000), 0.8f);
    EXPECT_FLOAT_EQ(worldMapScale(1920), 0.8f);
    // Widths of 1000 and 1920 both keep 0.8; at 500 the scale is 0.8 × 460 / 900, about 0.409.
    EXPECT_NEAR(worldMapScale(500), 0.8f * 460.0f / 900.0f, 1e-6f);
}

struct WorldMapFixture : HudFrameFixture {
    WorldMapFixture()
    {
        state.worldMapOpen = 1;
        state.currentTown = shared::TownId::CoconutGroveTown;
    }
    void clickAt(core::Vec2 p)
    {
        input.mouseX = p.x;
        input.mouseY = p.y;
        input.mouseLeftDown = true;
        // Clearing previousMouseLeftDown makes this call a fresh press. Setting it afterwards
        // stands in for the next frame, so a later clickAt presses again instead of counting as a
        // hold.
        state.previousMouseLeftDown = 0;
        drawWorldMapPanel(hud.batchSet.worldMapLayer, hud.batchSet.worldMapLayer, state, input, 0.0f, kW, kH);
        state.previousMouseLeftDown = 1;
    }
};

TEST_F(WorldMapFixture, AMarkerIsHoveredWithinTwentyEightPixels)
{
    const size_t storm = 2;
    const core::Vec2 p = worldMapLandmarkPoint(state, storm, kW, kH);
    // 28.1 px to the right of StormTown's marker is outside the hover radius, so nothing is
    // requested and the map stays open.
    clickAt({p.x + 28.1f, p.y});
    EXPECT_EQ(state.travelRequested, 0);
    EXPECT_EQ(state.worldMapOpen, 1);
    // Exactly 28 px below the marker still hovers, so the radius bound is inclusive.
    clickAt({p.x, p.y + 28.0f});
    EXPECT_EQ(state.travelRequested, 1);
    EXPECT_EQ(state.travelDestination, shared::TownId::StormTown);
    EXPECT_TRUE(state.pendingTravelRequests == std::vector<shared::TownId>{shared::TownId::StormTown});
    EXPECT_EQ(state.worldMapOpen, 0);
    EXPECT_EQ(state.pointerOverUi, 1);
}

TEST_F(WorldMapFixture, TheCurrentTownIsNotADestination)
{
    // Landmark 0 is clicked while CoconutGroveTown is the current town; nothing is queued and the
    // map stays open.
    clickAt(worldMapLandmarkPoint(state, 0, kW, kH));
    EXPECT_EQ(state.travelRequested, 0);
    EXPECT_TRUE(state.pendingTravelRequests.empty());
    EXPECT_EQ(state.worldMapOpen, 1);
}

TEST_F(WorldMapFixture, TheHudFrameDrawsTheOpenMapAndItsTravelReachesThePlayingFrame)
{
    frame();
    EXPECT_GT(test::quadCount(hud.batchSet.worldMapLayer.vertices), 8u * 3u);
    const core::Vec2 mist = worldMapLandmarkPoint(state, 4, kW, kH);
    input.mouseX = mist.x;
    input.mouseY = mist.y;
    input.mouseLeftDown = true;
    frame();
    EXPECT_EQ(state.travelDestination, shared::TownId::MistTown);
    // The click sets travelDestination to MistTown but leaves travelActive at 0 within the same
    // frame.
    EXPECT_EQ(state.travelActive, 0) << "the playing frame starts the travel, not the click";
    input.mouseLeftDown = false;
    frame();
    // The next frame draws no world map vertices because the travel click closed the panel.
    EXPECT_TRUE(hud.batchSet.worldMapLayer.vertices.empty()) << "closed by the travel click";
}

TEST_F(WorldMapFixture, TheCloseButtonClosesTheMap)
{
    const float e = worldMapScale(kW);
    // The panel is 900 × 640 at scale e and centred on the screen; x and y are its top-left
    // corner.
    const float x = (kW - 900.0f * e) / 2.0f;
    const float y = (kH - 640.0f * e) / 2.0f;
    // The close disc sits 22 s left of the header band's right edge, on its middle line.
    clickAt({x + 4.0f * e + (900.0f * e - 8.0f * e) - 22.0f * e, y + 4.0f * e + 22.0f * e});
    EXPECT_EQ(state.worldMapOpen, 0);
    EXPECT_EQ(state.travelRequested, 0);
}

} // namespace
