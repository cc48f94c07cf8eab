// Whole frames of the forward renderer on the Vulkan device (lavapipe under the test's own Xvfb),
// read back from the window: shadows, clustered point lights and alpha blending end to end. Regions
// are compared with margins, not exact values: lavapipe's output depends on the CPU's SIMD width.

#include "engine/core/MeshData.h"
#include "engine/core/MeshTopology.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/rhi/Device.h"
#include "engine/rhi/DeviceExtensions.h"
#include "engine/rhi/vulkan/VulkanDevice.h"
#include "tests/engine/renderer/NoComputeDevice.h"
#include "tests/engine/rhi/support/RealDeviceSuite.h"
#include "tests/engine/rhi/support/XlibTestWindow.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace vendrel::test {
namespace {


struct Rgb {
    float r = 0, g = 0, b = 0;
    float luminance() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
};

class RealFrameTest : public RealDeviceSuite<640, 360> {
protected:
    void SetUp() override
    {
        ASSERT_NE(device, nullptr) << "no X display or no Vulkan device";
        const char* assets = std::getenv("VENDREL_ASSETS_DIR");
        ASSERT_NE(assets, nullptr);
        log = std::make_unique<LogCapture>();
        renderer = makeRenderer(device);
        for (auto register_ : {&ecs::Registry::registerComponent<ecs::Transform>,
                               &ecs::Registry::registerComponent<ecs::MeshRenderer>,
                               &ecs::Registry::registerComponent<ecs::Camera>,
                               &ecs::Registry::registerComponent<ecs::Light>,
                               &ecs::Registry::registerComponent<ecs::InstancedVegetationBatch>}) {
            (registry.*register_)();
        }
        // Camera 12 m west of the origin and 8 m up, looking east and down at the ground.
        const ecs::Entity camera = registry.createEntity();
        registry.addComponent(camera, ecs::Camera{});
        registry.addComponent(camera, ecs::Transform{{-12, 8, 0}, {-0.55f, 0, 0}, {1, 1, 1}});
        // A sun low in the west-east plane: shadows fall towards the camera.
        sun = registry.createEntity();
        registry.addComponent(sun, ecs::Light{{1, 1, 1}, 1.0f, 0, 10.0f});
        registry.addComponent(sun, ecs::Transform{{10, 10, 0}, {}, {1, 1, 1}});
        grey = material(170, 170, 170, 255);
        addMesh(plane(20.0f), grey, {0, 0, 0}, 30.0f);
    }

    void TearDown() override
    {
        retireRenderer();
        EXPECT_FALSE(log->hasError("Vulkan validation")) << "validation reported an error";
        EXPECT_FALSE(log->hasError("Vulkan RHI:"));
        log.reset();
    }

    std::unique_ptr<renderer::ForwardRenderer> makeRenderer(rhi::Device* on)
    {
        auto made = std::make_unique<renderer::ForwardRenderer>(on, std::string(std::getenv("VENDREL_ASSETS_DIR")) +
                                                                        "/shaders");
        made->init();
        made->bloomEnabled = false; // plain colours to compare
        made->setColorGradePreset(0); // the mildest grade: little saturation and contrast
        made->skyTexture = texture(150, 180, 220, 255);
        return made;
    }

    void retireRenderer()
    {
        if (!renderer) {
            return;
        }
        for (int i = 0; i < 3; ++i) {
            frame(); // let the device retire what this renderer's objects used
        }
        renderer.reset();
    }

    std::shared_ptr<rhi::Texture> texture(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        const uint8_t pixels[4] = {r, g, b, a};
        rhi::Texture* t = device->createTexture(1, 1, rhi::Format::RGBA8, rhi::TextureUsage::Sampled, 1);
        device->updateTexture(t, pixels, 1, 1);
        return std::shared_ptr<rhi::Texture>(t);
    }

    std::shared_ptr<rhi::Material> material(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        auto m = std::make_shared<rhi::Material>();
        m->setTexture("diffuse", texture(r, g, b, a));
        m->setTexture("normal", texture(128, 128, 255, 255));
        m->setTexture("roughness", texture(200, 200, 200, 255));
        return m;
    }

    struct Geometry {
        std::vector<core::Vertex> vertices;
        std::vector<uint32_t> indices;
    };

    static void addQuad(Geometry& g, core::Vec3 corner, core::Vec3 u, core::Vec3 v, core::Vec3 normal)
    {
        const uint32_t base = static_cast<uint32_t>(g.vertices.size());
        const core::Vec3 points[4] = {corner, corner + u, corner + u + v, corner + v};
        const core::Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            core::Vertex vertex;
            vertex.position = points[i];
            vertex.normal = normal;
            vertex.uv = uvs[i];
            vertex.tangent = u.normalize();
            g.vertices.push_back(vertex);
        }
        // Both windings: the pipelines' culling is the device's business, not these tests'.
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u, 0u, 2u, 1u, 0u, 3u, 2u}) {
            g.indices.push_back(base + i);
        }
    }

    static Geometry plane(float half)
    {
        Geometry g;
        addQuad(g, {-half, 0, half}, {2 * half, 0, 0}, {0, 0, -2 * half}, {0, 1, 0});
        return g;
    }

    static Geometry cube(float half)
    {
        Geometry g;
        const float h = half;
        addQuad(g, {-h, h, h}, {2 * h, 0, 0}, {0, 0, -2 * h}, {0, 1, 0});   // top
        addQuad(g, {-h, -h, -h}, {2 * h, 0, 0}, {0, 0, 2 * h}, {0, -1, 0}); // bottom
        addQuad(g, {h, -h, h}, {0, 0, -2 * h}, {0, 2 * h, 0}, {1, 0, 0});   // east
        addQuad(g, {-h, -h, -h}, {0, 0, 2 * h}, {0, 2 * h, 0}, {-1, 0, 0}); // west
        addQuad(g, {-h, -h, h}, {2 * h, 0, 0}, {0, 2 * h, 0}, {0, 0, 1});   // south
        addQuad(g, {h, -h, -h}, {-2 * h, 0, 0}, {0, 2 * h, 0}, {0, 0, -1}); // north
        return g;
    }

    // A vertical quad facing west (the camera), `half` metres to each side of its centre.
    static Geometry westQuad(float half)
    {
        Geometry g;
        addQuad(g, {0, -half, -half}, {0, 0, 2 * half}, {0, 2 * half, 0}, {-1, 0, 0});
        return g;
    }

    // The geometry's vertex and index buffers, written.
    void upload(const Geometry& g, std::shared_ptr<rhi::Buffer>& vertexBuffer, std::shared_ptr<rhi::Buffer>& indexBuffer)
    {
        const uint64_t vertexBytes = g.vertices.size() * sizeof(core::Vertex);
        const uint64_t indexBytes = g.indices.size() * sizeof(uint32_t);
        vertexBuffer.reset(device->createBuffer(vertexBytes, rhi::BufferUsage::Vertex));
        device->updateBuffer(vertexBuffer.get(), g.vertices.data(), vertexBytes, 0);
        indexBuffer.reset(device->createBuffer(indexBytes, rhi::BufferUsage::Index));
        device->updateBuffer(indexBuffer.get(), g.indices.data(), indexBytes, 0);
    }

    ecs::Entity addMesh(const Geometry& g, std::shared_ptr<rhi::Material> m, core::Vec3 position, float radius)
    {
        ecs::MeshRenderer mesh;
        upload(g, mesh.vertexBuffer, mesh.indexBuffer);
        mesh.uniformBuffer.reset(device->createBuffer(sizeof(renderer::UniformData), rhi::BufferUsage::Uniform));
        mesh.indexCount = static_cast<uint32_t>(g.indices.size());
        mesh.material = std::move(m);
        mesh.boundingRadius = radius;
        const ecs::Entity entity = registry.createEntity();
        registry.addComponent(entity, ecs::Transform{position, {}, {1, 1, 1}});
        registry.addComponent(entity, std::move(mesh));
        return entity;
    }

    void frame()
    {
        rhi::Texture* swapchain = device->acquireNextSwapchainTexture();
        renderer->render(registry, swapchain, kWidth, kHeight, 1.0f, 0.5f, 0.0f, 0.0f);
    }

    // The whole window after two frames, three bytes a pixel.
    std::vector<uint8_t> wholePicture()
    {
        frame();
        frame();
        std::vector<uint8_t> rgb;
        EXPECT_TRUE(window->readRegion(0, 0, kWidth, kHeight, rgb));
        return rgb;
    }

    // The window pixel where a world point lands (the presented picture is upright).
    void project(const core::Vec3& p, uint32_t& x, uint32_t& y)
    {
        const renderer::FrameCamera camera = renderer->resolveCamera(registry, kWidth, kHeight);
        const core::Vec4 clip = (camera.projection * camera.view) * core::Vec4{p.x, p.y, p.z, 1.0f};
        const float ndcX = clip.x / clip.w;
        const float ndcY = clip.y / clip.w;
        x = static_cast<uint32_t>((ndcX * 0.5f + 0.5f) * kWidth);
        y = static_cast<uint32_t>((0.5f - ndcY * 0.5f) * kHeight);
    }

    // Average colour of a 5 x 5 pixel patch around a world point, after two frames.
    Rgb sample(const core::Vec3& p)
    {
        frame();
        frame();
        uint32_t cx = 0, cy = 0;
        project(p, cx, cy);
        Rgb sum;
        int count = 0;
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                uint8_t rgb[3];
                if (window->readPixel(cx + dx, cy + dy, rgb)) {
                    sum.r += rgb[0];
                    sum.g += rgb[1];
                    sum.b += rgb[2];
                    ++count;
                }
            }
        }
        EXPECT_EQ(count, 25) << "window pixels around " << cx << "," << cy;
        if (count > 0) {
            sum.r /= count;
            sum.g /= count;
            sum.b /= count;
        }
        return sum;
    }

    std::unique_ptr<LogCapture> log;
    ecs::Registry registry;
    std::unique_ptr<renderer::ForwardRenderer> renderer;
    std::shared_ptr<rhi::Material> grey;
    ecs::Entity sun = 0;
};


// The run with synchronisation validation must really have it: otherwise hazards pass unseen.
TEST_F(RealFrameTest, SynchronisationValidationIsOnWhenAskedFor)
{
    const char* validation = std::getenv("VENDREL_VULKAN_VALIDATION");
    const bool asked = validation != nullptr && std::string(validation) == "sync";
    EXPECT_EQ(initText.find("Vulkan RHI: synchronisation validation enabled") != std::string::npos, asked)
        << initText;
    for (int i = 0; i < 3; ++i) {
        frame();
    }
}

// The cube's top stands 2 m high; with the sun at 45 degrees in the east, its shadow covers the
// ground from x = -1 to x = -3.
TEST_F(RealFrameTest, GroundInTheCubesShadowIsDarkerWithCastingOn)
{
    addMesh(cube(1.0f), grey, {0, 1, 0}, 1.8f);
    const core::Vec3 shadowed{-2.0f, 0.0f, 0.0f};
    const core::Vec3 open{-2.0f, 0.0f, 4.0f};

    renderer->shadow.castingEnabled = false;
    const Rgb off = sample(shadowed);
    const Rgb openOff = sample(open);
    renderer->shadow.castingEnabled = true;
    const Rgb on = sample(shadowed);
    const Rgb openOn = sample(open);

    EXPECT_LT(on.luminance(), off.luminance() * 0.8f) << "on " << on.luminance() << " off " << off.luminance();
    EXPECT_NEAR(openOn.luminance(), openOff.luminance(), 4.0f); // sunlit ground is left alone
    EXPECT_GT(openOn.luminance(), on.luminance() + 15.0f);
}

// Once the still cube's depth is kept, the shadow map is that depth copied plus the casters that move
// drawn over it: both cubes still darken the ground where their shadows fall, and only there.
TEST_F(RealFrameTest, ACasterMovingEveryFrameShadowsOverTheKeptDepth)
{
    addMesh(cube(1.0f), grey, {0, 1, 0}, 1.8f);
    const ecs::Entity mover = addMesh(cube(1.0f), grey, {0, 1, 5}, 1.8f);
    const core::Vec3 stillShadow{-2.0f, 0.0f, 0.0f};
    const core::Vec3 moverShadow{-2.0f, 0.0f, 5.0f};
    const core::Vec3 open{-2.0f, 0.0f, 2.5f};
    // A millimetre up and down each frame: the mover counts as moving, its shadow stays put.
    for (int i = 0; i < 6; ++i) {
        registry.getComponent<ecs::Transform>(mover).position.y = 1.0f + 0.001f * static_cast<float>(i % 2);
        frame();
    }
    const Rgb still = sample(stillShadow);
    const Rgb moving = sample(moverShadow);
    const Rgb lit = sample(open);
    ASSERT_TRUE(renderer->shadowCache.keptValid) << "the still cube's depth was never kept";
    EXPECT_FALSE(renderer->shadowCache.mapHoldsKeptOnly) << "the mover was not drawn over the kept depth";
    EXPECT_LT(still.luminance(), lit.luminance() * 0.8f) << still.luminance() << " vs " << lit.luminance();
    EXPECT_LT(moving.luminance(), lit.luminance() * 0.8f) << moving.luminance() << " vs " << lit.luminance();
}

// A quad facing the camera and away from the sun is lit by the ambient alone. The shadow settings'
// ambient base level drives it under any grade, the towns' grade (whose ambient factor base is 0)
// included: nothing the sun misses is black at the default level.
TEST_F(RealFrameTest, AmbientBaseLevelLightsWhatTheSunMisses)
{
    const core::Vec3 centre{-4.0f, 2.0f, 0.0f};
    addMesh(westQuad(1.5f), grey, centre, 2.2f);
    struct Grade {
        const char* name;
        bool town;
    };
    for (const Grade& grade : {Grade{"town grade", true}, Grade{"preset", false}}) {
        SCOPED_TRACE(grade.name);
        if (grade.town) {
            renderer->setColorGradeOverride(renderer::kDefaultColorGradeParams);
        } else {
            renderer->setColorGradePreset(0);
        }
        float previous = -1.0f;
        for (float level : {0.0f, 3.5f, 7.0f}) {
            renderer->shadow.ambientBaseLevel = level;
            const float luminance = sample(centre).luminance();
            if (previous >= 0.0f) {
                EXPECT_GT(luminance, previous + 15.0f) << "ambient base level " << level;
            }
            if (level == 3.5f) {
                EXPECT_GT(luminance, 60.0f) << "the default level leaves the unlit side dark";
            }
            previous = luminance;
        }
    }
}

// Vertex colours are linear and textures hold display values: a white texture tinted by a vertex
// colour must show as the texture of that colour's display value (linear 0.2 is display 124).
TEST_F(RealFrameTest, VertexColourTintsLikeATextureOfTheSameColour)
{
    renderer->shadow.castingEnabled = false;
    Geometry tinted = westQuad(1.0f);
    for (core::Vertex& vertex : tinted.vertices) {
        vertex.color = {0.2f, 0.2f, 0.2f};
    }
    const core::Vec3 left{-4.0f, 1.5f, -1.2f};
    const core::Vec3 right{-4.0f, 1.5f, 1.2f};
    addMesh(tinted, material(255, 255, 255, 255), left, 1.5f);
    addMesh(westQuad(1.0f), material(124, 124, 124, 255), right, 1.5f);
    const Rgb byVertex = sample(left);
    const Rgb byTexture = sample(right);
    EXPECT_NEAR(byVertex.luminance(), byTexture.luminance(), 6.0f);
    EXPECT_GT(byVertex.luminance(), 20.0f);
}

// A red point light standing on the ground: the ground around it turns redder, the ground far from
// it does not change. This goes through the light-cull compute pass and the cluster lists.
TEST_F(RealFrameTest, PointLightBrightensItsNeighbourhood)
{
    registry.getComponent<ecs::Light>(sun).intensity = 0.2f; // dusk: the lamp shows
    const core::Vec3 near{-4.0f, 0.0f, 4.0f};
    const core::Vec3 far{2.0f, 0.0f, -6.0f};
    const Rgb nearBefore = sample(near);
    const Rgb farBefore = sample(far);

    const ecs::Entity lamp = registry.createEntity();
    registry.addComponent(lamp, ecs::Light{{1.0f, 0.25f, 0.1f}, 1.5f, 1, 4.0f});
    registry.addComponent(lamp, ecs::Transform{{-4.0f, 0.6f, 4.0f}, {}, {1, 1, 1}});
    const Rgb nearAfter = sample(near);
    const Rgb farAfter = sample(far);

    EXPECT_GT(nearAfter.r, nearBefore.r + 25.0f) << nearBefore.r << " -> " << nearAfter.r;
    EXPECT_GT(nearAfter.r - nearBefore.r, nearAfter.b - nearBefore.b + 10.0f); // it is the light's red
    EXPECT_NEAR(farAfter.r, farBefore.r, 3.0f);
    EXPECT_NEAR(farAfter.b, farBefore.b, 3.0f);
}

// A half-transparent red quad over the ground lies between the ground and the quad drawn fully
// covering.
TEST_F(RealFrameTest, AlphaQuadBlendsWithWhatLiesBehind)
{
    // A weak sun and a dim ambient keep the ground well below white.
    registry.getComponent<ecs::Light>(sun).intensity = 0.3f;
    renderer->shadow.ambientBaseLevel = 1.0f;
    const core::Vec3 centre{-5.0f, 1.5f, 0.0f};
    const Rgb behind = sample(centre);

    ecs::Entity quad = addMesh(westQuad(1.0f), material(150, 20, 20, 255), centre, 1.5f);
    registry.getComponent<ecs::MeshRenderer>(quad).unlit = true;
    registry.getComponent<ecs::MeshRenderer>(quad).blendMode = 1;
    const Rgb covering = sample(centre);
    registry.getComponent<ecs::MeshRenderer>(quad).material = material(150, 20, 20, 128);
    const Rgb blended = sample(centre);

    EXPECT_GT(covering.r, behind.r + 20.0f);
    EXPECT_LT(covering.g, behind.g - 20.0f);
    // Half way, give or take the grade's curve.
    EXPECT_GT(blended.r, behind.r + 8.0f);
    EXPECT_LT(blended.r, covering.r - 8.0f);
    EXPECT_GT(blended.g, covering.g + 8.0f);
    EXPECT_LT(blended.g, behind.g - 8.0f);
}

// The frame time of this small scene at 640 x 360 (recording, lavapipe's rendering, presentation).
// The same lit scene culled on the GPU and by the CPU culler (a device without compute shaders)
// gives the same picture: the two paths hand the shaders the same per-cluster light lists.
TEST_F(RealFrameTest, CpuAndGpuLightCullingLightTheSamePicture)
{
    registry.getComponent<ecs::Light>(sun).intensity = 0.15f;
    addMesh(cube(1.0f), grey, {0, 1, 0}, 1.8f);
    const auto whole = [&] { return wholePicture(); };
    const std::vector<uint8_t> unlit = whole();

    // Lamps of several colours and reaches over the ground, some close to the camera, some far.
    for (int i = 0; i < 24; ++i) {
        const float x = -9.0f + static_cast<float>(i % 6) * 3.3f;
        const float z = -8.0f + static_cast<float>(i / 6) * 5.1f;
        const core::Vec3 colour{0.3f + 0.7f * static_cast<float>(i % 3 == 0), 0.3f + 0.7f * static_cast<float>(i % 3 == 1),
                                0.3f + 0.7f * static_cast<float>(i % 3 == 2)};
        const ecs::Entity lamp = registry.createEntity();
        registry.addComponent(lamp, ecs::Light{colour, 1.2f, 1, 2.0f + static_cast<float>(i % 4)});
        registry.addComponent(lamp, ecs::Transform{{x, 0.5f, z}, {}, {1, 1, 1}});
    }
    const std::vector<uint8_t> gpu = whole();

    retireRenderer();
    NoComputeDevice withoutCompute(*device);
    renderer = makeRenderer(&withoutCompute);
    const std::vector<uint8_t> cpu = whole();
    retireRenderer();

    ASSERT_EQ(gpu.size(), cpu.size());
    ASSERT_EQ(gpu.size(), unlit.size());
    size_t lampLit = 0, differing = 0;
    int largest = 0;
    for (size_t i = 0; i < gpu.size(); ++i) {
        lampLit += std::abs(gpu[i] - unlit[i]) > 20;
        const int difference = std::abs(gpu[i] - cpu[i]);
        differing += difference > 2;
        largest = std::max(largest, difference);
    }
    EXPECT_GT(lampLit, gpu.size() / 20) << "the lamps must light a good part of the picture";
    EXPECT_LT(differing, gpu.size() / 1000) << "largest difference " << largest;
}

// With no more lamps than a cluster lists, every lit pixel looping over all of them draws the picture
// its cluster's list draws; one lamp more and the frame goes back to the lists.
TEST_F(RealFrameTest, FewLampsLoopedOverWholeDrawTheSamePictureAsTheClusterLists)
{
    registry.getComponent<ecs::Light>(sun).intensity = 0.15f;
    addMesh(cube(1.0f), grey, {0, 1, 0}, 1.8f);
    const std::vector<uint8_t> unlit = wholePicture();
    // Eight lamps of several colours and reaches: near the camera, beside the cube, far off.
    const core::Vec3 places[] = {{-3, 0.5f, 2}, {2, 0.5f, -1}, {0, 2.5f, 0}, {6, 0.5f, -6},
                                 {-7, 0.5f, -4}, {3, 0.5f, 4}, {-1, 0.5f, -9}, {9, 0.5f, 1}};
    std::vector<ecs::Entity> lamps;
    for (size_t i = 0; i < std::size(places); ++i) {
        const core::Vec3 colour{0.3f + 0.7f * static_cast<float>(i % 3 == 0), 0.3f + 0.7f * static_cast<float>(i % 3 == 1),
                                0.3f + 0.7f * static_cast<float>(i % 3 == 2)};
        lamps.push_back(registry.createEntity());
        registry.addComponent(lamps.back(), ecs::Light{colour, 2.5f, 1, 3.5f + static_cast<float>(i % 4)});
        registry.addComponent(lamps.back(), ecs::Transform{places[i], {}, {1, 1, 1}});
    }
    const auto picture = [&](bool allLights) {
        renderer->allLightsLoopEnabled = allLights;
        return wholePicture();
    };
    const std::vector<uint8_t> lists = picture(false);
    EXPECT_FALSE(renderer->allLightsLoop);
    const std::vector<uint8_t> all = picture(true);
    EXPECT_TRUE(renderer->allLightsLoop);
    ASSERT_EQ(lists.size(), all.size());
    ASSERT_EQ(lists.size(), unlit.size());
    size_t lampLit = 0, differing = 0;
    for (size_t i = 0; i < lists.size(); ++i) {
        lampLit += std::abs(lists[i] - unlit[i]) > 20;
        differing += std::abs(lists[i] - all[i]) > 1;
    }
    EXPECT_GT(lampLit, lists.size() / 20) << "the lamps must light a good part of the picture";
    EXPECT_EQ(differing, 0u);

    const ecs::Entity ninth = registry.createEntity();
    registry.addComponent(ninth, ecs::Light{{1, 1, 1}, 1.0f, 1, 2.0f});
    registry.addComponent(ninth, ecs::Transform{{40, 0.5f, 40}, {}, {1, 1, 1}});
    wholePicture();
    EXPECT_FALSE(renderer->allLightsLoop);
}

// Lit surfaces no lamp reaches drawn by the sun-only pipelines look as the full pipelines draw them:
// with a lamp lighting a patch of the ground away from the cube, and with the lamp behind the camera.
TEST_F(RealFrameTest, SunOnlyPipelinesDrawTheSamePictureWhereNoLampReaches)
{
    registry.getComponent<ecs::Light>(sun).intensity = 0.3f;
    addMesh(cube(1.0f), grey, {4, 1, -4}, 1.8f);
    const ecs::Entity lamp = registry.createEntity();
    registry.addComponent(lamp, ecs::Light{{1.0f, 0.4f, 0.2f}, 1.5f, 1, 3.0f});
    registry.addComponent(lamp, ecs::Transform{{-6.0f, 0.5f, 5.0f}, {}, {1, 1, 1}});
    const auto whole = [&](bool sunlit) {
        renderer->sunlitPipelinesEnabled = sunlit;
        frame();
        frame();
        std::vector<uint8_t> rgb;
        EXPECT_TRUE(window->readRegion(0, 0, kWidth, kHeight, rgb));
        return rgb;
    };
    for (const core::Vec3& at : {core::Vec3{-6.0f, 0.5f, 5.0f}, core::Vec3{-30.0f, 0.5f, 0.0f}}) {
        SCOPED_TRACE(at.x);
        registry.getComponent<ecs::Transform>(lamp).position = at;
        const std::vector<uint8_t> full = whole(false);
        const std::vector<uint8_t> sunOnly = whole(true);
        EXPECT_EQ(renderer->pointLightsInView, at.x > -12.0f);
        ASSERT_EQ(full.size(), sunOnly.size());
        size_t differing = 0;
        for (size_t i = 0; i < full.size(); ++i) {
            differing += std::abs(full[i] - sunOnly[i]) > 1;
        }
        EXPECT_EQ(differing, 0u);
    }
}

// A ground drawn in 8 m pieces that each know their bounds looks exactly as the same ground drawn whole:
// the pieces a lamp reaches shade with the light loop, the others sun-only, those behind the camera not
// at all.
TEST_F(RealFrameTest, GroundInPiecesDrawsTheSamePictureAsTheWholeGround)
{
    constexpr float kHalf = 40.0f;
    constexpr float kCell = 2.0f;
    constexpr int kCellsPerPiece = 4;
    constexpr int kPieces = static_cast<int>(2.0f * kHalf / (kCell * kCellsPerPiece));
    Geometry g;
    std::vector<ecs::SubMeshDraw> pieces;
    for (int pz = 0; pz < kPieces; ++pz) {
        for (int px = 0; px < kPieces; ++px) {
            ecs::SubMeshDraw piece;
            piece.firstIndex = static_cast<uint32_t>(g.indices.size());
            const float x0 = -kHalf + static_cast<float>(px * kCellsPerPiece) * kCell;
            const float z0 = -kHalf + static_cast<float>(pz * kCellsPerPiece) * kCell;
            for (int cz = 0; cz < kCellsPerPiece; ++cz) {
                for (int cx = 0; cx < kCellsPerPiece; ++cx) {
                    const float x = x0 + static_cast<float>(cx) * kCell;
                    const float z = z0 + static_cast<float>(cz + 1) * kCell;
                    addQuad(g, {x, 0, z}, {kCell, 0, 0}, {0, 0, -kCell}, {0, 1, 0});
                }
            }
            piece.indexCount = static_cast<uint32_t>(g.indices.size()) - piece.firstIndex;
            const float side = kCell * kCellsPerPiece;
            piece.boundsCenter = {x0 + 0.5f * side, 0, z0 + 0.5f * side};
            piece.boundsRadius = side * 0.7072f;
            pieces.push_back(piece);
        }
    }
    // Just above the fixture's ground, which it hides.
    const ecs::Entity ground = addMesh(g, material(120, 160, 110, 255), {0, 0.05f, 0}, kHalf * 1.4143f);
    registry.getComponent<ecs::MeshRenderer>(ground).subMeshes = pieces;
    registry.getComponent<ecs::Light>(sun).intensity = 0.3f;
    addMesh(cube(1.0f), grey, {4, 1, -4}, 1.8f);
    std::vector<ecs::Entity> lamps;
    for (const core::Vec3& at : {core::Vec3{-2.0f, 0.5f, 3.0f}, core::Vec3{10.0f, 0.5f, -6.0f}}) {
        lamps.push_back(registry.createEntity());
        registry.addComponent(lamps.back(), ecs::Light{{1.0f, 0.4f, 0.2f}, 1.5f, 1, 3.0f});
        registry.addComponent(lamps.back(), ecs::Transform{at, {}, {1, 1, 1}});
    }
    renderer->sunlitPipelinesEnabled = true;
    const auto whole = [&](bool inPieces) {
        renderer->subMeshBoundsEnabled = inPieces;
        frame();
        frame();
        std::vector<uint8_t> rgb;
        EXPECT_TRUE(window->readRegion(0, 0, kWidth, kHeight, rgb));
        return rgb;
    };
    const std::vector<uint8_t> asOne = whole(false);
    const std::vector<uint8_t> inPieces = whole(true);
    EXPECT_TRUE(renderer->pointLightsInView);

    for (const ecs::Entity lamp : lamps) {
        registry.getComponent<ecs::Light>(lamp).intensity = 0.0f;
    }
    const std::vector<uint8_t> unlit = whole(true);
    ASSERT_EQ(asOne.size(), inPieces.size());
    ASSERT_EQ(asOne.size(), unlit.size());
    size_t differing = 0, lampLit = 0;
    for (size_t i = 0; i < asOne.size(); ++i) {
        differing += std::abs(asOne[i] - inPieces[i]) > 1;
        lampLit += std::abs(asOne[i] - unlit[i]) > 20;
    }
    EXPECT_GT(lampLit, 300u) << "the lamps must light some of the ground, or the light loop is not compared";
    EXPECT_EQ(differing, 0u);
}

// Vegetation whose back faces cannot show draws with them culled: a closed box wound outward looks
// exactly the same, and the culling keeps the faces wound counter-clockwise towards the eye, the
// winding the mesh check calls outward (a one-sided quad so wound is drawn, the other winding is not).
TEST_F(RealFrameTest, ClosedVegetationLooksTheSameWithItsBackFacesCulled)
{
    const auto oneSided = [](Geometry g) {
        // addQuad writes both windings, six indices each: keep the first of every quad.
        Geometry kept{g.vertices, {}};
        for (size_t i = 0; i < g.indices.size(); i += 12) {
            kept.indices.insert(kept.indices.end(), g.indices.begin() + i, g.indices.begin() + i + 6);
        }
        return kept;
    };
    const auto meshOf = [](const Geometry& g) {
        core::MeshData mesh;
        for (const core::Vertex& v : g.vertices) {
            mesh.vertices.push_back(v);
        }
        for (uint32_t i : g.indices) {
            mesh.indices.push_back(i);
        }
        return mesh;
    };
    const auto addBatch = [&](const Geometry& g, const core::Vec3& at, float radius) {
        ecs::InstancedVegetationBatch batch;
        ecs::VegetationLodMesh& lod = batch.lods[0];
        upload(g, lod.vertexBuffer, lod.indexBuffer);
        lod.indexCount = static_cast<uint32_t>(g.indices.size());
        lod.material = material(200, 120, 60, 255);
        lod.cullBackFaces = core::isClosedOutwardSurface(meshOf(g));
        const core::Mat4 place = ecs::Transform{at, {}, {1, 1, 1}}.getMatrix();
        batch.instanceBuffer.reset(device->createBuffer(sizeof place, rhi::BufferUsage::Vertex));
        device->updateBuffer(batch.instanceBuffer.get(), &place, sizeof place, 0);
        batch.instanceCount = 1;
        batch.uniformBuffer.reset(device->createBuffer(sizeof(renderer::UniformData), rhi::BufferUsage::Uniform));
        batch.boundsCenter = at;
        batch.boundsRadius = radius;
        const ecs::Entity entity = registry.createEntity();
        registry.addComponent(entity, std::move(batch));
        return entity;
    };
    const Geometry box = oneSided(cube(1.0f));
    ASSERT_TRUE(core::isClosedOutwardSurface(meshOf(box)));
    const ecs::Entity boxBatch = addBatch(box, {4, 1, -4}, 1.8f);
    const std::vector<uint8_t> culled = wholePicture();
    registry.getComponent<ecs::InstancedVegetationBatch>(boxBatch).lods[0].cullBackFaces = false;
    const std::vector<uint8_t> whole = wholePicture();
    ASSERT_EQ(culled.size(), whole.size());
    size_t differing = 0;
    for (size_t i = 0; i < culled.size(); ++i) {
        differing += std::abs(culled[i] - whole[i]) > 1;
    }
    EXPECT_EQ(differing, 0u);

    const Rgb ground = sample({4, 1, 4});
    const Geometry towardsEye = oneSided(westQuad(1.0f));
    Geometry awayFromEye = towardsEye;
    for (size_t i = 0; i < awayFromEye.indices.size(); i += 3) {
        std::swap(awayFromEye.indices[i + 1], awayFromEye.indices[i + 2]);
    }
    for (const auto& [label, quad, shown] : {std::tuple{"towards the eye", towardsEye, true},
                                             std::tuple{"away from the eye", awayFromEye, false}}) {
        SCOPED_TRACE(label);
        const ecs::Entity quadBatch = addBatch(quad, {4, 1, 4}, 1.5f);
        registry.getComponent<ecs::InstancedVegetationBatch>(quadBatch).lods[0].cullBackFaces = true;
        const Rgb seen = sample({4, 1, 4});
        EXPECT_EQ(std::abs(seen.luminance() - ground.luminance()) > 10.0f, shown)
            << seen.luminance() << " where the ground alone gives " << ground.luminance();
        registry.getComponent<ecs::InstancedVegetationBatch>(quadBatch).instanceCount = 0; // hidden from here on
    }
}

// While no image can be had, every frame still ends: 300 frames of one 256 x 256 upload each leave
// no pile of staging buffers and released textures behind.
TEST_F(RealFrameTest, FramesWithoutAnImageDoNotPileUpUploads)
{
    frame();
    auto* vulkan = static_cast<rhi::VulkanDevice*>(device);
    const uint64_t firstFrame = vulkan->currentFrameNumber();
    const std::vector<uint8_t> pixels(256 * 256 * 4, 90);
    size_t mostPending = 0;
    for (int i = 0; i < 300; ++i) {
        std::unique_ptr<rhi::Texture> upload(
            device->createTexture(256, 256, rhi::Format::RGBA8, rhi::TextureUsage::Sampled, 1));
        device->updateTexture(upload.get(), pixels.data(), 256, 256);
        upload.reset();
        renderer->render(registry, nullptr, kWidth, kHeight, 1.0f, 0.5f, 0.0f, 0.0f);
        std::lock_guard<std::recursive_mutex> lock(vulkan->vulkanCore()->mutex);
        if (i >= 3) { // what earlier frames left has gone by now
            mostPending = std::max(mostPending, vulkan->vulkanCore()->releaseQueue.size());
        }
    }
    EXPECT_EQ(vulkan->currentFrameNumber(), firstFrame + 300);
    EXPECT_LE(mostPending, 12u) << "releases wait only for the two frames in flight";
    frame();
}

// Every resize remakes the cluster grid and the targets; the descriptor sets naming the old ones go with
// them instead of adding one set per resize.
TEST_F(RealFrameTest, SixtyResizesDoNotGrowTheDescriptorSetCount)
{
    auto* vulkan = static_cast<rhi::VulkanDevice*>(device);
    const auto liveSets = [&] {
        std::lock_guard<std::recursive_mutex> lock(vulkan->vulkanCore()->mutex);
        return vulkan->vulkanCore()->descriptorSets.liveSetCount();
    };
    const auto frameOfWidth = [&](uint32_t width) {
        rhi::Texture* swapchain = device->acquireNextSwapchainTexture();
        renderer->render(registry, swapchain, width, kHeight, 1.0f, 0.5f, 0.0f, 0.0f);
    };
    const auto resizeAndSettle = [&](int resizes) {
        for (int i = 0; i < resizes; ++i) {
            frameOfWidth(i % 2 == 0 ? kWidth - 32 : kWidth);
        }
        for (int i = 0; i < 3; ++i) {
            frameOfWidth(kWidth);
        }
    };
    resizeAndSettle(2);
    const size_t settled = liveSets();
    resizeAndSettle(60);
    EXPECT_LE(liveSets(), settled);
}

// lavapipe keeps timestamps: a profiled frame times the passes that ran, in the frame's order, and only those.
TEST_F(RealFrameTest, ProfiledFrameTimesThePassesThatRan)
{
    addMesh(cube(1.0f), grey, {0, 1, 0}, 1.8f);
    renderer->profiler.enabled = true;
    for (int i = 0; i < 4; ++i) {
        frame();
    }
    renderer->profiler.enabled = false;
    rhi::FrameTimestamps timestamps;
    ASSERT_TRUE(rhi::finishedFrameTimestamps(*device, timestamps));
    renderer::FramePassTimes times;
    renderer::passTimesFromTimestamps(times, timestamps);
    using renderer::ProfiledPass;
    auto ms = [&](ProfiledPass pass) { return times.milliseconds[static_cast<uint32_t>(pass)]; };
    for (ProfiledPass ran : {ProfiledPass::ClusterCompute, ProfiledPass::Shadow, ProfiledPass::Sky, ProfiledPass::Opaque,
                             ProfiledPass::Vegetation, ProfiledPass::Transparent, ProfiledPass::TextAndUi,
                             ProfiledPass::Composite}) {
        EXPECT_GE(ms(ran), 0.0) << renderer::kProfiledPassNames[static_cast<uint32_t>(ran)];
        EXPECT_LT(ms(ran), 10'000.0) << renderer::kProfiledPassNames[static_cast<uint32_t>(ran)];
    }
    // Bloom is off in these frames; no preview, no map capture.
    for (ProfiledPass skipped : {ProfiledPass::BloomBright, ProfiledPass::BloomBlur, ProfiledPass::UiModelPreview,
                                 ProfiledPass::TopDownMapCapture}) {
        EXPECT_LT(ms(skipped), 0.0) << renderer::kProfiledPassNames[static_cast<uint32_t>(skipped)];
    }
    const auto at = [&](ProfiledPass pass, uint32_t end) {
        return timestamps.nanoseconds[static_cast<uint32_t>(pass) * 2 + end];
    };
    EXPECT_LE(at(ProfiledPass::ClusterCompute, 1), at(ProfiledPass::Shadow, 0));
    EXPECT_LE(at(ProfiledPass::Shadow, 1), at(ProfiledPass::Opaque, 0));
    EXPECT_LE(at(ProfiledPass::TextAndUi, 1), at(ProfiledPass::Composite, 0));
}

TEST_F(RealFrameTest, FrameTimeOfASmallScene)
{
    addMesh(cube(1.0f), grey, {0, 1, 0}, 1.8f);
    const ecs::Entity lamp = registry.createEntity();
    registry.addComponent(lamp, ecs::Light{{1.0f, 0.8f, 0.6f}, 4.0f, 1, 5.0f});
    registry.addComponent(lamp, ecs::Transform{{-3.0f, 1.0f, 3.0f}, {}, {1, 1, 1}});
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    constexpr int kFrames = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
        frame();
    }
    uint8_t rgb[3];
    window->readPixel(0, 0, rgb); // waits until the last picture reached the window
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kFrames;
    RecordProperty("frameMilliseconds", std::to_string(ms));
    std::cout << "lavapipe frame time at 640x360: " << ms << " ms\n";
    EXPECT_GT(ms, 0.0);
}

} // namespace
} // namespace vendrel::test
