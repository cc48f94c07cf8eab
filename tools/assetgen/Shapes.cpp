/*
 * Builds small procedural meshes for town props, ground cover tiles, held gear, item pickups and a
 * few models exported as OBJ text. townModel searches a prop's name for keywords in a fixed
 * priority order to pick one builder. It colours the prop from a per-town Palette and seeds an Rng
 * from the name, so the same name always gives the same shape. It then fits the result to the
 * prop's footprint. Every builder appends boxes, frustums, spheres, tubes and quads to one shared
 * Mesh, placed relative to a Box made from the footprint. objModel builds its Mesh the same way
 * and turns it into OBJ text through toObj.
 */
#include "tools/assetgen/Shapes.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace vendrel::tools::assetgen {

namespace {

// Single-precision pi, used for the ring, frond, feather and arch angles below.
constexpr float kPi = 3.14159265358979f;

// Nine colours per town. The braced lists in paletteFor fill them by position, so each list must
// keep this exact field order.
struct Palette {
    V3 wall, roof, wood, stone, leaf, trunk, water, accent, ground;
};

// Town names are compared exactly. Any name not listed, including a misspelled one, silently gets
// the final river-delta palette rather than an error.
Palette paletteFor(const std::string& town)
{
    if (town == "storm_town") {
        return {rgb(0x5A5E62), rgb(0x3C4A52), rgb(0x6B5540), rgb(0x4A4E50), rgb(0x4E6B44), rgb(0x5A4632),
                rgb(0x2F5A66), rgb(0xB8A070), rgb(0x55584E)};
    }
    if (town == "white_stone_town") {
        return {rgb(0xE8E4DA), rgb(0xA8503A), rgb(0x8A6A48), rgb(0xD8D4CA), rgb(0x5E8A4A), rgb(0x6A5038),
                rgb(0x4A8A96), rgb(0xC8A850), rgb(0xCFC8B8)};
    }
    if (town == "golden_sand_village") {
        return {rgb(0xD8C08A), rgb(0x9A7A48), rgb(0x8A6440), rgb(0xC8B490), rgb(0x6A8A40), rgb(0x7A5A3A),
                rgb(0x3A8A9A), rgb(0xC05030), rgb(0xE0CC98)};
    }
    if (town == "mist_village") {
        return {rgb(0x9A8468), rgb(0x6E6A4A), rgb(0x7A5E40), rgb(0x7E827A), rgb(0x3E6A3E), rgb(0x5A4430),
                rgb(0x4A7A78), rgb(0xB04A32), rgb(0x5E6A4A)};
    }
    if (town == "golden_continent") {
        return {rgb(0xB88A5A), rgb(0x8A5A2E), rgb(0x7A5434), rgb(0xA8784A), rgb(0x7A8A38), rgb(0x6A4A2E),
                rgb(0x3A7A8A), rgb(0xE0B040), rgb(0xB06A3A)};
    }
    if (town == "blue_dragon_continent") {
        return {rgb(0x8A9A8A), rgb(0x2E5A6A), rgb(0x6A5038), rgb(0x7A8478), rgb(0x2E6A3A), rgb(0x5A4430),
                rgb(0x2A7A7C), rgb(0x3A8AB0), rgb(0x5A6248)};
    }
    // mekong_town and anything else: a river delta.
    return {rgb(0xC8A878), rgb(0x7A5A34), rgb(0x7A5838), rgb(0x9A9284), rgb(0x4A8A3A), rgb(0x6A4E34),
            rgb(0x4A7A6A), rgb(0xB8403A), rgb(0x8A7A58)};
}

// Plain substring search, not whole-word matching, and the first word found wins. For example,
// "tower" matches "watchtower" and "ripe" also matches "ripening". This is why the order of the
// branches in townModel decides which builder runs.
bool has(const std::string& name, std::initializer_list<const char*> words)
{
    for (const char* w : words) {
        if (name.find(w) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// FNV-1a style 32-bit hash that relies on unsigned wrap-around. Each char is cast to uint8_t so
// bytes above 127 hash the same whether char is signed or unsigned.
uint32_t hashText(const std::string& text)
{
    uint32_t h = 2166136261u;
    for (char c : text) {
        h = (h ^ uint8_t(c)) * 16777619u;
    }
    return h;
}

// A small deterministic generator for shape variation.
struct Rng {
    // Linear congruential state, advanced once per next() call.
    uint32_t state;
    // The seed is scrambled first, so seeds that differ by small amounts (such as
    // groundCoverTile's variant offsets) start from well-separated states.
    explicit Rng(uint32_t seed) : state(seed * 747796405u + 2891336453u) {}
    float next()
    {
        // One LCG step modulo 2^32, done through unsigned overflow.
        state = state * 1664525u + 1013904223u;
        // Keeps the top 24 bits, which fit exactly in a float mantissa, and divides by 0xffffff.
        // The result therefore lies in [0, 1], with both ends reachable.
        return float((state >> 8) & 0xffffff) / float(0xffffff);
    }
    // A linear map of next(), which also works when a > b. Every call uses one step, so adding or
    // reordering calls in a builder changes every later shape made for that name.
    float range(float a, float b) { return a + (b - a) * next(); }
};

// An axis-aligned footprint from x0..x1 and z0..z1, standing on y = 0 and h tall. All builders
// place their parts relative to it.
struct Box {
    float x0, x1, z0, z1, h;
    float cx() const { return 0.5f * (x0 + x1); }
    float cz() const { return 0.5f * (z0 + z1); }
    float w() const { return x1 - x0; }
    float d() const { return z1 - z0; }
};

// ---- town kinds ----

void house(Mesh& m, const Box& b, const Palette& p, bool curvedRoof, bool stilts, bool far)
{
    // Stilts lift the floor to 22% of the height, and the eaves sit 55% of the way from the floor
    // to the top. For example, with h = 10 and stilts, base = 2.2 and eaves = 2.2 + 7.8 * 0.55 =
    // 6.49.
    const float base = stilts ? b.h * 0.22f : 0.0f;
    const float eaves = base + (b.h - base) * 0.55f;
    // The walls are pulled in by 8% of the shorter side, so the roof, which uses the full Box,
    // overhangs them.
    const float inset = 0.08f * std::fmin(b.w(), b.d());
    const Box wall{b.x0 + inset, b.x1 - inset, b.z0 + inset, b.z1 - inset, eaves};
    // Four posts just inside the wall corners, with a platform slightly wider than the walls
    // resting on top of them.
    if (stilts) {
        for (float x : {wall.x0 + 0.2f, wall.x1 - 0.2f}) {
            for (float z : {wall.z0 + 0.2f, wall.z1 - 0.2f}) {
                m.box({x - 0.12f, 0.0f, z - 0.12f}, {x + 0.12f, base, z + 0.12f}, p.wood);
            }
        }
        m.box({wall.x0 - 0.1f, base - 0.15f, wall.z0 - 0.1f}, {wall.x1 + 0.1f, base, wall.z1 + 0.1f}, p.wood * 0.9f);
    }
    m.box({wall.x0, base, wall.z0}, {wall.x1, eaves, wall.z1}, p.wall);
    // Door, windows and plinth are only built for the near version, which keeps far meshes light.
    if (!far) {
        // Door on the front (+Z), windows on the front and sides.
        const float doorH = std::fmin(2.1f, (eaves - base) * 0.75f);
        const float doorW = std::fmin(1.1f, wall.w() * 0.25f);
        const V3 dark = p.wood * 0.45f;
        m.box({wall.cx() - doorW * 0.5f, base, wall.z1}, {wall.cx() + doorW * 0.5f, base + doorH, wall.z1 + 0.05f}, dark);
        const float winY0 = base + (eaves - base) * 0.45f, winY1 = base + (eaves - base) * 0.75f;
        // Two front windows at 20% and 80% of the wall width, each 0.7 m wide, between 45% and 75%
        // of the wall height.
        for (float f : {0.2f, 0.8f}) {
            const float x = wall.x0 + wall.w() * f;
            m.box({x - 0.35f, winY0, wall.z1}, {x + 0.35f, winY1, wall.z1 + 0.05f}, rgb(0x2A3640));
        }
        // Two windows on each side wall, at 35% and 65% of the depth, placed just outside each
        // face.
        for (float f : {0.35f, 0.65f}) {
            const float z = wall.z0 + wall.d() * f;
            m.box({wall.x1, winY0, z - 0.35f}, {wall.x1 + 0.05f, winY1, z + 0.35f}, rgb(0x2A3640));
            m.box({wall.x0 - 0.05f, winY0, z - 0.35f}, {wall.x0, winY1, z + 0.35f}, rgb(0x2A3640));
        }
        // A stone plinth, 5 cm wider than the walls, covering their lowest 0.3 m.
        m.box({wall.x0 - 0.05f, base, wall.z0 - 0.05f}, {wall.x1 + 0.05f, base + 0.3f, wall.z1 + 0.05f}, p.stone);
    }
    // Curved roof: a lower hip roof over the full footprint, then a small upper wall block 44% of
    // the footprint across, then a second hip roof 68% across that reaches b.h.
    if (curvedRoof) {
        // Two tiers with upturned eaves.
        m.hipRoof(b.x0, b.x1, b.z0, b.z1, eaves, eaves + (b.h - eaves) * 0.45f, p.roof);
        const float mid = eaves + (b.h - eaves) * 0.4f;
        const float k = 0.22f;
        m.box({b.cx() - b.w() * k, mid, b.cz() - b.d() * k}, {b.cx() + b.w() * k, mid + (b.h - mid) * 0.35f, b.cz() + b.d() * k},
              p.wall);
        m.hipRoof(b.cx() - b.w() * 0.34f, b.cx() + b.w() * 0.34f, b.cz() - b.d() * 0.34f, b.cz() + b.d() * 0.34f,
                  mid + (b.h - mid) * 0.3f, b.h, p.roof);
    } else if (b.w() >= b.d()) {
        // Whether the roof is a gable or a hip depends only on whether the footprint is at least
        // as wide as it is deep.
        m.gableRoof(b.x0, b.x1, b.z0, b.z1, eaves, b.h, p.roof);
    } else {
        m.hipRoof(b.x0, b.x1, b.z0, b.z1, eaves, b.h, p.roof);
    }
    // The chimney is only added to near, plain-roofed houses, three quarters of the way along the
    // wall.
    if (!far && !curvedRoof) {
        const float cx = wall.x0 + wall.w() * 0.75f;
        m.box({cx - 0.25f, eaves, wall.cz() - 0.25f}, {cx + 0.25f, eaves + (b.h - eaves) * 0.9f, wall.cz() + 0.25f},
              p.stone * 0.8f); // chimney
    }
}

void wallRun(Mesh& m, const Box& b, const Palette& p, bool wooden, bool far)
{
    // The run follows the longer side of the footprint; a square footprint counts as running along
    // X.
    const bool alongX = b.w() >= b.d();
    const float length = alongX ? b.w() : b.d();
    const float top = wooden ? b.h * 0.85f : b.h * 0.82f;
    const V3 color = wooden ? p.wood : p.stone;
    if (wooden) {
        // One post for every 0.35 m of length, with at least 2; far versions use a quarter of
        // that, again at least 2. For example, a length of 7 gives 20 posts near and 5 far.
        const int posts = std::max(2, int(length / 0.35f));
        const int count = far ? std::max(2, posts / 4) : posts;
        for (int i = 0; i < count; ++i) {
            // (i + 0.5) / count puts each post at the centre of an equal slot, so neither end post
            // sits on the footprint edge.
            const float t = (float(i) + 0.5f) / float(count);
            const float x = alongX ? b.x0 + b.w() * t : b.cx();
            const float z = alongX ? b.cz() : b.z0 + b.d() * t;
            // The post radius is capped at 0.15 and at 45% of the run's thickness, so posts stay
            // inside a thin footprint.
            const float r = std::fmin(0.15f, 0.45f * std::fmin(b.w(), b.d()));
            // i % 2 makes every other post 10% taller, and i % 3 cycles the shade, so the fence
            // looks uneven.
            m.frustum(x, z, 0.0f, b.h * (0.9f + 0.1f * float(i % 2)), r, r * 0.6f, far ? 4 : 6, color * (0.9f + 0.1f * float(i % 3)));
        }
        // A single rail across the posts, between 55% and 62% of the post top height.
        m.box({b.x0, top * 0.55f, b.cz() - 0.05f}, {b.x1, top * 0.62f, b.cz() + 0.05f}, color * 0.8f);
        return;
    }
    // The stone body rises to 82% of the height. The merlons above it take the rest.
    m.box({b.x0, 0.0f, b.z0}, {b.x1, top, b.z1}, color);
    if (far) {
        // Far walls get one solid band to full height instead of separate merlons.
        m.box({b.x0, top, b.z0}, {b.x1, b.h, b.z1}, color * 0.9f);
        return;
    }
    // One merlon per 1.2 m, with at least 1. Each fills 20% to 80% of its slot, which leaves the
    // gaps. For example, a length of 6 gives 5 merlons, 0.72 m wide and 0.48 m apart.
    const int merlons = std::max(1, int(length / 1.2f));
    for (int i = 0; i < merlons; ++i) {
        const float t0 = (float(i) + 0.2f) / float(merlons), t1 = (float(i) + 0.8f) / float(merlons);
        if (alongX) {
            m.box({b.x0 + b.w() * t0, top, b.z0}, {b.x0 + b.w() * t1, b.h, b.z1}, color * 0.92f);
        } else {
            m.box({b.x0, top, b.z0 + b.d() * t0}, {b.x1, b.h, b.z0 + b.d() * t1}, color * 0.92f);
        }
    }
    // A darker footing, 2 cm wider on every side, covering the lowest 0.4 m.
    m.box({b.x0 - 0.02f, 0.0f, b.z0 - 0.02f}, {b.x1 + 0.02f, 0.4f, b.z1 + 0.02f}, color * 0.75f);
}

void gate(Mesh& m, const Box& b, const Palette& p, bool far)
{
    // The posts stand at the two ends of the long axis, each 22% of its length, and the passage
    // lies between them.
    const bool alongX = b.w() >= b.d();
    const float post = (alongX ? b.w() : b.d()) * 0.22f;
    // The lintel is at 72% of the height. The beam fills its top 22%, and a hip roof runs from the
    // lintel to b.h.
    const float lintel = b.h * 0.72f;
    if (alongX) {
        m.box({b.x0, 0.0f, b.z0}, {b.x0 + post, lintel, b.z1}, p.stone);
        m.box({b.x1 - post, 0.0f, b.z0}, {b.x1, lintel, b.z1}, p.stone);
        m.box({b.x0, lintel * 0.78f, b.z0}, {b.x1, lintel, b.z1}, p.wood);
    } else {
        m.box({b.x0, 0.0f, b.z0}, {b.x1, lintel, b.z0 + post}, p.stone);
        m.box({b.x0, 0.0f, b.z1 - post}, {b.x1, lintel, b.z1}, p.stone);
        m.box({b.x0, lintel * 0.78f, b.z0}, {b.x1, lintel, b.z1}, p.wood);
    }
    m.hipRoof(b.x0, b.x1, b.z0, b.z1, lintel, b.h, p.roof);
    if (!far) {
        // The accent plaque always goes on the +Z face, whichever axis the gate runs along.
        m.box({b.cx() - 0.6f, lintel * 0.6f, b.z1}, {b.cx() + 0.6f, lintel * 0.75f, b.z1 + 0.05f}, p.accent);
    }
}

void tower(Mesh& m, const Box& b, const Palette& p, bool tiers, bool far)
{
    // The radius is half the shorter side, so the round tower fits inside the footprint.
    const float r = 0.5f * std::fmin(b.w(), b.d());
    const int sides = far ? 6 : 12;
    // Tiered tower: five storeys share the lowest 85% of the height. Each storey is a wall band
    // for 60% of its step, then a flaring roof band. Each storey narrows by 13%, so k runs 1,
    // 0.87, 0.74, 0.61, 0.48.
    if (tiers) {
        const int count = 5;
        float y = 0.0f;
        const float step = b.h * 0.85f / float(count);
        for (int i = 0; i < count; ++i) {
            const float k = 1.0f - 0.13f * float(i);
            m.frustum(b.cx(), b.cz(), y, y + step * 0.6f, r * k * 0.7f, r * k * 0.65f, sides, p.wall);
            m.frustum(b.cx(), b.cz(), y + step * 0.6f, y + step, r * k, r * k * 0.55f, sides, p.roof);
            y += step;
        }
        // A thin accent spire from the top of the last storey up to b.h.
        m.frustum(b.cx(), b.cz(), y, b.h, r * 0.12f, 0.0f, 6, p.accent);
        return;
    }
    // Plain tower: a shaft to 72% of the height, a collar 5% of the height, and a cone roof to the
    // top.
    const float shaft = b.h * 0.72f;
    m.frustum(b.cx(), b.cz(), 0.0f, shaft, r * 0.8f, r * 0.7f, sides, p.stone);
    m.frustum(b.cx(), b.cz(), shaft, shaft + b.h * 0.05f, r * 0.95f, r * 0.95f, sides, p.stone * 0.9f);
    m.frustum(b.cx(), b.cz(), shaft + b.h * 0.05f, b.h, r, 0.0f, sides, p.roof);
    if (!far) {
        // Four dark windows at 90 degree steps around the shaft, between 70% and 80% of the shaft
        // height.
        for (int i = 0; i < 4; ++i) {
            const float a = kPi * 0.5f * float(i);
            const float x = b.cx() + std::cos(a) * r * 0.72f, z = b.cz() + std::sin(a) * r * 0.72f;
            m.box({x - 0.2f, shaft * 0.7f, z - 0.2f}, {x + 0.2f, shaft * 0.8f, z + 0.2f}, rgb(0x20252A));
        }
    }
}

void tree(Mesh& m, const Box& b, const Palette& p, bool palm, bool conifer, bool far, Rng& rng)
{
    // A thin footprint is the trunk's collider: the trunk fills it and the crown spreads past it.
    const float base = 0.5f * std::fmin(b.w(), b.d());
    // A footprint whose width is under a quarter of the height counts as the trunk's collider. For
    // example, width 0.4 and height 8 gives base = 0.2, and 0.4 < 2, so the crown radius becomes
    // max(0.2, 8 * 0.3) = 2.4 for a broadleaf while the trunk radius stays 0.2. Otherwise the
    // crown fills the footprint and the trunk is 9% of it, but at least 0.08.
    const bool trunkFootprint = base * 2.0f < b.h * 0.25f;
    const float r = trunkFootprint ? std::fmax(base, b.h * (palm ? 0.32f : conifer ? 0.2f : 0.3f)) : base;
    const float trunkR = trunkFootprint ? base : std::fmax(0.08f, r * 0.09f);
    if (palm) {
        const float top = b.h * 0.88f;
        // The palm leans toward +X by 8% of the footprint width, and the crown sits at 88% of the
        // height.
        const V3 lean{b.w() * 0.08f, 0.0f, 0.0f};
        const V3 crown = V3{b.cx(), top, b.cz()} + lean;
        m.tube({b.cx(), 0.0f, b.cz()}, crown, trunkR, trunkR * 0.6f, far ? 4 : 6, p.trunk);
        const int fronds = far ? 5 : 8;
        for (int i = 0; i < fronds; ++i) {
            // Fronds are spread evenly around the crown, each turned by up to 0.3 rad of jitter.
            const float a = 2.0f * kPi * float(i) / float(fronds) + rng.range(0.0f, 0.3f);
            const V3 dir{std::cos(a), 0.0f, std::sin(a)};
            const V3 mid = crown + dir * (r * 0.55f) + V3{0.0f, b.h * 0.1f, 0.0f};
            const V3 tip = crown + dir * r + V3{0.0f, -b.h * 0.12f, 0.0f};
            // side is perpendicular to the frond in the ground plane. It sets the frond's
            // half-width at 12% of the crown radius.
            const V3 side = V3{-dir.z, 0.0f, dir.x} * (r * 0.12f);
            m.quad(crown - side * 0.3f, mid - side, mid + side, crown + side * 0.3f, p.leaf);
            // Repeating tip turns this quad into the frond's pointed outer triangle.
            m.quad(mid - side, tip, tip, mid + side, p.leaf * 0.9f);
            // The same inner quad as the first, wound in reverse and darker, so the frond shows
            // from below too.
            m.quad(crown + side * 0.3f, mid + side, mid - side, crown - side * 0.3f, p.leaf * 0.8f);
        }
        // The coconut cluster's radius is at least 0.25, or 1.4 times the trunk radius if larger.
        m.sphere(crown, V3{1.0f, 1.0f, 1.0f} * std::fmax(0.25f, trunkR * 1.4f), 3, 5, rgb(0x6A5A2A)); // coconuts
        m.frustum(crown.x, crown.z, top, b.h, 0.15f, 0.0f, 5, p.leaf); // the spear leaf marks the top
        return;
    }
    // The trunk ends at 30% of the height for conifers and 45% otherwise. Its frustum runs another
    // 10% of the height into the crown.
    const float trunkTop = b.h * (conifer ? 0.3f : 0.45f);
    m.frustum(b.cx(), b.cz(), 0.0f, trunkTop + b.h * 0.1f, trunkR, trunkR * 0.7f, far ? 5 : 7, p.trunk);
    if (conifer) {
        const int layers = far ? 2 : 4;
        for (int i = 0; i < layers; ++i) {
            // Each cone layer starts higher and gets narrower. With 4 layers and trunkTop = 0.3h,
            // the first starts at 0.18h and the second at 0.18h + 0.82h * 0.2 * 1.1 ≈ 0.36h. k
            // goes 1, 0.8, 0.6, 0.4, and only the last layer reaches b.h.
            const float y0 = trunkTop * 0.6f + (b.h - trunkTop * 0.6f) * float(i) / float(layers + 1) * 1.1f;
            const float k = 1.0f - float(i) / float(layers + 1);
            m.frustum(b.cx(), b.cz(), y0, i == layers - 1 ? b.h : y0 + (b.h - y0) * 0.6f, r * k, 0.0f, far ? 6 : 9,
                      p.leaf * (0.85f + 0.05f * float(i)));
        }
        return;
    }
    // Layered crowns of displaced spheres.
    const int blobs = far ? 2 : 5;
    for (int i = 0; i < blobs; ++i) {
        // The first blob sits on the trunk axis. The others sit on a ring at 45% of the crown
        // radius, starting from a random angle.
        const float a = 2.0f * kPi * float(i) / float(blobs) + rng.range(0.0f, 1.0f);
        const float off = i == 0 ? 0.0f : r * 0.45f;
        // The central blob is centred at 55% of the way from trunk top to b.h, the others at
        // random heights between 35% and 50%.
        const float cy = trunkTop + (b.h - trunkTop) * (i == 0 ? 0.55f : rng.range(0.35f, 0.5f));
        const float rr = (i == 0 ? 0.6f : 0.45f) * r;
        m.sphere({b.cx() + std::cos(a) * off, cy, b.cz() + std::sin(a) * off}, {rr, (b.h - trunkTop) * 0.42f, rr},
                 far ? 3 : 4, far ? 6 : 8, p.leaf * rng.range(0.85f, 1.1f), 0.12f, uint32_t(i) + 1);
    }
}

void bamboo(Mesh& m, const Box& b, const Palette& p, bool far, Rng& rng)
{
    // The near version has 11 stems and the far one 4. Each stem starts inside the inner 70% of
    // the footprint.
    const int stems = far ? 4 : 11;
    for (int i = 0; i < stems; ++i) {
        const float x = rng.range(b.x0 + b.w() * 0.15f, b.x1 - b.w() * 0.15f);
        const float z = rng.range(b.z0 + b.d() * 0.15f, b.z1 - b.d() * 0.15f);
        const float h = b.h * rng.range(0.7f, 1.0f);
        // Each top drifts up to 0.4 m sideways, so the stems lean in different directions.
        const V3 top{x + rng.range(-0.4f, 0.4f), h, z + rng.range(-0.4f, 0.4f)};
        m.tube({x, 0.0f, z}, top, 0.06f, 0.04f, 5, rgb(0x7A9A48) * rng.range(0.85f, 1.1f));
        if (!far) {
            // A leafy clump hangs just below each stem top. It is only built for near versions.
            m.sphere(top + V3{0.0f, -h * 0.15f, 0.0f}, {b.w() * 0.12f, h * 0.15f, b.d() * 0.12f}, 3, 6, p.leaf, 0.2f,
                     uint32_t(i));
        }
    }
}

void shrubs(Mesh& m, const Box& b, const V3& color, int count, bool flowers, Rng& rng)
{
    for (int i = 0; i < count; ++i) {
        // Each shrub's radii are 12% to 25% of the box size, and its centre is kept at least that
        // far from the edges, so it stays within the footprint.
        const float rx = b.w() * rng.range(0.12f, 0.25f), rz = b.d() * rng.range(0.12f, 0.25f);
        const float x = rng.range(b.x0 + rx, b.x1 - rx), z = rng.range(b.z0 + rz, b.z1 - rz);
        // The centre height equals the vertical radius, so each shrub's lowest point rests on y =
        // 0.
        const float ry = b.h * rng.range(0.3f, 0.5f);
        m.sphere({x, ry, z}, {rx, ry, rz}, 3, 7, color * rng.range(0.85f, 1.15f), 0.2f, uint32_t(i) + 3);
        // On every even-numbered shrub, a small yellow flower block sits above the top, between
        // 1.8 and 1.95 times ry.
        if (flowers && i % 2 == 0) {
            m.box({x - 0.05f, ry * 1.8f, z - 0.05f}, {x + 0.05f, ry * 1.95f, z + 0.05f}, rgb(0xE8D050));
        }
    }
}

void rocks(Mesh& m, const Box& b, const Palette& p, bool spire, bool far, Rng& rng)
{
    // A pinnacle is one sphere filling the whole footprint. Every pinnacle passes the same
    // hashText("spire") value as the sphere's last argument.
    if (spire) {
        m.sphere({b.cx(), b.h * 0.5f, b.cz()}, {b.w() * 0.5f, b.h * 0.5f, b.d() * 0.5f}, far ? 5 : 8, far ? 6 : 10,
                 p.stone, 0.15f, hashText("spire"));
        return;
    }
    const int count = far ? 1 : 4;
    for (int i = 0; i < count; ++i) {
        // The first rock fills the footprint and is centred. The others are 35% to 60% of that
        // size, placed at random inside it.
        const float k = i == 0 ? 1.0f : rng.range(0.35f, 0.6f);
        const float rx = b.w() * 0.5f * k, rz = b.d() * 0.5f * k;
        const float x = i == 0 ? b.cx() : rng.range(b.x0 + rx, b.x1 - rx);
        const float z = i == 0 ? b.cz() : rng.range(b.z0 + rz, b.z1 - rz);
        const float ry = b.h * 0.55f * k;
        // Centring at 0.8 * ry sinks the lower fifth of each rock below y = 0.
        m.sphere({x, ry * 0.8f, z}, {rx, ry, rz}, far ? 4 : 6, far ? 6 : 9, p.stone * rng.range(0.85f, 1.1f), 0.22f,
                 uint32_t(i) + 11);
    }
}

void boat(Mesh& m, const Box& b, const Palette& p, bool sail, bool round)
{
    const bool alongX = b.w() >= b.d();
    // A sailed boat's hull takes 35% of the height, and the mast and sail use the rest. Without a
    // sail the hull takes the full height.
    const float hull = sail ? b.h * 0.35f : b.h;
    if (round) {
        // A round basket boat is a single sphere centred at the hull height.
        m.sphere({b.cx(), hull, b.cz()}, {b.w() * 0.5f, hull, b.d() * 0.5f}, 4, 10, p.wood * 0.8f);
        return;
    }
    // A tapered hull: the bottom is narrower than the gunwale and the ends come to points.
    const float len = alongX ? b.w() : b.d();
    const float beam = alongX ? b.d() : b.w();
    Mesh h;
    const V3 c{b.cx(), 0.0f, b.cz()};
    // at maps (along-length, across-beam, height) to world space around the centre, so one set of
    // hull points serves hulls running along X or along Z.
    auto at = [&](float u, float v, float y) { return alongX ? c + V3{u, y, v} : c + V3{v, y, u}; };
    // L is the half-length and B the half-beam. The gunwale spans ±0.7L at full beam, the bottom
    // spans ±0.6L at half beam, the keel ends sit at ±0.85L, and the bow and stern tips at ±L.
    const float L = len * 0.5f, B = beam * 0.5f;
    const V3 bowTop = at(L, 0, hull), sternTop = at(-L, 0, hull);
    const V3 lt0 = at(-L * 0.7f, B, hull), lt1 = at(L * 0.7f, B, hull), rt0 = at(-L * 0.7f, -B, hull),
             rt1 = at(L * 0.7f, -B, hull);
    const V3 lb0 = at(-L * 0.6f, B * 0.5f, 0), lb1 = at(L * 0.6f, B * 0.5f, 0), rb0 = at(-L * 0.6f, -B * 0.5f, 0),
             rb1 = at(L * 0.6f, -B * 0.5f, 0);
    const V3 keelBow = at(L * 0.85f, 0, 0.0f), keelStern = at(-L * 0.85f, 0, 0.0f);
    const V3 hc = p.wood * 0.75f;
    // Each face is emitted twice with reversed winding, so the open hull shows from inside and
    // out.
    auto quad2 = [&](V3 a, V3 bb, V3 cc, V3 d) {
        m.quad(a, bb, cc, d, hc);
        m.quad(d, cc, bb, a, hc); // both sides: the hull is open
    };
    // Two side panels, four bow and stern panels meeting at the keel points, and the bottom. The
    // top is left open.
    quad2(lb0, lb1, lt1, lt0);
    quad2(rb1, rb0, rt0, rt1);
    quad2(lb1, keelBow, bowTop, lt1);
    quad2(keelBow, rb1, rt1, bowTop);
    quad2(keelStern, lb0, lt0, sternTop);
    quad2(rb0, keelStern, sternTop, rt0);
    quad2(lb0, rb0, rb1, lb1);
    // The deck box's corners come from at(), which keeps the first corner below the second on both
    // axes whichever way the boat runs.
    m.box(at(-L * 0.5f, -B * 0.8f, hull * 0.6f), at(L * 0.5f, B * 0.8f, hull * 0.7f), p.wood); // deck
    if (sail) {
        // The mast stands at the hull centre. The sail is two reversed quads in the boat's centre
        // plane, reaching forward toward +L.
        const V3 mast = at(0, 0, 0);
        m.frustum(mast.x, mast.z, hull * 0.5f, b.h, 0.08f, 0.05f, 5, p.wood);
        m.quad(at(-L * 0.05f, 0, hull * 1.3f), at(L * 0.45f, 0, hull * 1.3f), at(L * 0.35f, 0, b.h * 0.95f),
               at(0.0f, 0, b.h * 0.95f), rgb(0xB86A3A));
        m.quad(at(0.0f, 0, b.h * 0.95f), at(L * 0.35f, 0, b.h * 0.95f), at(L * 0.45f, 0, hull * 1.3f),
               at(-L * 0.05f, 0, hull * 1.3f), rgb(0xA85A2A));
    }
}

void deck(Mesh& m, const Box& b, const Palette& p, bool rails, bool far)
{
    // With rails the deck sits at 55% of the height and the posts rise to b.h to carry the rails;
    // otherwise the deck is at full height. The deck thickness is capped at 0.25 m and at 30% of
    // the deck height.
    const float top = b.h * (rails ? 0.55f : 1.0f);
    const float thick = std::fmin(0.25f, top * 0.3f);
    m.box({b.x0, top - thick, b.z0}, {b.x1, top, b.z1}, p.wood);
    const bool alongX = b.w() >= b.d();
    const float len = alongX ? b.w() : b.d();
    // One post pair per 2.5 m, plus one, with at least 2; far versions get 2. Since posts is never
    // below 2, posts - 1 never makes a division by zero. For example, a length of 10 gives 5 pairs
    // at t = 0, 0.25, 0.5, 0.75, 1.
    const int posts = far ? 2 : std::max(2, int(len / 2.5f) + 1);
    for (int i = 0; i < posts; ++i) {
        const float t = float(i) / float(posts - 1);
        for (int side = 0; side < 2; ++side) {
            float x, z;
            if (alongX) {
                // Posts are inset 0.15 m from each end and each long edge.
                x = b.x0 + 0.15f + (b.w() - 0.3f) * t;
                z = side == 0 ? b.z0 + 0.15f : b.z1 - 0.15f;
            } else {
                z = b.z0 + 0.15f + (b.d() - 0.3f) * t;
                x = side == 0 ? b.x0 + 0.15f : b.x1 - 0.15f;
            }
            m.box({x - 0.1f, 0.0f, z - 0.1f}, {x + 0.1f, rails ? b.h : top, z + 0.1f}, p.wood * 0.8f);
        }
    }
    // 8 cm handrails along both long edges, only for near versions.
    if (rails && !far) {
        if (alongX) {
            m.box({b.x0, b.h - 0.08f, b.z0}, {b.x1, b.h, b.z0 + 0.08f}, p.wood * 0.9f);
            m.box({b.x0, b.h - 0.08f, b.z1 - 0.08f}, {b.x1, b.h, b.z1}, p.wood * 0.9f);
        } else {
            m.box({b.x0, b.h - 0.08f, b.z0}, {b.x0 + 0.08f, b.h, b.z1}, p.wood * 0.9f);
            m.box({b.x1 - 0.08f, b.h - 0.08f, b.z0}, {b.x1, b.h, b.z1}, p.wood * 0.9f);
        }
    }
}

void lantern(Mesh& m, const Box& b, const Palette& p)
{
    // A stone base to 12% of the height, a post to 55%, a glowing light box to 78%, and a hip roof
    // cap over the full footprint.
    const float r = 0.5f * std::fmin(b.w(), b.d());
    m.box({b.cx() - r, 0.0f, b.cz() - r}, {b.cx() + r, b.h * 0.12f, b.cz() + r}, p.stone);
    m.frustum(b.cx(), b.cz(), b.h * 0.12f, b.h * 0.55f, r * 0.3f, r * 0.25f, 8, p.stone);
    m.box({b.cx() - r * 0.6f, b.h * 0.55f, b.cz() - r * 0.6f}, {b.cx() + r * 0.6f, b.h * 0.78f, b.cz() + r * 0.6f},
          rgb(0xF0C060));
    m.hipRoof(b.x0, b.x1, b.z0, b.z1, b.h * 0.78f, b.h, p.stone * 0.9f);
}

void shelter(Mesh& m, const Box& b, const Palette& p, bool tent, Rng& rng)
{
    // The corner poles reach 25% of the height for a tent and 60% for a stall. A tent is covered
    // with a hip roof and a stall with a gable.
    const float eaves = b.h * (tent ? 0.25f : 0.6f);
    for (float x : {b.x0 + 0.1f, b.x1 - 0.1f}) {
        for (float z : {b.z0 + 0.1f, b.z1 - 0.1f}) {
            m.box({x - 0.08f, 0.0f, z - 0.08f}, {x + 0.08f, eaves, z + 0.08f}, p.wood);
        }
    }
    const V3 cover = tent ? rgb(0xB8A078) : p.roof;
    if (tent) {
        m.hipRoof(b.x0, b.x1, b.z0, b.z1, eaves, b.h, cover);
    } else {
        m.gableRoof(b.x0, b.x1, b.z0, b.z1, eaves, b.h, cover);
    }
    // Goods on a counter or rack.
    m.box({b.x0 + 0.2f, 0.0f, b.cz() - 0.3f}, {b.x1 - 0.2f, eaves * 0.5f, b.cz() + 0.3f}, p.wood * 0.9f);
    // Four goods spheres spaced evenly along X on a counter, which sits at half the eave height.
    for (int i = 0; i < 4; ++i) {
        const float x = b.x0 + 0.4f + (b.w() - 0.8f) * (float(i) + 0.5f) / 4.0f;
        m.sphere({x, eaves * 0.5f + 0.15f, b.cz()}, {0.15f, 0.15f, 0.15f}, 3, 6, p.accent * rng.range(0.7f, 1.1f));
    }
}

void statue(Mesh& m, const Box& b, const Palette& p, bool drum)
{
    // A plinth over the full footprint takes the lowest 18% of the height. A drum is then one wide
    // cylinder to the top.
    const float r = 0.5f * std::fmin(b.w(), b.d());
    m.box({b.x0, 0.0f, b.z0}, {b.x1, b.h * 0.18f, b.z1}, p.stone);
    if (drum) {
        m.frustum(b.cx(), b.cz(), b.h * 0.18f, b.h, r * 0.8f, r * 0.8f, 12, p.accent);
        return;
    }
    // Otherwise a figure: a tapering body to 70%, a head capped at 30% of r or 10% of the height,
    // a bar for the arms, and an accent tip.
    m.frustum(b.cx(), b.cz(), b.h * 0.18f, b.h * 0.7f, r * 0.45f, r * 0.3f, 8, p.stone * 0.95f);
    m.sphere({b.cx(), b.h * 0.8f, b.cz()}, V3{1.0f, 1.0f, 1.0f} * std::fmin(r * 0.3f, b.h * 0.1f), 4, 8,
             p.stone * 0.95f);
    m.box({b.cx() - r * 0.7f, b.h * 0.5f, b.cz() - r * 0.12f}, {b.cx() + r * 0.7f, b.h * 0.58f, b.cz() + r * 0.12f},
          p.stone * 0.9f);
    m.frustum(b.cx(), b.cz(), b.h * 0.9f, b.h, r * 0.15f, 0.0f, 6, p.accent);
}

void flat(Mesh& m, const Box& b, const V3& color, bool water, bool far, Rng& rng)
{
    // The slab always spans the full height. Water and far versions stop there.
    m.box({b.x0, 0.0f, b.z0}, {b.x1, b.h, b.z1}, color);
    if (far || water) {
        return;
    }
    // Paving stones or ridges on top.
    const int nx = std::max(1, std::min(8, int(b.w() / 1.2f)));
    const int nz = std::max(1, std::min(12, int(b.d() / 1.2f)));
    for (int i = 0; i < nx; ++i) {
        for (int k = 0; k < nz; ++k) {
            if ((i + k) % 3 != 0) {
                continue;
            }
            const float x0 = b.x0 + b.w() * float(i) / float(nx), x1 = b.x0 + b.w() * float(i + 1) / float(nx);
            const float z0 = b.z0 + b.d() * float(k) / float(nz), z1 = b.z0 + b.d() * float(k + 1) / float(nz);
            // Each stone rises from half the slab height and is inset 5 cm from its cell edges.
            m.box({x0 + 0.05f, b.h * 0.5f, z0 + 0.05f}, {x1 - 0.05f, b.h, z1 - 0.05f}, color * rng.range(0.85f, 1.1f));
        }
    }
}

void crates(Mesh& m, const Box& b, const Palette& p, Rng& rng)
{
    // A main block with smaller pieces around it, like a well, cart, stack or pile of goods.
    m.box({b.x0 + b.w() * 0.1f, 0.0f, b.z0 + b.d() * 0.1f}, {b.x1 - b.w() * 0.1f, b.h * 0.7f, b.z1 - b.d() * 0.1f},
          p.wood);
    for (int i = 0; i < 3; ++i) {
        const float sx = b.w() * rng.range(0.15f, 0.3f), sz = b.d() * rng.range(0.15f, 0.3f);
        const float x = rng.range(b.x0, b.x1 - sx), z = rng.range(b.z0, b.z1 - sz);
        m.box({x, 0.0f, z}, {x + sx, b.h * rng.range(0.4f, 1.0f), z + sz}, p.accent * rng.range(0.6f, 1.0f));
    }
    m.box({b.cx() - b.w() * 0.25f, b.h * 0.7f, b.cz() - b.d() * 0.25f},
          {b.cx() + b.w() * 0.25f, b.h, b.cz() + b.d() * 0.25f}, p.wood * 0.85f);
}

void well(Mesh& m, const Box& b, const Palette& p, bool far)
{
    // A round brick or stone curb with water inside, two posts and a little roof over the winch.
    const float r = 0.5f * std::fmin(b.w(), b.d());
    // The curb reaches 28% of the height at 0.8r. The water disc, 0.62r, runs from 70% of the curb
    // height to 2% above the curb top.
    const float curb = b.h * 0.28f;
    m.frustum(b.cx(), b.cz(), 0.0f, curb, r * 0.8f, r * 0.78f, far ? 6 : 12, p.stone);
    m.frustum(b.cx(), b.cz(), curb * 0.7f, curb * 1.02f, r * 0.62f, r * 0.62f, far ? 6 : 12, p.water);
    const float roofBase = b.h * 0.72f;
    // Two posts at ±0.7r on the X axis, from the curb top to the roof base at 72% of the height.
    for (float dx : {-1.0f, 1.0f}) {
        const float x = b.cx() + dx * r * 0.7f;
        m.box({x - 0.07f, curb, b.cz() - 0.07f}, {x + 0.07f, roofBase, b.cz() + 0.07f}, p.wood);
    }
    if (!far) {
        // The winch axle between the posts, at 80% of the roof base. It is only built for near
        // versions.
        m.tube({b.cx() - r * 0.7f, roofBase * 0.8f, b.cz()}, {b.cx() + r * 0.7f, roofBase * 0.8f, b.cz()}, 0.05f,
               0.05f, 5, p.wood * 0.8f);
    }
    // The gable roof covers only the middle 70% of the depth.
    m.gableRoof(b.x0, b.x1, b.z0 + b.d() * 0.15f, b.z1 - b.d() * 0.15f, roofBase, b.h, p.roof);
}

void jars(Mesh& m, const Box& b, const Palette& p, Rng& rng)
{
    // Glazed water jars of a few sizes with wooden lids.
    const float r = 0.5f * std::fmin(b.w(), b.d());
    // Each row is an X offset and a Z offset in units of r, then a size factor. For r = 1, the
    // largest jar stands at (-0.45, -0.4) with radius 0.42 and the full box height.
    const float spots[4][3] = {{-0.45f, -0.4f, 1.0f}, {0.45f, -0.35f, 0.85f}, {-0.3f, 0.5f, 0.75f}, {0.5f, 0.5f, 0.6f}};
    for (const auto& s : spots) {
        const float x = b.cx() + s[0] * r, z = b.cz() + s[1] * r, k = s[2];
        const float jr = r * 0.42f * k, jh = b.h * k;
        const V3 glaze = rgb(0x6A3A24) * rng.range(0.85f, 1.15f);
        // A body sphere, a neck from 85% of the jar height, and a wooden lid over the top 4%.
        m.sphere({x, jh * 0.45f, z}, {jr, jh * 0.48f, jr}, 4, 9, glaze);
        m.frustum(x, z, jh * 0.85f, jh, jr * 0.55f, jr * 0.5f, 8, glaze * 0.9f);
        m.frustum(x, z, jh * 0.96f, jh, jr * 0.6f, jr * 0.6f, 8, p.wood);
    }
}

void haystack(Mesh& m, const Box& b, const Palette& p, bool far)
{
    // A rice straw stack around a centre pole: a fat drum and a conical top.
    const float r = 0.5f * std::fmin(b.w(), b.d());
    const V3 straw = rgb(0xC8A850);
    // The drum widens from 0.85r at the ground to r at half height. A cone then narrows to 0.12r
    // at 92%, and the pole shows above it from 90% to the top.
    m.frustum(b.cx(), b.cz(), 0.0f, b.h * 0.5f, r * 0.85f, r, far ? 7 : 12, straw);
    m.frustum(b.cx(), b.cz(), b.h * 0.5f, b.h * 0.92f, r, r * 0.12f, far ? 7 : 12, straw * 0.92f);
    m.frustum(b.cx(), b.cz(), b.h * 0.9f, b.h, 0.06f, 0.04f, 5, p.wood);
}

void cart(Mesh& m, const Box& b, const Palette& p, V3 load)
{
    // A two-wheeled cart: the bed at the long axis' back, the shaft reaching forward toward the animal.
    const bool alongX = b.w() >= b.d();
    // The cart runs along the longer side. wide is the other side.
    const float len = alongX ? b.w() : b.d(), wide = alongX ? b.d() : b.w();
    const float bedLen = len * 0.55f;
    // The wheel radius is the smaller of 32% of the height and 30% of the bed length. For example,
    // length 4 and height 2 give bedLen 2.2 and wheelR min(0.64, 0.66) = 0.64.
    const float wheelR = std::fmin(b.h * 0.32f, bedLen * 0.3f);
    // Unlike the boat's at, u is measured from the footprint's low edge (x0 or z0), not from the
    // centre. The bed takes the first 55% of the length and the shaft the rest.
    auto at = [&](float u, float v, float y) {
        return alongX ? V3{b.x0 + u, y, b.cz() + v} : V3{b.cx() + v, y, b.z0 + u};
    };
    // Converts two local corners to world space and orders them into min and max, so the box is
    // valid for either axis.
    auto slab = [&](float u0, float u1, float v0, float v1, float y0, float y1, V3 c) {
        const V3 a = at(u0, v0, y0), d = at(u1, v1, y1);
        m.box({std::fmin(a.x, d.x), y0, std::fmin(a.z, d.z)}, {std::fmax(a.x, d.x), y1, std::fmax(a.z, d.z)}, c);
    };
    const float half = wide * 0.5f;
    slab(0.0f, bedLen, -half * 0.8f, half * 0.8f, wheelR, wheelR + 0.12f, p.wood);                 // floor
    slab(0.0f, bedLen, -half * 0.8f, -half * 0.7f, wheelR, b.h * 0.62f, p.wood * 0.85f);           // sides
    slab(0.0f, bedLen, half * 0.7f, half * 0.8f, wheelR, b.h * 0.62f, p.wood * 0.85f);
    slab(bedLen, len, -0.06f, 0.06f, wheelR * 0.9f, wheelR + 0.05f, p.wood * 0.7f);                 // shaft
    slab(bedLen * 0.1f, bedLen * 0.9f, -half * 0.6f, half * 0.6f, b.h * 0.62f, b.h, load);          // load
    // One wheel on each side, at 90% of the half-width, centred under the middle of the bed. Each
    // is a 16 cm thick cylinder whose axis runs across the cart.
    for (float v : {-half, half}) {
        const V3 c = at(bedLen * 0.5f, v * 0.9f, wheelR);
        const V3 axis = alongX ? V3{0.0f, 0.0f, v > 0 ? 0.08f : -0.08f} : V3{v > 0 ? 0.08f : -0.08f, 0.0f, 0.0f};
        Mesh wheel;
        wheel.tube(c - axis, c + axis, wheelR, wheelR, 12, p.wood * 0.6f);
        m.append(wheel);
    }
}

void teaTable(Mesh& m, const Box& b, const Palette& p)
{
    // A low table with four stools under a parasol.
    const float r = 0.5f * std::fmin(b.w(), b.d());
    const float top = b.h * 0.28f;
    m.box({b.cx() - r * 0.35f, top - 0.05f, b.cz() - r * 0.35f}, {b.cx() + r * 0.35f, top, b.cz() + r * 0.35f}, p.wood);
    m.box({b.cx() - 0.06f, 0.0f, b.cz() - 0.06f}, {b.cx() + 0.06f, top, b.cz() + 0.06f}, p.wood * 0.8f);
    for (int i = 0; i < 4; ++i) {
        const float a = kPi * 0.5f * float(i);
        const float x = b.cx() + std::cos(a) * r * 0.68f, z = b.cz() + std::sin(a) * r * 0.68f;
        m.frustum(x, z, 0.0f, top * 0.65f, r * 0.12f, r * 0.12f, 8, p.wood * 0.9f);
    }
    // The parasol pole runs to 85% of the height, and the accent canopy cone spans r from 80% of
    // the height to the top.
    m.frustum(b.cx(), b.cz(), top, b.h * 0.85f, 0.03f, 0.03f, 5, p.wood);
    m.frustum(b.cx(), b.cz(), b.h * 0.8f, b.h, r, 0.0f, 10, p.accent);
}

void paddy(Mesh& m, const Box& b, const Palette& p, bool ripe, bool far, Rng& rng)
{
    // Flooded field inside low earth bunds, the rice in rows.
    const float bund = std::fmin(0.45f, 0.06f * std::fmin(b.w(), b.d()));
    // Water to 15% of the height, then four earth bunds along the edges, 35% high.
    m.box({b.x0, 0.0f, b.z0}, {b.x1, b.h * 0.15f, b.z1}, p.water);
    m.box({b.x0, 0.0f, b.z0}, {b.x1, b.h * 0.35f, b.z0 + bund}, p.ground);
    m.box({b.x0, 0.0f, b.z1 - bund}, {b.x1, b.h * 0.35f, b.z1}, p.ground);
    m.box({b.x0, 0.0f, b.z0}, {b.x0 + bund, b.h * 0.35f, b.z1}, p.ground);
    m.box({b.x1 - bund, 0.0f, b.z0}, {b.x1, b.h * 0.35f, b.z1}, p.ground);
    const V3 rice = ripe ? rgb(0xC8A838) : rgb(0x5E9A3A);
    // The near version has 12 rice rows and the far one 3. Rows are spread along X between the
    // bunds, each filling 20% to 75% of its slot, and they stop 1.5 bund widths short of the Z
    // bunds.
    const int rows = far ? 3 : 12;
    for (int i = 0; i < rows; ++i) {
        const float t0 = (float(i) + 0.2f) / float(rows), t1 = (float(i) + 0.75f) / float(rows);
        const float x0 = b.x0 + bund + (b.w() - 2.0f * bund) * t0, x1 = b.x0 + bund + (b.w() - 2.0f * bund) * t1;
        m.box({x0, b.h * 0.1f, b.z0 + bund * 1.5f}, {x1, b.h * rng.range(0.85f, 1.0f), b.z1 - bund * 1.5f},
              rice * rng.range(0.88f, 1.1f));
    }
}

void channel(Mesh& m, const Box& b, const Palette& p, bool stoneBanks, bool corner)
{
    // Water between two banks along the long axis; a corner piece has banks on its two outer sides.
    const bool alongX = b.w() >= b.d();
    const V3 bank = stoneBanks ? p.stone : p.ground;
    const float bankW = 0.12f * std::fmin(b.w(), b.d());
    m.box({b.x0, 0.0f, b.z0}, {b.x1, b.h * 0.45f, b.z1}, p.water);
    // Corner piece: banks along the z0 edge and the x1 edge, plus a smaller post at the (x0, z1)
    // corner.
    if (corner) {
        m.box({b.x0, 0.0f, b.z0}, {b.x1, b.h, b.z0 + bankW}, bank);
        m.box({b.x1 - bankW, 0.0f, b.z0}, {b.x1, b.h, b.z1}, bank);
        m.box({b.x0, 0.0f, b.z1 - bankW * 0.6f}, {b.x0 + bankW * 0.6f, b.h * 0.8f, b.z1}, bank * 0.9f);
        return;
    }
    // Straight piece: banks along the two long edges.
    if (alongX) {
        m.box({b.x0, 0.0f, b.z0}, {b.x1, b.h, b.z0 + bankW}, bank);
        m.box({b.x0, 0.0f, b.z1 - bankW}, {b.x1, b.h, b.z1}, bank);
    } else {
        m.box({b.x0, 0.0f, b.z0}, {b.x0 + bankW, b.h, b.z1}, bank);
        m.box({b.x1 - bankW, 0.0f, b.z0}, {b.x1, b.h, b.z1}, bank);
    }
}

void archBridge(Mesh& m, const Box& b, const Palette& p, bool far)
{
    // A humped stone deck over an arch along the long axis, with parapets.
    const bool alongX = b.w() >= b.d();
    const int steps = far ? 4 : 9;
    const float deckTop = b.h * 0.75f;
    // The bridge is cut into slices along its length. The deck top follows a sine hump from 35% of
    // deckTop at the ends to deckTop in the middle.
    for (int i = 0; i < steps; ++i) {
        const float t0 = float(i) / float(steps), t1 = float(i + 1) / float(steps);
        const float tm = 0.5f * (t0 + t1);
        const float y = deckTop * (0.35f + 0.65f * std::sin(kPi * tm));
        // The soffit is a second sine hump lowered by 20% of deckTop and clamped at zero. The
        // first and last slices always reach the ground and act as abutments. For example, with 9
        // slices the middle slice runs from 0.6 to 1.0 of deckTop, while slice 0 spans 0 to about
        // 0.46.
        const float under = deckTop * 0.8f * std::sin(kPi * tm) - deckTop * 0.2f; // the arch's soffit
        const float y0 = std::fmax(0.0f, i == 0 || i == steps - 1 ? 0.0f : under);
        if (alongX) {
            const float x0 = b.x0 + b.w() * t0, x1 = b.x0 + b.w() * t1;
            m.box({x0, y0, b.z0}, {x1, y, b.z1}, p.stone * (0.92f + 0.04f * float(i % 2)));
            // Parapets 25 cm thick on both edges, each b.h - deckTop tall on top of its slice.
            m.box({x0, y, b.z0}, {x1, y + (b.h - deckTop), b.z0 + 0.25f}, p.stone * 0.85f);
            m.box({x0, y, b.z1 - 0.25f}, {x1, y + (b.h - deckTop), b.z1}, p.stone * 0.85f);
        } else {
            const float z0 = b.z0 + b.d() * t0, z1 = b.z0 + b.d() * t1;
            m.box({b.x0, y0, z0}, {b.x1, y, z1}, p.stone * (0.92f + 0.04f * float(i % 2)));
            m.box({b.x0, y, z0}, {b.x0 + 0.25f, y + (b.h - deckTop), z1}, p.stone * 0.85f);
            m.box({b.x1 - 0.25f, y, z0}, {b.x1, y + (b.h - deckTop), z1}, p.stone * 0.85f);
        }
    }
}

void hill(Mesh& m, const Box& b, const Palette& p, bool far, Rng& rng)
{
    // Rolling green hills: a broad displaced dome and two lower shoulders.
    const V3 green = p.leaf * 0.8f;
    // Records where this hill's vertices start, so the clamp below only touches vertices added
    // here.
    const size_t first = m.positions.size();
    // A main dome 0.64 of the width across, then two lower shoulders centred ±27% of the width to
    // the sides. All of them are centred on y = 0.
    m.sphere({b.cx(), 0.0f, b.cz()}, {b.w() * 0.32f, b.h, b.d() * 0.45f}, far ? 4 : 7, far ? 8 : 14, green, 0.08f, 7u);
    for (float side : {-1.0f, 1.0f}) {
        m.sphere({b.cx() + side * b.w() * 0.27f, 0.0f, b.cz() + rng.range(-0.1f, 0.1f) * b.d()},
                 {b.w() * 0.23f, b.h * 0.55f, b.d() * 0.4f}, far ? 3 : 5, far ? 6 : 10, green * 1.1f, 0.1f,
                 side > 0 ? 9u : 13u);
    }
    // Clamping y at 0 flattens every sphere's lower half onto the ground plane.
    for (size_t i = first; i < m.positions.size(); ++i) {
        m.positions[i].y = std::fmax(m.positions[i].y, 0.0f); // domes: the lower halves lie flat on the ground
    }
}

// A footprint much narrower than the height is a trunk's or a pole's collider.
bool spreadsPastFootprint(const Box& b) { return std::fmin(b.w(), b.d()) < b.h * 0.25f; }

void banner(Mesh& m, const Box& b, const Palette& p)
{
    // A stone plinth to 5% of the height and a pole to the top.
    const float r = 0.5f * std::fmin(b.w(), b.d());
    m.box({b.x0, 0.0f, b.z0}, {b.x1, b.h * 0.05f, b.z1}, p.stone);
    m.frustum(b.cx(), b.cz(), b.h * 0.05f, b.h, r * 0.35f, r * 0.25f, 6, p.wood);
    // The flag is 22% of the height wide and hangs toward +X between 45% and 95% of the height,
    // reaching past a thin footprint. It is drawn as two reversed quads so both faces show.
    const float flagW = b.h * 0.22f;
    const V3 a{b.cx(), b.h * 0.95f, b.cz()}, c{b.cx(), b.h * 0.45f, b.cz()};
    m.quad(c, c + V3{flagW, 0.1f, 0.0f}, a + V3{flagW, -0.1f, 0.0f}, a, p.accent);
    m.quad(a, a + V3{flagW, -0.1f, 0.0f}, c + V3{flagW, 0.1f, 0.0f}, c, p.accent * 0.85f);
}

} // namespace

// The first branch whose keywords match decides the shape, so earlier lists take priority. For
// example, "bamboo_fence" matches the fence list before the bamboo grove branch. "arch_bridge" is
// tested before both the gate list, which also contains "arch", and the deck list, which contains
// "bridge".
Mesh townModel(const std::string& name, const std::string& town, const Footprint& fp, bool far)
{
    const Palette p = paletteFor(town);
    // The seed comes from the name alone, so a prop with the same name in another town differs
    // only in colour.
    Rng rng(hashText(name));
    // The height is floored at 0.02, so zero or negative heights still give a mesh with some
    // thickness.
    const Box b{fp.minX, fp.maxX, fp.minZ, fp.maxZ, std::fmax(fp.height, 0.02f)};
    Mesh m;
    // Anything under 0.35 m high that no earlier branch claims is drawn as flat ground by the
    // branch further down.
    const bool thin = b.h < 0.35f;
    if (has(name, {"rice_paddy"})) {
        paddy(m, b, p, has(name, {"ripening"}), far, rng);
    } else if (has(name, {"moat_", "canal_"})) {
        channel(m, b, p, has(name, {"moat"}), has(name, {"corner"}));
    } else if (has(name, {"arch_bridge"})) {
        archBridge(m, b, p, far);
    } else if (has(name, {"_well"})) {
        well(m, b, p, far);
    } else if (has(name, {"jar_cluster", "jar_yard"})) {
        jars(m, b, p, rng);
    } else if (has(name, {"straw_stack"})) {
        haystack(m, b, p, far);
    } else if (has(name, {"_cart", "wagon"})) {
        // The load colour is darkened stone for names containing "ore", straw for "ox_", and the
        // accent colour otherwise.
        cart(m, b, p, has(name, {"ore"}) ? p.stone * 0.6f : has(name, {"ox_"}) ? rgb(0xC8A850) : p.accent);
    } else if (has(name, {"table_set"})) {
        teaTable(m, b, p);
    } else if (has(name, {"distant_hill"})) {
        hill(m, b, p, far, rng);
    } else if (has(name, {"pond", "pool", "lotus", "lagoon_segment", "creek_segment", "harbor_segment", "salt_pan",
                          "lagoon_mouth"})) {
        const V3 water = has(name, {"salt_pan"}) ? rgb(0xE8E4DC) : p.water;
        // Segments and thin pieces are a plain water slab. Other water pieces get a stone basin
        // with inset water, then either a central column for fountains and waterfalls or a ring of
        // flowering shrubs.
        if (thin || has(name, {"_segment"})) {
            flat(m, b, water, true, far, rng);
        } else {
            m.box({b.x0, 0.0f, b.z0}, {b.x1, b.h * 0.35f, b.z1}, p.stone);
            m.box({b.x0 + 0.3f, b.h * 0.35f, b.z0 + 0.3f}, {b.x1 - 0.3f, b.h * 0.4f, b.z1 - 0.3f}, water);
            if (has(name, {"fountain", "waterfall"})) {
                m.frustum(b.cx(), b.cz(), 0.0f, b.h, 0.4f, 0.2f, 8, p.stone);
            } else {
                shrubs(m, Box{b.x0 + 0.5f, b.x1 - 0.5f, b.z0 + 0.5f, b.z1 - 0.5f, b.h}, rgb(0x3E7A3A), 4, true, rng);
            }
        }
    } else if (has(name, {"_tile", "road", "rice_field", "terrace", "yard_tile", "rail_track", "garlic_bed",
                          "dragon_fruit_plot"}) ||
               thin) {
        // The ground colour falls back to the palette's ground colour. The keyword tests below are
        // checked in order, so "brick" wins over "cobble" if a name has both.
        V3 color = p.ground;
        if (has(name, {"brick"})) {
            color = rgb(0xA4553C);
        } else if (has(name, {"bluestone"})) {
            color = rgb(0x5C6670);
        } else if (has(name, {"flagstone", "cobble", "avenue"})) {
            color = p.stone;
        } else if (has(name, {"rice", "terrace", "garlic", "plot"})) {
            // The substring "ripe" also matches "ripening".
            color = has(name, {"ripe"}) ? rgb(0xC8A838) : rgb(0x5E8A3A);
        } else if (has(name, {"rail"})) {
            color = p.wood * 0.7f;
        }
        flat(m, b, color, false, far, rng);
    } else if (has(name, {"gate", "arch", "gatehouse", "portal", "cave_mouth"})) {
        gate(m, b, p, far);
    } else if (has(name, {"stupa", "pagoda"})) {
        tower(m, b, p, true, far);
    } else if (has(name, {"tower", "bastion", "headframe", "signal", "termite", "kiln"})) {
        tower(m, b, p, false, far);
    } else if (has(name, {"palisade", "bamboo_fence", "woven", "stake", "weir", "fence", "balustrade", "barrier",
                          "hedge", "windbreak", "wall", "rampart", "colonnade"})) {
        // A fence counts as wooden if it matches a wood word and not "stone". Hedges and
        // windbreaks are drawn as shrubs instead, with flowers only when the name contains
        // "cactus".
        const bool wooden = has(name, {"palisade", "bamboo", "woven", "stake", "weir", "windbreak", "hedge"}) &&
                            !has(name, {"stone"});
        if (has(name, {"hedge", "windbreak"})) {
            shrubs(m, b, p.leaf, 6, has(name, {"cactus"}), rng);
        } else {
            wallRun(m, b, p, wooden, far);
        }
    } else if (has(name, {"palm", "nipa"})) {
        tree(m, b, p, true, false, far, rng);
    } else if (has(name, {"casuarina", "juniper", "pine", "screw"})) {
        tree(m, b, p, false, true, far, rng);
    } else if (has(name, {"tree", "banyan"})) {
        tree(m, b, p, false, false, far, rng);
    } else if (has(name, {"bamboo"})) {
        bamboo(m, b, p, far, rng);
    } else if (has(name, {"shrub", "scrub", "grass", "tuft", "fern", "banana", "cactus", "planter", "thicket",
                          "trellis", "straw_rick"})) {
        const V3 color = has(name, {"golden", "straw", "savanna"}) ? rgb(0xC8A848) : p.leaf;
        shrubs(m, b, color, far ? 2 : 6, has(name, {"planter", "trellis", "frangipani"}), rng);
    } else if (has(name, {"rock", "boulder", "outcrop", "pinnacle", "karst", "cliff", "rubble", "heap", "riprap",
                          "mound", "tailings", "block_stack"})) {
        rocks(m, b, p, has(name, {"pinnacle"}), far, rng);
    } else if (has(name, {"boat", "junk", "sampan"})) {
        boat(m, b, p, has(name, {"junk", "fishing"}), has(name, {"basket"}));
        if (has(name, {"sampan"})) {
            // The woven half-barrel awning over the middle.
            const float r = 0.5f * std::fmin(b.w(), b.d());
            m.box({b.cx() - b.w() * 0.15f, b.h * 0.55f, b.cz() - r * 0.85f},
                  {b.cx() + b.w() * 0.15f, b.h, b.cz() + r * 0.85f}, rgb(0x9A7A48));
        }
    } else if (has(name, {"pier", "jetty", "bridge", "slipway", "landing", "boardwalk"})) {
        deck(m, b, p, has(name, {"bridge"}), far);
    } else if (has(name, {"lantern"})) {
        lantern(m, b, p);
    } else if (has(name, {"banner", "flag"}) && spreadsPastFootprint(b)) {
        banner(m, b, p);
    } else if (has(name, {"statue", "altar", "shrine", "drum", "dummy", "fossil", "skull", "vertebra", "banner",
                          "flag", "fountain"})) {
        statue(m, b, p, has(name, {"drum"}));
    } else if (has(name, {"stall", "tent", "shelter", "kitchen", "rack", "drying", "coop", "lift_net", "sluice",
                          "net_"})) {
        shelter(m, b, p, has(name, {"tent"}), rng);
    } else if (has(name, {"house", "hut", "cottage", "hall", "temple", "sanctum", "longhouse", "granary", "workshop",
                          "barracks", "shed", "sanctuary", "store"})) {
        // Temples, sanctums, halls, shrines and merchant buildings get the two-tier curved roof.
        // Stilt houses, granaries and longhouses are raised.
        house(m, b, p, has(name, {"temple", "sanctum", "hall", "pagoda", "shrine", "merchant"}),
              has(name, {"stilt", "granary", "longhouse"}), far);
    } else {
        // A name that matches no list becomes a block with crates.
        crates(m, b, p, rng);
    }
    V3 lo, hi;
    m.bounds(lo, hi);
    // If a thin footprint's mesh spills past it, as crowns and flags do, the mesh keeps its own
    // horizontal bounds and only the height is fitted. Otherwise the mesh is fitted to exactly the
    // footprint and b.h.
    if (spreadsPastFootprint(b) && (lo.x < fp.minX || hi.x > fp.maxX || lo.z < fp.minZ || hi.z > fp.maxZ)) {
        // Crowns and flags spread past a thin footprint; only the height is fitted.
        m.fitTo({lo.x, 0.0f, lo.z}, {hi.x, b.h, hi.z});
    } else {
        m.fitTo({fp.minX, 0.0f, fp.minZ}, {fp.maxX, b.h, fp.maxZ});
    }
    return m;
}

Mesh groundCoverTile(const std::string& surface, uint32_t variant, uint32_t color, float height)
{
    Mesh m;
    // The seed mixes the surface name with the variant, so different variants of the same surface
    // are laid out differently.
    Rng rng(hashText(surface) + variant * 977u);
    // A colour of 0 selects the built-in default. Heights under 0.02 are raised to 0.02.
    const V3 base = rgb(color != 0 ? color : 0x6A7A4A);
    const float h = std::fmax(height, 0.02f);
    // Up to 0.1 m high the tile is paving setts. From 0.75 m it is grass tufts, and in between it
    // is low bumps.
    const bool setts = h <= 0.1f;
    const bool tall = h >= 0.75f;
    // A whole town's ground is covered with these, so each stays near 300 vertices.
    if (setts) {
        // Paving setts in a loose grid over darker joints, tops only (their sides are a few centimetres);
        // variant 1 is more broken up.
        m.quad({-4.0f, 0.0f, 4.0f}, {4.0f, 0.0f, 4.0f}, {4.0f, 0.0f, -4.0f}, {-4.0f, 0.0f, -4.0f}, base * 0.6f);
        // An 8 by 8 grid of 1 m cells over the 8 m tile. Each sett is 0.88 m square with 6 cm
        // joints, and its height is 60% to 100% of h.
        for (int i = 0; i < 8; ++i) {
            for (int k = 0; k < 8; ++k) {
                // (i * 7 + k * 3) % 4 is zero exactly when i + k is a multiple of 4. Variant 1
                // therefore drops 16 of the 64 setts and keeps 48.
                if (variant == 1 && (i * 7 + k * 3) % 4 == 0) {
                    continue;
                }
                const float x = -4.0f + float(i), z = -4.0f + float(k), y = h * rng.range(0.6f, 1.0f);
                m.quad({x + 0.06f, y, z + 0.94f}, {x + 0.94f, y, z + 0.94f}, {x + 0.94f, y, z + 0.06f},
                       {x + 0.06f, y, z + 0.06f}, base * rng.range(0.8f, 1.15f));
            }
        }
    } else {
        // The tile gets 12 tufts or 16 bumps. Their positions stay within ±3.7 m, so they stay
        // inside the tile.
        const int count = tall ? 12 : 16;
        for (int i = 0; i < count; ++i) {
            const float x = rng.range(-3.7f, 3.7f), z = rng.range(-3.7f, 3.7f);
            const V3 c = base * rng.range(0.75f, 1.25f);
            if (tall) {
                // A tuft: three crossed blades.
                const float bh = h * rng.range(0.5f, 1.0f);
                for (int blade = 0; blade < 3; ++blade) {
                    // The three blades of a tuft are 60 degrees apart plus up to 0.5 rad of
                    // jitter. Each blade is two reversed quads and narrows to 20% of its base
                    // width at the top.
                    const float a = float(blade) * kPi / 3.0f + rng.range(0.0f, 0.5f);
                    const V3 d{std::cos(a) * 0.18f, 0.0f, std::sin(a) * 0.18f};
                    const V3 lean{rng.range(-0.1f, 0.1f), 0.0f, rng.range(-0.1f, 0.1f)};
                    const V3 p0 = V3{x, 0.0f, z} - d, p1 = V3{x, 0.0f, z} + d;
                    m.quad(p0, p1, V3{x, bh, z} + lean + d * 0.2f, V3{x, bh, z} + lean - d * 0.2f, c);
                    m.quad(V3{x, bh, z} + lean - d * 0.2f, V3{x, bh, z} + lean + d * 0.2f, p1, p0, c * 0.9f);
                }
            } else {
                const float r = rng.range(0.2f, 0.45f);
                m.sphere({x, 0.0f, z}, {r, h * rng.range(0.4f, 1.0f), r * rng.range(0.7f, 1.3f)}, 2, 5, c, 0.2f,
                         uint32_t(i));
            }
        }
    }
    // The tile always ends up fitted to 8 by 8 metres and h high.
    m.fitTo({-4.0f, 0.0f, -4.0f}, {4.0f, h, 4.0f});
    return m;
}

namespace {

V3 tierColor(uint32_t tier)
{
    // Only five colours, picked by modulo. itemModel passes tier = index % 8, so tiers 5 to 7
    // reuse the colours of tiers 0 to 2.
    static const uint32_t colors[5] = {0xE8E8E8, 0x3A78D8, 0x3AAA4A, 0x9A4AD8, 0xE8B830};
    return rgb(colors[tier % 5]);
}

void sword(Mesh& m, float length, V3 blade, V3 hilt)
{
    // The sword stands along +Y from the origin: grip to 22% of the length, guard from 22% to 25%,
    // blade to the full length, and a point 6% beyond.
    m.box({-0.015f, length * 0.25f, -0.004f}, {0.015f, length, 0.004f}, blade);
    m.frustum(0.0f, 0.0f, length, length * 1.06f, 0.015f, 0.0f, 4, blade);
    m.box({-0.06f, length * 0.22f, -0.015f}, {0.06f, length * 0.25f, 0.015f}, hilt);
    m.frustum(0.0f, 0.0f, 0.0f, length * 0.22f, 0.014f, 0.014f, 6, hilt * 0.7f);
}

void bow(Mesh& m, float height, V3 color)
{
    // Limbs curving back from the grip at the origin, the string straight between the tips.
    const int segments = 8;
    V3 previous{};
    for (int i = -segments; i <= segments; ++i) {
        const float t = float(i) / float(segments);
        const V3 p{0.0f, t * height * 0.5f, -0.12f * height * t * t};
        if (i > -segments) {
            m.tube(previous, p, 0.012f, 0.012f, 5, color);
        }
        previous = p;
    }
    // The string runs between the two tips, where t² = 1 puts both at z = -0.12 * height.
    m.tube({0.0f, -height * 0.5f, -0.12f * height}, {0.0f, height * 0.5f, -0.12f * height}, 0.002f, 0.002f, 3,
           rgb(0xE8E0D0));
    m.box({-0.018f, -0.06f, -0.018f}, {0.018f, 0.06f, 0.018f}, color * 0.6f);
}

void arrow(Mesh& m, float length, V3 head, V3 fletch)
{
    // Along +Z, nock at the origin.
    m.tube({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, length * 0.9f}, 0.006f, 0.006f, 5, rgb(0x9A7A50));
    m.tube({0.0f, 0.0f, length * 0.9f}, {0.0f, 0.0f, length}, 0.016f, 0.0f, 5, head);
    m.quad({0.0f, 0.0f, 0.02f}, {0.0f, 0.0f, 0.12f}, {0.0f, 0.025f, 0.1f}, {0.0f, 0.025f, 0.03f}, fletch);
    m.quad({0.0f, 0.025f, 0.03f}, {0.0f, 0.025f, 0.1f}, {0.0f, 0.0f, 0.12f}, {0.0f, 0.0f, 0.02f}, fletch);
    m.quad({0.0f, 0.0f, 0.02f}, {0.025f, 0.0f, 0.03f}, {0.025f, 0.0f, 0.1f}, {0.0f, 0.0f, 0.12f}, fletch);
    m.quad({0.0f, 0.0f, 0.12f}, {0.025f, 0.0f, 0.1f}, {0.025f, 0.0f, 0.03f}, {0.0f, 0.0f, 0.02f}, fletch);
}

void wing(Mesh& m, float side)
{
    // Feathers fanning out from the root at the origin, in the XY plane, to +X for side 1.
    for (int f = 0; f < 7; ++f) {
        const float a = 0.25f + 0.17f * float(f);
        const float len = 0.55f + 0.1f * float(f % 3) + 0.06f * float(f);
        const V3 dir{side * std::cos(a), std::sin(a) - 0.15f * float(f) / 6.0f * 2.0f, -0.04f * float(f)};
        // n is perpendicular to the feather within its XY plane, making a diamond 0.14 wide at
        // mid-length. Each diamond is written twice with reversed winding.
        const V3 n = normalize(V3{-dir.y, dir.x, 0.0f}) * 0.07f;
        const V3 c = rgb(0xF4F4FA) * (0.9f + 0.015f * float(f));
        const V3 tip = dir * len;
        m.quad({0, 0, 0}, tip * 0.5f + n, tip, tip * 0.5f - n, c);
        m.quad(tip * 0.5f - n, tip, tip * 0.5f + n, {0, 0, 0}, c * 0.9f);
    }
}

} // namespace

Mesh gearModel(const std::string& group)
{
    Mesh m;
    // Anything other than "bow" or "arrow" becomes a wing. Only "wing_left" faces +X; every other
    // name, unknown ones included, gets the -X wing.
    if (group == "bow") {
        bow(m, 1.3f, rgb(0x6A4428));
    } else if (group == "arrow") {
        arrow(m, 0.75f, rgb(0xB8B8C0), rgb(0xC83A2A));
    } else {
        wing(m, group == "wing_left" ? 1.0f : -1.0f);
    }
    return m;
}

Mesh itemModel(const std::string& group, const std::string& name, uint32_t index)
{
    Mesh m;
    // The name-seeded Rng only affects the campfire stones.
    Rng rng(hashText(name));
    if (group == "weapon") {
        const V3 steel = rgb(0xC8CCD4);
        // Weapon index 1 is a spear. Index 0 is a 0.9 m sword with a red hilt, and any other index
        // a 1.05 m sword with a blue hilt.
        if (index == 1) { // spear
            m.tube({0, 0, 0}, {0, 1.9f, 0}, 0.018f, 0.018f, 6, rgb(0x5A3A22));
            m.tube({0, 1.9f, 0}, {0, 2.2f, 0}, 0.04f, 0.0f, 4, steel);
        } else {
            sword(m, index == 0 ? 0.9f : 1.05f, steel, index == 0 ? rgb(0x8A2A20) : rgb(0x2A3A8A));
        }
    } else if (group == "meat") {
        // Index 2 is a redder cut with a fat cap. Every meat gets a bone sticking out along +X.
        const V3 meat = index == 2 ? rgb(0xB8484A) : rgb(0xC87850);
        m.sphere({0.0f, 0.05f, 0.0f}, {0.07f, 0.045f, 0.05f}, 4, 8, meat);
        m.tube({0.05f, 0.04f, 0.0f}, {0.13f, 0.05f, 0.0f}, 0.012f, 0.01f, 5, rgb(0xF0E8D8));
        if (index == 2) {
            m.box({-0.06f, 0.08f, -0.02f}, {0.04f, 0.095f, 0.03f}, rgb(0xF0D8D0)); // fat cap
        }
    } else if (group == "equipment") {
        // The equipment index packs kind * 8 + tier. For example, index 19 is kind 2, a hat, at
        // tier 3. Kinds 5 and above are all pendants.
        const uint32_t kind = index / 8, tier = index % 8;
        const V3 c = tierColor(tier);
        switch (kind) {
        case 0:
            sword(m, 0.28f, rgb(0xC8CCD4), c);
            break;
        case 1:
            bow(m, 0.3f, c * 0.8f);
            break;
        case 2: // hat: a wide conical hat
            m.frustum(0.0f, 0.0f, 0.0f, 0.08f, 0.14f, 0.0f, 12, c);
            m.frustum(0.0f, 0.0f, -0.005f, 0.0f, 0.14f, 0.14f, 12, c * 0.8f);
            break;
        case 3: // outfit: a folded robe
            m.box({-0.1f, 0.0f, -0.08f}, {0.1f, 0.05f, 0.08f}, c);
            m.box({-0.08f, 0.05f, -0.06f}, {0.08f, 0.07f, 0.06f}, c * 0.8f);
            break;
        case 4: // cape: a draped sheet
            m.box({-0.11f, 0.0f, -0.09f}, {0.11f, 0.02f, 0.09f}, c);
            m.frustum(0.0f, -0.07f, 0.02f, 0.05f, 0.06f, 0.03f, 8, c * 0.85f);
            break;
        default: // jade pendant: a disc on a cord
            // The jade brightness rises by 0.1 per tier, from 0.7 at tier 0 to 1.4 at tier 7.
            m.frustum(0.0f, 0.0f, 0.0f, 0.02f, 0.06f, 0.06f, 12, rgb(0x4AB07A) * (0.7f + 0.1f * float(tier)));
            m.tube({0.0f, 0.02f, -0.05f}, {0.0f, 0.02f, -0.14f}, 0.006f, 0.006f, 4, c);
            break;
        }
    } else if (group == "resource") {
        // Index 0, and any index above 6, gives the loot pouch.
        switch (index) {
        case 1: // coconut
            m.sphere({0, 0.07f, 0}, {0.07f, 0.07f, 0.07f}, 5, 8, rgb(0x6A4A2A), 0.05f, 1);
            break;
        case 2: // wood
            for (int i = 0; i < 3; ++i) {
                const float z = -0.05f + 0.05f * float(i);
                m.tube({-0.12f, 0.03f + 0.04f * float(i % 2), z}, {0.12f, 0.03f + 0.04f * float(i % 2), z}, 0.025f,
                       0.025f, 6, rgb(0x7A5434));
            }
            break;
        case 3: // shell
            m.sphere({0, 0.03f, 0}, {0.07f, 0.03f, 0.06f}, 3, 10, rgb(0xF0D8C8), 0.1f, 2);
            break;
        case 4: // stone
            m.sphere({0, 0.05f, 0}, {0.08f, 0.05f, 0.07f}, 4, 7, rgb(0x8A8A84), 0.2f, 3);
            break;
        case 5: // trunk
            m.tube({-0.16f, 0.05f, 0.0f}, {0.16f, 0.05f, 0.0f}, 0.05f, 0.045f, 8, rgb(0x6A4A30));
            break;
        case 6: // leaf
            m.quad({-0.1f, 0.01f, 0.0f}, {0.0f, 0.01f, -0.04f}, {0.1f, 0.01f, 0.0f}, {0.0f, 0.01f, 0.04f},
                   rgb(0x4A8A3A));
            m.quad({0.0f, 0.01f, 0.04f}, {0.1f, 0.01f, 0.0f}, {0.0f, 0.01f, -0.04f}, {-0.1f, 0.01f, 0.0f},
                   rgb(0x3E7A32));
            break;
        default: // loot pouch
            m.sphere({0, 0.06f, 0}, {0.08f, 0.06f, 0.07f}, 4, 8, rgb(0x8A6A3A));
            m.frustum(0.0f, 0.0f, 0.1f, 0.14f, 0.025f, 0.04f, 6, rgb(0x7A5A2A));
            m.tube({-0.03f, 0.11f, 0.0f}, {0.03f, 0.11f, 0.0f}, 0.008f, 0.008f, 4, rgb(0xD8B040));
            break;
        }
    } else if (group == "storage_chest") {
        // A banded wooden chest about 1.2 m wide, its lock on the front (+Z).
        m.box({-0.6f, 0.0f, -0.4f}, {0.6f, 0.55f, 0.4f}, rgb(0x7A5030));
        m.box({-0.62f, 0.55f, -0.42f}, {0.62f, 0.8f, 0.42f}, rgb(0x8A6038));
        // Two metal bands wrap the chest 0.45 m either side of centre, slightly larger than the
        // body so they show.
        for (const float x : {-0.45f, 0.45f}) {
            m.box({x - 0.05f, -0.01f, -0.43f}, {x + 0.05f, 0.82f, 0.43f}, rgb(0xB08A3A));
        }
        m.box({-0.08f, 0.42f, 0.42f}, {0.08f, 0.64f, 0.46f}, rgb(0xE0C040));
    } else { // campfire
        // Any unmatched group is a campfire: eight stones on a 0.55 m ring, four logs crossing the
        // centre at 45 degree steps, and two flame cones.
        for (int i = 0; i < 8; ++i) {
            const float a = 2.0f * kPi * float(i) / 8.0f;
            m.sphere({std::cos(a) * 0.55f, 0.08f, std::sin(a) * 0.55f}, {0.14f, 0.1f, 0.12f}, 3, 6,
                     rgb(0x7A7670) * rng.range(0.8f, 1.1f), 0.2f, uint32_t(i));
        }
        for (int i = 0; i < 4; ++i) {
            const float a = kPi * 0.25f * float(i);
            const V3 d{std::cos(a) * 0.4f, 0.0f, std::sin(a) * 0.4f};
            m.tube(d * -1.0f + V3{0, 0.06f, 0}, d + V3{0, 0.06f, 0}, 0.05f, 0.05f, 6, rgb(0x5A3A22));
        }
        m.frustum(0.0f, 0.0f, 0.05f, 0.7f, 0.25f, 0.0f, 7, rgb(0xF08A2A));
        m.frustum(0.05f, 0.03f, 0.05f, 0.45f, 0.15f, 0.0f, 6, rgb(0xF8D040));
    }
    return m;
}

namespace {

std::string toObj(const Mesh& m, const char* name)
{
    // OBJ text: an object line, then all positions, then all normals, then the faces.
    std::string out = "# generated stand-in model\no ";
    out += name;
    out += '\n';
    // 160 chars is plenty for one line with three %.4f coordinates, or a face line with six 32-bit
    // indices.
    char line[160];
    for (size_t i = 0; i < m.positions.size(); ++i) {
        const V3& p = m.positions[i];
        std::snprintf(line, sizeof(line), "v %.4f %.4f %.4f\n", double(p.x), double(p.y), double(p.z));
        out += line;
    }
    for (const V3& n : m.normals) {
        std::snprintf(line, sizeof(line), "vn %.4f %.4f %.4f\n", double(n.x), double(n.y), double(n.z));
        out += line;
    }
    // OBJ indices start at 1, hence the + 1. Each face uses the same index for position and
    // normal, so the normals must be listed in the same order as the positions. Any trailing
    // indices that don't make up a full triangle are skipped.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const uint32_t a = m.indices[i] + 1, b = m.indices[i + 1] + 1, c = m.indices[i + 2] + 1;
        std::snprintf(line, sizeof(line), "f %u//%u %u//%u %u//%u\n", a, a, b, b, c, c);
        out += line;
    }
    return out;
}

} // namespace

std::string objModel(const std::string& group, const std::string& name)
{
    Mesh m;
    if (group == "rock_mountain") {
        // A craggy hill about 20 m across with a darker cave mouth on its front.
        m.sphere({0.0f, 0.0f, 0.0f}, {20.0f, 24.0f, 18.0f}, 10, 16, rgb(0x8A8478), 0.12f, 17);
        m.sphere({8.0f, 4.0f, -6.0f}, {10.0f, 14.0f, 9.0f}, 6, 10, rgb(0x7A746A), 0.15f, 18);
        m.sphere({-9.0f, 2.0f, 4.0f}, {8.0f, 10.0f, 8.0f}, 6, 10, rgb(0x7A746A), 0.15f, 19);
        // Keep only what stands above the ground.
        for (V3& p : m.positions) {
            p.y = std::fmax(p.y, 0.0f);
        }
        m.box({-3.0f, 0.0f, 16.5f}, {3.0f, 5.0f, 18.5f}, rgb(0x201C18));
    } else if (group == "custom_arrow") {
        static const uint32_t heads[4] = {0x60D0FF, 0x9AF0F0, 0xC0C0C8, 0xE0E0F0};
        // The head colour is chosen by the name's length modulo 4. For example, "arrow_sword" has
        // 11 characters, so it takes heads[3]. That name also gets a 1.0 m arrow instead of 0.8 m.
        arrow(m, name == "arrow_sword" ? 1.0f : 0.8f, rgb(heads[name.size() % 4]), rgb(0xF0E060));
    } else {
        // HUD icon meshes, about one unit across.
        if (name == "mission_book") {
            m.box({-0.5f, -0.1f, -0.35f}, {0.5f, 0.1f, 0.35f}, rgb(0x8A3A2A));
            m.box({-0.46f, -0.08f, -0.33f}, {0.48f, 0.08f, 0.33f}, rgb(0xF0E8D0));
        } else if (name == "mission_exclamation") {
            m.box({-0.1f, -0.1f, -0.1f}, {0.1f, 0.6f, 0.1f}, rgb(0xF0C030));
            m.box({-0.1f, -0.5f, -0.1f}, {0.1f, -0.3f, 0.1f}, rgb(0xF0C030));
        } else if (name == "fire") {
            m.frustum(0.0f, 0.0f, -0.5f, 0.5f, 0.35f, 0.0f, 8, rgb(0xF08A2A));
            m.frustum(0.0f, 0.0f, -0.5f, 0.2f, 0.2f, 0.0f, 6, rgb(0xF8D040));
        } else if (name == "chest") {
            m.box({-0.5f, -0.35f, -0.3f}, {0.5f, 0.15f, 0.3f}, rgb(0x7A5030));
            m.box({-0.5f, 0.15f, -0.3f}, {0.5f, 0.35f, 0.3f}, rgb(0x8A6038));
            m.box({-0.08f, -0.05f, 0.3f}, {0.08f, 0.2f, 0.33f}, rgb(0xE0C040));
        } else { // silver tael: a boat-shaped ingot
            m.sphere({0.0f, 0.0f, 0.0f}, {0.5f, 0.2f, 0.3f}, 4, 10, rgb(0xD8DCE0));
            m.sphere({0.0f, 0.15f, 0.0f}, {0.2f, 0.15f, 0.18f}, 4, 8, rgb(0xE8ECF0));
        }
    }
    // The name passed to toObj becomes the OBJ object name.
    return toObj(m, name.c_str());
}

} // namespace vendrel::tools::assetgen
