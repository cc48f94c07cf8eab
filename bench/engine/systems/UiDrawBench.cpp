// The per-frame UI paths against plain baselines run in the same process:
// - rectangle quads through appendUiRectQuad against the same 88-byte vertices written by a plain
//   loop into a preallocated array (the floor for this encoding);
// - glyph quads and text width walking UTF-8 in place against the naive form that decodes every text
//   into a temporary vector with core::decodeUtf8 first (one allocation per label).
// Run with VENDREL_ASSETS_DIR pointing at the build's assets folder.

#include "engine/core/FontAtlas.h"
#include "engine/core/Utf8Decode.h"
#include "engine/systems/UiQuadBuilders.h"
#include "engine/systems/UiTextLayout.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using vendrel::core::FontAtlas;
using vendrel::core::GlyphInfo;
using vendrel::core::Vec3;
using vendrel::core::Vertex;
namespace ui = vendrel::systems;

// The 1920 x 1080 screen size is passed to every builder and used by the plain loop to map pixels
// into clip space.
constexpr uint32_t kScreenW = 1920;
constexpr uint32_t kScreenH = 1080;
// At 64 rectangles per row and a 30-pixel pitch, 2000 rectangles fill rows 0 to 31, so the lowest
// row starts at y = 31 * 30 = 930, inside the screen.
constexpr int kRectsPerFrame = 2000;

const FontAtlas& benchAtlas()
{
    // Baked once, on the first call, which every text benchmark makes before its timed loop, so
    // baking is never timed.
    static const FontAtlas atlas = [] {
        const char* assets = std::getenv("VENDREL_ASSETS_DIR");
        // Without VENDREL_ASSETS_DIR the path is relative, "assets/fonts/...", resolved against
        // the working directory.
        const std::string path = std::string(assets != nullptr ? assets : "assets") + "/fonts/NotoSans-Regular.ttf";
        std::vector<uint32_t> cps;
        // Printable ASCII plus the two ranges below. A code point outside them makes find return
        // null, and both the real and the naive paths then skip it.
        for (uint32_t c = 32; c <= 126; ++c) {
            cps.push_back(c);
        }
        for (uint32_t c = 0xC0; c <= 0x1B0; ++c) {
            cps.push_back(c);
        }
        for (uint32_t c = 0x1EA0; c <= 0x1EF9; ++c) {
            cps.push_back(c);
        }
        FontAtlas baked;
        baked.bake(path, cps, 120.0f);
        return baked;
    }();
    return atlas;
}

// A HUD frame's worth of labels, English and Vietnamese.
const std::vector<std::string>& hudLabels()
{
    // The 20 base labels are repeated four times, giving 80 labels per frame. Each label goes
    // through the layout separately, so the naive path makes one decode allocation per label.
    static const std::vector<std::string> labels = [] {
        const char* base[] = {
            "Inventory", "Character", "Skills", "Missions", "Guild", "Settings", "Cash Shop",
            "T\xC3\xBAi \xC4\x91\xE1\xBB\x93", "Nh\xC3\xA2n v\xE1\xBA\xADt", "K\xE1\xBB\xB9 n\xC4\x83ng",
            "Nhi\xE1\xBB\x87m v\xE1\xBB\xA5 h\xE1\xBA\xB1ng ng\xC3\xA0y", "Bang h\xE1\xBB\x99i",
            "HP 1250 / 1800", "MP 340 / 600", "Level 37", "Gold 1,204,550", "[World] Player42: anyone trading wood?",
            "Coconut Grove Town", "Blue Dragon Continent", "Press G to gather",
        };
        std::vector<std::string> out;
        for (int repeat = 0; repeat < 4; ++repeat) {
            for (const char* label : base) {
                out.emplace_back(label);
            }
        }
        return out;
    }();
    return labels;
}

void BM_RectQuads_AppendUiRectQuad(benchmark::State& state)
{
    std::vector<Vertex> vertices;
    // 2000 rectangles of 4 vertices each, so 8000 vertices are reserved. After the first frame,
    // clear keeps the capacity and the timed loop never reallocates.
    vertices.reserve(kRectsPerFrame * 4);
    const Vec3 colour{0.2f, 0.3f, 0.4f};
    for (auto _ : state) {
        vertices.clear();
        for (int i = 0; i < kRectsPerFrame; ++i) {
            // The same grid as the baseline, e.g. i = 100 gives x = (100 % 64) * 30 = 1080 and y =
            // (100 / 64) * 30 = 30.
            const float x = static_cast<float>(i % 64) * 30.0f;
            const float y = static_cast<float>(i / 64) * 30.0f;
            ui::appendUiRectQuad(vertices, x, y, 28.0f, 28.0f, colour, kScreenW, kScreenH, 0.9f, false, 4.0f, 0.0f);
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRectsPerFrame);
}
BENCHMARK(BM_RectQuads_AppendUiRectQuad);

// Baseline: the same vertices from a plain loop into a fixed array, no vector bookkeeping.
void BM_RectQuads_PlainLoopBaseline(benchmark::State& state)
{
    // Sized up front and overwritten through a raw pointer, so the loop has no size or capacity
    // checks.
    std::vector<Vertex> vertices(kRectsPerFrame * 4);
    const Vec3 colour{0.2f, 0.3f, 0.4f};
    const float cx[4] = {0, 1, 1, 0};
    const float cy[4] = {0, 0, 1, 1};
    for (auto _ : state) {
        Vertex* out = vertices.data();
        for (int i = 0; i < kRectsPerFrame; ++i) {
            const float x = static_cast<float>(i % 64) * 30.0f;
            const float y = static_cast<float>(i / 64) * 30.0f;
            for (int c = 0; c < 4; ++c) {
                Vertex& v = *out++;
                v = Vertex{};
                const float px = x + cx[c] * 28.0f;
                const float py = y + cy[c] * 28.0f;
                // Pixels map to clip space with y flipped: (0, 0) gives (-1, 1) and (1920, 1080)
                // gives (1, -1). The depth 1 - 0.9 = 0.1 comes from the 0.9 that the other
                // benchmark passes.
                v.position = {px / kScreenW * 2.0f - 1.0f, 1.0f - py / kScreenH * 2.0f, 1.0f - 0.9f};
                v.normal = {cx[c], cy[c], 0.0f};
                // These fields are meant to match appendUiRectQuad's output for the same
                // arguments, so a change to that encoding must be mirrored here or the comparison
                // stops being like for like.
                v.uv = ui::kUiWhiteTexelUv;
                v.color = colour;
                v.tangent = {28.0f, 28.0f, -4.0f};
            }
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRectsPerFrame);
}
BENCHMARK(BM_RectQuads_PlainLoopBaseline);

// The naive glyph layout: decode into a vector first, then look each code point up. Same signature
// and an out-of-line call like the real one, so only the walk differs.
[[gnu::noinline]] void naiveGlyphQuads(std::vector<Vertex>& vertices, const FontAtlas& atlas, uint64_t maxQuads,
                                       std::string_view text, float x, float y, float size, const Vec3& colour,
                                       uint32_t screenWidth, uint32_t screenHeight, float alpha)
{
    const float sw = static_cast<float>(screenWidth);
    const float sh = static_cast<float>(screenHeight);
    // Scales the atlas's baked metrics to the requested text size: offsets, sizes and advances are
    // all multiplied by s.
    const float s = size / atlas.bakedData().lineHeight;
    float pen = x;
    // decodeUtf8 builds a temporary vector for each call. That allocation is the cost this
    // baseline exists to show.
    for (uint32_t cp : vendrel::core::decodeUtf8(text)) {
        const GlyphInfo* g = atlas.find(cp);
        if (!g) {
            continue;
        }
        // Glyphs with no area emit no quad but still advance the pen below. Once maxQuads quads
        // are in the vector, later glyphs only advance the pen.
        if (g->width > 0 && g->height > 0 && vertices.size() / 4 < maxQuads) {
            const float l = pen + g->xOffset * s;
            const float t = y + g->yOffset * s;
            const float r = l + g->width * s;
            const float b = t + g->height * s;
            const Vec3 zero{};
            // Corners go top-left, top-right, bottom-right, bottom-left, with the atlas UV
            // rectangle spread to match.
            ui::detail::emplaceUiVertex(vertices, l, t, sw, sh, alpha, colour, 0, 0, {g->uMin, g->vMin}, zero, 0);
            ui::detail::emplaceUiVertex(vertices, r, t, sw, sh, alpha, colour, 0, 0, {g->uMax, g->vMin}, zero, 0);
            ui::detail::emplaceUiVertex(vertices, r, b, sw, sh, alpha, colour, 0, 0, {g->uMax, g->vMax}, zero, 0);
            ui::detail::emplaceUiVertex(vertices, l, b, sw, sh, alpha, colour, 0, 0, {g->uMin, g->vMax}, zero, 0);
        }
        pen += g->advance * s;
    }
}

void BM_TextGlyphQuads_InPlaceWalk(benchmark::State& state)
{
    const FontAtlas& atlas = benchAtlas();
    std::vector<Vertex> vertices;
    vertices.reserve(ui::kUiLayerMaxQuads * 4);
    size_t glyphs = 0;
    for (auto _ : state) {
        vertices.clear();
        // Each label sits 12 pixels below the previous one, so the 80th starts at y = 20 + 79 * 12
        // = 968.
        float y = 20.0f;
        for (const std::string& label : hudLabels()) {
            ui::appendUiTextGlyphQuads(vertices, atlas, ui::kUiLayerMaxQuads, label, 10.0f, y, 15.0f, {1, 1, 1},
                                       kScreenW, kScreenH, 1.0f);
            y += 12.0f;
        }
        // Vertices are cleared every frame, so this count is the same on each iteration. It gives
        // a check that both glyph benchmarks emit the same number of quads.
        glyphs = vertices.size() / 4;
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.counters["glyphs"] = static_cast<double>(glyphs);
    // Items are labels, 80 per frame, so the two text paths report comparable rates.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(hudLabels().size()));
}
BENCHMARK(BM_TextGlyphQuads_InPlaceWalk);

void BM_TextGlyphQuads_DecodeVectorBaseline(benchmark::State& state)
{
    const FontAtlas& atlas = benchAtlas();
    std::vector<Vertex> vertices;
    vertices.reserve(ui::kUiLayerMaxQuads * 4);
    size_t glyphs = 0;
    for (auto _ : state) {
        vertices.clear();
        float y = 20.0f;
        for (const std::string& label : hudLabels()) {
            // Same arguments as the in-place walk, so any difference in time comes from the
            // decode-then-look-up walk.
            naiveGlyphQuads(vertices, atlas, ui::kUiLayerMaxQuads, label, 10.0f, y, 15.0f, {1, 1, 1}, kScreenW,
                            kScreenH, 1.0f);
            y += 12.0f;
        }
        glyphs = vertices.size() / 4;
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.counters["glyphs"] = static_cast<double>(glyphs);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(hudLabels().size()));
}
BENCHMARK(BM_TextGlyphQuads_DecodeVectorBaseline);

void BM_TextWidth_InPlaceWalk(benchmark::State& state)
{
    const FontAtlas& atlas = benchAtlas();
    for (auto _ : state) {
        float total = 0.0f;
        for (const std::string& label : hudLabels()) {
            total += ui::measureUiTextWidth(atlas, label, 15.0f);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(hudLabels().size()));
}
BENCHMARK(BM_TextWidth_InPlaceWalk);

void BM_TextWidth_DecodeVectorBaseline(benchmark::State& state)
{
    const FontAtlas& atlas = benchAtlas();
    for (auto _ : state) {
        float total = 0.0f;
        for (const std::string& label : hudLabels()) {
            // Recomputed for every label inside the timed loop. That is a small cost, and only
            // this baseline pays it.
            const float s = 15.0f / atlas.bakedData().lineHeight;
            for (uint32_t cp : vendrel::core::decodeUtf8(label)) {
                // Unlike naiveGlyphQuads, this adds the advance of every glyph found, including
                // ones with no area. Code points missing from the atlas add nothing.
                if (const GlyphInfo* g = atlas.find(cp)) {
                    total += g->advance * s;
                }
            }
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(hudLabels().size()));
}
BENCHMARK(BM_TextWidth_DecodeVectorBaseline);

} // namespace
