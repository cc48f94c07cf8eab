/*
 * Tests for the renderer's shadow pass, covering both the light-space matrix from
 * `computeLightSpaceMatrix` and the GPU calls that `shadowPass` records. The matrix tests project
 * chosen world points with `apply` and compare their clip positions with the shadow box: 60 m to
 * each side of the focus and 320 m deep along the sun. The recording tests add meshes and batches
 * through the fixture, then compare the recorded call strings or count the `drawIndexed` calls.
 * `KeptShadowDepthTest` turns each recording into short steps, so a run of frames can show when
 * still casters are kept in a separate depth texture and copied into the map. Each test changes
 * `renderer->shadow` flags only on its own fixture.
 */
#include "ScenePassTestSupport.h"

namespace vendrel::test {
namespace {

// Sets w to 1 so that the matrix's translation column applies to the point.
core::Vec4 apply(const core::Mat4& m, const core::Vec3& p) { return m * core::Vec4{p.x, p.y, p.z, 1.0f}; }

bool allFinite(const core::Mat4& m)
{
    // Checks all 16 entries, so a NaN or infinity from a degenerate basis, such as a sun at the
    // origin, fails the test before any projection is compared.
    return std::all_of(std::begin(m.m), std::end(m.m), [](float v) { return std::isfinite(v); });
}

class ShadowPassTest : public ScenePassFixture {};

// Looking straight down, world up cannot be the view's up: +Z takes its place, world +Z runs up the
// map and world +X to the left; a sun at the origin has no direction and looks straight down too.
TEST_F(ShadowPassTest, VerticalAndZeroSunLookStraightDownWithZUp)
{
    // Pins the focus to the world origin, so the expected clip positions below need no camera
    // position.
    renderer->shadow.focusFollowsCamera = false;
    for (const core::Vec3 sun : {core::Vec3{0, 10, 0}, core::Vec3{0, 0, 0}}) {
        const core::Mat4 m = renderer->computeLightSpaceMatrix(sun, frustum);
        ASSERT_TRUE(allFinite(m));
        const core::Vec4 focus = apply(m, {0, 0, 0});
        EXPECT_NEAR(focus.x, 0.0f, 1e-6f);
        EXPECT_NEAR(focus.y, 0.0f, 1e-6f);
        // 160 m of light distance over a 320 m range gives 160/320 = 0.5.
        EXPECT_NEAR(focus.z, 0.5f, 1e-6f); // the focus sits r from the light, in the middle of 2r
        const core::Vec4 north = apply(m, {0, 0, 60});
        EXPECT_NEAR(north.x, 0.0f, 1e-6f);
        // The box's edge is 60 m from the focus, so a point 60 m north lands on clip y = 1.
        EXPECT_NEAR(north.y, 1.0f, 1e-6f);
        const core::Vec4 east = apply(m, {60, 0, 0});
        // Only the magnitude is checked, so the test accepts either sign of the mapped X axis.
        EXPECT_NEAR(std::fabs(east.x), 1.0f, 1e-6f);
        EXPECT_NEAR(east.y, 0.0f, 1e-6f);
        const core::Vec4 below = apply(m, {0, -32, 0});
        EXPECT_NEAR(below.z, 0.6f, 1e-6f); // 32 m further from the light over a range of 320 m
        // 160 m straight up is the light itself, so its depth is 0: (160 − 160)/320.
        EXPECT_NEAR(apply(m, {0, 160, 0}).z, 0.0f, 1e-6f);
    }
}

TEST_F(ShadowPassTest, SlantedSunDepthFollowsTheSunDirection)
{
    renderer->shadow.focusFollowsCamera = false;
    const core::Vec3 sun{2, 20, 5};
    const core::Mat4 m = renderer->computeLightSpaceMatrix(sun, frustum);
    ASSERT_TRUE(allFinite(m));
    // Normalising the sun position gives the unit vector from the focus toward the light.
    const core::Vec3 d = sun * (1.0f / sun.length());
    // At 160 m along the sun the point sits on the light and has depth 0; at 160 m the other way
    // it sits at the far end and has depth 1.
    EXPECT_NEAR(apply(m, d * 160.0f).z, 0.0f, 1e-5f);
    EXPECT_NEAR(apply(m, d * -160.0f).z, 1.0f, 1e-5f);
    const core::Vec4 alongSun = apply(m, d * 40.0f);
    // Moving along the sun direction changes only depth, so x and y must match the projected
    // origin.
    EXPECT_NEAR(alongSun.x, apply(m, {}).x, 1e-5f);
    EXPECT_NEAR(alongSun.y, apply(m, {}).y, 1e-5f);
}

// The translation stays on whole texels (1024 per clip unit) however little the camera moves.
TEST_F(ShadowPassTest, CameraMovesBelowATexelKeepTheTranslationOnWholeTexels)
{
    // A slanted view and a slanted sun make every camera step shift both light-space axes.
    frustum.forward = core::Vec3{1, -0.3f, 0.2f}.normalize();
    const core::Vec3 sun{7, 20, 3};
    std::vector<float> texelsX;
    // Every step is well under a texel at 60 m / 1024 per clip unit, about 0.059 m, so the snapped
    // translation can move by at most one whole texel.
    for (float step : {0.0f, 0.011f, 0.023f, 0.037f, 0.051f}) {
        frustum.origin = core::Vec3{13.37f, 2.0f, -4.21f} + core::Vec3{step, 0, step * 0.5f};
        const core::Mat4 m = renderer->computeLightSpaceMatrix(sun, frustum);
        for (int row : {0, 1}) {
            // Column 3 of rows 0 and 1 holds the clip-space translation; scaled by 1024, it must
            // be an integer within float error.
            const float texels = m.at(row, 3) * 1024.0f;
            EXPECT_NEAR(texels, std::round(texels), 2e-3f) << "step " << step << " row " << row;
        }
        texelsX.push_back(m.at(0, 3) * 1024.0f);
    }
    for (float t : texelsX) {
        // Each frame's X translation stays within one texel of the first frame's, so sub-texel
        // camera motion never slides the map by more than a single texel.
        EXPECT_LE(std::fabs(t - texelsX.front()), 1.0f + 2e-3f);
    }
}

TEST_F(ShadowPassTest, FocusFollowsTheCameraOrStaysAtTheOrigin)
{
    frustum.origin = {100, 5, 30};
    frustum.forward = core::Vec3{0.3f, -0.4f, 0.8f}.normalize();
    const core::Vec3 sun{2, 20, 5};
    // With the focus following the camera, it lies 60 m ahead along the view direction, so this
    // point should project to the clip centre.
    const core::Vec3 ahead = frustum.origin + frustum.forward * 60.0f;
    const float texel = 1.0f / 1024.0f;

    const core::Vec4 followed = apply(renderer->computeLightSpaceMatrix(sun, frustum), ahead);
    // The tolerance is one texel because the focus is snapped to whole texels rather than placed
    // exactly.
    EXPECT_NEAR(followed.x, 0.0f, texel);
    EXPECT_NEAR(followed.y, 0.0f, texel);
    EXPECT_NEAR(followed.z, 0.5f, 1e-5f);

    renderer->shadow.focusFollowsCamera = false;
    // Two far-apart camera origins give the same centre, which shows that the camera position is
    // ignored once following is off.
    for (const core::Vec3 origin : {core::Vec3{100, 5, 30}, core::Vec3{-250, 40, 7}}) {
        frustum.origin = origin;
        const core::Vec4 centre = apply(renderer->computeLightSpaceMatrix(sun, frustum), {});
        EXPECT_NEAR(centre.x, 0.0f, 1e-6f);
        EXPECT_NEAR(centre.y, 0.0f, 1e-6f);
        EXPECT_NEAR(centre.z, 0.5f, 1e-6f);
    }
}

TEST_F(ShadowPassTest, CastingOffOnlyClearsTheMap)
{
    addMesh(drawable(), {0, 0, 0});
    addBatch(batch({0, 0, 0}, 3));
    const core::Mat4 lightSpace = renderer->computeLightSpaceMatrix({0, 10, 0}, frustum);
    const std::string begin =
        "beginRenderPass color=null depth=" + name(renderer->gpu.shadowMap) + " resolve=null clear=0,0,0,1";
    // With casting on, the pass records more than the begin and end calls, so the test below
    // removes something that was there.
    EXPECT_GT(shadowPass(lightSpace).size(), 2u);
    renderer->shadow.castingEnabled = false;
    // With casting off, the map is still cleared, so no stale shadows stay in it, but nothing is
    // bound or drawn.
    EXPECT_EQ(shadowPass(lightSpace), (std::vector<std::string>{begin, "endRenderPass"}));
}

TEST_F(ShadowPassTest, MeshCasterBindsItsBlockAndDrawsWholeRanges)
{
    ecs::MeshRenderer mesh = drawable();
    mesh.material = std::make_shared<rhi::Material>();
    mesh.subMeshes = {{0, 12, mesh.material}};
    // 1000 instance transforms are given, but both draws below ask for 900 instances.
    mesh.instanceTransforms.assign(1000, core::Mat4::identity());
    ecs::MeshLayer layer;
    layer.vertexBuffer = buffer(88, rhi::BufferUsage::Vertex);
    layer.indexBuffer = buffer(24, rhi::BufferUsage::Index);
    layer.indexCount = 6;
    mesh.layers.push_back(layer);
    addMesh(mesh, {0, 0, 0});
    // The vegetation shadow pipeline is reset, so the expected calls below include no vegetation
    // binding.
    renderer->gpu.vegetationShadowPipeline.reset();
    const std::vector<std::string> calls = shadowPass(renderer->computeLightSpaceMatrix({0, 10, 0}, frustum));
    // The slice skips the `beginRenderPass` call at the front of the recording.
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 1, calls.end()),
              (std::vector<std::string>{
                  "bindPipeline " + name(renderer->gpu.shadowPipeline),
                  "bindUniformBuffer set=0 " + name(mesh.uniformBuffer) + " offset=0 size=62496",
                  "bindVertexBuffer " + name(mesh.vertexBuffer) + " offset=0 binding=0",
                  "bindIndexBuffer " + name(mesh.indexBuffer) + " offset=0",
                  "drawIndexed 36 900 0 0 0",
                  "bindVertexBuffer " + name(layer.vertexBuffer) + " offset=0 binding=0",
                  "bindIndexBuffer " + name(layer.indexBuffer) + " offset=0",
                  "drawIndexed 6 900 0 0 0",
                  "endRenderPass",
              }));
}

// One sphere for the cull test, named by `label` in the generated test name.
struct CasterCase {
    const char* label;
    core::Vec3 position;
    float boundingRadius;
    bool casts;
};

class ShadowCasterCullTest : public ShadowPassTest, public ::testing::WithParamInterface<CasterCase> {};

// The box is 60 m to each side of the origin; sun straight overhead.
TEST_P(ShadowCasterCullTest, CasterSphereAgainstTheShadowBox)
{
    const CasterCase& c = GetParam();
    renderer->shadow.focusFollowsCamera = false;
    ecs::MeshRenderer mesh = drawable();
    mesh.boundingRadius = c.boundingRadius;
    addMesh(mesh, c.position);
    const std::vector<std::string> calls = shadowPass(renderer->computeLightSpaceMatrix({0, 10, 0}, frustum));
    EXPECT_EQ(startingWith(calls, "drawIndexed").size(), c.casts ? 1u : 0u);
}

// With a half-width of 60, the sphere at 70 with radius 5 reaches only 65 and is culled, while
// radius 12 reaches 58 and is drawn. Vertically, the light is 160 m above the focus and the far
// end 160 m below it: 170 − 5 = 165 is past the light, 163 − 5 = 158 is inside, and −200 + 5 =
// −195 is past the far end.
INSTANTIATE_TEST_SUITE_P(Spheres, ShadowCasterCullTest,
                         ::testing::Values(CasterCase{"aside70Radius5", {70, 0, 0}, 5.0f, false},
                                           CasterCase{"aside70Radius12", {70, 0, 0}, 12.0f, true},
                                           CasterCase{"north70Radius5", {0, 0, 70}, 5.0f, false},
                                           CasterCase{"north70Radius12", {0, 0, -70}, 12.0f, true},
                                           CasterCase{"farBelowTheBox", {0, -200, 0}, 5.0f, false},
                                           CasterCase{"aboveTheLight", {0, 170, 0}, 5.0f, false},
                                           CasterCase{"justAboveTheLight", {0, 163, 0}, 5.0f, true}),
                         [](const ::testing::TestParamInfo<CasterCase>& info) { return std::string(info.param.label); });

// Instance matrices place the copies anywhere: such a caster is never culled by its Transform.
TEST_F(ShadowPassTest, InstancedCasterIsNeverCulled)
{
    renderer->shadow.focusFollowsCamera = false;
    ecs::MeshRenderer mesh = drawable();
    mesh.boundingRadius = 0.5f;
    mesh.instanceTransforms.assign(2, core::Mat4::identity());
    // At (500, 0, 500) with radius 0.5, the Transform alone would be far outside the box, yet both
    // instances are still drawn.
    addMesh(mesh, {500, 0, 500});
    const std::vector<std::string> calls = shadowPass(renderer->computeLightSpaceMatrix({0, 10, 0}, frustum));
    EXPECT_EQ(startingWith(calls, "drawIndexed"), std::vector<std::string>{"drawIndexed 36 2 0 0 0"});
}

struct InstancedBoundsCase {
    const char* label;
    core::Vec3 centre;
    float radius;
    bool casts;
};

class InstancedCasterCullTest : public ShadowPassTest, public ::testing::WithParamInterface<InstancedBoundsCase> {};

// The instances' bounds, not the Transform, decide; the Transform sits inside the box every time.
TEST_P(InstancedCasterCullTest, InstanceBoundsAgainstTheShadowBox)
{
    const InstancedBoundsCase& c = GetParam();
    renderer->shadow.focusFollowsCamera = false;
    ecs::MeshRenderer mesh = drawable();
    // Four identity instances make the mesh instanced, so the explicit instance bounds, not the
    // Transform, are tested against the box.
    mesh.instanceTransforms.assign(4, core::Mat4::identity());
    mesh.instanceBoundsCenter = c.centre;
    mesh.instanceBoundsRadius = c.radius;
    addMesh(mesh, {0, 0, 0});
    const std::vector<std::string> calls = shadowPass(renderer->computeLightSpaceMatrix({0, 10, 0}, frustum));
    EXPECT_EQ(startingWith(calls, "drawIndexed").size(), c.casts ? 1u : 0u);
}

// Each bound is checked as centre distance minus radius against the 60 m half-width: 100 − 5 = 95
// and 90 − 20 = 70 are culled, 70 − 12 = 58 is drawn, and −250 + 30 = −220 is beyond the far end
// at −160.
INSTANTIATE_TEST_SUITE_P(Bounds, InstancedCasterCullTest,
                         ::testing::Values(InstancedBoundsCase{"inside", {10, 0, -20}, 5.0f, true},
                                           InstancedBoundsCase{"aside100", {100, 0, 0}, 5.0f, false},
                                           InstancedBoundsCase{"aside70Reaching", {70, 0, 0}, 12.0f, true},
                                           InstancedBoundsCase{"north90", {0, 0, 90}, 20.0f, false},
                                           InstancedBoundsCase{"farBelow", {0, -250, 0}, 30.0f, false}),
                         [](const ::testing::TestParamInfo<InstancedBoundsCase>& info) {
                             return std::string(info.param.label);
                         });

// A still mesh (36 indices), a skinned one (24) and a vegetation batch (12) under a fixed sun: the
// shadow pass's recording read as steps, "clear"/"load" naming the target of a pass.
class KeptShadowDepthTest : public ShadowPassTest {
protected:
    void SetUp() override
    {
        ShadowPassTest::SetUp();
        // `SkinnedMesh` must be registered before `addComponent` can attach it to the second mesh.
        registry.registerComponent<ecs::SkinnedMesh>();
        renderer->shadow.focusFollowsCamera = false;
        still = addMesh(drawable(), {0, 0, 0});
        ecs::MeshRenderer skinnedMesh = drawable();
        skinnedMesh.indexCount = 24;
        skinned = addMesh(skinnedMesh, {5, 0, 0});
        registry.addComponent(skinned, ecs::SkinnedMesh{});
        addBatch(batch({0, 0, 0}, 3));
        // Both light-space matrices are computed once, so a test can switch the sun between frames
        // by choosing a pointer.
        overhead = renderer->computeLightSpaceMatrix({0, 10, 0}, frustum);
        slanted = renderer->computeLightSpaceMatrix({2, 20, 5}, frustum);
    }

    // Maps the shadow map and the kept-caster texture to short names; any other texture name is
    // returned unchanged.
    std::string target(const std::string& texture) const
    {
        if (texture == name(renderer->gpu.shadowMap)) {
            return "map";
        }
        return texture == name(fastPaths(*renderer).keptShadowCasters) ? "kept" : texture;
    }

    std::vector<std::string> steps(const core::Mat4& lightSpace)
    {
        std::vector<std::string> out;
        for (const std::string& line : shadowPass(lightSpace)) {
            const auto field = [&](const std::string& key) {
                // Takes the text after `key` up to the next space. When no space follows, `find`
                // returns npos and `substr` runs to the end of the line.
                const size_t at = line.find(key) + key.size();
                return line.substr(at, line.find(' ', at) - at);
            };
            if (line.rfind("beginRenderPass", 0) == 0) {
                out.push_back("clear " + target(field("depth=")));
            } else if (line.rfind("beginDepthRenderPassKeepingContents", 0) == 0) {
                out.push_back("load " + target(field("depth=")));
            } else if (line.rfind("copyDepthTexture", 0) == 0) {
                // A copy line is read as "copyDepthTexture source -> destination" and becomes
                // "copy source>destination".
                out.push_back("copy " + target(field("copyDepthTexture ")) + ">" +
                              target(line.substr(line.find("-> ") + 3)));
            } else if (line.rfind("drawIndexed", 0) == 0) {
                const std::string count = field("drawIndexed ");
                // Draws are told apart only by index count, so the three casters in `SetUp` must
                // keep distinct counts.
                out.push_back(count == "36" ? "still" : count == "24" ? "skinned" : count == "12" ? "veg" : count);
            }
        }
        return out;
    }

    using Steps = std::vector<std::string>;
    // A plain full redraw: the map is cleared and every caster is drawn into it, with no kept
    // texture involved.
    const Steps drawAll{"clear map", "still", "skinned", "veg"};
    ecs::Entity still = 0;
    ecs::Entity skinned = 0;
    core::Mat4 overhead;
    core::Mat4 slanted;
};

TEST_F(KeptShadowDepthTest, StillCastersAreKeptUntilTheSunOrOneOfThemMoves)
{
    struct Step {
        const char* label;
        const core::Mat4* lightSpace;
        core::Vec3 stillPosition;
        Steps expected;
    };
    // Still casters and vegetation go into the kept texture, which is then copied to the map,
    // loaded, and the skinned mesh drawn over it.
    const Steps keep{"clear kept", "still", "veg", "copy kept>map", "load map", "skinned"};
    const Steps reuse{"copy kept>map", "load map", "skinned"};
    // Rows run in order against one renderer, so each row's expectation depends on the frames
    // before it.
    const Step table[] = {
        {"first frame: drawn at once", &overhead, {0, 0, 0}, drawAll},
        {"same again: kept", &overhead, {0, 0, 0}, keep},
        {"unchanged: copied", &overhead, {0, 0, 0}, reuse},
        {"still unchanged", &overhead, {0, 0, 0}, reuse},
        {"the sun moved", &slanted, {0, 0, 0}, drawAll},
        {"the sun holds: kept again", &slanted, {0, 0, 0}, keep},
        {"a still caster moved", &slanted, {1, 0, 0}, drawAll},
        {"it now draws with the skinned one", &slanted, {1, 0, 0},
         {"clear kept", "veg", "copy kept>map", "load map", "still", "skinned"}},
        {"both over the copy", &slanted, {1, 0, 0}, {"copy kept>map", "load map", "still", "skinned"}},
    };
    for (const Step& step : table) {
        // The Transform is written each frame, so a row that repeats a position counts as
        // unchanged.
        registry.getComponent<ecs::Transform>(still).position = step.stillPosition;
        EXPECT_EQ(steps(*step.lightSpace), step.expected) << step.label;
    }
}

TEST_F(KeptShadowDepthTest, AMovedCasterReturnsToTheKeptDepthOnceItHasSettled)
{
    // The first frame's recording is discarded; it only sets up the kept state.
    steps(overhead);
    registry.getComponent<ecs::Transform>(still).position = {1, 0, 0};
    EXPECT_EQ(steps(overhead), drawAll);
    EXPECT_EQ(steps(overhead), (Steps{"clear kept", "veg", "copy kept>map", "load map", "still", "skinned"}));
    // Unchanged for one frame so far; it counts as moving until the settle count is reached.
    for (uint32_t frame = 2; frame < renderer::kShadowCasterSettleFrames; ++frame) {
        ASSERT_EQ(steps(overhead), (Steps{"copy kept>map", "load map", "still", "skinned"})) << frame;
    }
    // Settling brings a full redraw, and on the next frame the mesh is drawn into the kept texture
    // again.
    EXPECT_EQ(steps(overhead), drawAll);
    EXPECT_EQ(steps(overhead), (Steps{"clear kept", "still", "veg", "copy kept>map", "load map", "skinned"}));
}

TEST_F(KeptShadowDepthTest, WithNothingMovingTheMapIsLeftAsItIs)
{
    // Without the skinned mesh, nothing has to be drawn over the copied depth each frame.
    registry.destroyEntity(skinned);
    EXPECT_EQ(steps(overhead), (Steps{"clear map", "still", "veg"}));
    EXPECT_EQ(steps(overhead), (Steps{"clear kept", "still", "veg", "copy kept>map"}));
    // Once the map holds the kept depth and nothing changes, the pass records no steps at all.
    EXPECT_EQ(steps(overhead), Steps{});
    EXPECT_EQ(steps(overhead), Steps{});
    renderer->shadow.castingEnabled = false;
    // Turning casting off still clears the map.
    EXPECT_EQ(steps(overhead), Steps{"clear map"});
    renderer->shadow.castingEnabled = true;
    // Turning casting back on restores the map by copying the kept texture, without redrawing any
    // caster.
    EXPECT_EQ(steps(overhead), Steps{"copy kept>map"});
}

TEST_F(KeptShadowDepthTest, ADeviceThatCannotKeepDepthGetsEverythingDrawnEachFrame)
{
    device->depthKeepingSupported = false;
    EXPECT_EQ(steps(overhead), drawAll);
    // The second frame still fills the kept texture, then clears the map and draws every caster
    // into it, because the kept contents cannot be loaded.
    EXPECT_EQ(steps(overhead), (Steps{"clear kept", "still", "veg", "clear map", "still", "skinned", "veg"}));
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(steps(overhead), drawAll) << frame;
    }
}

// New render targets (a resized window) hold no shadow depth: the next frame copies the kept depth again.
TEST_F(KeptShadowDepthTest, NewTargetsAreFilledAgain)
{
    registry.destroyEntity(skinned);
    steps(overhead);
    steps(overhead);
    // The third frame with nothing moving records nothing, so the copy after the resize below
    // comes from the new targets alone.
    ASSERT_EQ(steps(overhead), Steps{});
    ASSERT_TRUE(renderer->createRenderTargets(32, 32));
    EXPECT_EQ(steps(overhead), Steps{"copy kept>map"});
}

struct NonCasterCase {
    const char* label;
    // Changes one field of the mesh so that it no longer casts, even though `castsShadow` starts
    // true.
    void (*set)(ecs::MeshRenderer&);
};

class NonCasterTest : public ShadowPassTest, public ::testing::WithParamInterface<NonCasterCase> {};

TEST_P(NonCasterTest, NeverCastsWhateverCastsShadowSays)
{
    ecs::MeshRenderer mesh = drawable();
    // Set to true before the case's change, so only that change decides the outcome.
    mesh.castsShadow = true;
    GetParam().set(mesh);
    addMesh(mesh, {0, 0, 0});
    EXPECT_TRUE(startingWith(shadowPass(renderer->computeLightSpaceMatrix({0, 10, 0}, frustum)), "drawIndexed").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Flags, NonCasterTest,
    ::testing::Values(NonCasterCase{"alphaBlended", [](ecs::MeshRenderer& m) { m.blendMode = 1; }},
                      NonCasterCase{"additive", [](ecs::MeshRenderer& m) { m.blendMode = 2; }},
                      NonCasterCase{"unlit", [](ecs::MeshRenderer& m) { m.unlit = true; }},
                      NonCasterCase{"castsShadowOff", [](ecs::MeshRenderer& m) { m.castsShadow = false; }},
                      NonCasterCase{"water", [](ecs::MeshRenderer& m) { m.isWater = true; }},
                      NonCasterCase{"sky", [](ecs::MeshRenderer& m) { m.isSky = true; }},
                      NonCasterCase{"rain", [](ecs::MeshRenderer& m) { m.isRain = true; }},
                      NonCasterCase{"text", [](ecs::MeshRenderer& m) { m.isText = true; }},
                      NonCasterCase{"ui", [](ecs::MeshRenderer& m) { m.isUi = true; }},
                      NonCasterCase{"cursor", [](ecs::MeshRenderer& m) { m.isCursor = true; }},
                      NonCasterCase{"noUniformBlock", [](ecs::MeshRenderer& m) { m.uniformBuffer.reset(); }}),
    [](const ::testing::TestParamInfo<NonCasterCase>& info) { return std::string(info.param.label); });

TEST_F(ShadowPassTest, FrameShadowPassUsesTheFramesLightSpace)
{
    ecs::MeshRenderer mesh = drawable();
    addMesh(mesh, {0, 0, 0});
    const size_t start = mark();
    // Runs a whole frame, so the shadow pass uses the light space the frame itself computed.
    frame();
    const std::vector<std::string> calls = device->callsSince(start);
    const auto begin = std::find(calls.begin(), calls.end(),
                                 "beginRenderPass color=null depth=" + name(renderer->gpu.shadowMap) +
                                     " resolve=null clear=0,0,0,1");
    ASSERT_NE(begin, calls.end());
    EXPECT_EQ(*(begin + 1), "bindPipeline " + name(renderer->gpu.shadowPipeline));
    // Offsets 2 to 4 hold the uniform, vertex and index bindings, as in the single-mesh recording
    // above.
    EXPECT_EQ(*(begin + 5), "drawIndexed 36 1 0 0 0");
    // The default sun at (2, 20, 5) with the camera at the origin looking along +X.
    renderer::ViewFrustum camera;
    // Only the field of view is copied; origin and forward stay at their defaults, which is what
    // the frame's own camera must match.
    camera.tanHalfFovY = frustum.tanHalfFovY;
    const core::Mat4 expected = renderer->computeLightSpaceMatrix({2, 20, 5}, camera);
    ASSERT_NE(renderer->uniformScratch, nullptr);
    const core::Mat4& uploaded = renderer->uniformScratch->lightSpace;
    // Compares all 16 floats of the uploaded matrix with the recomputed one, reporting the index
    // of any mismatch.
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(uploaded.m[i], expected.m[i]) << i;
    }
}

} // namespace
} // namespace vendrel::test
