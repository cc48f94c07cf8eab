#pragma once

// Turning one asset kind's placements into instanced batch entities: the kind's models are loaded once
// per spawn, its placements grouped into 32 m cells, and each cell becomes one entity holding an
// InstancedVegetationBatch with one matrix per placement. Spawn-time only; game thread only.

#include "engine/ecs/Components.h"
#include "game/render/GameContext.h"
#include "game/world/PlacementChunks.h"
#include "game/world/TownAssetSpec.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vendrel::quoravel {

struct GameplayState;

namespace detail {

// What the batches of one kind share, for one spawn call. Releasing it only drops these handles; the
// batches keep what they copied.
struct MekongTownKindRenderResources {
    std::array<ecs::VegetationLodMesh, 3> lods; // nearest first
    std::array<float, 3> lodDistances{0.0f, 0.0f, 0.0f};
    uint32_t lodCount = 1; // 2 when the catalog row names a far model, even one that cannot be had
    std::shared_ptr<rhi::Buffer> uniformBuffer; // the 62496-byte per-entity uniform block, shared by every
                                                // batch, also when no level has geometry
    float boundingRadius = 0.0f; // from the footprint corner farthest from the origin and the height
    // Model space: a sphere (centre xyz, radius w) holding the vertices of every level, about their box's
    // centre; without vertices, the footprint sphere about the origin.
    core::Vec4 modelSphere{0.0f, 0.0f, 0.0f, 0.0f};

    // The near model is on the device; without it the kind draws nothing up close.
    bool hasNearModel() const { return lods[0].vertexBuffer != nullptr && lods[0].indexCount > 0; }
};

// Loads the near model (and the far model at the row's switch distance when the catalog row names one)
// over the context's fallback textures. A model that is missing or empty leaves its level empty: the
// batches draw nothing at the distances of that level (a missing far model hides the kind beyond the
// switch distance). Logs nothing; the asset loader reports a file it cannot read.
MekongTownKindRenderResources loadMekongTownKindRenderResources(GameContext& context,
                                                                const mekongtown::MekongTownAssetSpec& spec);

// The batch of one chunk: the kind's levels of detail and uniform buffer, and an instance buffer of one
// column-major Transform matrix per placement, at (x, 0.39999998 + heightOffset, z), yaw about Y, uniform
// scale. Each instance also keeps its matrix and its model sphere placed by it (radius × |scale|) for the
// renderer to cull instances one by one. The batch's culling sphere is centred at (center.x, 0.39999998,
// center.y) with radius boundingRadius × maxScale + the chunk radius, grown where needed to hold every
// instance's sphere. Without a device, or when the device gives no buffer, the batch has no instance
// buffer and the renderer skips it; nothing is logged.
ecs::InstancedVegetationBatch makeMekongTownInstanceBatch(GameContext& context,
                                                          const MekongTownKindRenderResources& resources,
                                                          const mekongtown::PlacementChunk& chunk, float heightOffset,
                                                          bool castsShadow);

// Flat kinds lying on the ground are drawn this far up, clear of the ground plane.
inline constexpr float kGroundOverlayLift = 0.01f;

// How one kind's placements become batches.
struct KindBatchLayout {
    float cellSize = mekongtown::kTownChunkCellSize; // 0: every placement in one chunk
    float heightOffset = 0.0f;                       // lift above the town ground, metres
    float maxDrawDistance = 0.0f;                    // beyond it the renderer skips a batch; 0: no limit
};

// The whole of one kind: nothing for no placements (no model loaded); otherwise its resources, then one
// entity per chunk of the layout in chunk order with the batch as its only component, each appended to
// the town's entity list. A kind whose models cannot be had gets the same batches with empty levels, and
// nothing is logged. Returns the entities created.
size_t spawnKindBatches(GameContext& context, GameplayState& state, const mekongtown::MekongTownAssetSpec& spec,
                        const std::vector<mekongtown::WorldPlacement>& placements, const KindBatchLayout& layout);

// The whole of one kind: nothing for no placements (no model loaded); otherwise its resources, then one
// entity per 32 m chunk in chunk order with the batch as its only component, each appended to the town's
// entity list. A ground overlay kind is lifted by 0.01 m. A kind whose models cannot be had gets the same
// batches with empty levels, and nothing is logged. Returns the entities created.
size_t spawnVillageKindBatches(GameContext& context, GameplayState& state, const mekongtown::MekongTownAssetSpec& spec,
                               const std::vector<mekongtown::WorldPlacement>& placements, bool groundOverlay);

} // namespace detail

} // namespace vendrel::quoravel
