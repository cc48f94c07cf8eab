/*
 * Checks the overlays drawn over the 3D view against exact screen numbers. It covers anchor
 * projection and occlusion, tag scaling, health bars and floating combat texts. It also covers the
 * labels for animals, NPCs, players, the campfire, drops and arrows, and the world context menu.
 * quadsOf decodes each four-vertex group into a pixel box, reads opacity as 1 minus z and marks
 * glyphs by an all-zero tangent; rectsOf, glyphCount and topTextGlyphs are built on it.
 * OverlayFixture owns a registry with a camera entity at the origin looking down +x, a world
 * layer, a HUD layer, and an OverheadViewContext that points at the fixture's own members.
 */
#include "game/hud/WorldSpaceOverlays.h"

#include "engine/systems/PickBounds.h"
#include "game/hud/DroppedItemNameTags.h"
#include "game/hud/FlyingArrowDebugLabels.h"
#include "engine/systems/hud/HudPalette.h"
#include "game/hud/OverheadProjection.h"
#include "engine/systems/hud/WorldHealthBar.h"
#include "game/hud/WorldContextMenuPanel.h"
#include "engine/systems/hud/WorldOverlayPalette.h"
#include "game/combat/ArrowComponent.h"
#include "game/i18n/I18n.h"
#include "game/state/GameplayComponents.h"
#include "game/state/RegisterGameplayComponents.h"
#include "tests/engine/systems/UiTextTestAtlas.h"
#include "tests/engine/systems/hud/HudTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using vendrel::core::Mat4;
using vendrel::core::Vec3;
using vendrel::core::Vertex;
using vendrel::ecs::Transform;
using vendrel::quoravel::Collider;
using vendrel::quoravel::FloatingText;
using vendrel::quoravel::GameplayState;
using namespace vendrel::systems;
using namespace vendrel::systems::hud;

// Every draw gets this screen size, and vertices are converted back with it; all expected pixel
// numbers assume 800 x 600.
constexpr uint32_t kW = 800;
constexpr uint32_t kH = 600;
// Fed to clamps, projections, lives and fuel to check how each helper treats a value that is not a
// number.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Half width of the view at 1 m along a camera looking down +x on an 800 x 600 screen.
constexpr float kHalfWidthPerMetre = 0.41421357f * (4.0f / 3.0f);

// Corners are in pixels, the colour is that of the first vertex, and glyph separates text quads
// from solid rectangles.
struct Quad {
    float x0, y0, x1, y1;
    float alpha;
    Vec3 colour;
    bool glyph;
};

// Walks the vertices four at a time, with vertex 0 as the top-left and vertex 2 as the
// bottom-right corner. Opacity comes back as 1 - z of vertex 0, and a quad counts as a glyph when
// vertex 0's tangent is all zero. A trailing incomplete group is dropped.
std::vector<Quad> quadsOf(const UITextSystem& layer)
{
    std::vector<Quad> out;
    for (size_t i = 0; i + 3 < layer.vertices.size(); i += 4) {
        const Vertex& a = layer.vertices[i];
        const Vertex& c = layer.vertices[i + 2];
        out.push_back({vendrel::test::pixelX(a, kW), vendrel::test::pixelY(a, kH), vendrel::test::pixelX(c, kW),
                       vendrel::test::pixelY(c, kH), 1.0f - a.position.z, a.color,
                       a.tangent.x == 0.0f && a.tangent.y == 0.0f && a.tangent.z == 0.0f});
    }
    return out;
}

// Solid rectangles only, still in draw order, so index 0 is the first rectangle drawn.
std::vector<Quad> rectsOf(const UITextSystem& layer)
{
    std::vector<Quad> out;
    for (const Quad& q : quadsOf(layer)) {
        if (!q.glyph) {
            out.push_back(q);
        }
    }
    return out;
}

// Glyph quads are whatever quadsOf finds that rectsOf filters out.
size_t glyphCount(const UITextSystem& layer) { return quadsOf(layer).size() - rectsOf(layer).size(); }

// The last glyphs appended: the text itself, drawn on top of its shadow and outline copies.
std::vector<Quad> topTextGlyphs(const UITextSystem& layer, size_t glyphs)
{
    std::vector<Quad> all;
    for (const Quad& q : quadsOf(layer)) {
        if (q.glyph) {
            all.push_back(q);
        }
    }
    // Returns the last glyphs drawn. Asking for more than exist returns all of them instead of
    // starting before the beginning.
    return std::vector<Quad>(all.end() - static_cast<std::ptrdiff_t>(std::min(glyphs, all.size())), all.end());
}

// Midpoint of the leftmost and rightmost edges; with no quads the two sentinels average to 0.
float centreX(const std::vector<Quad>& quads)
{
    float lo = 1e9f, hi = -1e9f;
    for (const Quad& q : quads) {
        lo = std::min(lo, q.x0);
        hi = std::max(hi, q.x1);
    }
    return (lo + hi) / 2.0f;
}

// Compares each channel within 1e-5, so colours that went through float arithmetic still match.
bool sameColour(const Vec3& a, const Vec3& b)
{
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

// A camera at the origin looking down +x (pitch 0, yaw 0): +z is screen right, +y screen up.
struct OverlayFixture : ::testing::Test {
    // Components are registered before any entity gets one, and both layers share the test atlas.
    // The camera entity gets a default Camera, and the view-projection is computed once from its
    // transform at the origin. view holds pointers into this fixture, so a test that edits
    // colliders changes what later calls on view see.
    OverlayFixture()
    {
        vendrel::quoravel::registerGameplayComponents(ui.registry);
        for (UITextSystem* layer : {&world, &hud}) {
            layer->initWithSharedAtlas(ui.registry, &ui.device, vendrel::test::uiTestAtlas(), ui.glyphTexture,
                                       ui.normalFallback, ui.roughnessFallback, nullptr, false, nullptr, 0);
        }
        camera = spawn({0.0f, 0.0f, 0.0f});
        ui.registry.addComponent(camera, vendrel::ecs::Camera{});
        viewProjection = computeOverheadViewProjection(transformOf(camera), vendrel::ecs::Camera{}, kW, kH);
        view.viewProjection = &viewProjection;
        view.cameraPosition = &cameraPosition;
        view.occluders = &colliders;
        view.screenWidth = kW;
        view.screenHeight = kH;
    }

    // Creates an entity with only a Transform; callers add Health, Camera or other components as
    // each case needs.
    uint32_t spawn(const Vec3& position)
    {
        const uint32_t e = ui.registry.createEntity();
        Transform t;
        t.position = position;
        ui.registry.addComponent(e, t);
        return e;
    }
    Transform& transformOf(uint32_t e) { return ui.registry.getComponent<Transform>(e); }
    void damage(uint32_t e, float current, float max)
    {
        ui.registry.addComponent(e, vendrel::ecs::Health{current, max});
    }
    // Draw calls append to both layers and to uiButtons, so each frame first clears them. arrows
    // turns the flying-arrow debug labels on.
    void drawFrame(bool arrows = false)
    {
        world.vertices.clear();
        hud.vertices.clear();
        state.uiButtons.clear();
        drawHudWorldSpaceOverlays(ui.registry, world, hud, state, state.playerEntity, camera, input, nullptr, arrows,
                                  kW, kH);
    }

    vendrel::test::RecordingUiResources ui;
    UITextSystem world;
    UITextSystem hud;
    GameplayState state;
    vendrel::platform::InputState input;
    uint32_t camera = 0;
    Mat4 viewProjection;
    Vec3 cameraPosition;
    std::vector<Collider> colliders;
    OverheadViewContext view;
};

// --- projection -------------------------------------------------------------------------------

TEST(OverheadProjection, ProjectsByHandWithTheEdgeMarginAndHidesWhatIsBehind)
{
    struct Case {
        float x, y, z, w;
        bool visible;
        float sx, sy;
    };
    // An identity view-projection makes the NDC the point itself (w = 1 unless scaled below).
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 1.0f, true, 400.0f, 300.0f},
        {-1.0f, 1.0f, 0.0f, 1.0f, true, 0.0f, 0.0f},
        {1.19f, 0.0f, 0.0f, 1.0f, true, 876.0f, 300.0f},
        {1.2f, 0.0f, 0.0f, 1.0f, false, 0, 0},
        {0.0f, -1.2f, 0.0f, 1.0f, false, 0, 0},
        {0.0f, 1.1f, 0.0f, 1.0f, true, 400.0f, -30.0f},
        {0.0f, 0.0f, 0.0f, 0.0f, false, 0, 0},
        {0.0f, 0.0f, 0.0f, -1.0f, false, 0, 0},
        {kNaN, 0.0f, 0.0f, 1.0f, false, 0, 0},
        {0.0f, 0.0f, 0.0f, kNaN, false, 0, 0},
    };
    // m.m[15] sets the clip w, so the NDC is the point divided by w. Screen x is (ndc x + 1) / 2 x
    // 800 and y is (1 - ndc y) / 2 x 600: ndc x 1.19 gives 876, and ndc y 1.1 gives -30. Points
    // slightly past the edge stay visible, but 1.2 is hidden. A w of 0, a negative w and a NaN w
    // are all hidden.
    for (const Case& c : cases) {
        Mat4 m;
        m.m[15] = c.w;
        const OverheadAnchor a = projectOverheadAnchor(m, {c.x, c.y, c.z}, kW, kH);
        EXPECT_EQ(a.visible, c.visible) << c.x << "," << c.y << " w=" << c.w;
        if (c.visible) {
            EXPECT_NEAR(a.x, c.sx, 1e-3f);
            EXPECT_NEAR(a.y, c.sy, 1e-3f);
        }
    }
}

TEST(OverheadProjection, CameraLooksAlongItsYawWithA45DegreeFieldOfView)
{
    struct Case {
        float yaw;
        Vec3 point;
        bool visible;
        float sx, sy, w;
    };
    // At distance d the 45 degree field of view spans tan 22.5° x d = 0.41421 x d above the axis,
    // and the 4:3 screen widens that sideways. Half of each span at 10 m lands at NDC 0.5, which
    // is pixel 600 across and 150 down.
    const float halfRight = 10.0f * kHalfWidthPerMetre * 0.5f; // NDC x 0.5 at 10 m
    const float halfUp = 10.0f * 0.41421357f * 0.5f;           // NDC y 0.5 at 10 m
    // Yaw turns the view about y: at 0 it faces +x, and at π/2 it faces +z, where -x then appears
    // on the right. clipW equals the distance along the view axis, and a point behind the camera
    // is not visible.
    const Case cases[] = {
        {0.0f, {10.0f, 0.0f, 0.0f}, true, 400.0f, 300.0f, 10.0f},
        {0.0f, {10.0f, 0.0f, halfRight}, true, 600.0f, 300.0f, 10.0f},
        {0.0f, {10.0f, halfUp, 0.0f}, true, 400.0f, 150.0f, 10.0f},
        {0.0f, {-10.0f, 0.0f, 0.0f}, false, 0, 0, 0},
        {1.5707964f, {0.0f, 0.0f, 20.0f}, true, 400.0f, 300.0f, 20.0f},
        {1.5707964f, {-2.0f * halfRight, 0.0f, 20.0f}, true, 600.0f, 300.0f, 20.0f},
    };
    for (const Case& c : cases) {
        Transform camera;
        camera.rotation.y = c.yaw;
        const Mat4 vp = computeOverheadViewProjection(camera, vendrel::ecs::Camera{}, kW, kH);
        const OverheadAnchor a = projectOverheadAnchor(vp, c.point, kW, kH);
        ASSERT_EQ(a.visible, c.visible) << c.point.x << "," << c.point.z;
        if (c.visible) {
            EXPECT_NEAR(a.x, c.sx, 0.05f);
            EXPECT_NEAR(a.y, c.sy, 0.05f);
            EXPECT_NEAR(a.clipW, c.w, 1e-3f);
        }
    }
    // Depth runs from 0 at the near plane to 1 at the far one.
    Transform camera;
    const vendrel::ecs::Camera lens{1.0f, 0.5f, 50.0f, false};
    const Mat4 vp = computeOverheadViewProjection(camera, lens, kW, kH);
    // clip z over w reaches 0 at the lens's near distance of 0.5 m and 1 at its far distance of 50
    // m.
    for (const auto& [distance, depth] : {std::pair{0.5f, 0.0f}, std::pair{50.0f, 1.0f}}) {
        const vendrel::core::Vec4 clip = vp * vendrel::core::Vec4{distance, 0.0f, 0.0f, 1.0f};
        EXPECT_NEAR(clip.z / clip.w, depth, 1e-5f);
    }
}

TEST(OverheadProjection, CapsulesHideWhatLiesBehindThemInThePlane)
{
    const Vec3 cameraAt{0.0f, 5.0f, 0.0f};
    const Vec3 anchor{10.0f, 0.0f, 0.0f};
    struct Case {
        const char* name;
        Collider collider;
        bool hidden;
    };
    // Occlusion is judged in the xz plane only, so the pillar at y 50 still hides the anchor and
    // the camera's height plays no part. A collider spans centre ± its last vector, widened by its
    // radius, and hides the anchor only when it comes closer than its radius to the
    // camera-to-anchor line. With centre z 2 and reach 1 the gap is 1 m, so radius 1.1 hides,
    // while 0.9 and exactly 1.0 do not. A zero radius and a pillar beyond the anchor do not hide
    // it.
    const Case cases[] = {
        {"wall across the ray", {{5.0f, 0.4f, 0.0f}, 0.5f, 0, {0.0f, 0.0f, 3.0f}}, true},
        {"radius 0 across the ray", {{5.0f, 0.4f, 0.0f}, 0.0f, 0, {0.0f, 0.0f, 3.0f}}, false},
        {"beside the ray, within reach", {{5.0f, 0.4f, 1.5f}, 0.6f, 0, {0.0f, 0.0f, 1.0f}}, true},
        {"beside the ray, out of reach", {{5.0f, 0.4f, 1.5f}, 0.4f, 0, {0.0f, 0.0f, 1.0f}}, false},
        {"round pillar beyond the anchor", {{12.0f, 0.4f, 0.0f}, 1.0f, 0, {0.0f, 0.0f, 0.0f}}, false},
        {"round pillar on the ray", {{6.0f, 50.0f, 0.2f}, 0.3f, 0, {0.0f, 0.0f, 0.0f}}, true},
        {"diagonal wall across the ray", {{5.0f, 0.4f, 0.0f}, 0.1f, 0, {2.0f, 0.0f, -2.0f}}, true},
        {"wall reaching the ray only by its radius", {{5.0f, 0.4f, 2.0f}, 1.1f, 0, {0.0f, 0.0f, 1.0f}}, true},
        {"wall short of the ray by its radius", {{5.0f, 0.4f, 2.0f}, 0.9f, 0, {0.0f, 0.0f, 1.0f}}, false},
        {"wall touching the ray at exactly its radius", {{5.0f, 0.4f, 2.0f}, 1.0f, 0, {0.0f, 0.0f, 1.0f}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isOverheadAnchorOccluded(cameraAt, anchor, {c.collider}), c.hidden) << c.name;
    }
    EXPECT_FALSE(isOverheadAnchorOccluded(cameraAt, anchor, {}));
}

// The scale is 10 over the distance, kept between 0.45 and 1. 16 m gives 0.625, 40 m would give
// 0.25 and is raised to 0.45, and 5 m would give 2 and is cut to 1.
TEST(OverheadProjection, TagScaleIsClampedBetweenItsBounds)
{
    const OverheadViewContext view;
    EXPECT_FLOAT_EQ(overheadTagScale(view, 40.0f), 0.45f);
    EXPECT_FLOAT_EQ(overheadTagScale(view, 5.0f), 1.0f);
    EXPECT_FLOAT_EQ(overheadTagScale(view, 16.0f), 0.625f);
}

// --- health bars ------------------------------------------------------------------------------

TEST(WorldHealthBar, RatioIsClampedAndNotANumberReadsEmpty)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float current, maximum, ratio;
    };
    // The ratio is current over maximum clamped to 0..1. Any NaN, 0 over 0 and infinity over
    // infinity read 0, while a positive current over a zero maximum reads full.
    const Case cases[] = {{50.0f, 100.0f, 0.5f}, {0.0f, 100.0f, 0.0f}, {150.0f, 100.0f, 1.0f},
                          {-5.0f, 100.0f, 0.0f}, {kNaN, 100.0f, 0.0f}, {50.0f, kNaN, 0.0f},
                          {0.0f, 0.0f, 0.0f},    {inf, inf, 0.0f},     {5.0f, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(worldHealthBarRatio(c.current, c.maximum), c.ratio) << c.current << "/" << c.maximum;
    }
    // The fill colour is healthy above 0.6, wounded above 0.3, and critical at 0.3 or below.
    EXPECT_TRUE(sameColour(worldHealthBarFillColor(0.61f), kWorldHealthBarHealthyFillColor));
    EXPECT_TRUE(sameColour(worldHealthBarFillColor(0.6f), kWorldHealthBarWoundedFillColor));
    EXPECT_TRUE(sameColour(worldHealthBarFillColor(0.31f), kWorldHealthBarWoundedFillColor));
    EXPECT_TRUE(sameColour(worldHealthBarFillColor(0.3f), kWorldHealthBarCriticalFillColor));
}

TEST_F(OverlayFixture, HealthBarIsShadowFrameBackgroundAndFill)
{
    // Four rects are drawn in order. The first is a shadow at 0.55 opacity and the second is the
    // frame. The third is the track at 0.8 opacity, spanning the bar's 100 px at scale 2. The last
    // is the fill: 0.25 x 100 = 25 px in the critical colour, since 0.25 is at most 0.3.
    drawWorldHealthBar(world, 100.0f, 50.0f, 2.0f, 0.25f, kW, kH);
    const std::vector<Quad> r = rectsOf(world);
    ASSERT_EQ(r.size(), 4u);
    // Left 50, top 70 at scale 2.
    EXPECT_NEAR(r[0].x0, 51.0f, 1e-3f);
    EXPECT_NEAR(r[0].y0, 71.0f, 1e-3f);
    EXPECT_NEAR(r[0].x1 - r[0].x0, 106.0f, 1e-3f);
    EXPECT_NEAR(r[0].alpha, 0.55f, 1e-6f);
    EXPECT_NEAR(r[1].x0, 47.0f, 1e-3f);
    EXPECT_NEAR(r[1].y1 - r[1].y0, 14.0f, 1e-3f);
    EXPECT_NEAR(r[2].x0, 50.0f, 1e-3f);
    EXPECT_NEAR(r[2].x1 - r[2].x0, 100.0f, 1e-3f);
    EXPECT_NEAR(r[2].alpha, 0.8f, 1e-6f);
    EXPECT_NEAR(r[3].x1 - r[3].x0, 25.0f, 1e-3f);
    EXPECT_TRUE(sameColour(r[3].colour, kWorldHealthBarCriticalFillColor));

    world.vertices.clear();
    // With a ratio of 0 the fill rect is left out altogether rather than drawn with zero width.
    drawWorldHealthBar(world, 100.0f, 50.0f, 1.0f, 0.0f, kW, kH);
    EXPECT_EQ(rectsOf(world).size(), 3u) << "an empty bar has no fill";
}

// --- floating texts ---------------------------------------------------------------------------

FloatingText combatText(const Vec3& at, float life)
{
    // A two-glyph text that rises 1 m/s up to 10 m; each test adjusts its life, rise cap or
    // anchor.
    FloatingText t;
    t.position = at;
    t.text = "88";
    t.life = life;
    t.color = {1.0f, 0.2f, 0.2f};
    t.size = 20.0f;
    t.riseSpeed = 1.0f;
    t.maxRise = 10.0f;
    return t;
}

TEST_F(OverlayFixture, FloatingTextLivesAbout120FramesAndRisesOneMetrePerSecond)
{
    state.floatingTexts.push_back(combatText({10.0f, 0.0f, 0.0f}, 2.0f));
    drawFrame();
    ASSERT_EQ(state.floatingTexts.size(), 1u);
    // The first draw records the starting life and draws each glyph ten times: the text plus its
    // shadow and outline copies.
    EXPECT_FLOAT_EQ(state.floatingTexts[0].initialLife, 2.0f);
    EXPECT_EQ(glyphCount(world), 20u) << "two glyphs, ten copies";
    EXPECT_NEAR(centreX(topTextGlyphs(world, 2)), 400.0f, 4.0f);

    int frames = 1;
    // Counts frames until the list empties; the 1000 cap stops a text that never expires from
    // hanging the test. A 2 s life ending in about 120 frames means each frame ages texts by about
    // 1/60 s.
    while (!state.floatingTexts.empty() && frames < 1000) {
        drawFrame();
        ++frames;
    }
    EXPECT_GE(frames, 119);
    EXPECT_LE(frames, 121);
}

TEST_F(OverlayFixture, TextsThatExpireTogetherAreAllErasedAndOthersKeepTheirOrder)
{
    // Both 0.01 s texts expire in the first frame, and the NaN life is removed as well. Removing
    // several entries in one pass must neither skip nor reorder the two survivors.
    state.floatingTexts = {combatText({10.0f, 0.0f, 0.0f}, 0.01f), combatText({10.0f, 0.0f, 0.0f}, 0.01f),
                           combatText({10.0f, 0.0f, 1.0f}, 5.0f), combatText({10.0f, 0.0f, 0.0f}, kNaN),
                           combatText({10.0f, 0.0f, 2.0f}, 5.0f)};
    state.floatingTexts[4].text = "last";
    drawFrame();
    ASSERT_EQ(state.floatingTexts.size(), 2u);
    EXPECT_EQ(state.floatingTexts[0].text, "88");
    EXPECT_EQ(state.floatingTexts[1].text, "last");
}

TEST_F(OverlayFixture, TextStopsAtItsMaximumRiseAndFollowsItsAnchorEntity)
{
    FloatingText capped = combatText({10.0f, 0.0f, 0.0f}, 5.0f);
    capped.maxRise = 0.5f;
    state.floatingTexts.push_back(capped);
    // A 0.5 m cap at 1 m/s is reached after 0.5 s, about 30 frames, and the list empties then,
    // long before the 5 s life would end.
    int frames = 0;
    while (!state.floatingTexts.empty() && frames < 1000) {
        drawFrame();
        ++frames;
    }
    EXPECT_NEAR(frames, 30, 1);

    // Anchored: drawn over the entity plus its offset, not at `position`.
    const uint32_t boar = spawn({10.0f, 0.0f, 3.0f});
    FloatingText anchored = combatText({-10.0f, 0.0f, 0.0f}, 2.0f);
    anchored.anchorEntity = boar;
    // The boar at z 3 plus the offset of z -3 puts the text at 10,0,0, straight ahead, which gives
    // the centre x of 400. The text's own position of -10,0,0 would be behind the camera.
    anchored.anchorOffset = {0.0f, 0.0f, -3.0f};
    state.floatingTexts.push_back(anchored);
    drawFrame();
    ASSERT_EQ(glyphCount(world), 20u);
    EXPECT_NEAR(centreX(topTextGlyphs(world, 2)), 400.0f, 4.0f);

    // Behind the camera: aged but not drawn.
    state.floatingTexts = {combatText({-10.0f, 0.0f, 0.0f}, 2.0f)};
    drawFrame();
    EXPECT_EQ(glyphCount(world), 0u);
    // Behind the camera the text is not drawn, but its life still drops, so it expires on
    // schedule.
    EXPECT_LT(state.floatingTexts[0].life, 2.0f);
}

TEST_F(OverlayFixture, WithoutACameraOrAScreenNothingIsDrawnOrAged)
{
    state.floatingTexts.push_back(combatText({10.0f, 0.0f, 0.0f}, 2.0f));
    const uint32_t bare = spawn({0.0f, 0.0f, 0.0f}); // Transform only
    // A camera entity with no Camera component, and then a zero screen width: neither call draws
    // the text or ages it.
    drawHudWorldSpaceOverlays(ui.registry, world, hud, state, 0, bare, input, nullptr, false, kW, kH);
    drawHudWorldSpaceOverlays(ui.registry, world, hud, state, 0, camera, input, nullptr, false, 0, kH);
    EXPECT_TRUE(world.vertices.empty());
    EXPECT_FLOAT_EQ(state.floatingTexts[0].life, 2.0f);
}

// --- animals ----------------------------------------------------------------------------------

TEST_F(OverlayFixture, AnimalLabelsFadeWithDistanceWhileADamagedAnimalKeepsItsBar)
{
    const uint32_t boar = spawn({10.0f, 0.0f, 0.0f});
    struct Case {
        float distance;
        bool damaged;
        float labelAlpha; // < 0: no label
        size_t rects;
    };
    // The distance runs from the reference position to the animal. At 8.5 m the label is at half
    // opacity, and from 10 m there is none. A damaged animal keeps its four-rect bar even at 12 m,
    // where its label is already gone.
    const Case cases[] = {
        {5.0f, false, 1.0f, 0}, {8.5f, false, 0.5f, 0}, {10.0f, false, -1.0f, 0},
        {12.0f, true, -1.0f, 4}, {8.5f, true, 0.5f, 4},
    };
    for (const Case& c : cases) {
        if (c.damaged) {
            damage(boar, 40.0f, 100.0f);
        }
        world.vertices.clear();
        drawAnimalOverlaysFor(world, ui.registry, state, {boar}, "Wild Boar",
                              Vec3{10.0f - c.distance, 0.0f, 0.0f}, view);
        EXPECT_EQ(rectsOf(world).size(), c.rects) << c.distance;
        // Eight glyphs, because the space in Wild Boar draws no quad; ten copies of each give 80.
        const std::vector<Quad> glyphs = topTextGlyphs(world, 8); // "Wild Boar" without the space
        if (c.labelAlpha < 0.0f) {
            EXPECT_EQ(glyphCount(world), 0u) << c.distance;
        } else {
            ASSERT_EQ(glyphCount(world), 80u) << c.distance;
            EXPECT_NEAR(glyphs.back().alpha, c.labelAlpha, 1e-4f) << c.distance;
            EXPECT_NEAR(centreX(glyphs), 400.0f, 6.0f);
        }
    }
}

TEST_F(OverlayFixture, AnimalHealthBarsShowOnlyForDamagedAnimalsWithSaneNumbers)
{
    struct Case {
        float current, max;
        size_t rects;
        float fillWidth;
    };
    // At 10 m the tag scale is 1.
    const Case cases[] = {
        {40.0f, 100.0f, 4, 20.0f}, {0.0f, 100.0f, 3, 0.0f},  {100.0f, 100.0f, 0, 0.0f}, {150.0f, 100.0f, 0, 0.0f},
        {kNaN, 100.0f, 0, 0.0f},   {50.0f, kNaN, 0, 0.0f},   {50.0f, 0.0f, 0, 0.0f},    {-20.0f, 100.0f, 3, 0.0f},
    };
    // A bar needs a current below a positive maximum, both numbers. Full, overfull, NaN and
    // zero-maximum cases draw nothing, while zero or negative health draws the bar without a fill.
    // At 10 m the track is 50 px, so 40/100 fills 20 px.
    for (const Case& c : cases) {
        const uint32_t animal = spawn({10.0f, 0.0f, 0.0f});
        damage(animal, c.current, c.max);
        world.vertices.clear();
        // Far from the reference: no label, only what the bar draws.
        drawAnimalOverlaysFor(world, ui.registry, state, {animal}, "", Vec3{-50.0f, 0.0f, 0.0f}, view);
        const std::vector<Quad> r = rectsOf(world);
        ASSERT_EQ(r.size(), c.rects) << c.current << "/" << c.max;
        if (c.rects == 4) {
            EXPECT_NEAR(r[3].x1 - r[3].x0, c.fillWidth, 1e-3f);
            EXPECT_NEAR(r[2].x1 - r[2].x0, 50.0f, 1e-3f);
        }
    }
}

TEST_F(OverlayFixture, AnimalTagScaleAndHeightFollowDistanceAndPickBounds)
{
    const uint32_t far = spawn({40.0f, 0.0f, 0.0f});
    damage(far, 10.0f, 100.0f);
    drawAnimalOverlaysFor(world, ui.registry, state, {far}, "", Vec3{}, view);
    ASSERT_EQ(rectsOf(world).size(), 4u);
    // At 40 m the scale is held at 0.45, so the 50 px track shrinks to 22.5 px.
    EXPECT_NEAR(rectsOf(world)[2].x1 - rectsOf(world)[2].x0, 50.0f * 0.45f, 1e-3f);

    // The bar hangs 10 s below the anchor, which sits 0.25 m above the top of the pick box.
    const uint32_t tall = spawn({10.0f, 0.0f, 0.0f});
    damage(tall, 10.0f, 100.0f);
    ui.registry.addComponent(tall, PickBounds{{0.0f, 1.0f, 0.0f}, {0.5f, 0.75f, 0.5f}, 0.75f});
    world.vertices.clear();
    drawAnimalOverlaysFor(world, ui.registry, state, {tall}, "", Vec3{}, view);
    // The pick box's centre y of 1 plus its half height of 0.75 puts the top at 1.75 m, and the
    // anchor sits 0.25 m higher, at 2.0 m. At 10 m the half view height is 4.142 m, so 2.0 m maps
    // to 300 - 0.4828 x 300 ≈ 155.1 px. The track top is 10 px below that.
    const float anchorY = 300.0f - (1.75f + 0.25f) / (10.0f * 0.41421357f) * 300.0f;
    ASSERT_EQ(rectsOf(world).size(), 4u);
    EXPECT_NEAR(rectsOf(world)[2].y0, anchorY + 10.0f, 0.05f);

    // Without bounds: 1.3 x scale y.
    const uint32_t plain = spawn({10.0f, 0.0f, 0.0f});
    transformOf(plain).scale = {1.0f, 2.0f, 1.0f};
    damage(plain, 10.0f, 100.0f);
    world.vertices.clear();
    drawAnimalOverlaysFor(world, ui.registry, state, {plain}, "", Vec3{}, view);
    // Without bounds the top is 1.3 x 2 = 2.6 m and the anchor 2.85 m, which gives about 93.6 px
    // and a track top near 103.6.
    const float plainY = 300.0f - (2.6f + 0.25f) / (10.0f * 0.41421357f) * 300.0f;
    EXPECT_NEAR(rectsOf(world)[2].y0, plainY + 10.0f, 0.05f);
}

TEST_F(OverlayFixture, AnimalsBehindAWallShowNeitherLabelNorBar)
{
    const uint32_t boar = spawn({10.0f, 0.0f, 0.0f});
    damage(boar, 10.0f, 100.0f);
    // The wall spans z -2 to 2 with a 0.5 radius across the camera-to-boar line, so neither the
    // label nor the bar is drawn. With a zero radius it no longer hides them.
    colliders = {Collider{{5.0f, 0.4f, 0.0f}, 0.5f, 0, {0.0f, 0.0f, 2.0f}}};
    drawAnimalOverlaysFor(world, ui.registry, state, {boar}, "Wild Boar", Vec3{9.0f, 0.0f, 0.0f}, view);
    EXPECT_TRUE(world.vertices.empty());

    colliders[0].radius = 0.0f;
    drawAnimalOverlaysFor(world, ui.registry, state, {boar}, "Wild Boar", Vec3{9.0f, 0.0f, 0.0f}, view);
    EXPECT_FALSE(world.vertices.empty());
}

TEST_F(OverlayFixture, AnimalLabelColourFollowsItsLootTier)
{
    const uint32_t animal = spawn({10.0f, 0.0f, 0.0f});
    // With no loot identity the plain animal colour is used. Tiers 0 to 4 each pick a colour, and
    // tier 9, outside that range, reads ivory like tier 0.
    EXPECT_TRUE(sameColour(animalTierLabelColor(state, animal), kAnimalNameTagColor));
    const std::pair<uint8_t, Vec3> tiers[] = {{0, kChartIvory},           {1, kChartShallowSea},
                                              {2, kRarityEmeraldLeafColor}, {3, kRarityAmethystColor},
                                              {4, kChartGoldLeaf},        {9, kChartIvory}};
    for (const auto& [tier, colour] : tiers) {
        state.animalLootIdentities[animal] = {tier, 7};
        EXPECT_TRUE(sameColour(animalTierLabelColor(state, animal), colour)) << int(tier);
    }
}

// --- NPCs, campfire, fire warning, context menu -----------------------------------------------

TEST_F(OverlayFixture, NpcNamesFadeFrom20MetresAndNeedAText)
{
    const uint32_t elder = spawn({10.0f, 0.0f, 0.0f});
    ui.registry.addComponent(elder, vendrel::quoravel::npc::NpcIdentity{1, 0, 41}); // "Close"
    const uint32_t nameless = spawn({10.0f, 0.0f, 1.0f});
    // This identity yields no name, so only the elder's five glyphs are expected below.
    ui.registry.addComponent(nameless, vendrel::quoravel::npc::NpcIdentity{2, 0, 100000});
    struct Case {
        float playerX;
        float alpha; // < 0: nothing
    };
    // Distances are measured from the player: 0 m gives full opacity, 22.5 m gives half and 25 m
    // gives nothing.
    const Case cases[] = {{10.0f, 1.0f}, {-12.5f, 0.5f}, {-15.0f, -1.0f}};
    state.playerEntity = spawn({0.0f, 0.0f, 0.0f});
    for (const Case& c : cases) {
        transformOf(state.playerEntity).position = {c.playerX, 0.0f, 0.0f};
        world.vertices.clear();
        drawNpcNameTags(world, ui.registry, state, viewProjection, kW, kH, cameraPosition);
        if (c.alpha < 0.0f) {
            EXPECT_TRUE(world.vertices.empty());
            continue;
        }
        ASSERT_EQ(glyphCount(world), 50u) << "one five-letter name, ten copies";
        const std::vector<Quad> glyphs = topTextGlyphs(world, 5);
        EXPECT_NEAR(glyphs.back().alpha, c.alpha, 1e-4f);
        EXPECT_TRUE(sameColour(glyphs.back().colour, kNpcNameTagLightGreenColor));
    }
}

TEST(CampfireStatus, FuelIsTruncatedAndColoured)
{
    struct Case {
        float fuel;
        const char* text;
        Vec3 colour;
    };
    // Fuel is truncated to a whole percent. 30.9 reads 30 in the low colour, 31 uses the burning
    // colour and 1.5 reads 1%. Below 1, negative values and NaN all read Out. Very large fuel is
    // capped at 1000000000 in the text.
    const Case cases[] = {
        {30.9f, "Fire: 30%", kCampfireLowLabelColor},   {31.0f, "Fire: 31%", kCampfireBurningLabelColor},
        {1.5f, "Fire: 1%", kCampfireLowLabelColor},     {0.5f, "Fire: Out", kCampfireOutLabelColor},
        {-3.0f, "Fire: Out", kCampfireOutLabelColor},   {kNaN, "Fire: Out", kCampfireOutLabelColor},
        {1e20f, "Fire: 1000000000%", kCampfireBurningLabelColor},
    };
    for (const Case& c : cases) {
        Vec3 colour;
        EXPECT_EQ(campfireStatusText(c.fuel, colour), c.text) << c.fuel;
        EXPECT_TRUE(sameColour(colour, c.colour)) << c.fuel;
    }
}

TEST_F(OverlayFixture, CampfireLabelFadesWithThePlayersDistance)
{
    state.campfireEntity = spawn({10.0f, 0.0f, 0.0f});
    state.campfireFuel = 80.0f;
    // The player is 8.5 m from the label's anchor, which puts the label at 0.5 opacity; at 10 m
    // nothing is drawn.
    state.playerEntity = spawn({10.0f, 2.5f, 8.5f}); // 8.5 m from the label's anchor
    drawCampfireStatus(world, ui.registry, state, viewProjection, kW, kH);
    const std::vector<Quad> glyphs = topTextGlyphs(world, 1);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_NEAR(glyphs.back().alpha, 0.5f, 1e-3f);
    EXPECT_TRUE(sameColour(glyphs.back().colour, kCampfireBurningLabelColor));

    transformOf(state.playerEntity).position = {10.0f, 2.5f, 10.0f};
    world.vertices.clear();
    drawCampfireStatus(world, ui.registry, state, viewProjection, kW, kH);
    EXPECT_TRUE(world.vertices.empty());
}

TEST_F(OverlayFixture, NameplateSettingHidesAnimalsAndNpcsButNeverPlayers)
{
    state.playerEntity = spawn({10.0f, 0.0f, 0.0f});
    state.playerName = "Ann";
    const uint32_t rooster = spawn({10.0f, 0.0f, 1.0f});
    state.animalsBySpecies[0] = {rooster};
    const uint32_t npc = spawn({10.0f, 0.0f, -1.0f});
    ui.registry.addComponent(npc, vendrel::quoravel::npc::NpcIdentity{1, 0, 41});

    drawFrame();
    // "Ann" (3) + "Wild Rooster" (11) + "Close" (5) glyphs, ten copies each; the player's bar.
    EXPECT_EQ(glyphCount(world), 190u);
    EXPECT_EQ(rectsOf(world).size(), 4u);

    // With nameplates off, only the player's name and bar remain: 3 glyphs x 10 = 30, and the same
    // four rects.
    state.settings.showOverheadNameplates = false;
    drawFrame();
    EXPECT_EQ(glyphCount(world), 30u);
    EXPECT_EQ(rectsOf(world).size(), 4u);
}

TEST_F(OverlayFixture, RemotePlayersFadeOutBetween35And40Metres)
{
    state.playerEntity = spawn({0.0f, 0.0f, 0.0f});
    // 37.5 m from the local player is halfway through the 35 to 40 m fade, so the name is drawn at
    // 0.5 opacity.
    const uint32_t remote = spawn({37.5f, 0.0f, 0.0f});
    state.remotePlayerNames[remote] = "Bo";
    state.hp = kNaN; // the local plate's bar reads empty, not garbage
    drawFrame();
    const std::vector<Quad> glyphs = topTextGlyphs(world, 2);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_NEAR(glyphs.back().alpha, 0.5f, 1e-3f);
    EXPECT_EQ(rectsOf(world).size(), 0u) << "no Health on the remote, local player behind the camera";

    transformOf(remote).position = {40.0f, 0.0f, 0.0f};
    drawFrame();
    EXPECT_EQ(glyphCount(world), 0u);
}

TEST_F(OverlayFixture, FireWarningShowsOverThePlayer)
{
    state.playerEntity = spawn({10.0f, -2.3f, 0.0f});
    state.hpMax = 0.0f; // no bar under the local plate
    drawFrame();
    const size_t without = glyphCount(world);
    // hpMax 0 keeps the bar away, so only text changes between the two frames. The warning's
    // glyphs come after the name's, so the last 19 glyphs are its non-space characters.
    state.playerTooCloseToFire = 1;
    drawFrame();
    const std::vector<Quad> glyphs = topTextGlyphs(world, 1);
    ASSERT_GT(glyphCount(world), without);
    EXPECT_TRUE(sameColour(glyphs.back().colour, kPlayerTooCloseToFireStatusColor));
    EXPECT_NEAR(centreX(topTextGlyphs(world, 19)), 400.0f, 6.0f); // "(Too close to fire!)" without spaces
}

TEST_F(OverlayFixture, ContextMenuRowsKeepTheirActionsAndPrecedeTheCard)
{
    drawFrame();
    EXPECT_TRUE(state.uiButtons.empty());

    // With no target the menu registers no buttons. With a target, the rows are registered before
    // the card: Mine Stone with action 31, Close with 32, and the card with 0.
    state.worldContextMenuTarget = spawn({30.0f, 0.0f, 30.0f});
    for (const bool mining : {false, true}) {
        state.craftInProgress = mining ? 1 : 0;
        drawFrame();
        ASSERT_EQ(state.uiButtons.size(), 3u);
        const auto& mine = state.uiButtons[0];
        const auto& close = state.uiButtons[1];
        const auto& card = state.uiButtons[2];
        EXPECT_EQ(mine.action, 31u) << "a disabled row keeps its action";
        EXPECT_EQ(close.action, 32u);
        EXPECT_EQ(card.action, 0u);
        // Rows are 34 px tall at a 42 px pitch, and the first row starts 50 px below the card's
        // top. The card is 50 + 76 + 16 = 142 px tall and centred on the screen.
        EXPECT_FLOAT_EQ(mine.h, 34.0f);
        EXPECT_FLOAT_EQ(close.y - mine.y, 42.0f);
        EXPECT_FLOAT_EQ(mine.y - card.y, 50.0f);
        EXPECT_FLOAT_EQ(card.h, 50.0f + 76.0f + 16.0f);
        EXPECT_NEAR(card.x + card.w / 2.0f, kW / 2.0f, 1e-3f);
        EXPECT_NEAR(card.y + card.h / 2.0f, kH / 2.0f, 1e-3f);
        EXPECT_FLOAT_EQ(mine.w, close.w);
        // Row bodies: the Mine Stone body is drawn in the disabled colours while a craft runs.
        bool disabledBody = false;
        for (const Quad& q : rectsOf(hud)) {
            disabledBody = disabledBody || (sameColour(q.colour, kWorldContextMenuDisabledButtonColors.body) &&
                                            std::fabs(q.y0 - mine.y) < 1e-3f);
        }
        EXPECT_EQ(disabledBody, mining);
    }
    // A shown craft result also leaves the first row's action at 31.
    state.craftInProgress = 0;
    state.craftResultShown = 1;
    drawFrame();
    EXPECT_EQ(state.uiButtons[0].action, 31u);
}

TEST_F(OverlayFixture, HoveredAndSuccessRowsUseTheirColours)
{
    const std::vector<WorldContextMenuButton> rows = {{"Go", 7, true, false}, {"Done", 8, false, true}};
    drawWorldContextMenuPanel(hud, "T", rows, state, input, kW, kH);
    const vendrel::quoravel::UIButton go = state.uiButtons[0];
    // Returns the colour of the last 34 px tall rect whose top matches y; the -1 sentinel means no
    // row body was found there.
    const auto bodyColourAt = [&](float y) {
        Vec3 colour{-1.0f, -1.0f, -1.0f};
        for (const Quad& q : rectsOf(hud)) {
            if (std::fabs(q.y0 - y) < 1e-3f && std::fabs(q.y1 - q.y0 - 34.0f) < 1e-3f) {
                colour = q.colour;
            }
        }
        return colour;
    };
    EXPECT_TRUE(sameColour(bodyColourAt(go.y), kWorldContextMenuEnabledButtonColors.body));
    EXPECT_TRUE(sameColour(bodyColourAt(state.uiButtons[1].y), kWorldContextMenuSuccessButtonColors.body));
    hud.vertices.clear();
    state.uiButtons.clear();
    // The pointer sits exactly on the row's right and bottom edges, and hover still includes them.
    input.mouseX = go.x + go.w; // the right edge counts
    input.mouseY = go.y + 34.0f;
    drawWorldContextMenuPanel(hud, "T", rows, state, input, kW, kH);
    EXPECT_TRUE(sameColour(bodyColourAt(go.y), kWorldContextMenuHoveredButtonColors.body));
}

TEST(DroppedItemTagText, NamesEquipmentMeatAndResources)
{
    vendrel::quoravel::i18n::setLanguage(vendrel::quoravel::i18n::Language::English);
    vendrel::quoravel::DroppedResourceItem item;
    struct Case {
        bool equipment;
        uint8_t equipmentKind;
        vendrel::quoravel::shared::ResourceKind kind;
        vendrel::quoravel::shared::AnimalSpecies species;
        const char* text;
    };
    using vendrel::quoravel::shared::AnimalSpecies;
    using vendrel::quoravel::shared::ResourceKind;
    // The amount of 3 never appears in the tag text: Wood reads "Wood: " with its trailing space,
    // and ResourceKind::None reads an empty string.
    const Case cases[] = {
        {true, 1, ResourceKind::None, AnimalSpecies::Rooster, "Bamboo Bow"},
        {true, 5, ResourceKind::None, AnimalSpecies::Rooster, "Jade Pendant"},
        {true, 9, ResourceKind::None, AnimalSpecies::Rooster, "Iron Sword"},
        {false, 0, ResourceKind::Wood, AnimalSpecies::Rooster, "Wood: "},
        {false, 0, static_cast<ResourceKind>(9), AnimalSpecies::Cow, "Cow Meat"},
        {false, 0, static_cast<ResourceKind>(7), static_cast<AnimalSpecies>(9), "Chicken Meat"},
        {false, 0, ResourceKind::None, AnimalSpecies::Rooster, ""},
    };
    for (const Case& c : cases) {
        item.isEquipment = c.equipment;
        item.loot.kind = c.equipmentKind;
        item.kind = c.kind;
        item.species = c.species;
        item.amount = 3;
        EXPECT_STREQ(droppedItemTagText(item), c.text);
    }
}

TEST_F(OverlayFixture, DroppedItemTagsFadeFrom7To10MetresAndNeedTheirRecord)
{
    vendrel::quoravel::i18n::setLanguage(vendrel::quoravel::i18n::Language::English);
    vendrel::quoravel::DroppedResourceItem wood;
    wood.kind = vendrel::quoravel::shared::ResourceKind::Wood;
    wood.amount = 3;
    const uint32_t drop = spawn({8.5f, 0.0f, 0.0f});
    state.droppedItems[drop] = wood;
    drawFrame();
    EXPECT_EQ(glyphCount(world), 0u) << "only drops in the loot list are tagged";

    // The first entity has no droppedItems record and is skipped. The wood drop at 8.5 m is
    // halfway through the 7 to 10 m fade.
    state.lootDropEntities = {spawn({9.0f, 0.0f, 1.0f}), drop}; // the first has no record
    drawFrame();
    // The trailing space draws nothing, so "Wood:" is five glyphs, times ten copies.
    ASSERT_EQ(glyphCount(world), 50u); // "Wood:" at ten copies
    const std::vector<Quad> glyphs = topTextGlyphs(world, 5);
    EXPECT_NEAR(glyphs.back().alpha, 0.5f, 1e-3f);
    EXPECT_TRUE(sameColour(glyphs.back().colour, kDroppedItemNameTagColor));
    EXPECT_NEAR(centreX(glyphs), kW / 2.0f, 3.0f);

    transformOf(drop).position = {10.0f, 0.0f, 0.0f};
    drawFrame();
    EXPECT_EQ(glyphCount(world), 0u);
}

TEST_F(OverlayFixture, FlyingArrowsAreLabelledOnlyWhileAsked)
{
    const uint32_t arrow = spawn({10.0f, 0.0f, 2.0f});
    ui.registry.addComponent(arrow, vendrel::systems::combat::ArrowComponent{});
    drawFrame(false);
    EXPECT_EQ(glyphCount(world), 0u);
    drawFrame(true);
    EXPECT_GT(glyphCount(world), 0u);
}

TEST_F(OverlayFixture, ArrowLabelsGiveTheDistanceToTheTargetAndTheTimeToItsHitReach)
{
    struct Case {
        Vec3 target;
        bool targetHasTransform;
        Vec3 velocity;
        const char* text;
    };
    // dist is the arrow-to-target distance and spd is the length of the velocity, printed with two
    // and one decimals. 10 m at 20 m/s gives eta 0.40 s rather than 0.5 s, so the time covers only
    // the 8 m left before the hit reach. At 1.5 m the arrow is already within reach, so eta is
    // 0.00. A speed of 0.0005 prints as 0.0 and also gives eta 0.00. A target without a Transform
    // reads no-target.
    const Case cases[] = {
        {{20.0f, 0.0f, 0.0f}, true, {20.0f, 0.0f, 0.0f}, "arrow dist=10.00 eta=0.40s spd=20.0"},
        {{11.5f, 0.0f, 0.0f}, true, {0.0f, 30.0f, 40.0f}, "arrow dist=1.50 eta=0.00s spd=50.0"},
        {{16.0f, 0.0f, 8.0f}, true, {0.0005f, 0.0f, 0.0f}, "arrow dist=10.00 eta=0.00s spd=0.0"},
        {{20.0f, 0.0f, 0.0f}, false, {20.0f, 0.0f, 0.0f}, "arrow no-target spd=20.0"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh arrow and destroys it afterwards, so only one ArrowComponent
        // exists while the label is built.
        const uint32_t target = c.targetHasTransform ? spawn(c.target) : ui.registry.createEntity();
        const uint32_t arrow = spawn({10.0f, 0.0f, 0.0f});
        vendrel::systems::combat::ArrowComponent component;
        component.targetEntity = target;
        component.velocity = c.velocity;
        component.origin = {0.0f, 0.0f, 0.0f};
        ui.registry.addComponent(arrow, component);
        EXPECT_EQ(flyingArrowDebugLabelText(ui.registry, arrow), c.text);
        ui.registry.destroyEntity(arrow);
    }
    const uint32_t free = spawn({10.0f, 0.0f, 0.0f});
    ui.registry.addComponent(free, vendrel::systems::combat::ArrowComponent{});
    EXPECT_EQ(flyingArrowDebugLabelText(ui.registry, free), "arrow no-target spd=0.0");
}

TEST_F(OverlayFixture, ArrowLabelIsPlainCentredTextSixTenthsOfAMetreUpInArrowGold)
{
    // The label's anchor lands on the screen centre: 0.6 m above an arrow 0.6 m below the camera's axis.
    const uint32_t arrow = spawn({10.0f, -0.6f, 0.0f});
    ui.registry.addComponent(arrow, vendrel::systems::combat::ArrowComponent{});
    world.vertices.clear();
    drawFlyingArrowDebugLabels(world, ui.registry, viewProjection, kW, kH);
    hud.vertices.clear();
    // The same text drawn once on the HUD layer gives the glyph count of a single plain copy to
    // compare against.
    hud.drawText("arrow no-target spd=0.0", 0.0f, 100.0f, 14.0f, Vec3{1.0f, 1.0f, 1.0f}, kW, kH);
    const size_t visible = glyphCount(hud);
    ASSERT_GT(visible, 0u);
    ASSERT_EQ(glyphCount(world), visible) << "one plain copy: no outline or shadow";
    const std::vector<Quad> glyphs = topTextGlyphs(world, visible);
    for (const Quad& q : glyphs) {
        EXPECT_TRUE(sameColour(q.colour, Vec3{1.0f, 0.85f, 0.3f}));
    }
    EXPECT_NEAR(centreX(glyphs), kW / 2.0f, 2.0f);
    float top = 1e9f, bottom = -1e9f;
    for (const Quad& q : glyphs) {
        top = std::min(top, q.y0);
        bottom = std::max(bottom, q.y1);
    }
    // The glyphs rest on the anchor at y 300; the 5 px margin allows for glyph parts that drop
    // below the baseline.
    EXPECT_LE(bottom, kH / 2.0f + 5.0f) << "the baseline sits on the anchor";
    EXPECT_GT(bottom - top, 8.0f) << "size 14";
    EXPECT_LT(bottom - top, 16.0f) << "size 14";

    // Behind the camera: no label.
    transformOf(arrow).position = {-10.0f, -0.6f, 0.0f};
    world.vertices.clear();
    drawFlyingArrowDebugLabels(world, ui.registry, viewProjection, kW, kH);
    EXPECT_EQ(glyphCount(world), 0u);
}

TEST_F(OverlayFixture, NameplateSitsAboveThePlayerAndHidesBehindAWall)
{
    state.playerEntity = spawn({5.0f, -1.2f, 0.0f}); // anchor on the camera's axis, 5 m ahead
    state.playerName = "Ann";
    state.hp = 50.0f;
    state.hpMax = 100.0f;
    drawFrame();
    const std::vector<Quad> glyphs = topTextGlyphs(world, 3);
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_TRUE(sameColour(glyphs.back().colour, kPlayerNameTagColor));
    EXPECT_NEAR(centreX(glyphs), kW / 2.0f, 2.0f);
    const std::vector<Quad> bar = rectsOf(world);
    ASSERT_EQ(bar.size(), 4u);
    // Scale 1 within 10 m: a 40 x 3 track 4 px under the centre line, half filled in the wounded colour.
    EXPECT_NEAR(bar[2].x0, kW / 2.0f - 20.0f, 1e-2f);
    EXPECT_NEAR(bar[2].y0, kH / 2.0f + 4.0f, 1e-2f);
    EXPECT_NEAR(bar[2].x1 - bar[2].x0, 40.0f, 1e-2f);
    EXPECT_NEAR(bar[2].y1 - bar[2].y0, 3.0f, 1e-2f);
    EXPECT_NEAR(bar[3].x1 - bar[3].x0, 20.0f, 1e-2f);
    EXPECT_TRUE(sameColour(bar[3].colour, kWorldHealthBarWoundedFillColor));

    // drawFrame reads state.colliders rather than the fixture's vector. This wall halfway to the
    // player hides both the name and the bar.
    state.colliders.push_back(Collider{{2.5f, 0.0f, 0.0f}, 0.5f, 0, {0.0f, 0.0f, 2.0f}});
    drawFrame();
    EXPECT_EQ(glyphCount(world), 0u);
    EXPECT_TRUE(rectsOf(world).empty());
}

TEST_F(OverlayFixture, UnoccludedAnchorIsPlacedEvenWhenAColliderHidesIt)
{
    colliders.push_back(Collider{{2.5f, 0.0f, 0.0f}, 0.5f, 0, {0.0f, 0.0f, 2.0f}});
    OverheadAnchorScreen at;
    // An occluded anchor still has its screen x and scale written before false is returned: x 400
    // and scale 10/20 = 0.5. Behind the camera nothing is written, so at.x keeps the 0 from the
    // reset. At 40 m the scale is held at 0.45.
    EXPECT_FALSE(projectUnoccludedOverheadAnchor(view, {20.0f, 0.0f, 0.0f}, at));
    EXPECT_NEAR(at.x, kW / 2.0f, 1e-3f);
    EXPECT_NEAR(at.scale, 0.5f, 1e-3f) << "clip w 20";
    at = {};
    EXPECT_FALSE(projectUnoccludedOverheadAnchor(view, {-5.0f, 0.0f, 0.0f}, at));
    EXPECT_FLOAT_EQ(at.x, 0.0f) << "behind the camera nothing is written";
    colliders.clear();
    EXPECT_TRUE(projectUnoccludedOverheadAnchor(view, {40.0f, 0.0f, 0.0f}, at));
    EXPECT_NEAR(at.scale, 0.45f, 1e-3f);
}

} // namespace
