/*
 * Bakes a font file into one RGBA atlas of signed-distance-field glyphs: bake reads and validates
 * the font bytes, derives a scale from the requested pixel height, renders each distinct code
 * point's SDF bitmap on parallel tasks, packs the bitmaps with the shelf packer, copies them into
 * the pixel buffer and records per-glyph metrics and texture coordinates. The finished
 * FontAtlasBakedData replaces the current one only when every step succeeds, so a failed bake
 * leaves the previous atlas, or the shared empty one, in place for find and bakedData.
 */
#include "engine/core/FontAtlas.h"

#include "engine/core/GlyphShelfPacker.h"
#include "engine/core/Logger.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <unordered_set>

namespace vendrel::core {

namespace {

// Code points per async task: 100 code points make ceil(100 / 24) = 5 tasks.
constexpr size_t kGlyphsPerTask = 24;
// These three values are passed to stbtt_GetGlyphSDF as its padding, on-edge value and pixel
// distance scale.
constexpr int kSdfPadding = 5;
constexpr unsigned char kSdfOnEdgeValue = 180;
constexpr float kSdfPixelDistScale = 36.0f;

void logError(const std::string& text)
{
    Logger::log(LogLevel::Error, text);
}

// Reads until end of file instead of trusting a seek to the end, which reports nonsense for a directory.
bool readWholeFile(std::FILE* file, std::vector<unsigned char>& out)
{
    unsigned char chunk[64 * 1024];
    for (;;) {
        // A short read means end of file or an error; ferror tells them apart, and an empty file
        // succeeds with no bytes.
        const size_t got = std::fread(chunk, 1, sizeof(chunk), file);
        out.insert(out.end(), chunk, chunk + got);
        if (got < sizeof(chunk)) {
            return std::ferror(file) == 0;
        }
    }
}

uint32_t readU32(const std::vector<unsigned char>& bytes, size_t at)
{
    // Big-endian, as font tables are stored: bytes 00 00 01 0C read as 268.
    return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) |
           uint32_t{bytes[at + 3]};
}

// stb_truetype trusts every offset it reads. Before it sees the bytes, make sure the file is large
// enough for its header and that the table directory and every table it lists lie inside the file,
// so empty, truncated and foreign files fail here instead of being read out of bounds.
bool looksLikeCompleteFont(const std::vector<unsigned char>& bytes)
{
    // A font collection needs 16 bytes before stb_truetype can even find its first font.
    if (bytes.size() < 16) {
        return false;
    }
    const int offset = stbtt_GetFontOffsetForIndex(bytes.data(), 0);
    if (offset < 0) {
        return false;
    }
    // Widened to 64 bits so the sums below cannot wrap.
    const uint64_t base = static_cast<uint32_t>(offset);
    if (base + 12 > bytes.size()) {
        return false;
    }
    // The table count sits at bytes 4 and 5 of the 12-byte offset table, followed by one 16-byte
    // record per table; 10 tables need base + 172 bytes.
    const uint64_t tableCount = (uint32_t{bytes[base + 4]} << 8) | uint32_t{bytes[base + 5]};
    if (tableCount == 0 || base + 12 + 16 * tableCount > bytes.size()) {
        return false;
    }
    for (uint64_t i = 0; i < tableCount; ++i) {
        const size_t record = static_cast<size_t>(base + 12 + 16 * i);
        // Each record stores the table's offset at byte 8 and its length at byte 12.
        const uint64_t tableOffset = readU32(bytes, record + 8);
        const uint64_t tableLength = readU32(bytes, record + 12);
        if (tableOffset + tableLength > bytes.size()) {
            return false;
        }
    }
    return true;
}

} // namespace

void GlyphSdfBitmap::Free::operator()(unsigned char* p) const
{
    stbtt_FreeSDF(p, nullptr);
}

std::vector<GlyphSdfBitmap> bakeGlyphSdfBitmapsInParallel(stbtt_fontinfo& font, const std::vector<uint32_t>& codepoints,
                                                          float scale, int padding, unsigned char onEdgeValue,
                                                          float pixelDistScale)
{
    // Sized up front so each task writes only its own indices and no locking is needed.
    std::vector<GlyphSdfBitmap> results(codepoints.size());
    const stbtt_fontinfo& shared = font;
    const auto renderSlice = [&shared, &codepoints, &results, scale, padding, onEdgeValue,
                              pixelDistScale](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            // A code point the font lacks maps to glyph 0, its missing-glyph shape, baked like any other.
            const int glyph = stbtt_FindGlyphIndex(&shared, static_cast<int>(codepoints[i]));
            int advanceWidth = 0;
            int leftSideBearing = 0;
            stbtt_GetGlyphHMetrics(&shared, glyph, &advanceWidth, &leftSideBearing);
            GlyphSdfBitmap& out = results[i];
            out.advance = static_cast<float>(advanceWidth) * scale;
            out.bitmap.reset(stbtt_GetGlyphSDF(&shared, scale, glyph, padding, onEdgeValue, pixelDistScale, &out.w,
                                               &out.h, &out.xoff, &out.yoff));
        }
    };

    std::vector<std::future<void>> tasks;
    tasks.reserve((codepoints.size() + kGlyphsPerTask - 1) / kGlyphsPerTask);
    for (size_t begin = 0; begin < codepoints.size(); begin += kGlyphsPerTask) {
        const size_t end = std::min(codepoints.size(), begin + kGlyphsPerTask);
        tasks.push_back(std::async(std::launch::async, renderSlice, begin, end));
    }
    // Every task must finish before results is returned, because the lambda captures it by
    // reference; get also rethrows an exception thrown in a task.
    for (std::future<void>& task : tasks) {
        task.get();
    }
    return results;
}

const FontAtlasBakedData& FontAtlas::kUnbakedAtlasData()
{
    // One empty instance, built on first use, stands in until a bake succeeds.
    static const FontAtlasBakedData unbaked;
    return unbaked;
}

const FontAtlasBakedData& FontAtlas::bakedData() const
{
    return data ? *data : kUnbakedAtlasData();
}

const GlyphInfo* FontAtlas::find(uint32_t codepoint) const
{
    const FontAtlasBakedData& current = bakedData();
    const auto it = current.glyphs.find(codepoint);
    return it == current.glyphs.end() ? nullptr : &it->second;
}

bool FontAtlas::bake(const std::string& fontPath, const std::vector<uint32_t>& codepoints, float pixelHeight)
{
    std::FILE* file = std::fopen(fontPath.c_str(), "rb");
    if (file == nullptr) {
        logError("FontAtlas: failed to open " + fontPath);
        return false;
    }
    std::vector<unsigned char> fontBytes;
    const bool readOk = readWholeFile(file, fontBytes);
    std::fclose(file);
    if (!readOk) {
        logError("FontAtlas: failed to read " + fontPath);
        return false;
    }

    stbtt_fontinfo font;
    if (!looksLikeCompleteFont(fontBytes) ||
        stbtt_InitFont(&font, fontBytes.data(), stbtt_GetFontOffsetForIndex(fontBytes.data(), 0)) == 0) {
        logError("FontAtlas: stbtt_InitFont failed for " + fontPath);
        return false;
    }

    int ascender = 0;
    int descender = 0;
    int lineGap = 0;
    stbtt_GetFontVMetrics(&font, &ascender, &descender, &lineGap);
    // Maps font units to pixels: ascender 1900 and descender -500 span 2400 units, so a 48-pixel
    // height gives 0.02.
    const float scale = pixelHeight / static_cast<float>(ascender - descender);
    // A zero, negative or non-finite size (or a font with no vertical extent) would make every glyph
    // size meaningless.
    if (!std::isfinite(scale) || !(scale > 0.0f)) {
        logError("FontAtlas: invalid pixel height " + std::to_string(pixelHeight) + " baking " + fontPath);
        return false;
    }

    auto baked = std::make_shared<FontAtlasBakedData>();
    baked->width = kAtlasSize;
    baked->height = kAtlasSize;
    // With those numbers and a line gap of 100, line height is 2500 x 0.02 = 50 pixels.
    baked->lineHeight = static_cast<float>(ascender - descender + lineGap) * scale;
    // Four bytes per pixel, all zero: transparent black.
    baked->pixels.assign(size_t{kAtlasSize} * kAtlasSize * 4, 0);
    std::memset(&baked->pixels[baked->pixels.size() - 4], 255, 4);

    std::vector<uint32_t> distinct;
    distinct.reserve(codepoints.size());
    std::unordered_set<uint32_t> seen;
    // Keeps the first occurrence of each code point in input order, so duplicates are baked once
    // and each glyphs entry is inserted exactly once.
    for (uint32_t codepoint : codepoints) {
        if (seen.insert(codepoint).second) {
            distinct.push_back(codepoint);
        }
    }

    std::vector<GlyphSdfBitmap> rendered =
        bakeGlyphSdfBitmapsInParallel(font, distinct, scale, kSdfPadding, kSdfOnEdgeValue, kSdfPixelDistScale);

    std::vector<GlyphExtent> extents(rendered.size());
    for (size_t i = 0; i < rendered.size(); ++i) {
        // A glyph with no bitmap keeps a default-constructed extent.
        if (rendered[i].bitmap) {
            extents[i] = {rendered[i].w, rendered[i].h};
        }
    }
    std::vector<GlyphPlacement> placements(rendered.size());
    // The packer returns how many glyphs it placed; any shortfall means the atlas is full, and
    // nothing is published.
    if (shelfPackGlyphs(placements, extents, static_cast<int>(kAtlasSize)) != extents.size()) {
        logError("FontAtlas: atlas overflow baking " + fontPath);
        return false;
    }

    const float atlasSize = static_cast<float>(kAtlasSize);
    baked->glyphs.reserve(distinct.size());
    for (size_t i = 0; i < rendered.size(); ++i) {
        const GlyphSdfBitmap& glyph = rendered[i];
        GlyphInfo info;
        info.width = static_cast<float>(glyph.w);
        info.height = static_cast<float>(glyph.h);
        info.xOffset = static_cast<float>(glyph.xoff);
        info.yOffset = static_cast<float>(glyph.yoff);
        info.advance = glyph.advance;
        // Glyphs without pixels still get metrics and an advance but keep GlyphInfo's default
        // texture coordinates.
        if (glyph.bitmap && glyph.w > 0 && glyph.h > 0) {
            const GlyphPlacement& at = placements[i];
            for (int r = 0; r < glyph.h; ++r) {
                // Row r of the glyph starts at pixel (at.x, at.y + r) of the atlas, four bytes per
                // pixel.
                uint8_t* row = &baked->pixels[(static_cast<size_t>(at.y + r) * kAtlasSize + static_cast<size_t>(at.x)) * 4];
                const unsigned char* source = glyph.bitmap.get() + static_cast<size_t>(r) * static_cast<size_t>(glyph.w);
                for (int c = 0; c < glyph.w; ++c) {
                    row[c * 4 + 0] = 255;
                    row[c * 4 + 1] = 255;
                    row[c * 4 + 2] = 255;
                    // Colour is always white; the SDF value goes into alpha.
                    row[c * 4 + 3] = source[c];
                }
            }
            // Normalised by the atlas size, so a glyph at x 64 with width 20 spans u from 64 /
            // size to 84 / size.
            info.uMin = static_cast<float>(at.x) / atlasSize;
            info.vMin = static_cast<float>(at.y) / atlasSize;
            info.uMax = static_cast<float>(at.x + glyph.w) / atlasSize;
            info.vMax = static_cast<float>(at.y + glyph.h) / atlasSize;
        }
        baked->glyphs.emplace(distinct[i], info);
    }

    // Published last, after every check, so find never sees a partly built atlas from this call.
    data = std::move(baked);
    return true;
}

} // namespace vendrel::core
