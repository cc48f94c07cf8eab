/*
 * Groups world placements into square grid cells and sums up each cell as a chunk with a centre, a
 * culling radius and its largest scale. Each placement gets integer cell keys plus its input
 * index. A counting sort orders the keys when the occupied grid is small, and a comparison sort
 * does it otherwise. Both give X-major cell order with input order kept inside each cell. Runs of
 * equal cells then become chunks, which finishChunk completes.
 */
#include "game/world/PlacementChunks.h"


#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vendrel::quoravel::mekongtown {

namespace {

struct KeyedPlacement {
    int32_t cellX;
    int32_t cellZ;
    uint32_t index; // input position: keeps input order inside a cell
};

bool cellIndex(float coordinate, float cellSize, int32_t& out)
{
    // floor, not truncation, puts negative coordinates in the cell below. For example, x = -0.5
    // with cellSize 32 gives cell -1.
    const double cell = std::floor(static_cast<double>(coordinate) / static_cast<double>(cellSize));
    if (!(cell >= static_cast<double>(INT32_MIN) && cell <= static_cast<double>(INT32_MAX))) {
        return false; // NaN, infinity or out of range: the cast would be undefined
    }
    out = static_cast<int32_t>(cell);
    return true;
}

void finishChunk(PlacementChunk& chunk)
{
    // The chunk must hold at least one placement because front() is read here. placementChunkOf
    // checks this, and appendChunk always passes a run of at least one key.
    float minX = chunk.placements.front().x, maxX = minX;
    float minZ = chunk.placements.front().z, maxZ = minZ;
    for (const WorldPlacement& p : chunk.placements) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
        // maxScale starts at the struct's default of 1, so scales below 1 never lower it.
        chunk.maxScale = std::max(chunk.maxScale, p.scale);
    }
    // The centre is the middle of the bounding box, not the mean. For example, x values 0, 0 and
    // 10 give a centre x of 5.
    chunk.center = {(minX + maxX) * 0.5f, (minZ + maxZ) * 0.5f};
    // Squared distances in double and one root at the end: the same float as hypot per placement.
    double largest = 0.0;
    for (const WorldPlacement& p : chunk.placements) {
        const double dx = static_cast<double>(p.x) - chunk.center.x;
        const double dz = static_cast<double>(p.z) - chunk.center.y;
        largest = std::max(largest, dx * dx + dz * dz);
    }
    chunk.radius = static_cast<float>(std::sqrt(largest));
}

void appendChunk(std::vector<PlacementChunk>& chunks, std::span<const WorldPlacement> placements,
                 const KeyedPlacement* begin, const KeyedPlacement* end)
{
    PlacementChunk& chunk = chunks.emplace_back();
    chunk.placements.reserve(static_cast<size_t>(end - begin));
    for (const KeyedPlacement* key = begin; key != end; ++key) {
        chunk.placements.push_back(placements[key->index]);
    }
    finishChunk(chunk);
}

bool sameCell(const KeyedPlacement& a, const KeyedPlacement& b)
{
    return a.cellX == b.cellX && a.cellZ == b.cellZ;
}

} // namespace

std::vector<PlacementChunk> groupPlacementsIntoSpatialChunks(const std::vector<WorldPlacement>& placements,
                                                             float cellSize)
{
    std::vector<PlacementChunk> chunks;
    // A cell size that is not positive or not finite would make the cell divisions meaningless.
    // More than UINT32_MAX placements would not fit the 32-bit index.
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize) || placements.size() > UINT32_MAX) {
        return chunks;
    }
    std::vector<KeyedPlacement> keys;
    keys.reserve(placements.size());
    for (size_t i = 0; i < placements.size(); ++i) {
        KeyedPlacement key{0, 0, static_cast<uint32_t>(i)};
        if (!cellIndex(placements[i].x, cellSize, key.cellX) || !cellIndex(placements[i].z, cellSize, key.cellZ)) {
            // A placement whose cell cannot be computed is dropped, not clamped.
            continue;
        }
        keys.push_back(key);
    }
    if (keys.empty()) {
        return chunks;
    }
    int32_t minCellX = keys[0].cellX, maxCellX = minCellX, minCellZ = keys[0].cellZ, maxCellZ = minCellZ;
    for (const KeyedPlacement& key : keys) {
        minCellX = std::min(minCellX, key.cellX);
        maxCellX = std::max(maxCellX, key.cellX);
        minCellZ = std::min(minCellZ, key.cellZ);
        maxCellZ = std::max(maxCellZ, key.cellZ);
    }
    // The spans are computed in 64 bits, so a range from INT32_MIN to INT32_MAX cannot overflow.
    // For example, cells -2 to 1 give a width of 4.
    const uint64_t width = static_cast<uint64_t>(int64_t{maxCellX} - minCellX) + 1;
    const uint64_t depth = static_cast<uint64_t>(int64_t{maxCellZ} - minCellZ) + 1;
    std::vector<KeyedPlacement> ordered(keys.size());
    // The counting sort is used only when each side is at most 2^20 cells and the whole grid has
    // at most max(4096, 4 × key count) cells. This keeps the starts array in proportion to the
    // input.
    if (width <= (uint64_t{1} << 20) && depth <= (uint64_t{1} << 20) &&
        width * depth <= std::max<uint64_t>(4096, 4 * keys.size())) {
        // A town is a few hundred metres across: a counting sort over its grid of cells, X-major, keeps
        // input order inside each cell in linear time.
        const auto cellOf = [&](const KeyedPlacement& key) {
            // Cells are numbered linearly, X-major. For example, cell (minX + 1, minZ + 2) with
            // depth 5 becomes 1 × 5 + 2 = 7.
            return static_cast<uint64_t>(int64_t{key.cellX} - minCellX) * depth +
                   static_cast<uint64_t>(int64_t{key.cellZ} - minCellZ);
        };
        std::vector<uint32_t> starts(width * depth + 1, 0);
        for (const KeyedPlacement& key : keys) {
            // Each count goes one slot ahead, so the prefix sum below turns starts[c] into the
            // first output slot of cell c.
            ++starts[cellOf(key) + 1];
        }
        for (size_t i = 1; i < starts.size(); ++i) {
            starts[i] += starts[i - 1];
        }
        for (const KeyedPlacement& key : keys) {
            // Keys are walked in input order and each cell's slot is then advanced, which keeps
            // the sort stable.
            ordered[starts[cellOf(key)]++] = key;
        }
    } else {
        // Scattered far apart: a comparison sort on (cell, input index) gives the same order.
        ordered = keys;
        std::sort(ordered.begin(), ordered.end(), [](const KeyedPlacement& a, const KeyedPlacement& b) {
            if (a.cellX != b.cellX) {
                return a.cellX < b.cellX;
            }
            if (a.cellZ != b.cellZ) {
                return a.cellZ < b.cellZ;
            }
            return a.index < b.index;
        });
    }
    for (size_t begin = 0; begin < ordered.size();) {
        size_t end = begin + 1;
        // After ordering, the keys of one cell are next to each other, so each run of equal cells
        // is exactly one chunk.
        while (end < ordered.size() && sameCell(ordered[end], ordered[begin])) {
            ++end;
        }
        // The chunk copies placements from the input through each key's index; the keys carry only
        // cells and indices.
        appendChunk(chunks, placements, ordered.data() + begin, ordered.data() + end);
        begin = end;
    }
    return chunks;
}

PlacementChunk placementChunkOf(std::span<const WorldPlacement> placements)
{
    PlacementChunk chunk;
    chunk.placements.assign(placements.begin(), placements.end());
    // With no placements, finishChunk is skipped because it reads front(). The radius then stays 0
    // and maxScale stays 1.
    if (!chunk.placements.empty()) {
        finishChunk(chunk);
    }
    return chunk;
}

} // namespace vendrel::quoravel::mekongtown
