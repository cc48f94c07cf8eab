#pragma once

// Triangle meshes built from simple solids, with one colour and (for skinned models) one joint per
// vertex.

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vendrel::tools::assetgen {

struct V3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 normalize(V3 v)
{
    const float l = std::sqrt(dot(v, v));
    return l > 0.0f ? v * (1.0f / l) : V3{0.0f, 1.0f, 0.0f};
}
inline V3 lerp(V3 a, V3 b, float t) { return a + (b - a) * t; }

// sRGB 0xRRGGBB to linear-ish floats the vertex colours carry (kept in display space: the renderer
// multiplies them with the white fallback texture).
inline V3 rgb(uint32_t hex)
{
    return {float((hex >> 16) & 0xff) / 255.0f, float((hex >> 8) & 0xff) / 255.0f, float(hex & 0xff) / 255.0f};
}

struct Mesh {
    std::vector<V3> positions;
    std::vector<V3> normals;
    std::vector<V3> colors;
    std::vector<uint8_t> joints; // one per vertex when skinned
    std::vector<uint32_t> indices;

    uint8_t joint = 0; // joint given to vertices added next

    uint32_t vertex(V3 p, V3 n, V3 c)
    {
        positions.push_back(p);
        normals.push_back(n);
        colors.push_back(c);
        joints.push_back(joint);
        return uint32_t(positions.size() - 1);
    }
    void triangle(uint32_t a, uint32_t b, uint32_t c)
    {
        indices.insert(indices.end(), {a, b, c});
    }
    // A flat quad a-b-c-d counter-clockwise seen from the front.
    void quad(V3 a, V3 b, V3 c, V3 d, V3 color)
    {
        const V3 n = normalize(cross(b - a, c - a));
        const uint32_t i = vertex(a, n, color);
        vertex(b, n, color);
        vertex(c, n, color);
        vertex(d, n, color);
        triangle(i, i + 1, i + 2);
        triangle(i, i + 2, i + 3);
    }
    void flatTriangle(V3 a, V3 b, V3 c, V3 color)
    {
        const V3 n = normalize(cross(b - a, c - a));
        const uint32_t i = vertex(a, n, color);
        vertex(b, n, color);
        vertex(c, n, color);
        triangle(i, i + 1, i + 2);
    }
    void append(const Mesh& other)
    {
        const uint32_t base = uint32_t(positions.size());
        positions.insert(positions.end(), other.positions.begin(), other.positions.end());
        normals.insert(normals.end(), other.normals.begin(), other.normals.end());
        colors.insert(colors.end(), other.colors.begin(), other.colors.end());
        joints.insert(joints.end(), other.joints.begin(), other.joints.end());
        for (uint32_t i : other.indices) {
            indices.push_back(base + i);
        }
    }
    void bounds(V3& lo, V3& hi) const
    {
        lo = {1e30f, 1e30f, 1e30f};
        hi = {-1e30f, -1e30f, -1e30f};
        for (const V3& p : positions) {
            lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
            hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
        }
    }
    // Maps the mesh's box onto [lo, hi] on each axis (a flat axis keeps its place).
    void fitTo(V3 lo, V3 hi);
    void translate(V3 d)
    {
        for (V3& p : positions) {
            p = p + d;
        }
    }

    // Solids. Axis-aligned box from lo to hi.
    void box(V3 lo, V3 hi, V3 color);
    // Box of half sizes `half` around `center`, turned by `yaw` radians about Y.
    void orientedBox(V3 center, V3 half, float yaw, V3 color);
    // Upright cylinder / frustum from y0 to y1 around (x, z), `sides` facets, radii r0 (bottom), r1 (top).
    void frustum(float x, float z, float y0, float y1, float r0, float r1, int sides, V3 color, bool caps = true);
    // Cylinder between two arbitrary points.
    void tube(V3 a, V3 b, float r0, float r1, int sides, V3 color);
    // Low-polygon sphere (rings x segments) scaled by `radii`; displacement 0 gives a smooth ellipsoid.
    void sphere(V3 center, V3 radii, int rings, int segments, V3 color, float displacement = 0.0f,
                uint32_t seed = 0);
    // Gable roof over x0..x1, z0..z1 from eaves height y0 to ridge y1, ridge along X.
    void gableRoof(float x0, float x1, float z0, float z1, float y0, float y1, V3 color);
    // Four-sided pyramid roof.
    void hipRoof(float x0, float x1, float z0, float z1, float y0, float y1, V3 color);
};

} // namespace vendrel::tools::assetgen
