/*
 * Checks how the renderer turns the HUD's preview request into per-entry uniform blocks and draws.
 * The fixture fills uiModelPreviewRequest. updateUiModelPreviewUniforms then rebuilds
 * uiModelPreviewDrawList from that request and writes each entry's block into a uniform buffer the
 * entry names through bufferIndex. renderUiModelPreview records the draws from that list. Subjects
 * are moved onto a stage far below the world, so the tests compare model matrices with
 * stagePlacement, and they check that a point at the stage's look-at height lands at the
 * rectangle's centre.
 */
#include "OverlayTestSupport.h"

#include <cstddef>

namespace vendrel::test {
namespace {

// Adds helpers for the request and for reading back buffers to the overlay fixture; each test
// builds its entities, sets the request, then runs one update or one whole frame.
class Preview : public OverlayFixture {
protected:
    // The HUD's character-sheet request for `subject`.
    void request(ecs::Entity subject, float cx = 0.7f, float cy = 0.5f, float w = 0.3f, float h = 0.6f)
    {
        // Writes straight into the renderer's single request, so each call replaces the subject
        // named before. The rectangle is centre x, centre y, width and height as fractions of the
        // screen, with y measured from the top.
        renderer::UiModelPreviewRequest& r = renderer->uiModelPreviewRequest;
        r.subjectEntity = subject;
        r.viewportRect[0] = cx;
        r.viewportRect[1] = cy;
        r.viewportRect[2] = w;
        r.viewportRect[3] = h;
        r.uiSortOrder = 10;
        // This turn matches the 0.35 radians in stagePlacement. The look-at offset aims the camera
        // 0.15 below the stage origin, at y -1000.15.
        r.yawRadians = 0.35f;
        r.lookAtHeightOffset = -0.15f;
        // framedHeight sets the camera's distance: the tests expect z = 0.5 × 2.5 / 0.2679492,
        // about 4.665.
        r.framedHeight = 2.5f;
        r.enabled = true;
    }

    const rhi::Buffer* entryBuffer(size_t position) const
    {
        // The draw-list entry names its buffer through bufferIndex, not through its position in
        // the list; position must be below the list's size.
        return renderer->uiModelPreviewUniformBuffers[renderer->uiModelPreviewDrawList[position].bufferIndex].get();
    }

    core::Mat4 modelOf(size_t position) const
    {
        // Reads the matrix at the start of the block's models field.
        return matrixAt(entryBuffer(position), offsetof(renderer::UniformData, models));
    }

    // (offset, size) of every upload into `buffer` since `start`.
    std::vector<std::pair<uint64_t, uint64_t>> uploadsInto(const rhi::Buffer* buffer, size_t start) const
    {
        // Keeps uploads from journal index start onward whose buffer name matches the one the
        // recording device gives this buffer. Passing the journal size taken before an update
        // limits the result to that update.
        std::vector<std::pair<uint64_t, uint64_t>> out;
        const std::string bufferName = rhi::RecordingDevice::nameOf(buffer);
        for (size_t i = start; i < device->journal->uploads.size(); ++i) {
            const rhi::RecordedUpload& upload = device->journal->uploads[i];
            if (upload.buffer == bufferName) {
                out.push_back({upload.offset, upload.bytes.size()});
            }
        }
        return out;
    }

    static core::Mat4 stagePlacement(float scale)
    {
        // The placement every subject is expected to get: origin at y -1000, turned 0.35 radians
        // about Y, then scaled uniformly. The subject's own position and rotation play no part.
        return core::Mat4::translate({0.0f, -1000.0f, 0.0f}) * core::Mat4::rotateY(0.35f) *
               core::Mat4::scale({scale, scale, scale});
    }
};

TEST_F(Preview, ProjectionIsNarrowedAndShiftedIntoTheRectangle)
{
    request(add(drawable(), ecs::Transform{}));
    renderer->updateUiModelPreviewUniforms(registry, 1920, 1080);
    ASSERT_EQ(renderer->uiModelPreviewDrawList.size(), 1u);
    // The view only translates (the camera looks down -Z), so the first three columns of
    // view-projection are the projection's own.
    const core::Mat4 viewProjection = matrixAt(entryBuffer(0), offsetof(renderer::UniformData, viewProjection));
    // With a 0.6-high rectangle, the y scale 2.23923 is 0.6 × (1 / 0.2679492 = 3.73205). The x
    // scale is that value times 1080 / 1920. The -0.4 in column 2 multiplies z, and w is -z, so
    // after the divide x gains +0.4 = 2 × 0.7 − 1.
    EXPECT_NEAR(viewProjection.at(0, 0), 1.25957f, 1e-4f);
    EXPECT_NEAR(viewProjection.at(1, 1), 2.23923f, 1e-4f);
    EXPECT_NEAR(viewProjection.at(0, 2), -0.4f, 1e-5f);
    EXPECT_NEAR(viewProjection.at(1, 2), 0.0f, 1e-5f);
    // Depth is squeezed into a range 0.02 wide: this term is -1.002004 scaled by 0.02.
    EXPECT_NEAR(viewProjection.at(2, 2), -1.002004f * 0.02f, 1e-6f);
    EXPECT_NEAR(viewProjection.at(3, 2), -1.0f, 1e-6f);

    // A point at the stage's look-at height lands at the rectangle's centre, depth within 0 to 0.02.
    const core::Vec4 clip = viewProjection * core::Vec4{0.0f, -1000.15f, 0.0f, 1.0f};
    EXPECT_NEAR(clip.x / clip.w, 2.0f * 0.7f - 1.0f, 1e-4f);
    EXPECT_NEAR(clip.y / clip.w, 0.0f, 1e-4f);
    EXPECT_GT(clip.z / clip.w, 0.0f);
    EXPECT_LT(clip.z / clip.w, 0.02f);
}

TEST_F(Preview, RectangleAboveCentreMovesTheImageUp)
{
    // A rectangle centred 0.25 down from the top is expected at 1 − 2 × 0.25 = 0.5 in device y.
    request(add(drawable(), ecs::Transform{}), 0.5f, 0.25f, 0.5f, 0.5f);
    renderer->updateUiModelPreviewUniforms(registry, 800, 600);
    const core::Mat4 viewProjection = matrixAt(entryBuffer(0), 0);
    const core::Vec4 clip = viewProjection * core::Vec4{0.0f, -1000.15f, 0.0f, 1.0f};
    EXPECT_NEAR(clip.y / clip.w, 0.5f, 1e-4f); // y up in device coordinates, the rectangle is measured from the top
}

TEST_F(Preview, SubjectStandsOnTheStageWhateverItsPose)
{
    // One pose at the origin and one far off and tilted must give the same stage matrix; only the
    // 1.1 scale carries over.
    const ecs::Transform poses[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.1f, 1.1f, 1.1f}},
        {{57.0f, 3.5f, -120.0f}, {0.3f, 2.4f, -0.2f}, {1.1f, 1.1f, 1.1f}},
    };
    for (const ecs::Transform& pose : poses) {
        // Each round adds a fresh subject and the request names only that one, so the list holds a
        // single entry every time.
        const ecs::Entity subject = add(drawable(), pose);
        request(subject);
        renderer->updateUiModelPreviewUniforms(registry, 1920, 1080);
        ASSERT_EQ(renderer->uiModelPreviewDrawList.size(), 1u);
        expectMatrixNear(modelOf(0), stagePlacement(1.1f), 1e-4f);
        // Camera, key light and the switched-off parts of the block.
        const auto* bytes = dynamic_cast<const rhi::RecordingBuffer*>(entryBuffer(0))->contents.data();
        renderer::UniformData block;
        // Copies the raw bytes into a block so its fields can be read without relying on the
        // buffer's alignment.
        std::memcpy(static_cast<void*>(&block), bytes, sizeof block);
        EXPECT_NEAR(block.cameraPosition.y, -1000.15f, 1e-3f);
        // The camera sits at the look-at height, 0.5 × 2.5 / 0.2679492 ≈ 4.665 along z, whatever
        // the subject's pose.
        EXPECT_NEAR(block.cameraPosition.z, 0.5f * 2.5f / 0.2679492f, 1e-3f);
        // The key light's direction, colour and intensity are fixed values that do not depend on
        // the pose.
        const core::Vec3 key = core::Vec3{0.35f, 0.55f, 0.75f}.normalize();
        EXPECT_NEAR(block.sunDirection.x, key.x, 1e-6f);
        EXPECT_NEAR(block.sunColor.y, 0.97f * 1.5f, 1e-6f);
        EXPECT_EQ(block.sunIntensity, 3.0f);
        EXPECT_EQ(block.shadowCompare.w, 0.0f);
        EXPECT_EQ(block.fadeEndDistance, 0.0f);
        EXPECT_EQ(block.playerFocus.w, 0.0f);
    }
}

TEST_F(Preview, HeldGearKeepsItsOffsetFromTheSubject)
{
    const ecs::Transform pose{{12.0f, 0.4f, -7.0f}, {0.0f, 1.3f, 0.0f}, {1.0f, 1.0f, 1.0f}};
    const ecs::Entity subject = add(drawable(), pose);
    const core::Mat4 hand = core::Mat4::translate({0.3f, 1.2f, 0.1f});
    const core::Mat4 beside = core::Mat4::translate({0.5f, 0.0f, 0.0f});

    // Gear in the hand by its first instance matrix, and the same place by Transform only.
    ecs::MeshRenderer bow = drawable();
    // Only the first instance matrix counts. Its pose factor is swapped for the stage, leaving
    // hand × beside. The second instance at x 99 and the entity's Transform at x -50 do not appear
    // in the expected matrix.
    bow.instanceTransforms = {pose.getMatrix() * hand * beside, core::Mat4::translate({99.0f, 0.0f, 0.0f})};
    const ecs::Entity bowEntity = add(bow, ecs::Transform{{-50.0f, 0.0f, 0.0f}, {}, {1.0f, 1.0f, 1.0f}});
    const ecs::Entity quiver = add(drawable(), ecs::Transform{});
    // The quiver has no instance matrices and sits 0.5 along world x from the subject at (12, 0.4,
    // -7), so its offset comes from the two Transforms.
    registry.getComponent<ecs::Transform>(quiver).position = {12.5f, 0.4f, -7.0f};
    const ecs::Entity noMesh = registry.createEntity();
    registry.addComponent(noMesh, ecs::Transform{});

    request(subject);
    // Entity 0 and the entity without a MeshRenderer add no entries, so three remain in request
    // order: subject, bow, quiver.
    renderer->uiModelPreviewRequest.extraEntities = {bowEntity, 0, noMesh, quiver};
    renderer->updateUiModelPreviewUniforms(registry, 1920, 1080);
    ASSERT_EQ(renderer->uiModelPreviewDrawList.size(), 3u);
    EXPECT_EQ(renderer->uiModelPreviewDrawList[1].entity, bowEntity);
    EXPECT_EQ(renderer->uiModelPreviewDrawList[2].entity, quiver);

    expectMatrixNear(modelOf(1), stagePlacement(1.0f) * hand * beside, 1e-4f);
    // The world offset (0.5, 0, 0) is expressed in the subject's frame by undoing its yaw of 1.3.
    // That is why rotateY(-1.3) comes before the translation.
    const core::Mat4 quiverOffset = core::Mat4::rotateY(-1.3f) * core::Mat4::translate({0.5f, 0.0f, 0.0f});
    expectMatrixNear(modelOf(2), stagePlacement(1.0f) * quiverOffset, 1e-4f);
    // Every entry has its own buffer, created once and reused by later frames.
    EXPECT_EQ(renderer->uiModelPreviewUniformBuffers.size(), 3u);
    const rhi::Buffer* first = renderer->uiModelPreviewUniformBuffers[0].get();
    // A second update with the same request must find the three buffers already there and keep the
    // first one's address.
    renderer->updateUiModelPreviewUniforms(registry, 1920, 1080);
    EXPECT_EQ(renderer->uiModelPreviewUniformBuffers.size(), 3u);
    EXPECT_EQ(renderer->uiModelPreviewUniformBuffers[0].get(), first);
}

TEST_F(Preview, SkinnedEntriesUploadTheirPaletteCutTo70)
{
    const ecs::Entity subject = add(drawable(), ecs::Transform{});
    ecs::SkinnedMesh skin;
    // 75 matrices, each moved along x by its index, so joint i carries i in element 12.
    for (int i = 0; i < 75; ++i) {
        skin.palette.push_back(core::Mat4::translate({static_cast<float>(i), 0.0f, 0.0f}));
    }
    registry.addComponent(subject, skin);
    const ecs::Entity gear = add(drawable(), ecs::Transform{});
    request(subject);
    renderer->uiModelPreviewRequest.extraEntities = {gear};

    const size_t start = device->journal->uploads.size();
    renderer->updateUiModelPreviewUniforms(registry, 1920, 1080);
    ASSERT_EQ(renderer->uiModelPreviewDrawList.size(), 2u);
    using Ranges = std::vector<std::pair<uint64_t, uint64_t>>;
    // Each entry uploads the first 256 bytes and a tail ending at 62496. The subject's tail is
    // 4704 bytes and the gear's 224 bytes. The 4480-byte difference is 70 matrices of 64 bytes, so
    // only 70 of the 75 joints are uploaded.
    EXPECT_EQ(uploadsInto(entryBuffer(0), start), (Ranges{{0, 256}, {57792, 62496 - 57792}}));
    EXPECT_EQ(uploadsInto(entryBuffer(1), start), (Ranges{{0, 256}, {62272, 62496 - 62272}}));

    const auto* subjectBytes = dynamic_cast<const rhi::RecordingBuffer*>(entryBuffer(0))->contents.data();
    uint32_t skinned = 0;
    std::memcpy(&skinned, subjectBytes + offsetof(renderer::UniformData, skinned), 4);
    EXPECT_EQ(skinned, 1u);
    // Joint 69, the last one kept, holds the translation 69.
    EXPECT_EQ(matrixAt(entryBuffer(0), offsetof(renderer::UniformData, joints) + 69 * 64).m[12], 69.0f);
    const auto* gearBytes = dynamic_cast<const rhi::RecordingBuffer*>(entryBuffer(1))->contents.data();
    std::memcpy(&skinned, gearBytes + offsetof(renderer::UniformData, skinned), 4);
    EXPECT_EQ(skinned, 0u);
}

// Each value names one reason the preview must draw nothing that frame.
enum class Miss { Disabled, ZeroHeight, ZeroWidth, NoTransform, NoMeshRenderer, ZeroScreen, DegenerateScale };

class PreviewNothing : public Preview, public ::testing::WithParamInterface<Miss> {};

TEST_P(PreviewNothing, NothingIsDrawnThatFrame)
{
    const ecs::Entity subject = registry.createEntity();
    // Components are built per case: NoMeshRenderer and NoTransform each leave one out, and
    // DegenerateScale zeroes the y scale.
    if (GetParam() != Miss::NoMeshRenderer) {
        registry.addComponent(subject, drawable());
    }
    if (GetParam() != Miss::NoTransform) {
        ecs::Transform t;
        if (GetParam() == Miss::DegenerateScale) {
            t.scale = {1.0f, 0.0f, 1.0f};
        }
        registry.addComponent(subject, t);
    }
    request(subject);
    uint32_t width = 1920;
    switch (GetParam()) {
    case Miss::Disabled: renderer->uiModelPreviewRequest.enabled = false; break;
    case Miss::ZeroHeight: renderer->uiModelPreviewRequest.viewportRect[3] = 0.0f; break;
    // A negative width is expected to draw nothing, just as a zero width is.
    case Miss::ZeroWidth: renderer->uiModelPreviewRequest.viewportRect[2] = -0.1f; break;
    case Miss::ZeroScreen: width = 0; break;
    default: break;
    }
    renderer->updateUiModelPreviewUniforms(registry, width, 1080);
    EXPECT_TRUE(renderer->uiModelPreviewDrawList.empty());
    // Besides an empty list, the HUD passes must hold no indexed draw.
    EXPECT_TRUE(startingWith(hudPasses(), "drawIndexed ").empty());
}

INSTANTIATE_TEST_SUITE_P(Preview, PreviewNothing,
                         ::testing::Values(Miss::Disabled, Miss::ZeroHeight, Miss::ZeroWidth, Miss::NoTransform,
                                           Miss::NoMeshRenderer, Miss::ZeroScreen, Miss::DegenerateScale));

TEST_F(Preview, TheFrameRebuildsTheListFromTheRequest)
{
    request(add(drawable(), ecs::Transform{}));
    // frame() runs a whole frame, so the list is rebuilt from the request each time. Disabling the
    // request empties the list on the next frame instead of keeping the last one.
    frame();
    EXPECT_EQ(renderer->uiModelPreviewDrawList.size(), 1u);
    renderer->uiModelPreviewRequest.enabled = false;
    frame();
    EXPECT_TRUE(renderer->uiModelPreviewDrawList.empty());
}

TEST_F(Preview, BlendedGearIsDrawnAfterOpaqueEntries)
{
    ecs::MeshRenderer glow = drawable();
    // The pipeline list below shows where each mode goes: blendMode 1 draws through the
    // alpha-blend pipeline, and blendMode 2 with unlit through the unlit additive one.
    glow.blendMode = 1;
    ecs::MeshRenderer additive = drawable();
    additive.blendMode = 2;
    additive.unlit = true;
    const ecs::Entity subject = add(drawable(), ecs::Transform{});
    const ecs::Entity glowEntity = add(glow, ecs::Transform{});
    const ecs::Entity additiveEntity = add(additive, ecs::Transform{});
    const ecs::Entity sword = add(drawable(), ecs::Transform{});
    request(subject);
    // The list keeps request order (subject, glow, additive, sword), but the draws come out
    // subject, sword, glow, additive: opaque entries first, then blended ones in list order.
    renderer->uiModelPreviewRequest.extraEntities = {glowEntity, additiveEntity, sword};
    renderer->updateUiModelPreviewUniforms(registry, 1920, 1080);
    ASSERT_EQ(renderer->uiModelPreviewDrawList.size(), 4u);

    const std::vector<std::string> calls =
        record([&](rhi::CommandBuffer* c) { renderer->renderUiModelPreview(c, registry); });
    auto bufferOf = [&](size_t position) { return rhi::RecordingDevice::nameOf(entryBuffer(position)); };
    EXPECT_EQ(uniformBindOrder(calls), (std::vector<std::string>{bufferOf(0), bufferOf(3), bufferOf(1), bufferOf(2)}));
    const std::string main = "bindPipeline " + name(renderer->gpu.mainPipeline);
    EXPECT_EQ(startingWith(calls, "bindPipeline "),
              (std::vector<std::string>{main, main, "bindPipeline " + name(renderer->gpu.mainAlphaBlendPipeline),
                                        "bindPipeline " + name(renderer->gpu.unlitAdditivePipeline)}));
    // Lit pipelines read the cluster lights; the unlit one does not. One instance per draw.
    EXPECT_EQ(startingWith(calls, "bindClusterGroup ").size(), 3u);
    // Each draw is a single instance of 6 indices with no offsets.
    EXPECT_EQ(startingWith(calls, "drawIndexed "), std::vector<std::string>(4, "drawIndexed 6 1 0 0 0"));
}

} // namespace
} // namespace vendrel::test
