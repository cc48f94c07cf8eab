// The font atlas bake (distance fields rendered on parallel tasks) against the same work on one thread,
// image decoding through the decoded-image cache against a bare stb_image decode, and the JPEG decode
// path (header check, then libjpeg-turbo) against stb_image's JPEG decoder on the same file.

#include "engine/core/FontAtlas.h"
#include "engine/core/GlyphShelfPacker.h"
#include "engine/core/TextureLoader.h"
#include "engine/rhi/Device.h"

#include <benchmark/benchmark.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_truetype.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

std::string uiFontPath()
{
    const char* assets = std::getenv("VENDREL_ASSETS_DIR");
    return std::string(assets != nullptr ? assets : "assets") + "/fonts/NotoSans-Regular.ttf";
}

// The game's UI set: printable ASCII and the Vietnamese letters.
std::vector<uint32_t> uiCodepoints()
{
    std::vector<uint32_t> cps;
    for (uint32_t c = 32; c <= 126; ++c) {
        cps.push_back(c);
    }
    for (uint32_t c : {0xC0u, 0xC1u, 0xC2u, 0xC3u, 0xC8u, 0xC9u, 0xCAu, 0xCCu, 0xCDu, 0xD2u, 0xD3u, 0xD4u, 0xD5u,
                       0xD9u, 0xDAu, 0xDDu, 0xE0u, 0xE1u, 0xE2u, 0xE3u, 0xE8u, 0xE9u, 0xEAu, 0xECu, 0xEDu, 0xF2u,
                       0xF3u, 0xF4u, 0xF5u, 0xF9u, 0xFAu, 0xFDu, 0x102u, 0x103u, 0x110u, 0x111u, 0x128u, 0x129u,
                       0x168u, 0x169u, 0x1A0u, 0x1A1u, 0x1AFu, 0x1B0u}) {
        cps.push_back(c);
    }
    for (uint32_t c = 0x1EA0; c <= 0x1EF9; ++c) {
        cps.push_back(c);
    }
    return cps;
}

void BM_FontAtlasBakeParallel(benchmark::State& state)
{
    const std::string path = uiFontPath();
    const std::vector<uint32_t> codepoints = uiCodepoints();
    for (auto _ : state) {
        vendrel::core::FontAtlas atlas;
        if (!atlas.bake(path, codepoints, 120.0f)) {
            state.SkipWithError("bake failed");
            return;
        }
        benchmark::DoNotOptimize(atlas.bakedData().pixels.data());
    }
    state.counters["glyphs"] = static_cast<double>(codepoints.size());
}
BENCHMARK(BM_FontAtlasBakeParallel)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: the same read, render and pack with every glyph on the calling thread.
void BM_FontAtlasBakeOneThread(benchmark::State& state)
{
    const std::string path = uiFontPath();
    const std::vector<uint32_t> codepoints = uiCodepoints();
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        stbtt_fontinfo font;
        if (bytes.empty() || stbtt_InitFont(&font, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0)) == 0) {
            state.SkipWithError("font unreadable");
            return;
        }
        int ascender = 0;
        int descender = 0;
        int lineGap = 0;
        stbtt_GetFontVMetrics(&font, &ascender, &descender, &lineGap);
        const float scale = 120.0f / static_cast<float>(ascender - descender);
        std::vector<uint8_t> pixels(size_t{2048} * 2048 * 4, 0);
        std::vector<uint32_t> distinct;
        std::unordered_set<uint32_t> seen;
        for (uint32_t cp : codepoints) {
            if (seen.insert(cp).second) {
                distinct.push_back(cp);
            }
        }
        std::vector<vendrel::core::GlyphSdfBitmap> rendered(distinct.size());
        for (size_t i = 0; i < distinct.size(); ++i) {
            const int glyph = stbtt_FindGlyphIndex(&font, static_cast<int>(distinct[i]));
            int advance = 0;
            int bearing = 0;
            stbtt_GetGlyphHMetrics(&font, glyph, &advance, &bearing);
            auto& out = rendered[i];
            out.advance = static_cast<float>(advance) * scale;
            out.bitmap.reset(stbtt_GetGlyphSDF(&font, scale, glyph, 5, 180, 36.0f, &out.w, &out.h, &out.xoff, &out.yoff));
        }
        std::vector<vendrel::core::GlyphExtent> extents(rendered.size());
        for (size_t i = 0; i < rendered.size(); ++i) {
            if (rendered[i].bitmap) {
                extents[i] = {rendered[i].w, rendered[i].h};
            }
        }
        std::vector<vendrel::core::GlyphPlacement> at(rendered.size());
        vendrel::core::shelfPackGlyphs(at, extents, 2048);
        for (size_t i = 0; i < rendered.size(); ++i) {
            for (int r = 0; r < extents[i].h; ++r) {
                for (int c = 0; c < extents[i].w; ++c) {
                    uint8_t* t = &pixels[(static_cast<size_t>(at[i].y + r) * 2048 + static_cast<size_t>(at[i].x + c)) * 4];
                    t[0] = t[1] = t[2] = 255;
                    t[3] = rendered[i].bitmap.get()[r * extents[i].w + c];
                }
            }
        }
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_FontAtlasBakeOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 2048 x 2048 RGBA image with smooth gradients and some noise, so compression is realistic.
const std::string& largePngPath()
{
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "vendrel_bench_2048.png").string();
        std::vector<uint8_t> pixels(size_t{2048} * 2048 * 4);
        uint32_t noise = 12345;
        for (size_t i = 0; i < size_t{2048} * 2048; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const size_t x = i % 2048;
            const size_t y = i / 2048;
            pixels[i * 4 + 0] = static_cast<uint8_t>(x / 8);
            pixels[i * 4 + 1] = static_cast<uint8_t>(y / 8);
            pixels[i * 4 + 2] = static_cast<uint8_t>((noise >> 24) & 0x1F);
            pixels[i * 4 + 3] = 255;
        }
        stbi_write_png(p.c_str(), 2048, 2048, 4, pixels.data(), 2048 * 4);
        return p;
    }();
    return path;
}

class NullDevice : public vendrel::rhi::Device {
public:
    void init(void*, uint32_t, uint32_t, std::function<void()> ready) override { ready(); }
    void resize(uint32_t, uint32_t) override {}
    vendrel::rhi::CommandBuffer* createCommandBuffer() override { return nullptr; }
    vendrel::rhi::Pipeline* createPipeline(const vendrel::rhi::PipelineDesc&) override { return nullptr; }
    vendrel::rhi::ComputePipeline* createComputePipeline(const vendrel::rhi::ComputePipelineDesc&) override
    {
        return nullptr;
    }
    vendrel::rhi::Buffer* createBuffer(uint64_t, vendrel::rhi::BufferUsage) override { return nullptr; }
    void updateBuffer(vendrel::rhi::Buffer*, const void*, uint64_t, uint64_t) override {}
    vendrel::rhi::Texture* createTexture(uint32_t, uint32_t, vendrel::rhi::Format, vendrel::rhi::TextureUsage,
                                         uint32_t) override
    {
        return new vendrel::rhi::Texture();
    }
    void updateTexture(vendrel::rhi::Texture*, const void* pixels, uint32_t, uint32_t) override
    {
        benchmark::DoNotOptimize(pixels);
    }
    void destroyTexture(vendrel::rhi::Texture* texture) override { delete texture; }
    vendrel::rhi::Texture* acquireNextSwapchainTexture() override { return nullptr; }
    void submitAndPresent(vendrel::rhi::CommandBuffer* commands) override { delete commands; }
    void submit(vendrel::rhi::CommandBuffer* commands) override { delete commands; }
};

// Sends the loaders' "Loaded texture" lines nowhere while it lives, keeping the report readable; the
// lines are still formatted, so their cost stays in the figures.
class DiscardStandardOutput {
public:
    DiscardStandardOutput() : previous(std::cout.rdbuf(&sink)) {}
    ~DiscardStandardOutput() { std::cout.rdbuf(previous); }

private:
    struct Sink : std::streambuf {
        int overflow(int c) override { return traits_type::not_eof(c); }
        std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    } sink;
    std::streambuf* previous;
};

// Baseline: a bare decode, bottom row first like the cache's, no cache.
void BM_DecodePng2048Bare(benchmark::State& state)
{
    const std::string& path = largePngPath();
    stbi_set_flip_vertically_on_load(1);
    for (auto _ : state) {
        int w = 0;
        int h = 0;
        int c = 0;
        unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &c, 4);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
}
BENCHMARK(BM_DecodePng2048Bare)->Unit(benchmark::kMillisecond)->Iterations(8);

// A first load through the cache: decode, copy into the cache, make a texture. Every iteration uses a
// new spelling of the path, so each is a miss (and keeps 16 MiB until the process ends).
void BM_DecodePng2048ThroughCacheMiss(benchmark::State& state)
{
    NullDevice device;
    DiscardStandardOutput quiet;
    const std::filesystem::path path = largePngPath();
    // Static: repeated runs must not meet spellings an earlier run already cached.
    static std::string spelled = (path.parent_path() / "." / path.filename()).string();
    for (auto _ : state) {
        spelled.insert(spelled.rfind('/'), "/.");
        delete vendrel::core::TextureLoader::loadTexture(&device, spelled);
    }
}
BENCHMARK(BM_DecodePng2048ThroughCacheMiss)->Unit(benchmark::kMillisecond)->Iterations(8);

// Later loads of the same path: a lookup and an upload, no decode.
void BM_DecodePng2048ThroughCacheHit(benchmark::State& state)
{
    NullDevice device;
    DiscardStandardOutput quiet;
    const std::string& path = largePngPath();
    delete vendrel::core::TextureLoader::loadTexture(&device, path);
    for (auto _ : state) {
        delete vendrel::core::TextureLoader::loadTexture(&device, path);
    }
}
BENCHMARK(BM_DecodePng2048ThroughCacheHit)->Unit(benchmark::kMicrosecond);

// A 2048 x 2048 photo-like JPEG (smooth gradients with noise) at quality 90.
const std::string& largeJpegPath()
{
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "vendrel_bench_2048.jpg").string();
        std::vector<uint8_t> pixels(size_t{2048} * 2048 * 3);
        uint32_t noise = 777;
        for (size_t i = 0; i < size_t{2048} * 2048; ++i) {
            noise = noise * 1664525u + 1013904223u;
            pixels[i * 3 + 0] = static_cast<uint8_t>((i % 2048) / 8);
            pixels[i * 3 + 1] = static_cast<uint8_t>((i / 2048) / 8);
            pixels[i * 3 + 2] = static_cast<uint8_t>(64 + ((noise >> 24) & 0x3F));
        }
        stbi_write_jpg(p.c_str(), 2048, 2048, 3, pixels.data(), 90);
        return p;
    }();
    return path;
}

// Baseline: stb_image's own JPEG decoder, bottom row first, RGBA.
void BM_DecodeJpeg2048Stb(benchmark::State& state)
{
    const std::string& path = largeJpegPath();
    stbi_set_flip_vertically_on_load(1);
    for (auto _ : state) {
        int w = 0;
        int h = 0;
        int c = 0;
        unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &c, 4);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
}
BENCHMARK(BM_DecodeJpeg2048Stb)->Unit(benchmark::kMillisecond)->Iterations(8);

// The loader's path: the file read, the segment check and the libjpeg-turbo decode, no cache.
void BM_DecodeJpeg2048Loader(benchmark::State& state)
{
    const std::string& path = largeJpegPath();
    for (auto _ : state) {
        int w = 0;
        int h = 0;
        int c = 0;
        unsigned char* pixels = vendrel::core::TextureLoader::loadImageData(path, w, h, c);
        benchmark::DoNotOptimize(pixels);
        vendrel::core::TextureLoader::freeImageData(pixels);
    }
}
BENCHMARK(BM_DecodeJpeg2048Loader)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace
