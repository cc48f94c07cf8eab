/*
 * Implements Mesh's solid builders. Each one appends vertices through vertex, quad or
 * flatTriangle, so every vertex takes the mesh's current joint, and then adds indices counted from
 * positions.size() read before the appends. Round solids (frustum, tube, sphere) emit an extra
 * seam column at angle 2π, so the last facet has its own vertices. fitTo rescales an already built
 * mesh into a target box and corrects its normals. sphere can jitter radii with a hash of seed,
 * ring and segment, so the same arguments give the same mesh.
 */
#include "tools/assetgen/Mesh.h"

namespace vendrel::tools::assetgen {

namespace {

constexpr float kPi = 3.14159265358979f;

// Alternating xor-shift and multiply steps spread the input bits over the result; this gives
// sphere displacement a repeatable pseudo-random value.
uint32_t hash32(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

} // namespace

void Mesh::fitTo(V3 lo, V3 hi)
{
    // On an empty mesh bounds leaves lo above hi, so every span is negative, each axis counts as
    // flat and nothing moves.
    V3 a, b;
    bounds(a, b);
    // Linear remap of v from a0..a1 to b0..b1; a span of 1e-6 or less returns v unchanged.
    // Example: v=1 in 0..2 mapped to 10..20 gives 15.
    auto map = [](float v, float a0, float a1, float b0, float b1) {
        return a1 - a0 > 1e-6f ? b0 + (v - a0) / (a1 - a0) * (b1 - b0) : v;
    };
    // Per-axis stretch factor (target span over source span, 1 on a flat axis); only the normals
    // use it.
    const V3 scale{b.x - a.x > 1e-6f ? (hi.x - lo.x) / (b.x - a.x) : 1.0f,
                   b.y - a.y > 1e-6f ? (hi.y - lo.y) / (b.y - a.y) : 1.0f,
                   b.z - a.z > 1e-6f ? (hi.z - lo.z) / (b.z - a.z) : 1.0f};
    for (V3& p : positions) {
        p = {map(p.x, a.x, b.x, lo.x, hi.x), map(p.y, a.y, b.y, lo.y, hi.y), map(p.z, a.z, b.z, lo.z, hi.z)};
    }
    // Normals follow the inverse transpose of the scale.
    for (V3& n : normals) {
        // Example: doubling x turns normal (1,1,0)/√2 into (0.5,1,0)/√2 before renormalising,
        // tilting it toward y as a stretched slope should.
        n = normalize({n.x / scale.x, n.y / scale.y, n.z / scale.z});
    }
}

void Mesh::box(V3 lo, V3 hi, V3 color)
{
    // p[0..3] go round the lo.z face and p[4..7] round the hi.z face in the same order. Each quad
    // lists corners so that quad's cross product points outward.
    const V3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                     {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    // +Z, -Z and +Y faces get the full colour; +X, -X and -Y get it scaled by 0.9, so adjacent
    // faces differ under flat vertex colour.
    const V3 shade = color * 0.9f;
    quad(p[4], p[5], p[6], p[7], color); // +Z
    quad(p[1], p[0], p[3], p[2], color); // -Z
    quad(p[5], p[1], p[2], p[6], shade); // +X
    quad(p[0], p[4], p[7], p[3], shade); // -X
    quad(p[7], p[6], p[2], p[3], color); // +Y
    quad(p[0], p[1], p[5], p[4], shade); // -Y
}

void Mesh::orientedBox(V3 center, V3 half, float yaw, V3 color)
{
    // Recording the first new index limits the rotation to this box; vertices from earlier solids
    // stay put.
    const uint32_t first = uint32_t(positions.size());
    // Built around the origin, so the yaw turns it about its own centre before the shift to
    // center.
    box(half * -1.0f, half, color);
    const float c = std::cos(yaw), s = std::sin(yaw);
    for (uint32_t i = first; i < positions.size(); ++i) {
        const V3 p = positions[i];
        // Rotation about Y: yaw=π/2 sends (1,0,0) to (0,0,-1). Normals get the same rotation
        // without the translation.
        positions[i] = V3{c * p.x + s * p.z, p.y, -s * p.x + c * p.z} + center;
        const V3 n = normals[i];
        normals[i] = {c * n.x + s * n.z, n.y, -s * n.x + c * n.z};
    }
}

void Mesh::frustum(float x, float z, float y0, float y1, float r0, float r1, int sides, V3 color, bool caps)
{
    // slope is the radius lost per unit of height, used as the normal's y part. Example: r0=1,
    // r1=0, height 2 gives slope 0.5, so cone sides face partly upward. fmax keeps a zero or
    // negative height from dividing by zero.
    const float slope = (r0 - r1) / std::fmax(y1 - y0, 1e-4f);
    const uint32_t ring = uint32_t(positions.size());
    // sides+1 steps, each pushing bottom then top. The last step repeats angle 0 as a seam, and
    // step i's bottom vertex is ring+2i.
    for (int i = 0; i <= sides; ++i) {
        const float a = 2.0f * kPi * float(i) / float(sides);
        const float c = std::cos(a), s = std::sin(a);
        const V3 n = normalize({c, slope, s});
        vertex({x + r0 * c, y0, z + r0 * s}, n, color);
        vertex({x + r1 * c, y1, z + r1 * s}, n, color);
    }
    for (int i = 0; i < sides; ++i) {
        const uint32_t a = ring + uint32_t(2 * i);
        // a and a+2 are bottom vertices at steps i and i+1; a+1 and a+3 are the matching top
        // vertices.
        triangle(a, a + 1, a + 3);
        triangle(a, a + 3, a + 2);
    }
    if (!caps) {
        return;
    }
    for (int end = 0; end < 2; ++end) {
        const float r = end == 0 ? r0 : r1;
        // A radius near zero (a cone tip) gets no cap.
        if (r <= 1e-4f) {
            continue;
        }
        const float y = end == 0 ? y0 : y1;
        const V3 n{0.0f, end == 0 ? -1.0f : 1.0f, 0.0f};
        // The centre vertex is followed by sides+1 rim vertices, so rim vertex i sits at
        // centre+1+i.
        const uint32_t centre = vertex({x, y, z}, n, color);
        for (int i = 0; i <= sides; ++i) {
            const float a = 2.0f * kPi * float(i) / float(sides);
            vertex({x + r * std::cos(a), y, z + r * std::sin(a)}, n, color);
        }
        for (int i = 0; i < sides; ++i) {
            // The two caps use opposite windings, so the bottom faces -Y and the top faces +Y,
            // matching n.
            if (end == 0) {
                triangle(centre, centre + 1 + uint32_t(i), centre + 2 + uint32_t(i));
            } else {
                triangle(centre, centre + 2 + uint32_t(i), centre + 1 + uint32_t(i));
            }
        }
    }
}

void Mesh::tube(V3 a, V3 b, float r0, float r1, int sides, V3 color)
{
    // If a equals b, normalize yields (0,1,0). The helper is never nearly parallel to the axis, so
    // the cross product cannot vanish, and u, v and axis form an orthonormal frame.
    const V3 axis = normalize(b - a);
    const V3 helper = std::fabs(axis.y) < 0.9f ? V3{0.0f, 1.0f, 0.0f} : V3{1.0f, 0.0f, 0.0f};
    const V3 u = normalize(cross(axis, helper));
    const V3 v = cross(u, axis);
    const uint32_t ring = uint32_t(positions.size());
    for (int i = 0; i <= sides; ++i) {
        const float t = 2.0f * kPi * float(i) / float(sides);
        // Normals are purely radial; unlike frustum, a taper between r0 and r1 does not tilt them.
        const V3 dir = u * std::cos(t) + v * std::sin(t);
        vertex(a + dir * r0, dir, color);
        vertex(b + dir * r1, dir, color);
    }
    for (int i = 0; i < sides; ++i) {
        // Same strip layout as frustum: k and k+2 are at end a, k+1 and k+3 at end b.
        const uint32_t k = ring + uint32_t(2 * i);
        triangle(k, k + 1, k + 3);
        triangle(k, k + 3, k + 2);
    }
}

void Mesh::sphere(V3 center, V3 radii, int rings, int segments, V3 color, float displacement, uint32_t seed)
{
    const uint32_t first = uint32_t(positions.size());
    for (int r = 0; r <= rings; ++r) {
        const float phi = kPi * float(r) / float(rings);
        for (int s = 0; s <= segments; ++s) {
            // s % segments gives the seam column angle 0 and the same hash key, so displaced seam
            // vertices coincide with the first column.
            const float theta = 2.0f * kPi * float(s % segments) / float(segments);
            V3 d{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            float k = 1.0f;
            // Pole rings are never displaced, so all vertices of each pole stay at one point.
            if (displacement > 0.0f && r > 0 && r < rings) {
                const uint32_t h = hash32(seed * 7919u + uint32_t(r) * 131u + uint32_t(s % segments));
                // The low 16 bits become 0..1, then are centred and doubled, so k lies in
                // 1±displacement; displacement 0.2 gives 0.8..1.2.
                k += displacement * (float(h & 0xffff) / 65535.0f - 0.5f) * 2.0f;
            }
            const V3 p{center.x + d.x * radii.x * k, center.y + d.y * radii.y * k, center.z + d.z * radii.z * k};
            // The ellipsoid normal comes from the undisplaced direction, so a bumpy sphere keeps
            // smooth shading.
            vertex(p, normalize({d.x / radii.x, d.y / radii.y, d.z / radii.z}), color);
        }
    }
    // Vertices per ring, including the seam column.
    const uint32_t stride = uint32_t(segments + 1);
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = first + uint32_t(r) * stride + uint32_t(s);
            const uint32_t b = a + stride;
            // At r=0, a and a+1 are both at the north pole, and at r=rings-1, b and b+1 are both
            // at the south pole; skipping those triangles avoids zero-area faces.
            if (r != 0) {
                triangle(a, a + 1, b);
            }
            if (r != rings - 1) {
                triangle(a + 1, b + 1, b);
            }
        }
    }
}

void Mesh::gableRoof(float x0, float x1, float z0, float z1, float y0, float y1, V3 color)
{
    // The ridge runs along X at mid-depth.
    const float zm = 0.5f * (z0 + z1);
    // Two sloped faces rise from the z1 eave and the z0 eave to the ridge.
    quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, zm}, {x0, y1, zm}, color);
    quad({x1, y0, z0}, {x0, y0, z0}, {x0, y1, zm}, {x1, y1, zm}, color);
    const V3 gable = color * 0.85f;
    // Gable-end triangles close the x1 and x0 ends in a darker shade; the soffit quad faces down
    // under the roof.
    flatTriangle({x1, y0, z1}, {x1, y0, z0}, {x1, y1, zm}, gable);
    flatTriangle({x0, y0, z0}, {x0, y0, z1}, {x0, y1, zm}, gable);
    quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, gable); // soffit
}

void Mesh::hipRoof(float x0, float x1, float z0, float z1, float y0, float y1, V3 color)
{
    // All four triangles meet at the centre apex. The ±Z faces keep full colour, the ±X faces get
    // 0.9, and the downward base quad gets 0.8.
    const V3 apex{0.5f * (x0 + x1), y1, 0.5f * (z0 + z1)};
    flatTriangle({x0, y0, z1}, {x1, y0, z1}, apex, color);
    flatTriangle({x1, y0, z1}, {x1, y0, z0}, apex, color * 0.9f);
    flatTriangle({x1, y0, z0}, {x0, y0, z0}, apex, color);
    flatTriangle({x0, y0, z0}, {x0, y0, z1}, apex, color * 0.9f);
    quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, color * 0.8f);
}

} // namespace vendrel::tools::assetgen
