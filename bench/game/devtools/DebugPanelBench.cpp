// One developer panel frame drawn through the widget kits against the same quads and plain-text dump
// appended by hand (direct layer calls at precomputed positions, labels formatted in place), in the
// same process: the ratio is what the kits' layout, hit tests and bookkeeping cost per frame.
// Run with VENDREL_ASSETS_DIR pointing at the build's assets folder.

#include "engine/core/FontAtlas.h"
#include "engine/platform/InputState.h"
#include "engine/systems/UITextSystem.h"
#include "engine/systems/hud/HudPalette.h"
#include "game/devtools/DebugForm.h"
#include "game/devtools/DebugUIBuilder.h"
#include "game/devtools/DebugWidgetPalette.h"
#include "game/state/GameplayState.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace vendrel::systems;
using namespace vendrel::systems::hud;
using vendrel::core::Vec3;

// These sizes are passed to every draw call; they are a 1080p screen.
constexpr uint32_t kW = 1920;
constexpr uint32_t kH = 1080;
constexpr int kSliders = 12;
constexpr int kSections = 3;
// Three sections of ten rows give 30 property values. The floats array is sized for these, and the
// row index passed to propertyFloat runs from 0 to 29.
constexpr int kPropertiesPerSection = 10;

// Bakes the font once per process through a function-local static, so baking is never timed and
// both variants draw with the same atlas. The path comes from VENDREL_ASSETS_DIR, or from "assets"
// under the working directory when that variable is unset.
const vendrel::core::FontAtlas& benchAtlas()
{
    static const vendrel::core::FontAtlas atlas = [] {
        const char* assets = std::getenv("VENDREL_ASSETS_DIR");
        const std::string path = std::string(assets != nullptr ? assets : "assets") + "/fonts/NotoSans-Regular.ttf";
        std::vector<uint32_t> cps;
        // Bakes only the 95 printable ASCII code points, 32 to 126, which covers every label and
        // number these benchmarks draw.
        for (uint32_t c = 32; c <= 126; ++c) {
            cps.push_back(c);
        }
        vendrel::core::FontAtlas baked;
        baked.bake(path, cps, 120.0f);
        return baked;
    }();
    return atlas;
}

// The label tables are shared by both variants, so the text they lay out has the same lengths.
const char* const kSliderLabels[kSliders] = {"Sun X", "Sun Y",   "Sun Z",   "Intensity", "Fog", "Exposure",
                                             "Bloom", "Gamma",   "Shadow",  "Bias",      "Wind", "Rain"};
const char* const kSegments[3] = {"Low", "Mid", "High"};
const char* const kSectionTitles[kSections] = {"Renderer", "World", "Network"};
const char* const kProperties[kPropertiesPerSection] = {"Draw calls", "Triangles", "Lights", "Clusters", "Shadows",
                                                        "Particles",  "Entities",  "Meshes", "Textures", "Pipelines"};

struct Panel {
    Panel()
    {
        // Each Panel gets its own copy of the shared atlas.
        layer.atlas = benchAtlas();
        layer.batchEntity = 1; // draws append; nothing is uploaded here
        layer.vertices.reserve(8192);
        input.mouseX = 1500.0f; // idle pointer beside the panel
        input.mouseY = 900.0f;
        for (int i = 0; i < kSliders; ++i) {
            // The slider values run 0, 0.1, …, 1.1, inside the 0 to 2 range used below. For
            // example, slider 5 at 0.5 fills 320 × 0.5 / 2 = 80 pixels.
            values[i] = 0.1f * static_cast<float>(i);
        }
        for (int i = 0; i < kSections * kPropertiesPerSection; ++i) {
            // The property values run 0 to 7.25, inside the 0 to 10 range both variants use.
            floats[i] = 0.25f * static_cast<float>(i);
        }
    }
    UITextSystem layer;
    vendrel::quoravel::GameplayState state;
    vendrel::platform::InputState input;
    // Starts at -1 and is handed to the form as activeSlider.
    int held = -1;
    float values[kSliders];
    float floats[kSections * kPropertiesPerSection];
    // All sections start expanded, so the kits draw every row. The direct variant always draws the
    // expanded "[v]" header to match.
    bool expanded[kSections] = {true, true, true};
    // Persists across iterations and is swapped into the builder and back out, so its buffer is
    // reused rather than reallocated every frame.
    std::string copyText;
};

void BM_DebugPanelFrame_Kits(benchmark::State& st)
{
    Panel p;
    for (auto _ : st) {
        // Without these clears, vertices and the button list would keep growing across iterations,
        // and every frame would cost more than the last.
        p.layer.vertices.clear();
        p.state.uiButtons.clear();
        DebugForm form;
        form.ui = &p.layer;
        form.state = &p.state;
        form.input = &p.input;
        form.activeSlider = &p.held;
        form.x = 40.0f;
        form.width = 320.0f;
        // A fresh form each frame starts its layout at y = 60. The direct variant's first heading
        // at 68 mirrors where this layout places it.
        form.cursorY = form.startY = 60.0f;
        form.screenWidth = kW;
        form.screenHeight = kH;
        form.heading("Lighting");
        for (int i = 0; i < kSliders; ++i) {
            form.slider(kSliderLabels[i], p.values[i], 0.0f, 2.0f);
        }
        // Three segments with index 1 selected; the direct variant underlines the middle segment
        // to match.
        form.segmented(kSegments, 3, 1);
        form.drawButtonAt("Copy", 40.0f, 100.0f);
        form.drawButtonAt("Reset", 150.0f, 100.0f);

        DebugUIBuilder b;
        b.ui = &p.layer;
        b.state = &p.state;
        b.input = &p.input;
        b.x = 400.0f;
        b.width = 360.0f;
        b.cursorY = 60.0f;
        b.screenWidth = kW;
        b.screenHeight = kH;
        // Swapping and then clearing keeps the previous frame's capacity while emptying the text.
        b.copyText.swap(p.copyText);
        b.copyText.clear();
        for (int s = 0; s < kSections; ++s) {
            if (b.beginHeader(kSectionTitles[s], p.expanded[s])) {
                for (int i = 0; i < kPropertiesPerSection; ++i) {
                    b.propertyFloat(kProperties[i], p.floats[s * kPropertiesPerSection + i], 0.0f, 10.0f,
                                    s * kPropertiesPerSection + i);
                }
            }
        }
        p.copyText.swap(b.copyText);
        benchmark::DoNotOptimize(p.layer.vertices.data());
        benchmark::DoNotOptimize(p.copyText.data());
    }
    // Four vertices make one quad, so this reports the last frame's quad count.
    st.counters["quads"] = static_cast<double>(p.layer.vertices.size() / 4);
}

// The same output written straight: every position precomputed, no hit tests, no hit list.
void BM_DebugPanelFrame_DirectDraws(benchmark::State& st)
{
    Panel p;
    char text[64];
    for (auto _ : st) {
        p.layer.vertices.clear();
        UITextSystem& l = p.layer;
        // Every coordinate below reproduces where the kits place the same element, with no hit
        // tests and no button list.
        float y = 68.0f;
        l.drawText("Lighting", 40.0f, y + 18.0f, 15.0f, kDebugFormHeading, kW, kH);
        y += 26.0f;
        for (int i = 0; i < kSliders; ++i) {
            const float ty = y + 14.0f;
            l.drawRect(40.0f, ty, 320.0f, 8.0f, kDebugSliderTrack, kW, kH, 1.0f, false, 6.0f, 0.0f);
            // Maps the 0 to 2 slider range onto the 320-pixel track.
            l.drawRect(40.0f, ty, 320.0f * p.values[i] / 2.0f, 8.0f, kDebugAccent, kW, kH, 1.0f, false, 6.0f, 0.0f);
            // Formats into the 64-byte buffer; snprintf cuts off anything longer instead of
            // overrunning it.
            std::snprintf(text, sizeof text, "%s: %.3f", kSliderLabels[i], static_cast<double>(p.values[i]));
            l.drawText(text, 40.0f, ty - 3.0f, 14.0f, kDebugSliderLabel, kW, kH);
            y += 30.0f;
        }
        // Three segments and two 4-pixel gaps share 320 pixels: w = 312 / 3 = 104, so the segments
        // start at x = 40, 148 and 256.
        const float w = (320.0f - 8.0f) / 3.0f;
        for (int i = 0; i < 3; ++i) {
            const float sx = 40.0f + static_cast<float>(i) * (w + 4.0f);
            l.drawRect(sx, y, w, 24.0f, kDebugButtonFace, kW, kH, 1.0f, true, 6.0f, 0.0f);
            l.drawRect(sx, y, w, 2.0f, kChartGoldLeaf, kW, kH, 1.0f, true, 6.0f, 0.0f);
            l.drawText(kSegments[i], sx + 8.0f, y + 7.45f, 13.0f, kDebugButtonLabel, kW, kH);
        }
        // Underlines only the selected middle segment, at x = 40 + 104 + 4 = 148, 22 pixels down.
        l.drawRect(40.0f + w + 4.0f, y + 22.0f, w, 2.0f, kDebugSegmentUnderline, kW, kH, 1.0f, true, 6.0f, 0.0f);
        y += 30.0f;
        for (float bx : {40.0f, 150.0f}) {
            l.drawRect(bx, y, 100.0f, 24.0f, kDebugButtonFace, kW, kH, 1.0f, true, 6.0f, 0.0f);
            l.drawRect(bx, y, 100.0f, 2.0f, kChartGoldLeaf, kW, kH, 1.0f, true, 6.0f, 0.0f);
            l.drawText(bx == 40.0f ? "Copy" : "Reset", bx + 8.0f, y + 7.45f, 13.0f, kDebugButtonLabel, kW, kH);
        }

        p.copyText.clear();
        float by = 60.0f;
        for (int s = 0; s < kSections; ++s) {
            by += 4.0f;
            // Each header bar sits 4 pixels below the running y, and its rows start 28 pixels
            // below that.
            l.drawRect(400.0f, by, 360.0f, 24.0f, kDebugHeaderBar, kW, kH, 1.0f, true, 6.0f, 0.0f);
            std::snprintf(text, sizeof text, "[v] %s", kSectionTitles[s]);
            l.drawText(text, 410.0f, by + 18.0f, 14.0f, kDebugAccent, kW, kH);
            by += 28.0f;
            // Appends each section's title in brackets to the copy text, on a line of its own
            // after a blank line.
            p.copyText += "\n[";
            p.copyText += kSectionTitles[s];
            p.copyText += "]\n";
            for (int i = 0; i < kPropertiesPerSection; ++i) {
                const float v = p.floats[s * kPropertiesPerSection + i];
                l.drawText(kProperties[i], 420.0f, by + 16.0f, 13.0f, kDebugPropertyText, kW, kH);
                l.drawRect(520.0f, by + 4.0f, 230.0f, 12.0f, kDebugSliderTrack, kW, kH, 1.0f, false, 6.0f, 0.0f);
                // Maps the 0 to 10 range onto the 230-pixel track. For example, v = 2.5 fills 57.5
                // pixels.
                l.drawRect(520.0f, by + 4.0f, 230.0f * v / 10.0f, 12.0f, kDebugAccent, kW, kH, 1.0f, false, 6.0f,
                           0.0f);
                std::snprintf(text, sizeof text, "%.3f", static_cast<double>(v));
                // The value is drawn six times at small offsets as an outline; each row's third
                // column is passed as drawText's last argument.
                const float passes[6][3] = {{-1, 0, 0.9f}, {1, 0, 0.9f}, {0, -1, 0.9f},
                                            {0, 1, 0.9f},  {1, 1, 0.7f}, {1.5f, 1.5f, 0.4f}};
                for (const auto& pass : passes) {
                    l.drawText(text, 620.0f + pass[0], by + 15.0f + pass[1], 12.0f, kDebugValueOutline, kW, kH,
                               pass[2]);
                }
                // The plain value is drawn after its outline passes, so it comes last in the
                // vertex order.
                l.drawText(text, 620.0f, by + 15.0f, 12.0f, kDebugPropertyText, kW, kH);
                p.copyText += kProperties[i];
                p.copyText += ": ";
                // The copy text uses %f, six decimals, while the drawn label uses %.3f, so the two
                // strings differ for the same value.
                std::snprintf(text, sizeof text, "%f", static_cast<double>(v));
                p.copyText += text;
                p.copyText += '\n';
                by += 22.0f;
            }
        }
        benchmark::DoNotOptimize(p.layer.vertices.data());
        benchmark::DoNotOptimize(p.copyText.data());
    }
    st.counters["quads"] = static_cast<double>(p.layer.vertices.size() / 4);
}

// Registers the direct baseline before the kits variant; both run in the same process, so they can
// be compared directly.
BENCHMARK(BM_DebugPanelFrame_DirectDraws);
BENCHMARK(BM_DebugPanelFrame_Kits);

} // namespace
