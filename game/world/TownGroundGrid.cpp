/*
 * Cuts a 500 m ground square into grid lines that also run along the paving rectangles' edges,
 * then emits the cells on one side of those rectangles as a mesh with shared corners.
 * townGroundPavingRectangles feeds both townGroundPlaneGridSpec and buildFlatGroundGridMesh, and
 * pavingBoundingRadius sizes the paved mesh's culling sphere.
 */
#include "game/world/TownGroundGrid.h"

#include "game/world/FlatGroundGridVertexEmitter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vendrel::quoravel {

namespace {

// Lines nearer than 1 mm to the previous kept line are merged, so no sliver cells appear.
constexpr float kMergeDistance = 0.001f;

// Strict comparisons: a cell whose centre lies on a rectangle edge counts as outside it.
bool centreInside(const GroundPavingRectangle& r, float x, float z)
{
    return r.minX < x && x < r.maxX && r.minZ < z && z < r.maxZ;
}

} // namespace

std::vector<float> groundGridAxisLines(float halfSize, int segments, const std::vector<float>& cuts)
{
    std::vector<float> lines;
    if (segments < 1 || !(halfSize > 0.0f) || !std::isfinite(halfSize)) {
        return lines;
    }
    // With 250 m and 120 segments, step = 500 / 120 ≈ 4.167 m, so a cut at 81 lands between the
    // regular lines near 79.17 and 83.33.
    const float step = (2.0f * halfSize) / static_cast<float>(segments);
    lines.reserve(static_cast<size_t>(segments) + 1 + cuts.size());
    for (int i = 0; i <= segments; ++i) {
        lines.push_back(static_cast<float>(i) * step - halfSize);
    }
    for (float cut : cuts) {
        // Cuts on or beyond ±h are dropped because the regular lines already end there.
        if (-halfSize < cut && cut < halfSize) { // also drops NaN
            lines.push_back(cut);
        }
    }
    std::sort(lines.begin(), lines.end());
    // At least two lines exist here, so starting the kept count at 1 is valid. Each line is
    // compared with the last kept one: 0, 0.0006, 0.0012 keeps 0 and 0.0012.
    size_t kept = 1;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i] - lines[kept - 1] >= kMergeDistance) {
            lines[kept++] = lines[i];
        }
    }
    lines.resize(kept);
    return lines;
}

std::vector<GroundPavingRectangle> townGroundPavingRectangles(const TownTheme& theme)
{
    const TownPavedGroundSurface& paving = theme.pavedGround;
    if (!theme.hasMekongOldTownDistrict || paving.diffusePath == nullptr || paving.normalPath == nullptr ||
        paving.armPath == nullptr || !(theme.pavingTileSize > 0.0f)) {
        return {};
    }
    // The citadel square inside its walls, then the north, south, east and west gate passages.
    return {
        {-81.0f, 81.0f, -81.0f, 81.0f},
        {-8.0f, 8.0f, 81.0f, 89.3f},
        {-8.0f, 8.0f, -89.3f, -81.0f},
        {81.0f, 89.3f, -8.0f, 8.0f},
        {-89.3f, -81.0f, -8.0f, 8.0f},
    };
}

FlatGroundGridSpec townGroundPlaneGridSpec(const std::vector<GroundPavingRectangle>& rectangles, float uvPerMetre)
{
    std::vector<float> xCuts;
    std::vector<float> zCuts;
    xCuts.reserve(rectangles.size() * 2);
    zCuts.reserve(rectangles.size() * 2);
    for (const GroundPavingRectangle& r : rectangles) {
        xCuts.push_back(r.minX);
        xCuts.push_back(r.maxX);
        zCuts.push_back(r.minZ);
        zCuts.push_back(r.maxZ);
    }
    FlatGroundGridSpec spec;
    spec.xLines = groundGridAxisLines(kGroundGridHalfSize, kGroundGridSegments, xCuts);
    spec.zLines = groundGridAxisLines(kGroundGridHalfSize, kGroundGridSegments, zCuts);
    spec.uvPerMetre = uvPerMetre;
    return spec;
}

uint64_t buildFlatGroundGridMesh(core::MeshData& mesh, const FlatGroundGridSpec& spec,
                                 std::span<const GroundPavingRectangle> rectangles, FlatGridCells cells)
{
    mesh.vertices.clear();
    mesh.indices.clear();
    const size_t columns = spec.xLines.size();
    const size_t rows = spec.zLines.size();
    if (columns < 2 || rows < 2) {
        return 0;
    }
    // One cache slot per grid point, set to -1 before any lookup, so a corner shared by up to four
    // cells is emitted once.
    detail::FlatGroundGridVertexEmitter emitter{&spec, &mesh.vertices, {}};
    emitter.cache.assign(columns * rows, -1);
    const bool wantInside = cells == FlatGridCells::InsideRectangles;
    uint64_t emitted = 0;
    for (size_t j = 1; j < rows; ++j) {
        const float centreZ = (spec.zLines[j - 1] + spec.zLines[j]) * 0.5f;
        for (size_t i = 1; i < columns; ++i) {
            const float centreX = (spec.xLines[i - 1] + spec.xLines[i]) * 0.5f;
            // any_of makes a cell inside overlapping rectangles count once.
            const bool inside = std::any_of(rectangles.begin(), rectangles.end(), [&](const GroundPavingRectangle& r) {
                return centreInside(r, centreX, centreZ);
            });
            if (inside != wantInside) {
                continue;
            }
            // d and b lie on line j - 1 and a and c on line j; both triangles share the diagonal
            // d–c.
            const uint32_t d = emitter.vertexIndexAt(i - 1, j - 1);
            const uint32_t b = emitter.vertexIndexAt(i, j - 1);
            const uint32_t a = emitter.vertexIndexAt(i - 1, j);
            const uint32_t c = emitter.vertexIndexAt(i, j);
            for (uint32_t index : {d, c, b, d, a, c}) {
                mesh.indices.push_back(index);
            }
            ++emitted;
        }
    }
    return emitted;
}

float pavingBoundingRadius(std::span<const GroundPavingRectangle> rectangles)
{
    float radius = 0.0f;
    for (const GroundPavingRectangle& r : rectangles) {
        // For the square (-81, 81) the tie picks -81 on both axes, giving hypot ≈ 114.55.
        const float x = std::fabs(r.maxX) > std::fabs(r.minX) ? r.maxX : r.minX;
        const float z = std::fabs(r.maxZ) > std::fabs(r.minZ) ? r.maxZ : r.minZ;
        radius = std::max(radius, std::hypot(x, z));
    }
    return radius;
}

} // namespace vendrel::quoravel
