/*
 * Holds one model entry per animal species, filled by load from the fixed species file table, and
 * spawns entities from those entries. loadSpecies builds an entry from a skin, the file's first
 * animation clip renamed "idle", and a bind-pose bounding box. spawn reads the entry to give a new
 * entity its transform, pick bounds and skinned mesh. When loading failed, the entity gets a bare
 * transform instead.
 */
#include "game/network/RemoteAnimalPresentation.h"

#include "engine/asset/AnimLoader.h"
#include "engine/asset/SkinLoader.h"
#include "engine/core/Logger.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/PickBounds.h"
#include "game/spawn/CharacterClips.h"

#include <algorithm>
#include <string>

namespace vendrel::quoravel {
namespace {

// The enum value is used directly as the array index, matching the order of
// kRemoteAnimalSpeciesFiles.
size_t indexOf(shared::AnimalSpecies species) {
    return size_t(species);
}

} // namespace

void RemoteAnimalPresentation::load(GameContext& context) {
    // The loop index is the species value, so the table order decides which file each species
    // gets.
    for (size_t i = 0; i < kRemoteAnimalSpeciesFiles.size(); ++i) {
        loadSpecies(shared::AnimalSpecies(i), kRemoteAnimalSpeciesFiles[i].path, kRemoteAnimalSpeciesFiles[i].scale);
    }
    spawnDefaults = characterRigDefaults(context);
}

void RemoteAnimalPresentation::loadSpecies(shared::AnimalSpecies which, const std::string& path, float scale) {
    const size_t index = indexOf(which);
    if (index >= species.size()) {
        core::Logger::log(core::LogLevel::Error,
                          "RemoteAnimalPresentation: no species " + std::to_string(index) + " for " + path);
        return;
    }
    RemoteAnimalSpeciesModel entry;
    entry.scale = scale;
    // On failure the entry still replaces any earlier one, keeping the scale but with loaded left
    // false.
    if (!asset::SkinLoader::loadSKIN(path, entry.skin)) {
        core::Logger::log(core::LogLevel::Error, "Failed to load animal skin: " + path);
        species[index] = std::move(entry);
        return;
    }
    asset::AnimationLibrary fileClips;
    if (!asset::AnimLoader::loadANIM(path, fileClips) || fileClips.clips.empty()) {
        core::Logger::log(core::LogLevel::Error, "Failed to load animal animation: " + path);
        species[index] = std::move(entry);
        return;
    }
    entry.clips = std::make_shared<asset::AnimationLibrary>();
    // Only the file's first clip is kept; renaming it lets spawn start it by the name "idle".
    entry.clips->clips.push_back(fileClips.clips.front());
    entry.clips->clips.back().name = "idle";

    const auto& vertices = entry.skin.mesh.vertices;
    // An axis-aligned box over the bind-pose vertices. For example, low (-1, 0, -2) and high (1,
    // 2, 2) give center (0, 1, 0), half extents (1, 1, 2) and radius 2. A skin with no vertices
    // keeps the default bounds.
    if (vertices.size > 0) {
        core::Vec3 low = vertices[0].position;
        core::Vec3 high = low;
        for (uint64_t i = 1; i < vertices.size; ++i) {
            const core::Vec3& p = vertices[i].position;
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
        entry.boundsCenter = (low + high) * 0.5f;
        entry.boundsHalfExtents = (high - low) * 0.5f;
        entry.boundsRadius =
            std::max({entry.boundsHalfExtents.x, entry.boundsHalfExtents.y, entry.boundsHalfExtents.z});
    }
    entry.loaded = true;
    species[index] = std::move(entry);
}

const RemoteAnimalSpeciesModel* RemoteAnimalPresentation::model(shared::AnimalSpecies which) const {
    const size_t index = indexOf(which);
    return index < species.size() ? &species[index] : nullptr;
}

uint32_t RemoteAnimalPresentation::spawn(ecs::Registry& registry, rhi::Device* device, core::AssetManager* assets,
                                         shared::AnimalSpecies which) const {
    const RemoteAnimalSpeciesModel* entry = model(which);
    if (entry == nullptr) {
        core::Logger::log(core::LogLevel::Warn,
                          "RemoteAnimalPresentation: no species " + std::to_string(indexOf(which)) + " to spawn");
        return 0;
    }
    const ecs::Entity entity = registry.createEntity();
    // A registry with no free entity yields 0 here, returned without a log line.
    if (entity == 0) {
        return 0;
    }
    ecs::Transform transform;
    if (!entry->loaded) {
        registry.addComponent(entity, transform);
        return entity;
    }
    // The species scale goes on the transform, while PickBounds stays in unscaled model space.
    transform.scale = core::Vec3{entry->scale, entry->scale, entry->scale};
    registry.addComponent(entity, transform);
    registry.addComponent(entity, systems::PickBounds{entry->boundsCenter, entry->boundsHalfExtents, entry->boundsRadius});
    systems::SkinnedMeshSpawner::spawn(registry, entity, device, assets, spawnDefaults, entry->skin, entry->clips,
                                       "idle");
    return entity;
}

} // namespace vendrel::quoravel
