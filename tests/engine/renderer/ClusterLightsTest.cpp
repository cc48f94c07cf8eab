/*
 * Tests clustered light gathering and culling. The renderer collects a sun and up to 64 point
 * lights from the registry, and the 112-byte cluster parameter block is checked byte by byte.
 * Depth slices are logarithmic and each cluster gets a view-space box, and the CPU culler is
 * compared against an exhaustive sphere-box test. The culler needs rebuildClusterBounds before
 * cullLights, which then keeps a touched-cluster list and a dirty span of the grid that the
 * renderer uploads. Renderer tests use a recording device and compare journaled uploads and pass
 * calls on the CPU path and on the single compute dispatch.
 */
#include "LightsTestSupport.h"

#include "engine/renderer/ClusterBoundsBuilder.h"
#include "engine/renderer/CpuClusterLightCuller.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

namespace vendrel::test {
namespace {

using renderer::ClusterAABB;
using renderer::ClusterLightList;
using renderer::ClusterParams;
using renderer::CpuClusterLightCuller;
using renderer::LightData;

// ---------------------------------------------------------------------------------------------
// Gathering

TEST_F(LightsRendererFixture, NoLightsGiveTheDefaultSunAndNoPointLights)
{
    makeRenderer();
    // Only entities with a Light component count; a Transform alone must not produce a light.
    addTransformed({1, 1, 1}); // an entity without a light
    const renderer::FrameLights lights = renderer->gatherLights(registry);
    EXPECT_FALSE(lights.hasSun);
    EXPECT_EQ(lights.sunLight.color, (core::Vec3{1, 1, 1}));
    EXPECT_EQ(lights.sunLight.intensity, 1.0f);
    // With no directional light the sun falls back to white, intensity 1, at this fixed position,
    // while hasSun stays false.
    EXPECT_EQ(lights.sunTransform.position, (core::Vec3{2, 20, 5}));
    EXPECT_TRUE(renderer->pointLights.empty());

    renderer->createRenderTargets(64, 64);
    std::unique_ptr<rhi::CommandBuffer> commands(device->createCommandBuffer());
    renderer->cullLightsIntoClusters(commands.get(), 64, 64, core::Mat4::identity());
    // Offset 28 of the parameter block is the light count, so an empty scene writes 0 there.
    EXPECT_EQ(u32At(contents(renderer->gpu.clusterParamsBuffer), 28), 0u);
    EXPECT_TRUE(device->callsStartingWith("updateBuffer " + rhi::RecordingDevice::nameOf(renderer->gpu.lightBuffer.get()))
                    .empty()); // an empty list leaves the light buffer alone
}

TEST_F(LightsRendererFixture, FirstDirectionalLightIsTheSunAndOthersAreIgnored)
{
    makeRenderer();
    // A light with no Transform is skipped, and so is type 2; only type 0 (directional) and type 1
    // (point) are taken.
    registry.addComponent(registry.createEntity(), ecs::Light{{9, 9, 9}, 9.0f, 0, 1.0f}); // no Transform
    addLight(2, {7, 7, 7});                                                            // unknown type
    // addLight takes type, position, range, color and intensity; the first type-0 light added
    // becomes the sun and the second is ignored.
    addLight(0, {1, 2, 3}, 10.0f, {0.5f, 0.25f, 1.0f}, 4.0f);
    addLight(0, {-1, -2, -3}, 10.0f, {0, 0, 0}, 8.0f);
    const renderer::FrameLights lights = renderer->gatherLights(registry);
    EXPECT_TRUE(lights.hasSun);
    EXPECT_EQ(lights.sunTransform.position, (core::Vec3{1, 2, 3}));
    EXPECT_EQ(lights.sunLight.color, (core::Vec3{0.5f, 0.25f, 1.0f}));
    EXPECT_EQ(lights.sunLight.intensity, 4.0f);
    // Directional lights never enter the point-light list.
    EXPECT_TRUE(renderer->pointLights.empty());
}

TEST_F(LightsRendererFixture, SixtyFivePointLightsKeepTheFirstSixtyFour)
{
    makeRenderer(false);
    // All in front of the identity camera, each the only light in its own spot.
    for (int i = 0; i < 65; ++i) {
        // Lights sit 3 m apart on -Z with range 0.5, so no two spheres overlap, and each intensity
        // equals its index so the cut-off shows which one was dropped.
        addLight(1, {0.0f, 0.0f, -2.0f - 3.0f * static_cast<float>(i)}, 0.5f, {1, 0, 0},
                 static_cast<float>(i));
    }
    renderer->gatherLights(registry);
    // Index 64, the last light added, is the one dropped.
    ASSERT_EQ(renderer->pointLights.size(), 64u);
    EXPECT_EQ(renderer->pointLights[63].intensity, 63.0f);
    EXPECT_EQ(renderer->pointLights[0].range, 0.5f);

    renderer->createRenderTargets(64, 64);
    // Compute is disabled here, so culling runs on the CPU and a null command buffer is passed.
    renderer->cullLightsIntoClusters(nullptr, 64, 64, core::Mat4::identity());
    EXPECT_EQ(u32At(contents(renderer->gpu.clusterParamsBuffer), 28), 64u);
    const std::vector<uint8_t>& lightBytes = contents(renderer->gpu.lightBuffer);
    // Each light takes 32 bytes; within one, offset 8 is position z and offset 28 is intensity,
    // read here for light 63.
    EXPECT_EQ(floatAt(lightBytes, 63 * 32 + 8), -2.0f - 3.0f * 63.0f);
    EXPECT_EQ(floatAt(lightBytes, 63 * 32 + 28), 63.0f);
    // No cluster may reference the dropped light.
    for (const ClusterLightList& list : renderer->cpuCuller.grid) {
        for (uint32_t k = 0; k < list.count; ++k) {
            EXPECT_LT(list.lightIndices[k], 64u);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Parameters and bounds

TEST_F(LightsRendererFixture, ClusterParamsBytes)
{
    makeRenderer();
    renderer->fieldOfViewDegrees = 45.0f;
    const core::Mat4 view = distinctMatrix(3.0f);
    // The last argument is the light count, stored at offset 28.
    const ClusterParams params = renderer->makeClusterParams(1920, 1080, view, 5);
    std::vector<uint8_t> b(sizeof params);
    std::memcpy(b.data(), &params, sizeof params);
    ASSERT_EQ(b.size(), 112u);
    EXPECT_EQ(floatAt(b, 0), 1920.0f);
    EXPECT_EQ(floatAt(b, 4), 1080.0f);
    EXPECT_EQ(floatAt(b, 8), 0.1f);
    // Near 0.1 and far 280 are fixed, giving a far/near ratio of 2800.
    EXPECT_EQ(floatAt(b, 12), 280.0f);
    // 1920 x 1080 over 32-pixel tiles, rounded up, gives 60 x 34 tiles; there are 16 depth slices.
    EXPECT_EQ(u32At(b, 16), 60u);
    EXPECT_EQ(u32At(b, 20), 34u);
    EXPECT_EQ(u32At(b, 24), 16u);
    EXPECT_EQ(u32At(b, 28), 5u);
    // With this scale and bias, ln(z) * scale + bias is 0 at z = 0.1 and 16 at z = 280.
    EXPECT_NEAR(floatAt(b, 32), 16.0 / std::log(2800.0), 1e-6);
    EXPECT_NEAR(floatAt(b, 36), -16.0 * std::log(0.1) / std::log(2800.0), 1e-6);
    EXPECT_FLOAT_EQ(floatAt(b, 32), 2.0157800f);
    EXPECT_FLOAT_EQ(floatAt(b, 36), 4.6415048f);
    // Then come tan of half the vertical field of view, the aspect ratio and the 64-byte view
    // matrix, which fill out the 112 bytes.
    EXPECT_NEAR(floatAt(b, 40), std::tan(22.5 * M_PI / 180.0), 1e-6);
    EXPECT_FLOAT_EQ(floatAt(b, 44), 1920.0f / 1080.0f);
    expectMatrixEq(mat4At(b, 48), view);
}

// Builds view-independent parameters: 32-pixel tiles rounded up (65 x 33 gives 3 x 2), plus
// half-angle and aspect. Near, far and slice count stay as ClusterParams initialises them, which
// the slice test shows as 0.1, 280 and 16.
ClusterParams paramsFor(uint32_t width, uint32_t height, float fovDegrees = 45.0f)
{
    ClusterParams params;
    params.screenWidth = static_cast<float>(width);
    params.screenHeight = static_cast<float>(height);
    params.tilesX = (width + 31) / 32;
    params.tilesY = (height + 31) / 32;
    params.tanHalfFovY = static_cast<float>(std::tan(0.5 * fovDegrees * M_PI / 180.0));
    params.aspect = static_cast<float>(width) / static_cast<float>(height);
    return params;
}

TEST(ClusterBounds, SlicesTileTheDepthRangeLogarithmically)
{
    const ClusterParams params = paramsFor(64, 64);
    EXPECT_FLOAT_EQ(renderer::clusterSliceNearDepth(params, 0), 0.1f);
    EXPECT_FLOAT_EQ(renderer::clusterSliceFarDepth(params, 15), 280.0f);
    for (uint32_t i = 0; i + 1 < 16; ++i) {
        // Adjacent slices share a boundary, and each slice's far depth is 2800^(1/16), about 1.64,
        // times its near depth.
        EXPECT_NEAR(renderer::clusterSliceFarDepth(params, i), renderer::clusterSliceNearDepth(params, i + 1), 1e-4f);
        EXPECT_NEAR(renderer::clusterSliceFarDepth(params, i) / renderer::clusterSliceNearDepth(params, i),
                    std::pow(2800.0, 1.0 / 16.0), 1e-3);
    }
    // Depths are positive distances in front of the camera. Zero, negative and NaN fall in slice
    // 0, and anything past 280 falls in slice 15. The values 2.997 and 7.003 are 5 minus and plus
    // 2.003.
    const struct {
        float depth;
        uint32_t slice;
    } depths[] = {{-5.0f, 0}, {0.0f, 0}, {0.05f, 0}, {0.1f, 0}, {2.997f, 6}, {5.0f, 7}, {7.003f, 8},
                  {279.0f, 15}, {1000.0f, 15}, {NAN, 0}};
    for (const auto& d : depths) {
        EXPECT_EQ(renderer::clusterSliceOfViewDepth(params, d.depth), d.slice) << "depth " << d.depth;
    }
}

TEST(ClusterBounds, BoxesFollowTheTileGridTopRowFirst)
{
    const ClusterParams params = paramsFor(96, 64); // 3 x 2 tiles
    std::vector<ClusterAABB> bounds(5); // resized, whatever it held
    renderer::buildViewSpaceClusterBounds(params, 32, bounds);
    // There is one box per tile per slice, column fastest, then row, then slice: index = column +
    // tilesX * (row + tilesY * slice).
    ASSERT_EQ(bounds.size(), 3u * 2u * 16u);
    const float t = params.tanHalfFovY;
    const float aspect = 1.5f;
    // Slice 7, row 0 (top), column 2 (right): x from 1/3 to 1 of the half-width, y from 0 to the top.
    const float zn = renderer::clusterSliceNearDepth(params, 7);
    const float zf = renderer::clusterSliceFarDepth(params, 7);
    const ClusterAABB& box = bounds[2 + 3 * (0 + 2 * 7)];
    // Boxes enclose the tile's piece of the frustum, so the inner x edge is taken at the near
    // depth and the outer x edge at the far depth.
    EXPECT_NEAR(box.minPoint.x, (1.0f / 3.0f) * t * aspect * zn, 1e-5f);
    EXPECT_NEAR(box.maxPoint.x, t * aspect * zf, 1e-5f);
    EXPECT_NEAR(box.minPoint.y, 0.0f, 1e-6f);
    EXPECT_NEAR(box.maxPoint.y, t * zf, 1e-5f);
    // View space looks down -Z, so the far depth is the box minimum; w is unused and left at zero.
    EXPECT_FLOAT_EQ(box.minPoint.z, -zf);
    EXPECT_FLOAT_EQ(box.maxPoint.z, -zn);
    EXPECT_EQ(box.minPoint.w, 0.0f);
    EXPECT_EQ(box.maxPoint.w, 0.0f);
    // Row 1 (bottom), column 0 (left) is its mirror image.
    const ClusterAABB& mirror = bounds[0 + 3 * (1 + 2 * 7)];
    EXPECT_NEAR(mirror.minPoint.x, -box.maxPoint.x, 1e-5f);
    EXPECT_NEAR(mirror.maxPoint.x, -box.minPoint.x, 1e-5f);
    EXPECT_NEAR(mirror.minPoint.y, -box.maxPoint.y, 1e-5f);
}

// ---------------------------------------------------------------------------------------------
// CPU culler

// Every light against every cluster, lists capped at eight in light order.
std::vector<std::vector<uint32_t>> bruteForceLists(const std::vector<ClusterAABB>& bounds, const core::Mat4& view,
                                                   const std::vector<LightData>& lights)
{
    std::vector<std::vector<uint32_t>> lists(bounds.size());
    for (size_t c = 0; c < bounds.size(); ++c) {
        const ClusterAABB& box = bounds[c];
        // The size check in the loop condition stops each list at eight, keeping the lowest light
        // indices.
        for (uint32_t i = 0; i < lights.size() && lists[c].size() < 8; ++i) {
            // Each light is moved into view space and the nearest box point is found by clamping
            // every axis. The sphere overlaps when that squared distance is within range squared,
            // so a light inside the box gives 0.
            const core::Vec3 v = view.transformPoint(lights[i].position);
            const float dx = v.x - std::clamp(v.x, box.minPoint.x, box.maxPoint.x);
            const float dy = v.y - std::clamp(v.y, box.minPoint.y, box.maxPoint.y);
            const float dz = v.z - std::clamp(v.z, box.minPoint.z, box.maxPoint.z);
            if (dx * dx + dy * dy + dz * dz <= lights[i].range * lights[i].range) {
                lists[c].push_back(i);
            }
        }
    }
    return lists;
}

std::vector<uint32_t> listOf(const ClusterLightList& list)
{
    // Takes only the first count entries of the fixed-size index array.
    return {list.lightIndices, list.lightIndices + list.count};
}

TEST(CpuClusterLightCuller, LightFiveMetresAheadListedOnlyWhereItsSphereReaches)
{
    CpuClusterLightCuller culler;
    const ClusterParams params = paramsFor(1920, 1080);
    culler.rebuildClusterBounds(params);
    // The culler looks up slices for the depth padded to 2.003 rather than 2, putting 2.997 in
    // slice 6 and 7.003 in slice 8.
    EXPECT_EQ(culler.sliceContainingViewDepth(5.0f - 2.003f), 6u);
    EXPECT_EQ(culler.sliceContainingViewDepth(5.0f + 2.003f), 8u);

    const LightData light{{0.0f, 0.0f, -5.0f}, 2.0f, {1, 1, 1}, 1.0f};
    culler.cullLights(params, &light, 1);
    std::set<uint32_t> slices;
    size_t listed = 0;
    for (size_t c = 0; c < culler.grid.size(); ++c) {
        const ClusterAABB& box = culler.bounds[c];
        // Distance from the light's x = 0 to the box along x: zero when the box spans 0, else its
        // nearer edge; y works the same, and z clamps -5 into the box.
        const float dx = std::max({box.minPoint.x, std::min(0.0f, box.maxPoint.x)});
        const float dy = std::max({box.minPoint.y, std::min(0.0f, box.maxPoint.y)});
        const float dz = -5.0f - std::clamp(-5.0f, box.minPoint.z, box.maxPoint.z);
        const bool within = dx * dx + dy * dy + dz * dz <= 4.0f;
        EXPECT_EQ(culler.grid[c].count, within ? 1u : 0u) << "cluster " << c;
        if (culler.grid[c].count == 1) {
            EXPECT_EQ(culler.grid[c].lightIndices[0], 0u);
            // The grid is slice-major with 60 x 34 clusters per slice, so dividing by that gives
            // the slice.
            slices.insert(static_cast<uint32_t>(c / (60 * 34)));
            ++listed;
        }
    }
    EXPECT_EQ(slices, (std::set<uint32_t>{6, 7, 8}));
    // touchedClusters has one entry per non-empty cluster.
    EXPECT_EQ(culler.touchedClusters.size(), listed);
    EXPECT_GT(listed, 3u);
}

TEST(CpuClusterLightCuller, SlicesTestedBeyondTheSphereListNothing)
{
    // cullLights also tests the slice on either side of the padded depth range (5 and 9 here); the
    // plain range decides there, so those slices stay empty.
    CpuClusterLightCuller culler;
    const ClusterParams params = paramsFor(1920, 1080);
    culler.rebuildClusterBounds(params);
    const core::Vec3 v{0.0f, 0.0f, -5.0f};
    for (uint32_t slice : {4u, 5u, 9u}) {
        // The arguments are light index, view-space position, range, padded range and slice.
        culler.assignLightWithinSlice(0, v, 2.0f, 2.003f, slice);
    }
    EXPECT_TRUE(culler.touchedClusters.empty()); // depths 3 to 7 lie in slices 6 to 8 only
    culler.assignLightWithinSlice(0, v, 2.0f, 2.003f, 7);
    EXPECT_FALSE(culler.touchedClusters.empty());
}

// One random scene: screen size, vertical field of view, RNG seed and light count.
struct RandomSceneCase {
    uint32_t width, height;
    float fovDegrees;
    uint32_t seed;
    uint32_t lightCount;
};

class CpuCullerMatchesBruteForce : public ::testing::TestWithParam<RandomSceneCase> {};

TEST_P(CpuCullerMatchesBruteForce, EveryClusterListEqualsTheExhaustiveTest)
{
    const RandomSceneCase& c = GetParam();
    std::mt19937 random(c.seed);
    // Lights spread ±40 m sideways and ±12 m vertically after the 0.3 scale, from 60 m ahead to 8
    // m behind, with ranges 0.2 to 12 m. The fixed seed makes each case repeatable.
    std::uniform_real_distribution<float> lateral(-40.0f, 40.0f);
    std::uniform_real_distribution<float> depth(-60.0f, 8.0f); // some behind the camera
    std::uniform_real_distribution<float> range(0.2f, 12.0f);
    std::vector<LightData> lights(c.lightCount);
    for (LightData& light : lights) {
        light = {{lateral(random), lateral(random) * 0.3f, depth(random)}, range(random), {1, 1, 1}, 1.0f};
    }
    ClusterParams params = paramsFor(c.width, c.height, c.fovDegrees);
    CpuClusterLightCuller culler;
    // Bounds are built before the view is set because they are in view space and do not depend on
    // it.
    culler.rebuildClusterBounds(params);
    // A camera at (3, 2, 10) turned 0.4 rad about Y and tipped down by 0.1 rad.
    params.view = core::Mat4::rotateX(0.1f) * core::Mat4::rotateY(-0.4f) * core::Mat4::translate({-3, -2, -10});

    culler.cullLights(params, lights.data(), c.lightCount);
    // The brute force reuses the culler's own boxes, so only the assignment is compared, including
    // list order and the eight-light cap.
    const std::vector<std::vector<uint32_t>> expected = bruteForceLists(culler.bounds, params.view, lights);
    size_t nonEmpty = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(listOf(culler.grid[i]), expected[i]) << "cluster " << i;
        nonEmpty += expected[i].empty() ? 0 : 1;
    }
    // Every non-empty list is in touchedClusters, and nothing else is.
    EXPECT_EQ(culler.touchedClusters.size(), nonEmpty);
    EXPECT_GT(nonEmpty, 0u);

    // The one-light step on its own, light after light, lists the same.
    CpuClusterLightCuller oneByOne;
    oneByOne.rebuildClusterBounds(paramsFor(c.width, c.height, c.fovDegrees));
    // assignLightToOverlappingClusters takes no view argument and reads the culler's stored
    // params, so the view must be set first.
    oneByOne.params.view = params.view;
    for (uint32_t i = 0; i < c.lightCount; ++i) {
        oneByOne.assignLightToOverlappingClusters(i, lights[i]);
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(listOf(oneByOne.grid[i]), expected[i]) << "cluster " << i << ", one light at a time";
    }
}

// The 65 x 33 case has partial edge tiles, and 1 x 1 is a single tile.
INSTANTIATE_TEST_SUITE_P(Scenes, CpuCullerMatchesBruteForce,
                         ::testing::Values(RandomSceneCase{1920, 1080, 45.0f, 1, 64},
                                           RandomSceneCase{1280, 720, 70.0f, 2, 40},
                                           RandomSceneCase{65, 33, 45.0f, 3, 64},
                                           RandomSceneCase{1, 1, 45.0f, 4, 16}),
                         [](const ::testing::TestParamInfo<RandomSceneCase>& info) {
                             // Names each case by size and light count, e.g. 1920x1080_64lights.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) +
                                    "_" + std::to_string(info.param.lightCount) + "lights";
                         });

TEST(CpuClusterLightCuller, NinthLightOfAClusterIsDropped)
{
    CpuClusterLightCuller culler;
    const ClusterParams params = paramsFor(64, 64);
    culler.rebuildClusterBounds(params);
    // Nine identical lights reach the same clusters; every such list keeps lights 0 to 7 and drops
    // the ninth.
    std::vector<LightData> lights(9, LightData{{0.0f, 0.0f, -5.0f}, 1.0f, {1, 1, 1}, 1.0f});
    culler.cullLights(params, lights.data(), 9);
    size_t full = 0;
    for (const ClusterLightList& list : culler.grid) {
        if (list.count > 0) {
            EXPECT_EQ(listOf(list), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
            ++full;
        }
    }
    EXPECT_GT(full, 0u);
}

TEST(CpuClusterLightCuller, DirtyRangeCoversChangedListsOnly)
{
    CpuClusterLightCuller culler;
    const ClusterParams params = paramsFor(640, 480);
    culler.rebuildClusterBounds(params);
    // A fresh bounds build marks the whole grid dirty: 640 x 480 gives 20 x 15 tiles, times 16
    // slices, 4800 lists.
    EXPECT_EQ(culler.dirtyFirst, 0u);
    EXPECT_EQ(culler.dirtyCount, 20u * 15u * 16u);

    const LightData light{{3.0f, -1.0f, -20.0f}, 1.5f, {1, 1, 1}, 1.0f};
    // The return value equals dirtyCount, as the later frames show.
    EXPECT_GT(culler.cullLights(params, &light, 1), 0u);
    const auto [low, high] = std::minmax_element(culler.touchedClusters.begin(), culler.touchedClusters.end());
    const uint32_t first = *low;
    const uint32_t last = *high;
    // The dirty span is the smallest range holding every touched cluster, so it can include
    // untouched clusters between them.
    EXPECT_EQ(culler.dirtyFirst, first);
    EXPECT_EQ(culler.dirtyCount, last - first + 1);

    // The next frame has no lights: exactly the emptied span is dirty, and every list is empty.
    EXPECT_EQ(culler.cullLights(params, nullptr, 0), last - first + 1);
    EXPECT_EQ(culler.dirtyFirst, first);
    EXPECT_TRUE(culler.touchedClusters.empty());
    for (const ClusterLightList& list : culler.grid) {
        EXPECT_EQ(list.count, 0u);
    }
    // And a third empty frame changes nothing.
    EXPECT_EQ(culler.cullLights(params, nullptr, 0), 0u);
    // With nothing to clear and nothing new, the span collapses to first 0, count 0.
    EXPECT_EQ(culler.dirtyFirst, 0u);
    EXPECT_EQ(culler.dirtyCount, 0u);
}

TEST(CpuClusterLightCuller, DirtyRangeJoinsTheClearedAndTheNewLists)
{
    CpuClusterLightCuller culler;
    const ClusterParams params = paramsFor(640, 480);
    culler.rebuildClusterBounds(params);
    // The small near light lands in low slices and the far one in high slices, far apart in the
    // slice-major grid.
    const LightData nearLight{{0.0f, 0.0f, -1.0f}, 0.2f, {1, 1, 1}, 1.0f};
    const LightData farLight{{0.0f, 0.0f, -100.0f}, 3.0f, {1, 1, 1}, 1.0f};
    culler.cullLights(params, &nearLight, 1);
    const uint32_t nearFirst = *std::min_element(culler.touchedClusters.begin(), culler.touchedClusters.end());
    culler.cullLights(params, &farLight, 1);
    const uint32_t farLast = *std::max_element(culler.touchedClusters.begin(), culler.touchedClusters.end());
    // The second frame's span runs from the first frame's lowest cleared cluster to the new
    // light's highest, covering both.
    EXPECT_EQ(culler.dirtyFirst, nearFirst);
    EXPECT_EQ(culler.dirtyFirst + culler.dirtyCount - 1, farLast);
}

// ---------------------------------------------------------------------------------------------
// The renderer's two paths

TEST_F(LightsRendererFixture, WithoutComputeTheCpuCullerFillsTheGridAndUploadsItsChanges)
{
    // With compute off there is no compute pipeline and no GPU bounds buffer, and the CPU culler
    // builds its bounds with the render targets.
    makeRenderer(false);
    EXPECT_TRUE(device->callsStartingWith("createComputePipeline").empty());
    renderer->createRenderTargets(640, 480);
    const size_t clusters = 20 * 15 * 16;
    EXPECT_EQ(renderer->gpu.clusterBoundsBuffer, nullptr);
    const std::string grid = rhi::RecordingDevice::nameOf(renderer->gpu.clusterGridBuffer.get());
    EXPECT_EQ(device->callsStartingWith("updateBuffer " + grid),
              (std::vector<std::string>{"updateBuffer " + grid + " offset=0 size=" + std::to_string(clusters * 36)}));
    EXPECT_EQ(renderer->cpuCuller.bounds.size(), clusters);

    addLight(1, {3.0f, -1.0f, -20.0f}, 1.5f);
    renderer->gatherLights(registry);
    size_t first = mark();
    renderer->cullLightsIntoClusters(nullptr, 640, 480, core::Mat4::identity());
    const renderer::CpuClusterLightCuller& culler = renderer->cpuCuller;
    ASSERT_GT(culler.dirtyCount, 0u);
    // Only the dirty span is uploaded, starting at dirtyFirst * 36 bytes.
    const std::string range = " offset=" + std::to_string(culler.dirtyFirst * 36) +
                              " size=" + std::to_string(culler.dirtyCount * 36);
    std::vector<std::string> calls = device->callsSince(first);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "updateBuffer " + grid + range), calls.end());
    EXPECT_TRUE(device->callsStartingWith("dispatch").empty());
    const std::vector<uint8_t>& bytes = contents(renderer->gpu.clusterGridBuffer);
    ASSERT_EQ(bytes.size(), culler.grid.size() * sizeof(ClusterLightList));
    // The buffer mirrors the CPU grid byte for byte.
    EXPECT_EQ(std::memcmp(bytes.data(), culler.grid.data(), bytes.size()), 0);

    // The light goes away: the emptied span is uploaded and the buffer holds no list any more.
    registry.destroyEntity(registry.storeOf<ecs::Light>()->entities[0]);
    renderer->gatherLights(registry);
    first = mark();
    renderer->cullLightsIntoClusters(nullptr, 640, 480, core::Mat4::identity());
    calls = device->callsSince(first);
    // Removing the light empties exactly the lists it filled, so the upload covers the same span
    // as before.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "updateBuffer " + grid + range), calls.end());
    for (size_t c = 0; c < clusters; ++c) {
        // The first word of each 36-byte list is its count.
        EXPECT_EQ(u32At(bytes, c * 36), 0u);
    }
    // Nothing changed in a further frame: nothing is uploaded to the grid.
    first = mark();
    renderer->cullLightsIntoClusters(nullptr, 640, 480, core::Mat4::identity());
    calls = device->callsSince(first);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [&](const std::string& line) { return line.rfind("updateBuffer " + grid, 0) == 0; }),
              0);
}

TEST_F(LightsRendererFixture, WithComputeTheCullIsOneDispatchOverTheFourBuffers)
{
    makeRenderer(true);
    renderer->createRenderTargets(1920, 1080);
    addLight(1, {0.0f, 0.0f, -5.0f}, 2.0f);
    renderer->gatherLights(registry);
    rhi::CommandBuffer* commands = device->createCommandBuffer();
    const size_t first = mark();
    renderer->cullLightsIntoClusters(commands, 1920, 1080, core::Mat4::identity());
    delete commands;
    const auto& gpu = renderer->gpu;
    const auto n = [](const std::unique_ptr<rhi::Buffer>& b) { return rhi::RecordingDevice::nameOf(b.get()); };
    // Only the one live 32-byte light and the 112-byte params are uploaded, then one pass binds
    // params, lights, bounds and grid at sets 0 to 3. The 8 x 5 x 16 dispatch is 60 x 34 tiles
    // divided by eight and rounded up, times 16 slices.
    EXPECT_EQ(device->callsSince(first),
              (std::vector<std::string>{
                  "updateBuffer " + n(gpu.lightBuffer) + " offset=0 size=32",
                  "updateBuffer " + n(gpu.clusterParamsBuffer) + " offset=0 size=112",
                  "beginComputePass",
                  "bindComputePipeline " + rhi::RecordingDevice::nameOf(gpu.lightCullPipeline.get()),
                  "bindComputeBuffer set=0 " + n(gpu.clusterParamsBuffer) + " 0",
                  "bindComputeBuffer set=1 " + n(gpu.lightBuffer) + " 0",
                  "bindComputeBuffer set=2 " + n(gpu.clusterBoundsBuffer) + " 0",
                  "bindComputeBuffer set=3 " + n(gpu.clusterGridBuffer) + " 0",
                  "dispatch 8 5 16",
                  "endComputePass",
              }));
    // The GPU path leaves the CPU grid unallocated.
    EXPECT_TRUE(renderer->cpuCuller.grid.empty());
}

} // namespace
} // namespace vendrel::test
