/*
 * Runs the renderer's overlay passes (HUD, text and instanced sprites) against a recording device
 * and checks the recorded command strings. Each test builds MeshRenderer entities through the
 * fixture and records either one pass or a whole frame. It then filters the call list by prefix or
 * position to check draw order, which resources are bound and which entities are skipped. UI draw
 * order is read from the buffer bound at uniform set 0, because each overlay draw binds its own
 * block there. PreviewSlot and SpriteTexture run once per row of the case tables that follow them.
 */
#include "OverlayTestSupport.h"

namespace vendrel::test {
namespace {

using Overlay = OverlayFixture;

TEST_F(Overlay, UiLayersDrawInAscendingSortOrder)
{
    // The layers are added out of sort order (30, 10, 20), so an ascending result cannot come from
    // insertion order alone.
    const ecs::MeshRenderer layer30 = uiLayer(30);
    const ecs::MeshRenderer layer10 = uiLayer(10);
    const ecs::MeshRenderer layer20 = uiLayer(20);
    add(layer30);
    add(layer10);
    add(layer20);

    const std::vector<std::string> calls = hudPasses();
    EXPECT_EQ(uniformBindOrder(calls),
              (std::vector<std::string>{name(layer10.uniformBuffer), name(layer20.uniformBuffer),
                                        name(layer30.uniformBuffer)}));
    // Every layer rebinds the UI pipeline, binds the shadow map as texture 1 and draws its indices once.
    EXPECT_EQ(startingWith(calls, "bindPipeline "),
              std::vector<std::string>(3, "bindPipeline " + name(renderer->gpu.uiPipeline)));
    EXPECT_EQ(startingWith(calls, "bindTexture set=1 ").size(), 3u);
    // "6 1" is the 6 indices of the drawable() quad with one instance; compare "6 3" for three
    // sprite instances further down.
    EXPECT_EQ(startingWith(calls, "drawIndexed "), std::vector<std::string>(3, "drawIndexed 6 1 0 0 0"));
}

TEST_F(Overlay, EqualSortOrdersKeepDenseOrder)
{
    // Even i gets order 7 and odd i gets 3, so layers 0, 2 and 4 share one key and layers 1, 3 and
    // 5 share the other.
    std::vector<ecs::MeshRenderer> layers;
    for (int i = 0; i < 6; ++i) {
        layers.push_back(uiLayer(i % 2 == 0 ? 7 : 3));
        add(layers.back());
    }
    // The expected result is the 3s (1, 3, 5) before the 7s (0, 2, 4), each group in the order it
    // was added: equal keys do not reorder.
    EXPECT_EQ(uniformBindOrder(hudPasses()),
              (std::vector<std::string>{name(layers[1].uniformBuffer), name(layers[3].uniformBuffer),
                                        name(layers[5].uniformBuffer), name(layers[0].uniformBuffer),
                                        name(layers[2].uniformBuffer), name(layers[4].uniformBuffer)}));
}

// One placement case: the preview's sort order, whether the three layers 10, 20 and 30 exist, and
// the labels expected in draw order.
struct PreviewSlotCase {
    int32_t previewSortOrder;
    bool withLayers;
    std::vector<std::string> expected; // "10", "20", "30" for layers, "P" for the preview
};

class PreviewSlot : public OverlayFixture, public ::testing::WithParamInterface<PreviewSlotCase> {};

TEST_P(PreviewSlot, PreviewIsDrawnOnceBeforeTheFirstGreaterLayer)
{
    const PreviewSlotCase& c = GetParam();
    // The pairs are searched linearly; each bound name is matched against every entry.
    std::vector<std::pair<std::string, std::string>> names; // buffer name -> label
    if (c.withLayers) {
        for (int32_t order : {30, 10, 20}) {
            const ecs::MeshRenderer layer = uiLayer(order);
            add(layer);
            names.push_back({name(layer.uniformBuffer), std::to_string(order)});
        }
    }
    ecs::MeshRenderer model = drawable();
    // The preview subject is added with a Transform, unlike the plain UI layers.
    const ecs::Entity subject = add(model, ecs::Transform{});
    renderer->uiModelPreviewRequest.subjectEntity = subject;
    renderer->uiModelPreviewRequest.viewportRect[0] = 0.5f;
    renderer->uiModelPreviewRequest.viewportRect[1] = 0.5f;
    renderer->uiModelPreviewRequest.viewportRect[2] = 0.3f;
    renderer->uiModelPreviewRequest.viewportRect[3] = 0.6f;
    renderer->uiModelPreviewRequest.framedHeight = 2.5f;
    renderer->uiModelPreviewRequest.uiSortOrder = c.previewSortOrder;
    renderer->uiModelPreviewRequest.enabled = true;
    // Builds the preview draw list from the request; the ASSERT stops the test unless the enabled
    // request produced exactly one entry.
    renderer->updateUiModelPreviewUniforms(registry, 64, 64);
    ASSERT_EQ(renderer->uiModelPreviewDrawList.size(), 1u);
    // The preview's block is the first entry of uiModelPreviewUniformBuffers, labelled "P" so it
    // can be placed among the layers.
    names.push_back({rhi::RecordingDevice::nameOf(renderer->uiModelPreviewUniformBuffers[0].get()), "P"});

    std::vector<std::string> labels;
    // Bound names that match neither a layer nor the preview are dropped. A buffer bound twice
    // would appear twice, which is how "drawn once" is checked.
    for (const std::string& bound : uniformBindOrder(hudPasses())) {
        for (const auto& [buffer, label] : names) {
            if (buffer == bound) {
                labels.push_back(label);
            }
        }
    }
    EXPECT_EQ(labels, c.expected);
}

// 15 lands between 10 and 20, and 5 goes first. 30 and 10 tie with a layer and come after it, so
// only strictly greater layers follow the preview. With no layers the preview draws alone.
INSTANTIATE_TEST_SUITE_P(
    Overlay, PreviewSlot,
    ::testing::Values(PreviewSlotCase{15, true, {"10", "P", "20", "30"}},
                      PreviewSlotCase{30, true, {"10", "20", "30", "P"}},
                      PreviewSlotCase{5, true, {"P", "10", "20", "30"}},
                      PreviewSlotCase{10, true, {"10", "P", "20", "30"}}, // strictly greater layers only
                      PreviewSlotCase{0, false, {"P"}}));

TEST_F(Overlay, UiCursorDrawsOnlyInTheCursorPassAfterSprites)
{
    const ecs::MeshRenderer layer = uiLayer(100);
    // The cursor has the lowest sort order (-5) but is still expected after the layer with order
    // 100, so isCursor takes it out of the sort-ordered layer sequence.
    ecs::MeshRenderer cursor = uiLayer(-5);
    cursor.isCursor = true;
    ecs::MeshRenderer sprites = drawable();
    sprites.isSpriteInstanced = true;
    // Sized as 52 bytes per instance times the three instances set in spriteInstanceCount.
    sprites.spriteInstanceBuffer = buffer(52 * 3, rhi::BufferUsage::Vertex);
    sprites.spriteInstanceCount = 3;
    add(cursor);
    add(sprites);
    add(layer);

    const std::vector<std::string> calls = hudPasses();
    EXPECT_EQ(uniformBindOrder(calls),
              (std::vector<std::string>{name(layer.uniformBuffer), name(cursor.uniformBuffer)}));
    // The sprites' draw: 6 indices, 3 instances.
    const ptrdiff_t spriteDraw = indexOf(calls, "drawIndexed 6 3 0 0 0");
    // size=62496 is the full UniformData block that drawable() allocates; the layout test checks
    // that 62492 + 4 equals sizeof(UniformData).
    const ptrdiff_t cursorBind = indexOf(calls, "bindUniformBuffer set=0 " + name(cursor.uniformBuffer) +
                                                    " offset=0 size=62496");
    ASSERT_GE(spriteDraw, 0);
    EXPECT_GT(cursorBind, spriteDraw);
    // The cursor goes through the UI pipeline.
    EXPECT_EQ(calls[cursorBind - 2], "bindPipeline " + name(renderer->gpu.uiPipeline));
}

TEST_F(Overlay, TextPassDrawsQualifyingTextOnly)
{
    ecs::MeshRenderer text = drawable();
    text.isText = true;
    text.material = std::make_shared<rhi::Material>();
    // Three text candidates: `empty` has no indices and `noUniform` has no uniform buffer. Only
    // `text` qualifies, and only `text` has a material.
    ecs::MeshRenderer empty = drawable();
    empty.isText = true;
    empty.indexCount = 0;
    ecs::MeshRenderer noUniform = drawable();
    noUniform.isText = true;
    noUniform.uniformBuffer.reset();
    add(empty);
    add(noUniform);
    add(text);
    // A UI layer that is not text must be ignored by the text pass.
    add(uiLayer(0)); // not text

    const std::vector<std::string> calls =
        record([&](rhi::CommandBuffer* c) { renderer->renderTextPass(c, registry); });
    // The complete recording for the one qualifying entity: nothing from the other three entities
    // appears, in any position.
    const std::vector<std::string> expected = {
        "bindPipeline " + name(renderer->gpu.textPipeline),
        "bindTexture set=1 " + name(renderer->gpu.shadowMap),
        "bindUniformBuffer set=0 " + name(text.uniformBuffer) + " offset=0 size=62496",
        "bindVertexBuffer " + name(text.vertexBuffer) + " offset=0 binding=0",
        "bindIndexBuffer " + name(text.indexBuffer) + " offset=0",
        "bindMaterial",
        "drawIndexed 6 1 0 0 0",
    };
    EXPECT_EQ(calls, expected);
}

TEST_F(Overlay, TextWithNoIndicesDrawsNothing)
{
    ecs::MeshRenderer text = drawable();
    text.isText = true;
    text.indexCount = 0;
    add(text);
    // When nothing qualifies, the pass records no calls at all, not even its pipeline bind.
    EXPECT_TRUE(record([&](rhi::CommandBuffer* c) { renderer->renderTextPass(c, registry); }).empty());
}

// Whether a material exists, whether it has a "diffuse" slot, whether that slot holds a texture,
// and whether a bind is then expected.
struct SpriteTextureCase {
    const char* label;
    bool material;
    bool diffuseSlot;
    bool diffuseTexture;
    bool bindsTexture;
};

class SpriteTexture : public OverlayFixture, public ::testing::WithParamInterface<SpriteTextureCase> {};

TEST_P(SpriteTexture, OnlyAMaterialDiffuseTextureIsBound)
{
    const SpriteTextureCase& c = GetParam();
    ecs::MeshRenderer sprites = drawable();
    sprites.isSpriteInstanced = true;
    sprites.spriteInstanceBuffer = buffer(52 * 4, rhi::BufferUsage::Vertex);
    sprites.spriteInstanceCount = 4;
    // Created before the branches so that its name is available for `expected`, even in cases
    // where it is never attached.
    std::shared_ptr<rhi::Texture> diffuse(
        device->createTexture(8, 8, rhi::Format::RGBA8, rhi::TextureUsage::Sampled, 1));
    if (c.material) {
        sprites.material = std::make_shared<rhi::Material>();
        std::shared_ptr<rhi::Texture> other(
            device->createTexture(8, 8, rhi::Format::RGBA8, rhi::TextureUsage::Sampled, 1));
        // Every material gets an unrelated "roughness" texture, so a material that has textures
        // but no diffuse one still binds nothing.
        sprites.material->setTexture("roughness", other);
        if (c.diffuseSlot) {
            // With diffuseTexture false this stores nullptr in the slot, which is the
            // EmptyDiffuseSlot case.
            sprites.material->setTexture("diffuse", c.diffuseTexture ? diffuse : nullptr);
        }
    }
    add(sprites);

    const std::vector<std::string> calls =
        record([&](rhi::CommandBuffer* c) { renderer->renderSpriteInstancedPass(c, registry); });
    std::vector<std::string> expected = {"bindPipeline " + name(renderer->gpu.spriteInstancedPipeline)};
    if (c.bindsTexture) {
        // Sprites bind their texture at set 0, whereas text and UI use set 1 for the shadow map;
        // this matches the {0, 0, combined} entry for sprite_instanced in the shader contract
        // table.
        expected.push_back("bindTexture set=0 " + name(diffuse));
    }
    expected.push_back("bindVertexBuffer " + name(sprites.vertexBuffer) + " offset=0 binding=0");
    // Per-instance data goes at vertex binding 1, beside the mesh vertices at binding 0.
    expected.push_back("bindVertexBuffer " + name(sprites.spriteInstanceBuffer) + " offset=0 binding=1");
    expected.push_back("bindIndexBuffer " + name(sprites.indexBuffer) + " offset=0");
    expected.push_back("drawIndexed 6 4 0 0 0");
    EXPECT_EQ(calls, expected); // no uniform buffer, no shadow map, no material
}

// Only the last case binds a texture; each label becomes the test-name suffix.
INSTANTIATE_TEST_SUITE_P(Overlay, SpriteTexture,
                         ::testing::Values(SpriteTextureCase{"NoMaterial", false, false, false, false},
                                           SpriteTextureCase{"NoDiffuseSlot", true, false, false, false},
                                           SpriteTextureCase{"EmptyDiffuseSlot", true, true, false, false},
                                           SpriteTextureCase{"Diffuse", true, true, true, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(Overlay, SpritesNeedInstances)
{
    // One sprite entity has a count but no instance buffer, and the other has a buffer but a count
    // of zero; both must record nothing.
    ecs::MeshRenderer noBuffer = drawable();
    noBuffer.isSpriteInstanced = true;
    noBuffer.spriteInstanceCount = 2;
    ecs::MeshRenderer noCount = drawable();
    noCount.isSpriteInstanced = true;
    noCount.spriteInstanceBuffer = buffer(52, rhi::BufferUsage::Vertex);
    add(noBuffer);
    add(noCount);
    EXPECT_TRUE(record([&](rhi::CommandBuffer* c) { renderer->renderSpriteInstancedPass(c, registry); }).empty());
}

TEST_F(Overlay, MissingPipelinesSkipTheirPasses)
{
    add(uiLayer(1));
    ecs::MeshRenderer cursor = uiLayer(2);
    cursor.isCursor = true;
    add(cursor);
    ecs::MeshRenderer text = drawable();
    text.isText = true;
    add(text);
    ecs::MeshRenderer sprites = drawable();
    sprites.isSpriteInstanced = true;
    sprites.spriteInstanceBuffer = buffer(52, rhi::BufferUsage::Vertex);
    sprites.spriteInstanceCount = 1;
    add(sprites);

    // With the UI and text pipelines gone, the HUD passes still draw the sprites, so the sprite
    // pass belongs to renderHudPasses. The UI layer and the cursor both disappear.
    renderer->gpu.uiPipeline.reset();
    renderer->gpu.textPipeline.reset();
    std::vector<std::string> calls = hudPasses();
    // Only the sprites remain.
    EXPECT_EQ(startingWith(calls, "drawIndexed "), std::vector<std::string>{"drawIndexed 6 1 0 0 0"});
    EXPECT_TRUE(record([&](rhi::CommandBuffer* c) { renderer->renderTextPass(c, registry); }).empty());

    // Once the sprite pipeline is gone as well, no HUD pass records anything, not even a pipeline
    // bind.
    renderer->gpu.spriteInstancedPipeline.reset();
    EXPECT_TRUE(hudPasses().empty());
}

TEST_F(Overlay, FrameDrawsOverlaysInsideTheScenePassAfterTheScene)
{
    const ecs::MeshRenderer layer = uiLayer(1);
    add(layer);
    ecs::MeshRenderer text = drawable();
    text.isText = true;
    add(text);
    // Only calls recorded from this point on are inspected, which leaves out the fixture's setup
    // frame.
    const size_t start = mark();
    frame();
    const std::vector<std::string> calls = device->callsSince(start);
    // The scene pass is identified by its MSAA colour and depth targets resolving into
    // sceneColorTarget; the clear string must match exactly.
    const ptrdiff_t sceneBegin = indexOf(calls, "beginRenderPass color=" + name(renderer->gpu.msaaColorTarget) +
                                                    " depth=" + name(renderer->gpu.msaaDepthTarget) + " resolve=" +
                                                    name(renderer->gpu.sceneColorTarget) + " clear=0.35,0.45,0.6,1");
    const ptrdiff_t textBind = indexOf(calls, "bindUniformBuffer set=0 " + name(text.uniformBuffer) +
                                                  " offset=0 size=62496");
    const ptrdiff_t uiBind = indexOf(calls, "bindUniformBuffer set=0 " + name(layer.uniformBuffer) +
                                                " offset=0 size=62496");
    ASSERT_GE(sceneBegin, 0);
    // The order checked is scene begin, then the text bind, then the UI bind, then the first
    // endRenderPass after scene begin. Both overlays therefore draw inside the scene pass, with
    // text before UI.
    EXPECT_GT(textBind, sceneBegin);
    EXPECT_GT(uiBind, textBind);
    const auto sceneEnd = std::find(calls.begin() + sceneBegin, calls.end(), "endRenderPass");
    EXPECT_GT(sceneEnd - calls.begin(), uiBind);
}

} // namespace
} // namespace vendrel::test
