/*
 * Tests the forward renderer's color-grade state: the four preset tables, the starting preset and
 * override, and the 64-byte parameter upload. That upload happens only on the frame after the
 * grade actually changes. Setting a new preset or override marks the grade dirty and the next
 * frame flushes it as one upload, while out-of-range or repeated settings add nothing. A last test
 * checks the pass order when bloom is off.
 */
#include "RendererTestSupport.h"

namespace vendrel::test {
namespace {

using renderer::ColorGradeParams;

class ColorGradeTest : public RendererFixture {
protected:
    // The grade uploads recorded since `from`, as parameter blocks.
    std::vector<ColorGradeParams> gradeUploadsSince(size_t from) const
    {
        std::vector<ColorGradeParams> out;
        const std::string grade = rhi::RecordingDevice::nameOf(renderer->gpu.colorGradeBuffer.get());
        for (size_t i = from; i < device->journal->uploads.size(); ++i) {
            const rhi::RecordedUpload& upload = device->journal->uploads[i];
            if (upload.buffer != grade) {
                continue;
            }
            EXPECT_EQ(upload.offset, 0u);
            EXPECT_EQ(upload.bytes.size(), 64u);
            ColorGradeParams params;
            std::memcpy(&params, upload.bytes.data(), sizeof params);
            out.push_back(params);
        }
        return out;
    }
    // The position to pass to gradeUploadsSince so that only later uploads are seen.
    size_t uploadMark() const { return device->journal->uploads.size(); }
};

TEST_F(ColorGradeTest, PresetsHoldTheirTableValues)
{
    struct Row {
        int index;
        core::Vec4 shadow, highlight, look;
    };
    const Row rows[] = {
        {0, {1, 1, 1, 0}, {1, 1, 1, 0}, {1.05f, 1.04f, 1.0f, 0.06f}},
        {1, {0.513f, 1.047f, 0.655f, 0.799f}, {0.638f, 0.9f, 0.276f, 0.253f}, {1.707f, 1.207f, 1.287f, 0.374f}},
        {2, {0.65f, 0.85f, 0.9f, 0.35f}, {1.05f, 0.82f, 0.6f, 0.3f}, {1.05f, 1.15f, 1.0f, 0.22f}},
        {3, {0.55f, 0.5f, 0.45f, 0.3f}, {0.95f, 0.88f, 0.75f, 0.25f}, {0.75f, 0.92f, 0.98f, 0.28f}},
    };
    makeRenderer();
    for (const Row& row : rows) {
        renderer->setColorGradePreset(row.index);
        const ColorGradeParams p = renderer->activeColorGradeParams();
        EXPECT_EQ(p.shadowTintAndStrength, row.shadow) << row.index;
        EXPECT_EQ(p.highlightTintAndStrength, row.highlight) << row.index;
        EXPECT_EQ(p.saturationContrastExposureVignette, row.look) << row.index;
        // extraConfig is the same in every preset.
        EXPECT_EQ(p.extraConfig, (core::Vec4{1.4f, 0.06f, 0.85f, 0.276f})) << row.index;
    }
}

TEST_F(ColorGradeTest, StartsOnWarmTropicalWithTheDefaultOverrideAndUploadsOnceOnTheFirstFrame)
{
    makeRenderer();
    // Preset 1 is the warm tropical preset, and it starts dirty so the first frame uploads it.
    EXPECT_EQ(renderer->colorGradePresetIndex, 1);
    EXPECT_TRUE(renderer->colorGradeDirty);
    // The override starts from its own default values, not the preset's.
    EXPECT_EQ(renderer->colorGradeOverride.shadowTintAndStrength, (core::Vec4{1.099f, 1.16f, 0.758f, 0.542f}));
    EXPECT_EQ(renderer->colorGradeOverride.extraConfig, (core::Vec4{1.0f, 0.0f, 0.0f, 0.0f}));
    renderer->setColorGradePreset(1); // the current one: nothing new
    const size_t start = uploadMark();
    frame();
    frame();
    const std::vector<ColorGradeParams> uploads = gradeUploadsSince(start);
    // Two frames give one upload because the dirty flag clears after the first.
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0], renderer::colorgrade::kWarmTropicalPreset);
}

TEST_F(ColorGradeTest, OutOfRangePresetsChangeNothing)
{
    makeRenderer();
    frame();
    // 4 is one past the last preset and negatives are rejected too; the index stays 1 and the flag
    // stays clear.
    for (int index : {4, -1, 100, -7}) {
        renderer->setColorGradePreset(index);
        EXPECT_EQ(renderer->colorGradePresetIndex, 1) << index;
        EXPECT_FALSE(renderer->colorGradeDirty) << index;
    }
    const size_t start = uploadMark();
    frame();
    EXPECT_TRUE(gradeUploadsSince(start).empty());
}

TEST_F(ColorGradeTest, IdenticalOverridesInOneFrameUploadOnce)
{
    makeRenderer();
    frame();
    ColorGradeParams custom = renderer::kDefaultColorGradeParams;
    custom.saturationContrastExposureVignette = {0.5f, 0.6f, 0.7f, 0.8f};
    renderer->setColorGradeOverride(custom);
    renderer->setColorGradeOverride(custom);
    // -1 marks that the override, not a preset, is active.
    EXPECT_EQ(renderer->colorGradePresetIndex, -1);
    const size_t start = uploadMark();
    frame();
    frame();
    const std::vector<ColorGradeParams> uploads = gradeUploadsSince(start);
    // The second identical override adds no upload.
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0], custom);
}

TEST_F(ColorGradeTest, OverrideThenPresetSwitchesBackAndUploads)
{
    makeRenderer();
    frame();
    renderer->setColorGradeOverride(renderer::colorgrade::kMutedVintagePreset);
    frame();
    // Going back to preset 1 after an override counts as a change even though it was the starting
    // preset.
    renderer->setColorGradePreset(1);
    EXPECT_EQ(renderer->colorGradePresetIndex, 1);
    const size_t start = uploadMark();
    frame();
    const std::vector<ColorGradeParams> uploads = gradeUploadsSince(start);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0], renderer::colorgrade::kWarmTropicalPreset);
}

TEST_F(ColorGradeTest, BloomOffOnlyClearsTargetABeforeTheComposite)
{
    makeRenderer();
    renderer->bloomEnabled = false;
    frame();
    const std::vector<std::string> calls = device->journal->calls;
    const std::string scenePassEnd = "beginRenderPass color=" + name(renderer->gpu.msaaColorTarget);
    auto scene = std::find_if(calls.begin(), calls.end(),
                              [&](const std::string& l) { return l.rfind(scenePassEnd, 0) == 0; });
    ASSERT_NE(scene, calls.end());
    // Skips the scene pass's begin call and the call right after it.
    const std::vector<std::string> tail(scene + 2, calls.begin() + static_cast<std::ptrdiff_t>(calls.size()));
    ASSERT_GE(tail.size(), 4u);
    // Bloom target A is still cleared to black in an empty pass, then the grade is uploaded and
    // the swapchain composite begins.
    EXPECT_EQ(tail[0], "beginRenderPass color=" + name(renderer->gpu.bloomTargetA) +
                           " depth=null resolve=null clear=0,0,0,1");
    EXPECT_EQ(tail[1], "endRenderPass");
    EXPECT_EQ(tail[2], "updateBuffer " + name(renderer->gpu.colorGradeBuffer) + " offset=0 size=64");
    EXPECT_EQ(tail[3], "beginRenderPass color=swapchain depth=null resolve=null clear=0,0,0,1");
    // No bright-pass pipeline is bound, and target A is bound as a texture exactly once.
    EXPECT_TRUE(device->callsStartingWith("bindPipeline " + name(renderer->gpu.bloomBrightPipeline)).empty());
    EXPECT_EQ(device->callsStartingWith("bindTexture set=1 " + name(renderer->gpu.bloomTargetA)).size(), 1u);
}

} // namespace
} // namespace vendrel::test
