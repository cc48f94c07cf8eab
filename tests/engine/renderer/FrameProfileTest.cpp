/*
 * Checks the renderer's GPU frame profiling. A profiled frame must write a begin and an end
 * timestamp for each pass, in the frame's order around its render passes, and an unprofiled frame
 * must write none. passTimesFromTimestamps must turn a pair of written slots into milliseconds.
 * Slot numbers come from the slot helper, two per profiled pass.
 */
#include "RendererTestSupport.h"

#include "engine/renderer/FrameProfile.h"

#include <algorithm>

namespace vendrel::test {
namespace {

using renderer::ProfiledPass;

// Each pass owns two adjacent query slots: 2 × pass for its start and 2 × pass + 1 for its end.
uint32_t slot(ProfiledPass pass, bool end)
{
    return static_cast<uint32_t>(pass) * 2 + (end ? 1 : 0);
}

// Each pass's end lies after its start and the passes follow the frame's order; every begin has its end.
TEST_F(RendererFixture, ProfiledFrameWritesTimestampPairsInFrameOrder)
{
    // The first frame runs before profiling is switched on and before the mark, so its calls stay
    // out of the list.
    makeRenderer();
    frame();
    renderer->profiler.enabled = true;
    const size_t start = mark();
    frame();
    std::vector<std::string> stamps;
    for (const std::string& call : device->callsSince(start)) {
        // Timestamp writes are kept in full, while render-pass begins and the present are cut to
        // their first word, so they only show where each stamp falls.
        if (call.rfind("writeTimestamp ", 0) == 0 || call.rfind("beginRenderPass", 0) == 0 ||
            call.rfind("submitAndPresent", 0) == 0) {
            stamps.push_back(call.rfind("writeTimestamp ", 0) == 0 ? call : call.substr(0, call.find(' ')));
        }
    }
    auto stamp = [](ProfiledPass pass, bool end) { return "writeTimestamp " + std::to_string(slot(pass, end)); };
    // Shadow's stamps enclose its render pass. Sky through text and UI share one render pass that
    // begins before Sky's start. Bloom bright has one render pass, bloom blur two and the
    // composite one.
    const std::vector<std::string> expected = {
        stamp(ProfiledPass::ClusterCompute, false), stamp(ProfiledPass::ClusterCompute, true),
        stamp(ProfiledPass::Shadow, false),         "beginRenderPass",
        stamp(ProfiledPass::Shadow, true),          "beginRenderPass",
        stamp(ProfiledPass::Sky, false),            stamp(ProfiledPass::Sky, true),
        stamp(ProfiledPass::Opaque, false),         stamp(ProfiledPass::Opaque, true),
        stamp(ProfiledPass::Vegetation, false),     stamp(ProfiledPass::Vegetation, true),
        stamp(ProfiledPass::Transparent, false),    stamp(ProfiledPass::Transparent, true),
        stamp(ProfiledPass::TextAndUi, false),      stamp(ProfiledPass::TextAndUi, true),
        stamp(ProfiledPass::BloomBright, false),    "beginRenderPass",
        stamp(ProfiledPass::BloomBright, true),     stamp(ProfiledPass::BloomBlur, false),
        "beginRenderPass",                          "beginRenderPass",
        stamp(ProfiledPass::BloomBlur, true),       stamp(ProfiledPass::Composite, false),
        "beginRenderPass",                          stamp(ProfiledPass::Composite, true),
        "submitAndPresent",
    };
    EXPECT_EQ(stamps, expected);
}

TEST_F(RendererFixture, UnprofiledFrameWritesNoTimestamps)
{
    makeRenderer();
    frame();
    const size_t start = mark();
    frame();
    const std::vector<std::string> calls = device->callsSince(start);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("writeTimestamp", 0) == 0; }),
              0);
}

struct PassTimeCase {
    const char* what;
    uint64_t mask;      // written slots of the shadow pass (bits 2 and 3)
    uint64_t startNs;
    uint64_t endNs;
    double expectedMs;  // negative: not measured
};

class PassTimesTest : public ::testing::TestWithParam<PassTimeCase> {};

TEST_P(PassTimesTest, ShadowPassTimeFromItsTwoSlots)
{
    const PassTimeCase& c = GetParam();
    rhi::FrameTimestamps timestamps;
    timestamps.writtenMask = c.mask;
    timestamps.nanoseconds[slot(ProfiledPass::Shadow, false)] = c.startNs;
    timestamps.nanoseconds[slot(ProfiledPass::Shadow, true)] = c.endNs;
    renderer::FramePassTimes times;
    // Returns how many passes got a time; the passes without one stay negative.
    const uint32_t measured = renderer::passTimesFromTimestamps(times, timestamps);
    EXPECT_EQ(measured, c.expectedMs < 0.0 ? 0u : 1u) << c.what;
    // Both ends give (3,500,000 - 1,000,000) ns = 2.5 ms. Where nothing is measured, the shadow
    // value must be within 1e-9 of -1.
    EXPECT_NEAR(times.milliseconds[static_cast<uint32_t>(ProfiledPass::Shadow)], c.expectedMs, 1e-9) << c.what;
    // Opaque's slots are never marked as written, so it stays unmeasured in every case.
    EXPECT_LT(times.milliseconds[static_cast<uint32_t>(ProfiledPass::Opaque)], 0.0) << c.what;
}

// A missing end, a missing start or an end before its start leaves the pass unmeasured, while
// equal stamps give a measured 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PassTimesTest,
    ::testing::Values(PassTimeCase{"both ends", 0b1100, 1'000'000, 3'500'000, 2.5},
                      PassTimeCase{"zero length", 0b1100, 7'000, 7'000, 0.0},
                      PassTimeCase{"start only", 0b0100, 1'000'000, 3'500'000, -1.0},
                      PassTimeCase{"end only", 0b1000, 1'000'000, 3'500'000, -1.0},
                      PassTimeCase{"end before start", 0b1100, 3'500'000, 1'000'000, -1.0},
                      PassTimeCase{"nothing written", 0, 1'000'000, 3'500'000, -1.0}));

} // namespace
} // namespace vendrel::test
