/*
 * Tests how the renderer resolves the frame camera and fills each entity's uniform block, reading
 * back the bytes a recording device captured. Camera tests check the view, projection and frustum
 * from resolveCamera. The block tests set renderer and component state, call updateUniforms, then
 * read floats, u32s and matrices at fixed byte offsets and compare the updateBuffer calls
 * journaled since mark(). The expected ranges show a 192-byte frame-wide head, model matrices from
 * byte 192, a joint palette from 57792 and a 224-byte tail from 62272.
 */
#include "LightsTestSupport.h"

#include <cmath>

namespace vendrel::test {
namespace {

using renderer::UniformData;

// tan(22.5°), for a 45° vertical field of view.
constexpr float kTanHalf45 = 0.41421357f;

// ---------------------------------------------------------------------------------------------
// Camera

TEST_F(LightsRendererFixture, LaterCameraInDenseOrderWinsAndCamerasWithoutTransformAreSkipped)
{
    makeRenderer();
    const ecs::Entity first = addTransformed({1.0f, 2.0f, 3.0f});
    registry.addComponent(first, ecs::Camera{});
    const float pitch = 0.3f;
    const float yaw = 1.0f;
    const core::Vec3 eye{5.0f, 1.0f, -2.0f};
    const ecs::Entity second = addTransformed(eye, {pitch, yaw, 0.7f});
    registry.addComponent(second, ecs::Camera{});
    // Three Camera components in dense order. The one without a Transform is skipped, so the later
    // transformed entity, second, must win over first.
    registry.addComponent(registry.createEntity(), ecs::Camera{}); // no Transform: never the camera

    const renderer::FrameCamera camera = renderer->resolveCamera(registry, 64, 64);

    // Forward from pitch and yaw alone: for pitch 0.3 and yaw 1.0 this is about (0.516, 0.296,
    // 0.804).
    const core::Vec3 forward{std::cos(pitch) * std::cos(yaw), std::sin(pitch), std::cos(pitch) * std::sin(yaw)};
    EXPECT_EQ(camera.position, eye);
    EXPECT_EQ(camera.frustum.origin, eye);
    EXPECT_NEAR(camera.frustum.forward.x, forward.x, 1e-6f);
    EXPECT_NEAR(camera.frustum.forward.y, forward.y, 1e-6f);
    EXPECT_NEAR(camera.frustum.forward.z, forward.z, 1e-6f);
    // The eye maps to the origin and the point ahead onto -Z; the frustum's right and up are
    // the view's x and y axes (roll is not read).
    const core::Vec3 atEye = camera.view.transformPoint(eye);
    const core::Vec3 ahead = camera.view.transformPoint(eye + forward * 4.0f);
    const core::Vec3 right = camera.view.transformPoint(eye + camera.frustum.right);
    const core::Vec3 up = camera.view.transformPoint(eye + camera.frustum.up);
    const core::Vec3 expected[][2] = {
        {atEye, {0, 0, 0}}, {ahead, {0, 0, -4}}, {right, {1, 0, 0}}, {up, {0, 1, 0}}};
    // Each world point goes through the view. A unit step along frustum.right or frustum.up must
    // land on +X or +Y, which also requires both to be unit length and orthogonal to forward.
    for (const auto& [actual, want] : expected) {
        EXPECT_NEAR(actual.x, want.x, 1e-5f);
        EXPECT_NEAR(actual.y, want.y, 1e-5f);
        EXPECT_NEAR(actual.z, want.z, 1e-5f);
    }
    EXPECT_NEAR(camera.frustum.right.y, 0.0f, 1e-6f); // level with the horizon
    EXPECT_GT(camera.frustum.up.y, 0.0f);
}

struct ProjectionCase {
    uint32_t width, height;
    float fieldOfViewDegrees;
    float tanHalfFov;
};

// Runs the fixture once per ProjectionCase: a render size and a field of view.
class CameraProjectionTest : public LightsRendererFixture, public ::testing::WithParamInterface<ProjectionCase> {};

TEST_P(CameraProjectionTest, NoCameraGivesIdentityViewAndTheFixedProjection)
{
    const ProjectionCase& c = GetParam();
    makeRenderer();
    // Set before resolveCamera, so each case drives tanHalfFovY; at 90° the half-angle tangent is
    // exactly 1.
    renderer->fieldOfViewDegrees = c.fieldOfViewDegrees;
    const renderer::FrameCamera camera = renderer->resolveCamera(registry, c.width, c.height);

    expectMatrixEq(camera.view, core::Mat4::identity());
    EXPECT_EQ(camera.position, (core::Vec3{0, 0, 0}));
    const float aspect = static_cast<float>(c.width) / static_cast<float>(c.height);
    core::Mat4 expected;
    for (float& v : expected.m) {
        v = 0.0f;
    }
    // For 1920x1080 at 45°, aspect is 1.7778 and this entry is 1 / (1.7778 × 0.41421) ≈ 1.358.
    // m[5] is 1 / 0.41421 ≈ 2.414 for every 45° case.
    expected.m[0] = 1.0f / (aspect * c.tanHalfFov); // (column 0, row 0)
    expected.m[5] = 1.0f / c.tanHalfFov;
    expected.m[10] = -1.0003573f;                   // (2, 2)
    expected.m[11] = -1.0f;                         // (2, 3)
    expected.m[14] = -0.10003573f;                  // (3, 2)
    expectMatrixEq(camera.projection, expected, 2e-6f);

    const renderer::ViewFrustum& f = camera.frustum;
    EXPECT_EQ(f.origin, (core::Vec3{0, 0, 0}));
    // Without a camera the frustum looks along +X, with right +Z and up +Y, even though the view
    // matrix is identity.
    EXPECT_EQ(f.forward, (core::Vec3{1, 0, 0}));
    EXPECT_EQ(f.right, (core::Vec3{0, 0, 1}));
    EXPECT_EQ(f.up, (core::Vec3{0, 1, 0}));
    EXPECT_NEAR(f.tanHalfFovY, c.tanHalfFov, 1e-6f);
    EXPECT_FLOAT_EQ(f.aspect, aspect);
    EXPECT_FLOAT_EQ(f.nearPlane, 0.1f);
    EXPECT_FLOAT_EQ(f.farPlane, 280.0f);
}

// Square, landscape and portrait sizes at 45°, plus 800x600 at 90°.
INSTANTIATE_TEST_SUITE_P(Sizes, CameraProjectionTest,
                         ::testing::Values(ProjectionCase{64, 64, 45.0f, kTanHalf45},
                                           ProjectionCase{1920, 1080, 45.0f, kTanHalf45},
                                           ProjectionCase{1080, 1920, 45.0f, kTanHalf45},
                                           ProjectionCase{800, 600, 90.0f, 1.0f}));

// ---------------------------------------------------------------------------------------------
// Frame-wide fields of the uniform block

TEST_F(LightsRendererFixture, FrameWideFieldsLandAtTheirOffsets)
{
    makeRenderer();
    renderer->themeShadingFlag = true;
    // Focus, water chop, a sun light, a camera and a shader flag get chosen values so the head and
    // tail fields under test can be found in the bytes.
    renderer->playerFocus = {3.0f, 4.25f, -7.0f, 1.3f};
    renderer->playerFocusHeight = 1.75f;
    renderer->water.chop2 = {9.0f, 8.0f, 7.0f, 6.0f};
    addLight(0, {2.0f, 20.0f, 5.0f}, 10.0f, {0.2f, 0.4f, 0.6f}, 2.0f);
    const ecs::Entity eye = addTransformed({1.0f, 2.0f, 3.0f}, {0.1f, 0.2f, 0.0f});
    registry.addComponent(eye, ecs::Camera{});
    ecs::MeshRenderer mesh;
    mesh.shaderFlag = 7;
    const auto buffer = addMeshRenderer(addTransformed({0, 0, 0}), mesh);

    updateUniforms(320, 200);
    const std::vector<uint8_t>& b = contents(buffer);
    // Resolving the camera again with the same registry and size gives the matrices the block
    // should hold: projection × view at byte 0, the fixture's lightSpace at byte 64.
    const renderer::FrameCamera camera = renderer->resolveCamera(registry, 320, 200);

    expectMatrixEq(mat4At(b, 0), camera.projection * camera.view);
    expectMatrixEq(mat4At(b, 64), lightSpace);
    // Each row gives a byte offset, the expected float and a tolerance; a tolerance of zero
    // demands an exact match. The sun at (2, 20, 5) has length sqrt(4 + 400 + 25) = sqrt(429) ≈
    // 20.71, so its normalised y is about 0.9657.
    const struct {
        size_t offset;
        float value;
        float tolerance;
    } floats[] = {
        {128, 1.0f, 0}, {132, 2.0f, 0}, {136, 3.0f, 0},          // camera position
        {140, 0.276f, 0},                                         // colour grade preset 1, ambient factor base
        {144, 2.0f / std::sqrt(429.0f), 1e-6f},                   // sun direction (2, 20, 5) normalised
        {148, 20.0f / std::sqrt(429.0f), 1e-6f},
        {152, 5.0f / std::sqrt(429.0f), 1e-6f},
        {156, 0.85f, 0},                                          // ambient shadow floor
        {160, 0.3f, 1e-6f}, {164, 0.6f, 1e-6f}, {168, 0.9f, 1e-6f}, // sun colour x 1.5
        {172, 6.0f, 0},                                           // intensity x 3
        {176, 12.5f, 0}, {180, 0.25f, 0}, {184, 0.75f, 0}, {188, 0.5f, 0},
        {62288, 1.0f, 0},                                         // theme shading
        {62292, 0.0f, 0}, {62296, 0.0f, 0}, {62300, 0.0f, 0},
        {62304, 0.0f, 0}, {62308, 0.1f, 0}, {62312, 1.1f, 0}, {62316, 0.0f, 0}, // wave 1
        {62368, 9.0f, 0}, {62380, 6.0f, 0},                       // chop 2
        {62384, 0.01f, 0}, {62396, 3.0f, 0},                      // deep colour, ambient boost
        {62400, 0.03f, 0}, {62412, 4.0f, 0},                      // shallow colour, fresnel power
        {62416, 3.5f, 0}, {62420, 0.0f, 0}, {62424, 0.5f, 0}, {62428, 1.0f, 0}, // ambient
        {62432, 0.001f, 0}, {62436, 0.0f, 0}, {62440, 1.0f / 2048.0f, 0}, {62444, 1.0f, 0},
        {62448, 0.087890625f, 1e-9f}, {62452, 0.05859375f / 320.0f, 1e-10f}, {62456, 10.0f, 0}, {62460, 0.2f, 0},
        {62464, 3.0f, 0}, {62468, 4.25f, 0}, {62472, -7.0f, 0}, {62476, 1.3f, 0},
        {62480, 1.75f, 0}, {62484, 0.0f, 0}, {62488, 0.0f, 0}, {62492, 0.0f, 0},
    };
    for (const auto& f : floats) {
        EXPECT_NEAR(floatAt(b, f.offset), f.value, f.tolerance) << "offset " << f.offset;
    }
    EXPECT_EQ(u32At(b, 62284), 7u); // shaderFlag
}

TEST_F(LightsRendererFixture, ShadowSettingsAndGradeOverrideReachTheBlock)
{
    makeRenderer();
    // A debug view mode of 2 is expected at 62436, and casting turned off is expected as 0 at
    // 62444.
    renderer->shadow.castingEnabled = false;
    renderer->shadow.debugViewMode = 2;
    renderer->shadow.projection.orthoHalfExtent = 30.0f;
    renderer->shadow.projection.depthHalfRangeAroundFocus = 50.0f;
    renderer->shadow.normalOffsetTexels = 2.0f;
    renderer->shadow.slopeBiasTexels = 3.0f;
    renderer::ColorGradeParams grade = renderer::kDefaultColorGradeParams;
    grade.extraConfig = {0.0f, 0.0f, 0.125f, 0.625f};
    // The override's last two extraConfig components are expected at 156 (0.125) and 140 (0.625),
    // replacing the 0.85 and 0.276 seen in the previous test.
    renderer->setColorGradeOverride(grade);
    const auto buffer = addMeshRenderer(registry.createEntity());

    updateUniforms();
    const std::vector<uint8_t>& b = contents(buffer);
    // The texel is the 60-unit shadow width (2 × 30) divided by 2048. The normal offset is 2
    // texels, and the slope bias is 3 texels over the 100-unit depth range (2 × 50).
    const float texel = 60.0f / 2048.0f;
    EXPECT_FLOAT_EQ(floatAt(b, 140), 0.625f);
    EXPECT_FLOAT_EQ(floatAt(b, 156), 0.125f);
    EXPECT_FLOAT_EQ(floatAt(b, 62436), 2.0f);
    EXPECT_FLOAT_EQ(floatAt(b, 62444), 0.0f);
    EXPECT_FLOAT_EQ(floatAt(b, 62448), 2.0f * texel);
    EXPECT_FLOAT_EQ(floatAt(b, 62452), 3.0f * texel / 100.0f);
    EXPECT_FLOAT_EQ(floatAt(b, 62288), 0.0f); // theme flag off
}

TEST_F(LightsRendererFixture, SunAtTheOriginPointsStraightUpInsteadOfNaN)
{
    makeRenderer();
    // A zero-length sun position cannot be normalised; the block must hold straight up, (0, 1, 0),
    // rather than NaN.
    addLight(0, {0.0f, 0.0f, 0.0f});
    const auto buffer = addMeshRenderer(registry.createEntity());
    updateUniforms();
    const std::vector<uint8_t>& b = contents(buffer);
    EXPECT_EQ(floatAt(b, 144), 0.0f);
    EXPECT_EQ(floatAt(b, 148), 1.0f);
    EXPECT_EQ(floatAt(b, 152), 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Per-entity fields and upload ranges

TEST_F(LightsRendererFixture, UnskinnedSingleModelUploadsHeadAndTail)
{
    makeRenderer();
    const ecs::Entity entity = addTransformed({4.0f, 5.0f, 6.0f}, {0.1f, 0.2f, 0.3f});
    const auto buffer = addMeshRenderer(entity);
    // A MeshRenderer with no uniform buffer gets no upload calls, so only the two calls below
    // appear.
    registry.addComponent(registry.createEntity(), ecs::MeshRenderer{}); // no uniform buffer: skipped

    const size_t first = mark();
    updateUniforms();
    const std::string name = rhi::RecordingDevice::nameOf(buffer.get());
    // Unskinned with one model: the first range is the 192-byte head plus one 64-byte matrix, 256
    // in all, and the tail is 224 bytes from 62272. Nothing in between is written.
    EXPECT_EQ(device->callsSince(first), (std::vector<std::string>{"updateBuffer " + name + " offset=0 size=256",
                                                                    "updateBuffer " + name + " offset=62272 size=224"}));
    expectMatrixEq(mat4At(contents(buffer), 192), registry.getComponent<ecs::Transform>(entity).getMatrix());
    // The u32 at the tail's start is 0 for an entity without SkinnedMesh; the skinned test expects
    // 1 there.
    EXPECT_EQ(u32At(contents(buffer), 62272), 0u);
}

TEST_F(LightsRendererFixture, RendererWithoutTransformGetsIdentityModel)
{
    makeRenderer();
    const ecs::Entity withTransform = addTransformed({9.0f, 9.0f, 9.0f});
    const auto moved = addMeshRenderer(withTransform);
    const auto bare = addMeshRenderer(registry.createEntity());
    updateUniforms();
    // The scratch block is shared: the bare entity must not inherit the previous entity's matrix.
    expectMatrixEq(mat4At(contents(bare), 192), core::Mat4::identity());
    expectMatrixEq(mat4At(contents(moved), 192), core::Mat4::translate({9.0f, 9.0f, 9.0f}));
}

struct InstanceCase {
    size_t instances;
    uint64_t firstRangeBytes;
};

class InstanceUploadTest : public LightsRendererFixture, public ::testing::WithParamInterface<InstanceCase> {};

TEST_P(InstanceUploadTest, InstanceMatricesComeFromTheListUpTo900)
{
    const InstanceCase& c = GetParam();
    makeRenderer();
    ecs::MeshRenderer mesh;
    for (size_t i = 0; i < c.instances; ++i) {
        mesh.instanceTransforms.push_back(distinctMatrix(static_cast<float>(i)));
    }
    const auto buffer = addMeshRenderer(addTransformed({50.0f, 60.0f, 70.0f}), mesh);

    const size_t first = mark();
    updateUniforms();
    const std::string name = rhi::RecordingDevice::nameOf(buffer.get());
    // Only the first call is checked: 192 + 64 × n bytes for n instances, so 3 gives 384 and 900
    // gives 57,792.
    EXPECT_EQ(device->callsSince(first)[0], "updateBuffer " + name + " offset=0 size=" + std::to_string(c.firstRangeBytes));
    // Number of matrices the first range holds; the first and the last of them are compared with
    // the list.
    const size_t written = (c.firstRangeBytes - 192) / 64;
    for (size_t i : {size_t{0}, written - 1}) {
        expectMatrixEq(mat4At(contents(buffer), 192 + 64 * i), distinctMatrix(static_cast<float>(i)));
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, InstanceUploadTest,
                         ::testing::Values(InstanceCase{1, 256}, InstanceCase{3, 384}, InstanceCase{900, 57792},
                                           InstanceCase{901, 57792}, InstanceCase{2000, 57792}));

struct FadeCase {
    float maxDrawDistance;
    bool fadeEnabled;
    float fadeStart, fadeEnd;
};

class FadeTest : public LightsRendererFixture, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(FadeTest, FadeDistancesFollowTheDrawDistance)
{
    const FadeCase& c = GetParam();
    makeRenderer();
    renderer->drawDistanceFadeEnabled = c.fadeEnabled;
    ecs::MeshRenderer faded;
    faded.maxDrawDistance = 55.0f; // a first entity leaves other values in the shared block
    addMeshRenderer(registry.createEntity(), faded);
    ecs::MeshRenderer mesh;
    mesh.maxDrawDistance = c.maxDrawDistance;
    const auto buffer = addMeshRenderer(registry.createEntity(), mesh);
    updateUniforms();
    // The fade start and end sit at 62276 and 62280, right after the u32 at the tail's start.
    EXPECT_EQ(floatAt(contents(buffer), 62276), c.fadeStart);
    EXPECT_EQ(floatAt(contents(buffer), 62280), c.fadeEnd);
}

// With fading on, a draw distance of 30 expects 16 to 30, while 10 expects a start of 0 rather
// than a negative one. Zero or negative distances, and fading off, expect both to be zero.
INSTANTIATE_TEST_SUITE_P(Distances, FadeTest,
                         ::testing::Values(FadeCase{10.0f, true, 0.0f, 10.0f}, FadeCase{30.0f, true, 16.0f, 30.0f},
                                           FadeCase{0.0f, true, 0.0f, 0.0f}, FadeCase{-5.0f, true, 0.0f, 0.0f},
                                           FadeCase{30.0f, false, 0.0f, 0.0f}));

struct JointCase {
    size_t joints;
    size_t copied;
};

class SkinnedUploadTest : public LightsRendererFixture, public ::testing::WithParamInterface<JointCase> {};

TEST_P(SkinnedUploadTest, PaletteCopiedUpTo70WithTheJointRange)
{
    const JointCase& c = GetParam();
    makeRenderer();
    const ecs::Entity entity = registry.createEntity();
    const auto buffer = addMeshRenderer(entity);
    ecs::SkinnedMesh skin;
    for (size_t i = 0; i < c.joints; ++i) {
        skin.palette.push_back(distinctMatrix(1000.0f + static_cast<float>(i)));
    }
    registry.addComponent(entity, std::move(skin));

    const size_t first = mark();
    updateUniforms();
    const std::string name = rhi::RecordingDevice::nameOf(buffer.get());
    // Skinned entities upload from 57792: 70 joints × 64 = 4480 bytes plus the 224-byte tail makes
    // 4704, ending at 62496. The instance area before it is not sent.
    EXPECT_EQ(device->callsSince(first), (std::vector<std::string>{"updateBuffer " + name + " offset=0 size=256",
                                                                    "updateBuffer " + name + " offset=57792 size=4704"}));
    const std::vector<uint8_t>& b = contents(buffer);
    for (size_t i = 0; i < 70; ++i) {
        // Joints past the palette's length stay a default Mat4, and a 75-joint palette is cut at
        // 70.
        const core::Mat4 expected = i < c.copied ? distinctMatrix(1000.0f + static_cast<float>(i)) : core::Mat4{};
        expectMatrixEq(mat4At(b, 57792 + 64 * i), expected);
    }
    EXPECT_EQ(u32At(b, 62272), 1u); // right after the 70th joint: untouched by a longer palette
}

// Empty, partial, exactly full and overlong palettes.
INSTANTIATE_TEST_SUITE_P(Counts, SkinnedUploadTest,
                         ::testing::Values(JointCase{0, 0}, JointCase{3, 3}, JointCase{70, 70}, JointCase{75, 70}));

TEST_F(LightsRendererFixture, UploadRangesWriteTheirOwnBytesFirstRangeFirst)
{
    makeRenderer();
    UniformData data;
    // Index 2 sits at 192 + 2 × 64 = 320, inside the first 384-byte range; playerFocusHeight at
    // 62480 falls in the tail range.
    data.models[2] = distinctMatrix(5.0f);
    data.playerFocusHeight = 2.5f;
    std::unique_ptr<rhi::Buffer> buffer(device->createBuffer(sizeof(UniformData), rhi::BufferUsage::Uniform));
    const size_t first = mark();
    // Ranges are offset and size pairs, {0, 384} then {62272, 224}, and the journal must show them
    // in that order.
    renderer::uploadUniformDataRanges(*device, buffer.get(), data, {0, 384, 62272, 224});
    // The buffer was created straight on the device, so its recorded name is B followed by the
    // last number the journal handed out.
    EXPECT_EQ(device->callsSince(first), (std::vector<std::string>{"updateBuffer B" + std::to_string(device->journal->nextBuffer - 1) + " offset=0 size=384",
                                                                    "updateBuffer B" + std::to_string(device->journal->nextBuffer - 1) + " offset=62272 size=224"}));
    expectMatrixEq(mat4At(contents(buffer), 192 + 128), distinctMatrix(5.0f));
    EXPECT_EQ(floatAt(contents(buffer), 62480), 2.5f);
}

} // namespace
} // namespace vendrel::test
