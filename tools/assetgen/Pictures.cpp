/*
 * Draws the tool's pictures procedurally and returns them as encoded image bytes: tiling material
 * maps, an equirectangular sky, particle sprites, UI backgrounds, badge icons, an icon atlas and
 * looping backdrop frames. Every picture is painted into an 8-bit Image through set, which clamps
 * and rounds, and is then encoded to PNG or JPEG by stb_image_write callbacks that append to a
 * byte vector. Randomness comes only from integer lattice hashes seeded by hashes of the group or
 * name text, so the same arguments give the same pixels. Noise wraps on integer periods, which
 * makes material maps tile and skies wrap horizontally.
 */
#include "tools/assetgen/Pictures.h"

#include "tools/assetgen/Mesh.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace vendrel::tools::assetgen {

namespace {

constexpr float kPi = 3.14159265358979f;

uint32_t hash2(int x, int y, uint32_t seed)
{
    // Mixes the cell coordinates and seed into 32 bits; unsigned arithmetic lets negative
    // coordinates wrap instead of overflowing.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// The low 16 bits scaled to 0..1.
float lattice(int x, int y, uint32_t seed) { return float(hash2(x, y, seed) & 0xffff) / 65535.0f; }

// Smoothstep, with zero slope at 0 and 1, so blends have no creases at cell edges; t=0.25 gives
// 0.15625.
float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Value noise over a lattice of `period` cells that wraps, so the picture tiles.
float valueNoise(float x, float y, int period, uint32_t seed)
{
    // floor, not truncation, so negative coordinates fall in the cell below.
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = smooth(x - float(x0)), fy = smooth(y - float(y0));
    auto at = [&](int i, int j) {
        // The double modulo maps any index into 0..period-1 (i=-1 with period 8 gives 7), so cell
        // period reads the same corners as cell 0.
        return lattice(((i % period) + period) % period, ((j % period) + period) % period, seed);
    };
    const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    // Bilinear blend: along x on rows y0 and y0+1, then between those rows along y.
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Fractal sum in 0..1 of `octaves` layers; u, v in 0..1 across the tile.
float fbm(float u, float v, int basePeriod, int octaves, uint32_t seed)
{
    // Each octave halves the weight, doubles the period and uses its own seed. Dividing by the
    // weight total (0.875 for three octaves) keeps the sum in 0..1. Integer periods let u and v
    // over 0..1 span whole cells, so the result wraps.
    float sum = 0.0f, amp = 0.5f, total = 0.0f;
    int period = basePeriod;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * valueNoise(u * float(period), v * float(period), period, seed + uint32_t(o) * 101u);
        total += amp;
        amp *= 0.5f;
        period *= 2;
    }
    return sum / total;
}

struct Image {
    int w = 0, h = 0, channels = 3;
    std::vector<uint8_t> pixels;
    // Pixels are row-major with channels interleaved, all starting at zero.
    Image(int width, int height, int c) : w(width), h(height), channels(c), pixels(size_t(width * height * c), 0) {}
    void set(int x, int y, V3 c, float a = 1.0f)
    {
        // x and y must lie inside the image.
        uint8_t* p = &pixels[size_t((y * w + x) * channels)];
        // Adding 0.5 rounds to nearest, so 0.5 becomes 128.
        p[0] = uint8_t(std::clamp(c.x, 0.0f, 1.0f) * 255.0f + 0.5f);
        p[1] = uint8_t(std::clamp(c.y, 0.0f, 1.0f) * 255.0f + 0.5f);
        p[2] = uint8_t(std::clamp(c.z, 0.0f, 1.0f) * 255.0f + 0.5f);
        // Alpha is stored only in 4-channel images; a is ignored otherwise.
        if (channels == 4) {
            p[3] = uint8_t(std::clamp(a, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    }
};

// Writer callback for stb: context is the output vector, and each chunk is appended in the order
// it arrives.
void appendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

std::vector<uint8_t> encode(const Image& image, bool png, int quality = 85)
{
    std::vector<uint8_t> out;
    if (png) {
        // The PNG row stride is w*channels, with no padding. quality applies only to JPEG.
        stbi_write_png_to_func(appendBytes, &out, image.w, image.h, image.channels, image.pixels.data(),
                               image.w * image.channels);
    } else {
        stbi_write_jpg_to_func(appendBytes, &out, image.w, image.h, image.channels, image.pixels.data(), quality);
    }
    return out;
}

uint32_t hashText(const std::string& text)
{
    // Folds each byte in with xor, then a multiply; the result seeds the noise for a group or
    // name.
    uint32_t h = 2166136261u;
    for (char c : text) {
        h = (h ^ uint8_t(c)) * 16777619u;
    }
    return h;
}

// low and high are the colours at height 0 and 1. period is the noise base period, the tile count
// per side or the pebble cell count, depending on the flags.
struct MaterialLook {
    V3 low, high;
    int period = 8;
    float contrast = 1.0f;
    float roughness = 0.85f;
    bool tiles = false;   // paving: a grid of tiles with grout
    bool pebbles = false; // gravel: round stones
};

MaterialLook lookFor(const std::string& group)
{
    MaterialLook look;
    // town tests whether group starts with slug, because rfind at position 0 only matches a
    // prefix.
    const bool rock = group.find("/rock") != std::string::npos || group == "mined_stone";
    auto town = [&](const char* slug) { return group.rfind(slug, 0) == 0; };
    // The branch order decides overlaps: a group containing both "/paving" and "/rock" gets the
    // paving look. Each brace list fills the fields in declaration order: low, high, period,
    // contrast, roughness, tiles, pebbles.
    if (group.find("/paving") != std::string::npos) {
        look = {rgb(0x8A4A2E), rgb(0xC0704A), 4, 1.0f, 0.7f, true, false};
    } else if (group == "shore_gravel") {
        look = {rgb(0x5E5A52), rgb(0xA8A296), 16, 1.0f, 0.8f, false, true};
    } else if (rock) {
        look = {rgb(0x4E4C48), rgb(0x9A968E), 4, 1.3f, 0.9f, false, false};
        // Only the rock colours change by town prefix; unmatched towns keep the grey pair.
        if (town("tran_da_trang")) {
            look.low = rgb(0xB8B0A4), look.high = rgb(0xF0ECE4);
        } else if (town("tran_cat_vang") || town("luc_dia_hoang_kim")) {
            look.low = rgb(0x8A6A3E), look.high = rgb(0xD8B47A);
        } else if (town("tran_suong_mu") || town("luc_dia_rong_xanh")) {
            look.low = rgb(0x3E4A38), look.high = rgb(0x8A9478);
        } else if (town("tran_phong_ba")) {
            look.low = rgb(0x2E3234), look.high = rgb(0x6A7072);
        }
    } else {
        // Ground grain of a town.
        look = {rgb(0x5A6A3A), rgb(0x8A9A5A), 8, 1.0f, 0.95f, false, false};
        // Ground colours by town prefix; unmatched groups keep the green default set just above.
        if (town("tran_rang_dua")) {
            look.low = rgb(0x8A7A52), look.high = rgb(0xC8B88A);
        } else if (town("tran_da_trang")) {
            look.low = rgb(0xB8B0A0), look.high = rgb(0xE8E2D4);
        } else if (town("tran_phong_ba")) {
            look.low = rgb(0x4A5040), look.high = rgb(0x7A8068);
        } else if (town("tran_cat_vang")) {
            look.low = rgb(0xC8A870), look.high = rgb(0xEED8A8);
        } else if (town("tran_suong_mu")) {
            look.low = rgb(0x3E4E32), look.high = rgb(0x6E7E52);
        } else if (town("luc_dia_rong_xanh")) {
            look.low = rgb(0x3A4A2A), look.high = rgb(0x6A7A44);
        } else if (town("luc_dia_hoang_kim")) {
            look.low = rgb(0x9A7A3A), look.high = rgb(0xD0B060);
        } else if (town("rung_thong")) {
            look.low = rgb(0x3A3A24), look.high = rgb(0x6A6A40);
        }
    }
    return look;
}

// Height 0..1 of the material at (u, v) in 0..1; also the colour blend value.
float materialHeight(const MaterialLook& look, float u, float v, uint32_t seed)
{
    if (look.tiles) {
        // tu and tv count tiles, and fu and fv are the position inside the current tile.
        const float tu = u * float(look.period), tv = v * float(look.period);
        const float fu = tu - std::floor(tu), fv = tv - std::floor(tv);
        const float edge = std::min(std::min(fu, 1.0f - fu), std::min(fv, 1.0f - fv));
        // grout rises from 0 at a tile border to 1 at 0.04 of a tile inward; fu=0.02 gives 0.5. It
        // is then scaled by noise into 0.7..1.0.
        const float grout = std::clamp(edge / 0.04f, 0.0f, 1.0f);
        return grout * (0.7f + 0.3f * fbm(u, v, 16, 3, seed));
    }
    if (look.pebbles) {
        // Cellular stones: distance to jittered points on a wrapping grid.
        const int cells = look.period;
        const float x = u * float(cells), y = v * float(cells);
        const int cx = int(std::floor(x)), cy = int(std::floor(y));
        float best = 9.0f;
        for (int j = -1; j <= 1; ++j) {
            for (int i = -1; i <= 1; ++i) {
                const int gx = cx + i, gy = cy + j;
                const int wx = ((gx % cells) + cells) % cells, wy = ((gy % cells) + cells) % cells;
                // The jitter is read at the wrapped cell so the pattern tiles, while the point
                // uses the unwrapped gx and gy so distances stay continuous across the seam.
                const float px = float(gx) + 0.2f + 0.6f * lattice(wx, wy, seed);
                const float py = float(gy) + 0.2f + 0.6f * lattice(wx, wy, seed + 7u);
                best = std::min(best, std::hypot(x - px, y - py));
            }
        }
        // Height is 1 at a stone centre and drops to 0 at a distance of 0.625 cell.
        return std::clamp(1.0f - best * 1.6f, 0.0f, 1.0f);
    }
    const float n = fbm(u, v, look.period, 6, seed);
    // Six octaves stretched around 0.5; n=0.6 with contrast 1.3 gives 0.5+0.1*2.34=0.734.
    return std::clamp(0.5f + (n - 0.5f) * 1.8f * look.contrast, 0.0f, 1.0f);
}

} // namespace

std::vector<uint8_t> materialMap(const std::string& group, MapRole role, bool png)
{
    const MaterialLook look = lookFor(group);
    const uint32_t seed = hashText(group);
    // PNG maps are 256 square and JPEG maps 512.
    const int size = png ? 256 : 512;
    std::vector<float> height(size_t(size * size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Sampling at pixel centres lines the grid up with the noise period, so the map tiles.
            height[size_t(y * size + x)] =
                materialHeight(look, (float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size), seed);
        }
    }
    Image image(size, size, 3);
    // Adding size before the modulo wraps indices that are one pixel out of range, so the central
    // differences below also tile across the edges.
    auto h = [&](int x, int y) { return height[size_t(((y + size) % size) * size + ((x + size) % size))]; };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float v = h(x, y);
            switch (role) {
            case MapRole::Color: {
                // Per-pixel brightness grain of ±4% from its own seed.
                const float grain = lattice(x, y, seed + 3u) * 0.08f - 0.04f;
                V3 c = lerp(look.low, look.high, v) * (1.0f + grain);
                // Tiled paving paints the low-height grout band in a fixed grout colour.
                if (look.tiles && v < 0.2f) {
                    c = rgb(0x6A625A);
                }
                image.set(x, y, c);
                break;
            }
            case MapRole::Normal: {
                const float strength = 3.0f;
                const float dx = (h(x + 1, y) - h(x - 1, y)) * strength;
                const float dy = (h(x, y + 1) - h(x, y - 1)) * strength;
                // Slope from central differences, tilted against the gradient. The components are
                // mapped from -1..1 into 0..1, so a flat spot encodes as (0.5, 0.5, 1).
                const V3 n = normalize({-dx, -dy, 1.0f});
                image.set(x, y, {n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f, n.z * 0.5f + 0.5f});
                break;
            }
            case MapRole::Roughness: {
                // Higher points are smoother: base 0.85 gives 0.9 at v=0 and 0.75 at v=1.
                const float r = std::clamp(look.roughness - 0.15f * v + 0.05f, 0.0f, 1.0f);
                image.set(x, y, {r, r, r});
                break;
            }
            case MapRole::Arm: {
                // Packs a 0.6..1.0 occlusion-like value in red, the same roughness formula in
                // green and zero in blue.
                const float ao = 0.6f + 0.4f * v;
                image.set(x, y, {ao, std::clamp(look.roughness - 0.15f * v + 0.05f, 0.0f, 1.0f), 0.0f});
                break;
            }
            }
        }
    }
    return encode(image, png);
}

std::vector<uint8_t> skyPicture(const std::string& slug)
{
    // An equirectangular clear sky: horizon haze to deep blue, soft clouds, wrapping left to right.
    const int w = 1024, h = 512;
    Image image(w, h, 3);
    const uint32_t seed = hashText(slug);
    for (int y = 0; y < h; ++y) {
        // Maps row 0 to 1 and row h-1 to -1; elevation 0 falls mid-image.
        const float elevation = 1.0f - float(y) / float(h - 1) * 2.0f; // 1 at the top, -1 at the bottom
        const float up = std::max(elevation, 0.0f);
        const V3 zenith = rgb(0x3A78C8), horizon = rgb(0xBCD8EE), below = rgb(0x8AA0B0);
        // The 0.6 power bends the blend toward the zenith colour early (up=0.5 gives about 0.66).
        // Everything below the horizon takes one flat colour.
        const V3 base = elevation >= 0.0f ? lerp(horizon, zenith, std::pow(up, 0.6f)) : below;
        for (int x = 0; x < w; ++x) {
            V3 c = base;
            if (elevation > 0.02f) {
                // u covers 0..1 across the width, and fbm wraps at the integer period 6, so clouds
                // meet at the left-right seam. v*0.5 equals y/h.
                const float u = float(x) / float(w), v = float(y) / float(h) * 2.0f;
                const float cloud = fbm(u, v * 0.5f, 6, 5, seed);
                // Clouds appear only where fbm exceeds 0.55 and reach full strength near 0.88.
                // They fade toward the horizon and are full from up=0.25.
                const float k = std::clamp((cloud - 0.55f) * 3.0f, 0.0f, 1.0f) * std::clamp(up * 4.0f, 0.0f, 1.0f);
                c = lerp(c, rgb(0xF8F8FA), k * 0.85f);
            }
            image.set(x, y, c);
        }
    }
    return encode(image, false, 88);
}

std::vector<uint8_t> particleSprite(const std::string& path, const std::string& group, uint32_t index)
{
    const bool streak = group == "rain_streak";
    // Rain streaks are a narrow 32-pixel-wide sprite; all others are 128 square.
    const int w = streak ? 32 : 128, h = 128;
    Image image(w, h, 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // u and v run from -1 to 1 across the sprite, measured at pixel centres.
            const float u = (float(x) + 0.5f) / float(w) * 2.0f - 1.0f;
            const float v = (float(y) + 0.5f) / float(h) * 2.0f - 1.0f;
            const float r = std::sqrt(u * u + v * v);
            const float angle = std::atan2(v, u);
            float a = 0.0f;
            V3 c{1.0f, 1.0f, 1.0f};
            if (streak) {
                // A Gaussian across u times a linear falloff along v.
                a = std::exp(-u * u * 18.0f) * std::clamp(1.0f - std::fabs(v), 0.0f, 1.0f);
            } else if (group == "ring" || group == "splash_ring") {
                // A glowing ring; the aura variants get spokes, runes or flames around it.
                const float ring = std::exp(-std::pow((r - 0.68f) / 0.08f, 2.0f));
                const float glow = std::exp(-r * r * 3.0f) * 0.25f;
                float pattern = 1.0f;
                // For "ring", index picks the pattern, and indexes above 4 fall to default.
                // "splash_ring" always uses 9, giving pattern 1 and no inner glow.
                switch (group == "ring" ? index : 9u) {
                case 0: pattern = 0.7f + 0.3f * std::sin(angle * 12.0f); break;
                case 1: pattern = 0.6f + 0.4f * std::max(0.0f, std::sin(angle * 7.0f + r * 9.0f)); break;
                // 16 equal angular sectors alternating between 1 and 0.55.
                case 2: pattern = (int(std::floor((angle + kPi) / (2.0f * kPi) * 16.0f)) % 2) ? 1.0f : 0.55f; break;
                case 3: pattern = 0.4f + 0.6f * std::fabs(std::sin(angle * 3.0f)); break;
                case 4: pattern = 0.7f + 0.3f * std::cos(angle * 5.0f); break;
                default: break;
                }
                a = std::clamp(ring * pattern + (group == "ring" ? glow : 0.0f), 0.0f, 1.0f);
            } else if (group == "spark") {
                // A bright core plus a shape chosen by index; index 5 and above give a soft blob.
                const float core = std::exp(-r * r * 30.0f);
                float shape = 0.0f;
                switch (index) {
                case 0: shape = std::exp(-std::fabs(u * v) * 120.0f) * std::exp(-r * 2.5f); break; // star
                case 1: shape = std::exp(-r * r * 6.0f) * 0.8f; break;                              // nova
                case 2: shape = 0.0f; break;                                                         // dot
                case 3: shape = (std::exp(-u * u * 200.0f) + std::exp(-v * v * 200.0f)) * std::exp(-r * 2.0f); break;
                case 4: shape = std::clamp(1.0f - (std::fabs(u) + std::fabs(v)) * 1.3f, 0.0f, 1.0f); break;
                default: shape = std::exp(-r * r * 10.0f) * 0.6f; break;
                }
                a = std::clamp(core + shape, 0.0f, 1.0f);
            } else { // droplet
                // A Gaussian blob tinted slightly blue.
                a = std::exp(-r * r * 9.0f);
                c = {0.85f, 0.92f, 1.0f};
            }
            // Colour stays white except for droplets; the shape lives in alpha.
            image.set(x, y, c, a);
        }
    }
    (void)path;
    // Always PNG, so the alpha channel is kept.
    return encode(image, true);
}

std::vector<uint8_t> uiPicture(const std::string& group, bool png)
{
    const uint32_t seed = hashText(group);
    if (group == "travel_pattern") {
        // A tiling pattern of interlocking waves, light on parchment.
        const int size = 256;
        Image image(size, size, 4);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Four repeats per side. fu and fv restart in each, so the 256-pixel tile wraps.
                const float u = float(x) / float(size) * 4.0f, v = float(y) / float(size) * 4.0f;
                const float fu = u - std::floor(u), fv = v - std::floor(v);
                // Distance from a circle of radius 0.45 centred at (0.5, 0) of each repeat, turned
                // into a thin Gaussian line.
                const float arc = std::fabs(std::hypot(fu - 0.5f, fv) - 0.45f);
                const float line = std::exp(-arc * arc * 900.0f);
                image.set(x, y, lerp(rgb(0xE8DCC0), rgb(0x8A6A40), line * 0.6f), 1.0f);
            }
        }
        return encode(image, true);
    }
    const bool map = group == "world_map";
    const int size = map ? 1024 : 512;
    // PNG output gets an alpha channel, left at set's default of 1.
    Image image(size, size, png ? 4 : 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = float(x) / float(size), v = float(y) / float(size);
            const float grain = fbm(u, v, 16, 4, seed);
            V3 c = lerp(rgb(0xC8B48A), rgb(0xEEE0C0), grain);
            if (map) {
                // Islands on a sea, with a darker coastline.
                const float land = fbm(u, v, 3, 5, seed + 5u) - 0.1f * std::hypot(u - 0.5f, v - 0.5f);
                if (land > 0.5f) {
                    c = lerp(rgb(0xB8A070), rgb(0x8A7A4A), std::clamp((land - 0.5f) * 4.0f, 0.0f, 1.0f));
                } else if (land > 0.48f) {
                    c = rgb(0x5A4630);
                } else {
                    c = lerp(c, rgb(0x8AA8A0), 0.35f);
                }
            }
            // The vignette is 1 at the centre and clamped to 0.6 at the rim. A corner is at
            // distance 0.707, giving 1-0.919^3≈0.22, which becomes 0.6.
            const float vignette = std::clamp(1.0f - std::pow(std::hypot(u - 0.5f, v - 0.5f) * 1.3f, 3.0f), 0.6f, 1.0f);
            image.set(x, y, c * vignette);
        }
    }
    return encode(image, png);
}

namespace {

// A badge: rounded square in `background` with a simple symbol chosen by `symbol`.
void drawBadge(Image& image, int ox, int oy, int size, V3 background, V3 foreground, uint32_t symbol)
{
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / float(size) * 2.0f - 1.0f;
            const float v = (float(y) + 0.5f) / float(size) * 2.0f - 1.0f;
            // A superellipse of exponent 6, so q=1 traces a rounded square.
            const float q = std::pow(std::pow(std::fabs(u), 6.0f) + std::pow(std::fabs(v), 6.0f), 1.0f / 6.0f);
            // Alpha ramps from 0 at q=0.95 to 1 at about q=0.917, anti-aliasing the badge edge.
            float alpha = std::clamp((0.95f - q) * 30.0f, 0.0f, 1.0f);
            // The background darkens from top to bottom, down to 0.75 at v=1.
            V3 c = background * (1.0f - 0.25f * v);
            if (q > 0.86f) {
                c = background * 0.55f; // border
            }
            const float r = std::hypot(u, v);
            const float a = std::atan2(v, u);
            bool fg = false;
            // symbol % 6 picks one of six shapes, so symbols 6 and 7 repeat 0 and 1.
            switch (symbol % 6) {
            case 0: fg = r < 0.45f && r > 0.28f; break;                                       // ring
            case 1: fg = std::fabs(u) + std::fabs(v) < 0.5f; break;                           // diamond
            case 2: fg = (std::fabs(u) < 0.1f || std::fabs(v) < 0.1f) && r < 0.55f; break;    // cross
            case 3: fg = r < 0.5f * (0.65f + 0.35f * std::cos(5.0f * a)); break;              // star
            // A rectangular frame: the outer box minus a smaller inner box.
            case 4: fg = std::fabs(u) < 0.4f && std::fabs(v) < 0.3f && !(std::fabs(u) < 0.3f && std::fabs(v) < 0.2f); break;
            // The half-width shrinks linearly with v, from 0.45 at v=-0.45 to about 0.045 at
            // v=0.45.
            default: fg = v > -0.45f && v < 0.45f && std::fabs(u) < 0.45f - (v + 0.45f) * 0.45f; break; // triangle
            }
            if (fg) {
                c = foreground;
            }
            image.set(ox + x, oy + y, c, alpha);
        }
    }
}

V3 hueColor(float h)
{
    // Three cosines a third of a turn apart give a hue wheel. The result is scaled into 0.1..0.8,
    // so h=0 gives red 0.8.
    const float r = 0.5f + 0.5f * std::cos(2.0f * kPi * (h + 0.0f));
    const float g = 0.5f + 0.5f * std::cos(2.0f * kPi * (h + 0.33f));
    const float b = 0.5f + 0.5f * std::cos(2.0f * kPi * (h + 0.67f));
    return V3{r, g, b} * 0.7f + V3{0.1f, 0.1f, 0.1f};
}

} // namespace

std::vector<uint8_t> iconPicture(const std::string& name, uint32_t index)
{
    Image image(128, 128, 4);
    const uint32_t h = hashText(name);
    // h % 1000 sets the hue and h / 1000 + index the symbol, so index changes the symbol while
    // keeping the name's colour.
    drawBadge(image, 0, 0, 128, hueColor(float(h % 1000) / 1000.0f), rgb(0xF4ECD8), h / 1000u + index);
    return encode(image, true);
}

std::vector<uint8_t> iconAtlas()
{
    // 8 x 5 cells of 128 pixels: cell i shows the kind (symbol) of cell i / 5 in the colour of tier i % 5
    // (the cells are in name order: kind, then tier blue, gold, green, purple, white).
    const int cell = 128;
    Image image(cell * 8, cell * 5, 4);
    static const uint32_t tierColors[5] = {0x3A78D8, 0xE8B830, 0x3AAA4A, 0x9A4AD8, 0xD8D8D8};
    // 40 cells: column i%8 and row i/8, tier colour i%5 and symbol i/5, which gives 0..7.
    for (int i = 0; i < 40; ++i) {
        drawBadge(image, (i % 8) * cell, (i / 8) * cell, cell, rgb(tierColors[i % 5]), rgb(0x2A2218), uint32_t(i / 5));
    }
    return encode(image, true);
}

std::vector<uint8_t> backdropFrame(uint32_t frame, uint32_t frameCount)
{
    // Misty ink-wash mountains at dusk: three ridges, drifting mist and a slowly rising moon. The
    // motion wraps over the frame count, so the animation loops.
    const int w = 960, h = 540;
    Image image(w, h, 3);
    // With frames counted from 1, t runs 0, 1/n, …, (n-1)/n, so frame n+1 would equal frame 1.
    const float t = float(frame - 1) / float(frameCount);
    std::vector<float> ridge[3];
    for (int layer = 0; layer < 3; ++layer) {
        ridge[layer].resize(size_t(w));
        for (int x = 0; x < w; ++x) {
            const float u = float(x) / float(w);
            // Each layer reads its own fbm row and seed. The ridge lines sit near 0.52h, 0.66h and
            // 0.80h, with the swing shrinking for later layers.
            const float n = fbm(u, 0.37f * float(layer + 1), 3 + layer, 5, 91u + uint32_t(layer));
            ridge[layer][size_t(x)] = float(h) * (0.52f + 0.14f * float(layer) + (n - 0.5f) * (0.45f - 0.1f * float(layer)));
        }
    }
    // The moon traces an ellipse in 2πt and returns to its start at the end of the loop.
    const float moonX = float(w) * (0.72f - 0.06f * std::sin(2.0f * kPi * t));
    const float moonY = float(h) * (0.22f + 0.04f * std::cos(2.0f * kPi * t));
    const V3 layers[3] = {rgb(0x5A6A80), rgb(0x3A4658), rgb(0x1E2430)};
    for (int y = 0; y < h; ++y) {
        const float vy = float(y) / float(h);
        const V3 sky = lerp(rgb(0x1A2238), rgb(0xD89A6A), std::pow(vy, 1.4f));
        for (int x = 0; x < w; ++x) {
            V3 c = sky;
            const float md = std::hypot(float(x) - moonX, float(y) - moonY);
            // The moon light adds a Gaussian core and a wider exponential halo to the sky.
            c = c + rgb(0xF8E8C8) * (std::exp(-md * md / 1400.0f) + 0.25f * std::exp(-md / 90.0f));
            for (int layer = 0; layer < 3; ++layer) {
                // Layers are tested in order and later ones overwrite, so the lowest ridge covers
                // the others.
                if (float(y) > ridge[layer][size_t(x)]) {
                    c = layers[layer];
                    // Mist above each ridge's foot, drifting sideways.
                    const float mist = fbm(float(x) / float(w) + t * (layer % 2 == 0 ? 1.0f : -1.0f), vy, 4, 3,
                                           300u + uint32_t(layer));
                    // Mist is strongest at the ridge line, fades over the 120 pixels below it and
                    // leaves a constant 0.1 haze.
                    const float k = std::clamp((float(y) - ridge[layer][size_t(x)]) / 120.0f, 0.0f, 1.0f);
                    c = lerp(c, rgb(0xB8C0C8), std::clamp((1.0f - k) * 0.45f * mist + 0.1f, 0.0f, 1.0f));
                }
            }
            image.set(x, y, c);
        }
    }
    return encode(image, false, 80);
}

} // namespace vendrel::tools::assetgen
