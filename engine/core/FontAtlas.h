#pragma once

// Signed-distance-field glyph atlas of one TrueType font: one 2048 x 2048 RGBA8 image (white colour,
// distance in alpha) plus where each glyph lies and how it advances.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct stbtt_fontinfo;

namespace vendrel::core {

// Pixel values are at the baked scale; texture coordinates have y growing downwards through the pixels.
struct GlyphInfo {
    float uMin = 0.0f; // all four 0 for a glyph without a bitmap (a space)
    float vMin = 0.0f;
    float uMax = 0.0f;
    float vMax = 0.0f;
    float width = 0.0f;   // bitmap size, padding included
    float height = 0.0f;
    float xOffset = 0.0f; // bitmap offset from the pen, padding included, y downwards
    float yOffset = 0.0f;
    float advance = 0.0f;
};

struct FontAtlasBakedData {
    uint32_t width = 0;  // 2048 after a bake
    uint32_t height = 0; // 2048 after a bake
    // (ascender - descender + line gap) x scale, where scale maps ascender-to-descender to the pixel height.
    float lineHeight = 0.0f;
    // width x height x 4 bytes, row 0 first. Texels outside glyphs are 0 except the last one
    // (column 2047, row 2047), which is opaque white so solid shapes can be drawn with the text texture.
    std::vector<uint8_t> pixels;
    std::unordered_map<uint32_t, GlyphInfo> glyphs;
};

class FontAtlas {
public:
    static constexpr uint32_t kAtlasSize = 2048;

    // Replaces the atlas with a fresh bake of `codepoints` (duplicates baked once) at `pixelHeight`.
    // False, one ERROR line naming the font and the atlas unchanged on any failure (unreadable or
    // non-font file, glyphs that do not fit). A code point the font lacks gets its missing-glyph shape.
    bool bake(const std::string& fontPath, const std::vector<uint32_t>& codepoints, float pixelHeight);

    // The current data, or an empty 0 x 0 atlas before the first successful bake.
    const FontAtlasBakedData& bakedData() const;

    // Null when the atlas has no glyph for the code point (always before a bake).
    const GlyphInfo* find(uint32_t codepoint) const;

    // The shared all-zero data of an unbaked atlas.
    static const FontAtlasBakedData& kUnbakedAtlasData();

private:
    std::shared_ptr<FontAtlasBakedData> data;
};

// One rendered glyph. `bitmap` is w x h distance values (row-major) from stb_truetype, or null.
struct GlyphSdfBitmap {
    struct Free {
        void operator()(unsigned char* p) const;
    };
    std::unique_ptr<unsigned char, Free> bitmap;
    float advance = 0.0f;
    int w = 0;
    int h = 0;
    int xoff = 0;
    int yoff = 0;
};

// Renders the distance field of every code point (one result per entry, same order), in slices of 24
// code points on asynchronous tasks of their own; returns after all have finished.
std::vector<GlyphSdfBitmap> bakeGlyphSdfBitmapsInParallel(stbtt_fontinfo& font, const std::vector<uint32_t>& codepoints,
                                                          float scale, int padding, unsigned char onEdgeValue,
                                                          float pixelDistScale);

} // namespace vendrel::core
