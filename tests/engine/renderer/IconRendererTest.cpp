/*
 * Tests the icon renderer against a recording device that journals every device call, so most
 * tests note the journal length, act, and compare the calls made since. The fixture writes a fake
 * icon shader into a scratch directory before each test and builds the renderer on demand through
 * make. Tests then reach into the renderer's pipeline, icon map and uniform buffers to check what
 * was recorded. triangleMesh supplies a three-vertex mesh with a chosen index count, and blockOf
 * copies an icon's uniform bytes back into a block struct. The tests cover the fixed camera,
 * shader lookup, registration, duplicate and empty input, OBJ loading, per-icon rendering, hover
 * spin and lighting, and release order.
 */
#include "RendererTestSupport.h"

#include "engine/renderer/IconRenderer.h"
#include "tests/support/LogCapture.h"

#include <cstring>

namespace vendrel::test {
namespace {

using renderer::IconRenderer;
using renderer::IconUniformBlock;

// There are always three vertices facing +Z, and indexCount indices cycle 0,1,2: 6 draws the
// triangle twice, and 0 leaves a mesh with vertices but no indices.
core::MeshData triangleMesh(uint32_t indexCount = 3)
{
    core::MeshData mesh;
    const core::Vec3 corners[3] = {{-0.5f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    for (const core::Vec3& p : corners) {
        core::Vertex v;
        v.position = p;
        v.normal = {0.0f, 0.0f, 1.0f};
        mesh.vertices.push_back(v);
    }
    for (uint32_t i = 0; i < indexCount; ++i) {
        mesh.indices.push_back(i % 3);
    }
    return mesh;
}

class Icons : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake shader must exist before make(), because the renderer looks for
        // assets/shaders/icon.spv when it is built. Its placeholder text lets a test see whether
        // anything was substituted.
        scratch = std::make_unique<ScratchDirectory>();
        scratch->write("assets/shaders/icon.spv", fakeSpirv("default-icon n={{MAX_INSTANCES}}"));
        device = std::make_unique<rhi::RecordingDevice>(64, 64);
    }
    void TearDown() override
    {
        // The renderer goes first because its destructor issues destroy calls on the device it
        // points to, so the device must still be alive.
        icons.reset();
        device.reset();
        scratch.reset();
    }

    // Replaces any earlier renderer, whose destructor then releases its objects. An empty
    // directory means the default shader folder.
    IconRenderer& make(const std::string& directory = "")
    {
        icons = std::make_unique<IconRenderer>(device.get(), directory);
        return *icons;
    }

    // Copies the leading bytes of the icon's recorded uniform buffer into a block. icons.at throws
    // for an unregistered name, so call this only after registering and rendering.
    IconUniformBlock blockOf(const std::string& icon) const
    {
        const auto* buffer = dynamic_cast<const rhi::RecordingBuffer*>(icons->icons.at(icon).uniformBuffer.get());
        IconUniformBlock block;
        std::memcpy(static_cast<void*>(&block), buffer->contents.data(), sizeof block);
        return block;
    }

    std::unique_ptr<ScratchDirectory> scratch;
    std::unique_ptr<rhi::RecordingDevice> device;
    std::unique_ptr<IconRenderer> icons;
};

TEST_F(Icons, ViewProjectionIsTheFixedIconCamera)
{
    // Checked entry by entry against precomputed values within 1e-4, so any change to the icon
    // camera shows up here.
    const core::Mat4 vp = make().computeViewProjectionMatrix();
    const float expected[16] = {3.48741f, 0, 0, 0, 0, 3.06049f, -0.48427f, -0.47943f,
                                0, -1.67196f, -0.88645f, -0.87758f, 0, 0, 2.52525f, 2.6f};
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(vp.m[i], expected[i], 1e-4f) << "element " << i;
    }
}

TEST_F(Icons, PipelineComesFromTheDefaultFolderWithoutSubstitution)
{
    make();
    const auto* pipeline = dynamic_cast<const rhi::RecordingPipeline*>(icons->pipeline.get());
    ASSERT_NE(pipeline, nullptr);
    EXPECT_EQ(pipeline->recorded.name, "icon");
    // The placeholder survives verbatim in the recorded SPIR-V, so the icon pipeline does no text
    // substitution on its shader.
    EXPECT_NE(pipeline->recorded.spirv.find("default-icon n={{MAX_INSTANCES}}"), std::string::npos);
    const rhi::PipelineDesc& d = pipeline->recorded.desc;
    // These flags describe an opaque, depth-tested, single-sample scene-geometry pass with no
    // instance inputs.
    EXPECT_EQ(d.fragmentStage, 1);
    EXPECT_EQ(d.depthWrite, 1);
    EXPECT_EQ(d.depthTest, 1);
    EXPECT_EQ(d.colorWrite, 1);
    EXPECT_EQ(d.sampleCount, 1u);
    EXPECT_EQ(d.blendMode, 0u);
    EXPECT_EQ(d.sceneGeometry, 1);
    EXPECT_EQ(d.litSurface, 0);
    EXPECT_EQ(d.spriteInstanceInput, 0);
    EXPECT_EQ(d.instanceMatrixInput, 0);

    // A second renderer given a folder name loads icon.spv from that folder instead of the default
    // one.
    scratch->write("override/icon.spv", fakeSpirv("override-icon"));
    make("override");
    EXPECT_NE(dynamic_cast<const rhi::RecordingPipeline*>(icons->pipeline.get())->recorded.spirv.find("override-icon"),
              std::string::npos);
}

TEST_F(Icons, MissingShaderLeavesNoPipelineAndRenderDoesNothing)
{
    // With the shader gone, the constructor logs an error naming the path and leaves pipeline
    // null. Registration still works, but render must make no device calls at all.
    std::filesystem::remove(scratch->root / "assets/shaders/icon.spv");
    LogCapture log;
    make();
    EXPECT_EQ(icons->pipeline, nullptr);
    EXPECT_TRUE(log.hasError("assets/shaders/icon.spv"));
    icons->registerIconData("sword", triangleMesh());
    const size_t start = device->journal->calls.size();
    icons->render(1.0f);
    EXPECT_TRUE(device->callsSince(start).empty());
}

TEST_F(Icons, RegisteringCreatesTheIconsObjects)
{
    make();
    const size_t start = device->journal->calls.size();
    icons->registerIconData("sword", triangleMesh(6));
    const std::vector<std::string> calls = device->callsSince(start);
    const renderer::IconInstance& icon = icons->icons.at("sword");
    const std::string vertex = rhi::RecordingDevice::nameOf(icon.vertexBuffer.get());
    const std::string index = rhi::RecordingDevice::nameOf(icon.indexBuffer.get());
    const std::string colour = rhi::RecordingDevice::nameOf(icon.colorTexture.get());
    const std::string depth = rhi::RecordingDevice::nameOf(icon.depthTexture.get());
    // The vertex buffer (3 vertices × 88 bytes = 264) is created and filled, then the index buffer
    // (6 indices, 24 bytes). The uniform buffer is created but not yet written, and 128×128 colour
    // and depth targets come last.
    const std::vector<std::string> expected = {
        "createBuffer " + vertex + " 264 vertex",
        "updateBuffer " + vertex + " offset=0 size=264",
        "createBuffer " + index + " 24 index",
        "updateBuffer " + index + " offset=0 size=24",
        "createBuffer " + rhi::RecordingDevice::nameOf(icon.uniformBuffer.get()) + " 176 uniform",
        "createTexture " + colour + " 128x128 BGRA8 usage=13 samples=1",
        "createTexture " + depth + " 128x128 Depth32F usage=2 samples=1",
    };
    EXPECT_EQ(calls, expected);
    // A fresh icon starts unrotated and not hovered.
    EXPECT_EQ(icon.indexCount, 6u);
    EXPECT_EQ(icon.spinAngle, 0.0f);
    EXPECT_FALSE(icon.hovered);
    // The vertices arrive as the 88-byte records they are.
    const auto* vertices = dynamic_cast<const rhi::RecordingBuffer*>(icon.vertexBuffer.get());
    float x = 0.0f;
    // Offset 88 is the start of the second corner, (0.5, 0, 0), so this reads its position.x,
    // assuming position is the first field of each record.
    std::memcpy(&x, vertices->contents.data() + 88, 4);
    EXPECT_EQ(x, 0.5f);
}

TEST_F(Icons, TextureLookupAndDuplicateNames)
{
    make();
    icons->registerIconData("sword", triangleMesh());
    const std::shared_ptr<rhi::Texture> first = icons->getIconTexture("sword");
    ASSERT_NE(first, nullptr);
    // Repeated lookups return the same shared texture, and an unknown name returns null rather
    // than throwing.
    EXPECT_EQ(icons->getIconTexture("sword"), first);
    EXPECT_EQ(icons->getIconTexture("shield"), nullptr);

    const size_t start = device->journal->calls.size();
    // Registering an existing name again does not replace the icon: the first texture and the
    // first index count of 3 stay.
    icons->registerIconData("sword", triangleMesh(6));
    EXPECT_EQ(icons->getIconTexture("sword"), first);
    EXPECT_EQ(icons->icons.at("sword").indexCount, 3u);
    // The second set is released at once, in reverse order of creation: depth, colour, uniform,
    // index, vertex.
    std::vector<std::string> created;
    std::vector<std::string> destroyed;
    // Each create line becomes an expected destroy line built from the two characters after its
    // first space, which is the object's name. Inserting at the front leaves the list in reverse
    // creation order. updateBuffer lines match neither prefix.
    for (const std::string& line : device->callsSince(start)) {
        if (line.rfind("create", 0) == 0) {
            created.insert(created.begin(), "destroy " + line.substr(line.find(' ') + 1, 2));
        } else if (line.rfind("destroy ", 0) == 0) {
            destroyed.push_back(line);
        }
    }
    // The five creations are vertex, index, uniform, colour and depth.
    EXPECT_EQ(created.size(), 5u);
    EXPECT_EQ(destroyed, created);
}

TEST_F(Icons, EmptyMeshRegistersNothing)
{
    make();
    const size_t start = device->journal->calls.size();
    // A mesh with no vertices creates no icon and makes no device call.
    icons->registerIconData("nothing", core::MeshData{});
    EXPECT_TRUE(icons->icons.empty());
    EXPECT_TRUE(device->callsSince(start).empty());
}

TEST_F(Icons, RegisterIconLoadsAnObjFile)
{
    make();
    scratch->write("tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    icons->registerIcon("tri", "tri.obj");
    ASSERT_EQ(icons->icons.count("tri"), 1u);
    EXPECT_EQ(icons->icons.at("tri").indexCount, 3u);

    scratch->write("empty.obj", "# nothing but a comment\n");
    icons->registerIcon("empty", "empty.obj"); // loads, holds no vertices: nothing to draw
    EXPECT_EQ(icons->icons.count("empty"), 0u);

    LogCapture log;
    // A failed load is logged with its path and adds nothing.
    icons->registerIcon("missing", "no/such/file.obj");
    EXPECT_TRUE(log.hasError("IconRenderer: failed to load no/such/file.obj"));
    EXPECT_EQ(icons->icons.count("missing"), 0u);
}

TEST_F(Icons, RenderSubmitsOneCommandBufferPerIconAndPresentsNothing)
{
    make();
    icons->registerIconData("sword", triangleMesh(3));
    icons->registerIconData("bow", triangleMesh(6));
    icons->registerIconData("blank", triangleMesh(0)); // no indices: skipped
    const size_t start = device->journal->calls.size();
    icons->render(0.0f);
    const std::vector<std::string> calls = device->callsSince(start);

    // The expectation is built in the icon map's own iteration order, which must be the order
    // render walks. Whether or not "blank" is stored, it is skipped here as render skips it.
    std::vector<std::string> expected;
    for (const auto& [name, icon] : icons->icons) {
        if (icon.indexCount == 0) {
            continue;
        }
        const std::string uniform = rhi::RecordingDevice::nameOf(icon.uniformBuffer.get());
        // Each drawn icon takes ten calls: uniform upload, command buffer creation, and a render
        // pass into the icon's own targets, cleared to transparent black with no resolve. Then
        // come the pipeline and buffer binds, one indexed draw, the end of the pass and the
        // submit.
        const std::vector<std::string> one = {
            "updateBuffer " + uniform + " offset=0 size=176",
            "", // the command buffer's creation, named below
            "beginRenderPass color=" + rhi::RecordingDevice::nameOf(icon.colorTexture.get()) +
                " depth=" + rhi::RecordingDevice::nameOf(icon.depthTexture.get()) + " resolve=null clear=0,0,0,0",
            "bindPipeline " + rhi::RecordingDevice::nameOf(icons->pipeline.get()),
            "bindUniformBuffer set=0 " + uniform + " offset=0 size=176",
            "bindVertexBuffer " + rhi::RecordingDevice::nameOf(icon.vertexBuffer.get()) + " offset=0 binding=0",
            "bindIndexBuffer " + rhi::RecordingDevice::nameOf(icon.indexBuffer.get()) + " offset=0",
            "drawIndexed " + std::to_string(icon.indexCount) + " 1 0 0 0",
            "endRenderPass",
            "", // submit
        };
        expected.insert(expected.end(), one.begin(), one.end());
    }
    ASSERT_EQ(calls.size(), expected.size());
    int submits = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (expected[i].empty()) {
            EXPECT_TRUE(calls[i].rfind("createCommandBuffer CB", 0) == 0 || calls[i].rfind("submit CB", 0) == 0)
                << calls[i];
            submits += calls[i].rfind("submit CB", 0) == 0;
        } else {
            EXPECT_EQ(calls[i], expected[i]);
        }
    }
    // Two submits, for sword and bow. Nothing is presented, and every command buffer is released
    // after submission.
    EXPECT_EQ(submits, 2);
    EXPECT_TRUE(device->callsStartingWith("submitAndPresent").empty());
    EXPECT_EQ(device->journal->liveCommandBuffers, 0u);
}

TEST_F(Icons, HoveredIconSpinsAndIsLitMoreBrightly)
{
    make();
    icons->registerIconData("sword", triangleMesh());
    icons->setIconHovered("sword", true);
    icons->setIconHovered("unknown", true); // no effect, no crash
    icons->render(0.0f);
    // The second render, 0.5 later, adds 1.5 radians, a spin rate of 3 radians per second.
    EXPECT_EQ(icons->icons.at("sword").spinAngle, 0.0f); // the first render has no previous time
    icons->render(0.5f);
    EXPECT_NEAR(icons->icons.at("sword").spinAngle, 1.5f, 1e-6f);

    // The uploaded model matrix is the Y rotation by the spin angle, and modelViewProjection is
    // the fixed view-projection times that rotation.
    IconUniformBlock block = blockOf("sword");
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(block.model.m[i], core::Mat4::rotateY(1.5f).m[i], 1e-6f);
    }
    const core::Mat4 mvp = icons->computeViewProjectionMatrix() * core::Mat4::rotateY(1.5f);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(block.modelViewProjection.m[i], mvp.m[i], 1e-5f);
    }
    // While hovered, the RGB of the light and ambient colours is scaled by 1.45 and their w stays
    // 1; the direction keeps w = 0.
    EXPECT_EQ(block.lightDirection, (core::Vec4{-0.4f, 0.8f, 0.6f, 0.0f}));
    EXPECT_NEAR(block.lightColor.x, 0.72f * 1.45f, 1e-6f);
    EXPECT_NEAR(block.lightColor.y, 0.7f * 1.45f, 1e-6f);
    EXPECT_NEAR(block.lightColor.z, 0.66f * 1.45f, 1e-6f);
    EXPECT_EQ(block.lightColor.w, 1.0f);
    EXPECT_NEAR(block.ambientColor.z, 0.26f * 1.45f, 1e-6f);
    EXPECT_EQ(block.ambientColor.w, 1.0f);

    // Unhovering resets the spin to zero on the next render and restores the unscaled colours;
    // model.m[0] of 1 fits an unrotated model.
    icons->setIconHovered("sword", false);
    icons->render(0.75f);
    EXPECT_EQ(icons->icons.at("sword").spinAngle, 0.0f);
    block = blockOf("sword");
    EXPECT_EQ(block.lightColor, (core::Vec4{0.72f, 0.7f, 0.66f, 1.0f}));
    EXPECT_EQ(block.ambientColor, (core::Vec4{0.22f, 0.22f, 0.26f, 1.0f}));
    EXPECT_EQ(block.model.m[0], 1.0f);
}

TEST_F(Icons, DestructionReleasesEveryIconObject)
{
    make();
    icons->registerIconData("sword", triangleMesh());
    const std::shared_ptr<rhi::Texture> held = icons->getIconTexture("sword");
    const renderer::IconInstance& icon = icons->icons.at("sword");
    // The icon's objects go in reverse creation order, then the pipeline. No destroy is expected
    // for the colour texture while `held` keeps a reference to it.
    const std::vector<std::string> expected = {
        "destroy " + rhi::RecordingDevice::nameOf(icon.depthTexture.get()),
        "destroy " + rhi::RecordingDevice::nameOf(icon.uniformBuffer.get()),
        "destroy " + rhi::RecordingDevice::nameOf(icon.indexBuffer.get()),
        "destroy " + rhi::RecordingDevice::nameOf(icon.vertexBuffer.get()),
        "destroy " + rhi::RecordingDevice::nameOf(icons->pipeline.get()),
    };
    const size_t start = device->journal->calls.size();
    icons.reset();
    // The HUD's shared texture outlives the renderer; everything else goes, the pipeline included.
    EXPECT_EQ(device->callsSince(start), expected);
}

} // namespace
} // namespace vendrel::test
