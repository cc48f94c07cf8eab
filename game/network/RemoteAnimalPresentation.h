#pragma once

// The five animal species as skinned, animated models: one skin, one "idle" clip, a body scale and a
// pick box each, loaded once from fixed files. Spawns ready animal entities; its callers place, move
// and remove them.

#include "engine/asset/AnimationClip.h"
#include "engine/asset/SkinData.h"
#include "engine/core/Math.h"
#include "engine/rhi/Device.h"
#include "engine/systems/SkinnedMeshSpawner.h"
#include "game/state/ResourceKind.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace vendrel::core {
class AssetManager;
}
namespace vendrel::ecs {
class Registry;
}
namespace vendrel::quoravel {

struct GameContext;

struct RemoteAnimalSpeciesModel {
    asset::SkinData skin;
    std::shared_ptr<asset::AnimationLibrary> clips; // one clip, "idle"
    float scale = 1.0f;
    core::Vec3 boundsCenter;      // of the skin's bind-pose box, unscaled
    core::Vec3 boundsHalfExtents;
    float boundsRadius = 0.0f;    // the largest half extent
    bool loaded = false;
};

struct RemoteAnimalSpeciesFile {
    const char* path;
    float scale;
};

// By AnimalSpecies value.
inline constexpr std::array<RemoteAnimalSpeciesFile, shared::kAnimalSpeciesCount> kRemoteAnimalSpeciesFiles = {{
    {"assets/models/wild/wild_rooster.glb", 0.8f},
    {"assets/models/wild/wild_rabbit.glb", 1.0f},
    {"assets/models/wild/wild_boar.glb", 1.5f},
    {"assets/models/wild/wild_cow.glb", 1.8f},
    {"assets/models/wild/wild_buffalo.glb", 2.0f},
}};

class RemoteAnimalPresentation {
public:
    // Loads the five species in order, then takes the context's fallback textures for the spawns.
    void load(GameContext& context);

    // Fills one species' entry. A skin or clip that cannot be loaded leaves it not loaded, with one
    // ERROR line naming the path; a species outside 0 to 4 is refused with an ERROR line.
    void loadSpecies(shared::AnimalSpecies species, const std::string& path, float scale);

    // A new entity: with the species loaded, a Transform of the species' scale, its PickBounds and the
    // skinned model playing "idle"; otherwise a unit Transform only. 0, with a WARN line, for a species
    // outside 0 to 4 (nothing is created) or when the registry has no free entity.
    uint32_t spawn(ecs::Registry& registry, rhi::Device* device, core::AssetManager* assets,
                   shared::AnimalSpecies species) const;

    // Null for a species outside 0 to 4.
    const RemoteAnimalSpeciesModel* model(shared::AnimalSpecies species) const;

    const systems::RigSpawnDefaults& rigDefaults() const { return spawnDefaults; }

private:
    std::array<RemoteAnimalSpeciesModel, shared::kAnimalSpeciesCount> species{};
    systems::RigSpawnDefaults spawnDefaults;
};

} // namespace vendrel::quoravel
