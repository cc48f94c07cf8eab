#pragma once

// One row of a town's asset catalog: what a kind looks like, how much ground it covers and how it
// collides. Every town's catalog is an array of these indexed by the town's kind value; a kind without
// a row is a zero spec (no model, no collider).

#include "game/world/TownPlacement.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vendrel::quoravel::mekongtown {

// How a kind's colliders are made, per placement.
enum class AssetColliderMode : uint32_t {
    None = 0,
    Footprint = 1,          // capsules over the asset's footprint
    GatePosts = 2,          // the four circular posts of a town gate
    CompoundRectangles = 3, // capsules over each rectangle of a per-kind list
};

struct MekongTownAssetSpec {
    const char* modelPath = nullptr;    // near model under "assets/models/"
    const char* lodModelPath = nullptr; // drawn beyond lodDistance; null: one level of detail
    float lodDistance = 0.0f;           // metres; 0 without a far model
    LocalFootprintRectangle footprint;  // ground covered at scale 1
    float height = 0.0f;                // top of the model above its base, metres
    uint32_t colliderMode = 0;          // an AssetColliderMode value
    bool auxFlag = false;               // set in most catalog rows; nothing reads it
    bool castsShadow = false;           // copied into every batch of the kind
};

// Copies each source row (a `kind` and its `spec`) to the catalog entry of its kind.
template <typename Row, std::size_t N, std::size_t KindCount>
void copyCatalogRows(std::array<MekongTownAssetSpec, KindCount>& catalog, const std::array<Row, N>& rows)
{
    for (const Row& row : rows) {
        catalog[static_cast<uint32_t>(row.kind)] = row.spec;
    }
}

// Whether `kind` is in one of a town's kind lists, which are kept as the uint32_t kinds the kit spawner
// reads.
template <typename Kind, std::size_t N>
constexpr bool assetKindListed(const std::array<uint32_t, N>& kinds, Kind kind)
{
    for (const uint32_t listed : kinds) {
        if (listed == static_cast<uint32_t>(kind)) {
            return true;
        }
    }
    return false;
}

} // namespace vendrel::quoravel::mekongtown
