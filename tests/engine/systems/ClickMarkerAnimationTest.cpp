/*
 * Drives ClickMarkerSystem against the recording device. Each test starts the marker and advances
 * it with update, then checks the entity's Transform for position, spin and scale. It counts
 * vertex uploads in the device journal to see when a recolour reaches the GPU buffer.
 */
#include "engine/systems/ClickMarkerSystem.h"

#include "tests/engine/systems/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using vendrel::core::Vec3;
using vendrel::ecs::Transform;
using vendrel::test::EffectFixture;
using vendrel::test::expectVec3Near;
using namespace vendrel::systems;

struct ClickMarkerAnimationTest : EffectFixture {
    // Each test gets a marker bound to the fixture's registry and recording device, with a fresh
    // empty material.
    ClickMarkerAnimationTest() { marker.init(registry, &device, std::make_shared<vendrel::rhi::Material>()); }

    Transform& transform() { return registry.getComponent<Transform>(marker.entity); }

    // Uploads are matched by the journal name of the marker's own vertex buffer, so uploads to
    // other buffers are not counted.
    int vertexUploads()
    {
        const std::string name = vendrel::rhi::RecordingDevice::nameOf(rendererOf(marker.entity).vertexBuffer.get());
        int n = 0;
        for (const auto& upload : device.journal->uploads) {
            n += upload.buffer == name ? 1 : 0;
        }
        return n;
    }

    ClickMarkerSystem marker;
};

TEST_F(ClickMarkerAnimationTest, AttackMarkerGrowsHoldsAndShrinksWithinSixTenths)
{
    // The size is passed to start and shows up as the full x and z scale.
    const float size = 2.0f / 0.75f;
    struct Case {
        float seconds;
        float growth;
    };
    // Full at 0.15 s, held to 0.39 s, gone at 0.6 s.
    const Case cases[] = {{0.0f, 0.0f},  {0.075f, 0.5f}, {0.15f, 1.0f},  {0.3f, 1.0f},
                          {0.39f, 1.0f}, {0.495f, 0.5f}, {0.59f, 1.0f / 21.0f}};
    const Vec3 target{3.0f, 0.4f, -7.0f};
    // Each case restarts the marker and then takes one step of c.seconds from zero. At 0.495 s the
    // growth is (0.6 - 0.495) / 0.21 = 0.5, and at 0.59 s it is 0.01 / 0.21 = 1/21.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        marker.start(target, {1.0f, 0.25f, 0.15f}, size);
        marker.update(registry, c.seconds);
        EXPECT_EQ(marker.active, 1);
        // The expected height is 0.75 even though the target's y is 0.4.
        expectVec3Near(transform().position, {3.0f, 0.75f, -7.0f});
        // The spin is 6 radians per second of marker time.
        EXPECT_NEAR(transform().rotation.y, 6.0f * c.seconds, 1e-5f);
        expectVec3Near(transform().scale, {c.growth * size, 1.0f, c.growth * size}, 1e-4f);
    }

    marker.start(target, {1.0f, 0.25f, 0.15f}, size);
    marker.update(registry, 0.6f);
    EXPECT_EQ(marker.active, 0);
    EXPECT_EQ(transform().scale, (Vec3{0.0f, 0.0f, 0.0f}));

    marker.start(target, {1.0f, 0.25f, 0.15f}, size);
    // 59 steps of 0.01 reach 0.59 s, still active; one more step of 0.02 passes 0.6 s and hides
    // the marker.
    for (int i = 0; i < 59; ++i) {
        marker.update(registry, 0.01f);
    }
    EXPECT_EQ(marker.active, 1);
    marker.update(registry, 0.02f);
    EXPECT_EQ(marker.active, 0);
    EXPECT_EQ(transform().scale, (Vec3{0.0f, 0.0f, 0.0f}));
}

TEST_F(ClickMarkerAnimationTest, StartRecolorsWithOneUploadAndARestartMovesIt)
{
    // Baseline taken after init, so only uploads made by these steps are counted.
    const int atInit = vertexUploads();
    marker.update(registry, 0.016f);
    EXPECT_EQ(transform().scale, (Vec3{0.0f, 0.0f, 0.0f})) << "hidden before the first start";
    EXPECT_EQ(vertexUploads(), atInit);

    const Vec3 green{0.35f, 1.0f, 0.4f};
    // A start with a new colour is followed by exactly one upload across the next five updates,
    // not one per frame.
    marker.start({1.0f, 0.4f, 1.0f}, green, 0.5f / 0.75f);
    for (int i = 0; i < 5; ++i) {
        marker.update(registry, 0.016f);
    }
    EXPECT_EQ(vertexUploads(), atInit + 1);
    const auto vertices = uploadedVertices(rendererOf(marker.entity));
    // Every one of the 50 uploaded vertices carries the new colour.
    ASSERT_EQ(vertices.size(), 50u);
    for (const auto& vertex : vertices) {
        EXPECT_EQ(vertex.color, green);
    }

    const Vec3 red{1.0f, 0.25f, 0.15f};
    // A restart triggers one more upload, moves the marker, and counts seconds from the restart,
    // so a 0.1 step gives 0.1.
    marker.start({-4.0f, 0.4f, 2.0f}, red, 1.0f);
    marker.update(registry, 0.1f);
    EXPECT_EQ(vertexUploads(), atInit + 2);
    EXPECT_EQ(uploadedVertices(rendererOf(marker.entity)).front().color, red);
    expectVec3Near(transform().position, {-4.0f, 0.75f, 2.0f});
    EXPECT_NEAR(marker.seconds, 0.1f, 1e-6f);
}

TEST_F(ClickMarkerAnimationTest, MarkerWithoutTransformStaysUntouched)
{
    // With the entity gone, update neither advances time nor clears the pending recolour.
    registry.destroyEntity(marker.entity);
    marker.start({0.0f, 0.4f, 0.0f}, {1, 1, 1}, 1.0f);
    marker.update(registry, 0.1f);
    EXPECT_EQ(marker.seconds, 0.0f);
    EXPECT_EQ(marker.recolorPending, 1);
}

} // namespace
