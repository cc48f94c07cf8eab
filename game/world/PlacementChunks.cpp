#include "game/world/PlacementChunks.h"

#include "engine/core/Logger.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace vendrel::quoravel::mekongtown {

namespace {

struct KeyedPlacement {
    int32_t cellX;
    int32_t cellZ;
    uint32_t index; // input position: keeps input order inside a cell
};

bool cellIndex(float coordinate, float cellSize, int32_t& out)
{
    const double cell = std::floor(static_cast<double>(coordinate) / static_cast<double>(cellSize));
    if (!(cell >= static_cast<double>(INT32_MIN) && cell <= static_cast<double>(INT32_MAX))) {
        return false; // NaN, infinity or out of range: the cast would be undefined
    }
    out = static_cast<int32_t>(cell);
    return true;
}

void finishChunk(PlacementChunk& chunk)
{
    float minX = chunk.placements.front().x, maxX = minX;
    float minZ = chunk.placements.front().z, maxZ = minZ;
    for (const WorldPlacement& p : chunk.placements) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
        chunk.maxScale = std::max(chunk.maxScale, p.scale);
    }
    chunk.center = {(minX + maxX) * 0.5f, (minZ + maxZ) * 0.5f};
    for (const WorldPlacement& p : chunk.placements) {
        chunk.radius = std::max(chunk.radius, std::hypot(p.x - chunk.center.x, p.z - chunk.center.y));
    }
}

} // namespace

std::vector<PlacementChunk> groupPlacementsIntoSpatialChunks(std::span<const WorldPlacement> placements,
                                                             float cellSize)
{
    std::vector<PlacementChunk> chunks;
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize)) {
        core::Logger::log(core::LogLevel::Error,
                          "groupPlacementsIntoSpatialChunks: cell size " + std::to_string(cellSize) +
                              " is not a positive finite number");
        return chunks;
    }
    // A sort of (cell, input index) keys gives the same order as an ordered map of cells filled in
    // input order, without a node allocation per cell.
    std::vector<KeyedPlacement> keys;
    keys.reserve(placements.size());
    for (size_t i = 0; i < placements.size(); ++i) {
        KeyedPlacement key{0, 0, static_cast<uint32_t>(i)};
        if (!cellIndex(placements[i].x, cellSize, key.cellX) || !cellIndex(placements[i].z, cellSize, key.cellZ)) {
            core::Logger::log(core::LogLevel::Warn, "groupPlacementsIntoSpatialChunks: placement " +
                                                        std::to_string(i) + " at (" +
                                                        std::to_string(placements[i].x) + ", " +
                                                        std::to_string(placements[i].z) + ") has no cell; left out");
            continue;
        }
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end(), [](const KeyedPlacement& a, const KeyedPlacement& b) {
        if (a.cellX != b.cellX) {
            return a.cellX < b.cellX;
        }
        if (a.cellZ != b.cellZ) {
            return a.cellZ < b.cellZ;
        }
        return a.index < b.index;
    });
    for (size_t begin = 0; begin < keys.size();) {
        size_t end = begin + 1;
        while (end < keys.size() && keys[end].cellX == keys[begin].cellX && keys[end].cellZ == keys[begin].cellZ) {
            ++end;
        }
        PlacementChunk& chunk = chunks.emplace_back();
        chunk.placements.reserve(end - begin);
        for (size_t k = begin; k < end; ++k) {
            chunk.placements.push_back(placements[keys[k].index]);
        }
        finishChunk(chunk);
        begin = end;
    }
    return chunks;
}

} // namespace vendrel::quoravel::mekongtown
