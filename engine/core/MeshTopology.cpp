#include "engine/core/MeshTopology.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vendrel::core {

namespace {

// Corners closer than this share a cell: a generator's seams repeat a corner with rounding apart.
constexpr float kWeldPerExtent = 1e-4f;
constexpr float kMinimumWeld = 1e-6f;
// A component below this share of the box's volume (a two-sided sheet: zero up to rounding) is flat.
constexpr double kFlatVolumePerBox = 1e-6;

struct CornerCell {
    int64_t x, y, z;
    bool operator==(const CornerCell& other) const { return x == other.x && y == other.y && z == other.z; }
};

struct CornerCellHash {
    size_t operator()(const CornerCell& c) const
    {
        uint64_t h = 1469598103934665603ull;
        for (int64_t v : {c.x, c.y, c.z}) {
            h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ull;
        }
        return static_cast<size_t>(h);
    }
};

uint32_t findRoot(std::vector<uint32_t>& parent, uint32_t i)
{
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

double signedVolumeTimesSix(const Vec3& a, const Vec3& b, const Vec3& c)
{
    return double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) - double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
           double(a.z) * (double(b.x) * c.y - double(b.y) * c.x);
}

} // namespace

bool isClosedOutwardSurface(const MeshData& mesh)
{
    const uint64_t vertexCount = mesh.vertices.size;
    const uint64_t indexCount = mesh.indices.size - mesh.indices.size % 3;
    if (indexCount == 0 || vertexCount == 0) {
        return false;
    }
    for (uint64_t i = 0; i < indexCount; ++i) {
        if (mesh.indices.data[i] >= vertexCount) {
            return false;
        }
    }
    Vec3 low = mesh.vertices.data[0].position;
    Vec3 high = low;
    for (uint64_t i = 1; i < vertexCount; ++i) {
        const Vec3& p = mesh.vertices.data[i].position;
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const float extent = std::max({high.x - low.x, high.y - low.y, high.z - low.z});
    if (!std::isfinite(extent)) {
        return false;
    }
    const float weld = std::max(kMinimumWeld, extent * kWeldPerExtent);

    // Vertices split for normals or texture seams share a corner.
    std::unordered_map<CornerCell, uint32_t, CornerCellHash> corners;
    corners.reserve(static_cast<size_t>(vertexCount));
    std::vector<uint32_t> cornerOf(static_cast<size_t>(vertexCount));
    for (uint64_t i = 0; i < vertexCount; ++i) {
        const Vec3& p = mesh.vertices.data[i].position;
        const CornerCell cell{std::llround(p.x / weld), std::llround(p.y / weld), std::llround(p.z / weld)};
        cornerOf[i] = corners.try_emplace(cell, static_cast<uint32_t>(corners.size())).first->second;
    }

    // Per undirected edge: crossings from the lower corner to the higher minus the other way. The
    // pieces of the mesh (corners joined by triangles) are found on the way.
    std::unordered_map<uint64_t, int32_t> balance;
    balance.reserve(static_cast<size_t>(indexCount));
    std::vector<uint32_t> parent(corners.size());
    for (uint32_t i = 0; i < parent.size(); ++i) {
        parent[i] = i;
    }
    for (uint64_t t = 0; t < indexCount; t += 3) {
        const uint32_t c[3] = {cornerOf[mesh.indices.data[t]], cornerOf[mesh.indices.data[t + 1]],
                               cornerOf[mesh.indices.data[t + 2]]};
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            const uint32_t from = c[k];
            const uint32_t to = c[(k + 1) % 3];
            const uint64_t key = from < to ? (uint64_t{from} << 32 | to) : (uint64_t{to} << 32 | from);
            balance[key] += from < to ? 1 : -1;
            parent[findRoot(parent, from)] = findRoot(parent, to);
        }
    }
    for (const auto& [edge, crossings] : balance) {
        if (crossings != 0) {
            return false;
        }
    }

    // Every piece must enclose its volume wound outward (or be flat): a piece wound inward shows its
    // back faces from outside.
    std::vector<double> pieceVolume(corners.size(), 0.0);
    double total = 0.0;
    for (uint64_t t = 0; t < indexCount; t += 3) {
        const uint32_t i0 = mesh.indices.data[t];
        const uint32_t i1 = mesh.indices.data[t + 1];
        const uint32_t i2 = mesh.indices.data[t + 2];
        if (cornerOf[i0] == cornerOf[i1] || cornerOf[i1] == cornerOf[i2] || cornerOf[i2] == cornerOf[i0]) {
            continue;
        }
        const double v = signedVolumeTimesSix(mesh.vertices.data[i0].position, mesh.vertices.data[i1].position,
                                              mesh.vertices.data[i2].position);
        pieceVolume[findRoot(parent, cornerOf[i0])] += v;
        total += v;
    }
    const double flat = kFlatVolumePerBox * 6.0 * double(extent) * extent * extent;
    for (double v : pieceVolume) {
        if (v < -flat) {
            return false;
        }
    }
    return total > flat;
}

} // namespace vendrel::core
