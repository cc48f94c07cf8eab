/*
 * Builds the player's aura from catalog choices. Each equip checks three indices, tears down the
 * old ring and spark entities, makes one material per texture and has the aura system create new
 * entities in the chosen colour. The default and re-roll paths both go through equip, and the
 * indices are saved in the gameplay state only after the build.
 */
#include "game/effects/PlayerAuraRandomizer.h"

#include "engine/core/AssetManager.h"
#include "engine/core/Logger.h"
#include "engine/systems/EffectRandom.h"
#include "game/effects/AuraCatalog.h"

#include <string>

namespace vendrel::quoravel {

namespace {

// Negative indices fail the first test, so the size_t cast never sees them.
bool inRange(int index, std::size_t count) { return index >= 0 && static_cast<std::size_t>(index) < count; }

// The handle is zeroed even when the entity was already gone, so no stale id is left in the aura.
void destroyIfLive(ecs::Registry& registry, ecs::Entity& entity)
{
    if (entity != 0 && registry.isAlive(entity)) {
        registry.destroyEntity(entity);
    }
    entity = 0;
}

} // namespace

std::shared_ptr<rhi::Material> PlayerAuraRandomizer::makeAuraParticleMaterial(GameContext& context,
                                                                             const char* fileName)
{
    auto material = std::make_shared<rhi::Material>();
    // A missing asset manager or file name still yields a material, with a null diffuse texture.
    // The normal and roughness slots are always filled from the context.
    if (context.assets == nullptr || fileName == nullptr) {
        core::Logger::log(core::LogLevel::Error, "PlayerAuraRandomizer: no asset manager or file name for an aura texture");
        material->setTexture("diffuse", nullptr);
    } else {
        material->setTexture("diffuse", context.assets->getTexture(std::string(kParticleTextureFolder) + fileName));
    }
    material->setTexture("normal", context.flatNormalTexture);
    material->setTexture("roughness", context.defaultRoughnessTexture);
    return material;
}

bool PlayerAuraRandomizer::equip(GameContext& context, ecs::Registry& registry, systems::PlayerAuraSystem& aura,
                                 GameplayState& state, int ringIndex, int sparkIndex, int colorIndex)
{
    // All three indices are checked before anything is destroyed, so a refused choice leaves the
    // current aura entities and the recorded indices untouched.
    if (!inRange(ringIndex, AuraCatalog::kRingTextureFileNames.size()) ||
        !inRange(sparkIndex, AuraCatalog::kSparkTextureFileNames.size()) ||
        !inRange(colorIndex, AuraCatalog::kColors.size())) {
        core::Logger::log(core::LogLevel::Error, "PlayerAuraRandomizer: aura choice out of range (ring " +
                                                     std::to_string(ringIndex) + ", spark " +
                                                     std::to_string(sparkIndex) + ", colour " +
                                                     std::to_string(colorIndex) + "); aura kept");
        return false;
    }
    destroyIfLive(registry, aura.ringEntity);
    destroyIfLive(registry, aura.sparks.entity);
    aura.sparks.particles.clear();

    const core::Vec3 color = AuraCatalog::kColors[static_cast<std::size_t>(colorIndex)];
    const std::shared_ptr<rhi::Material> sparkMaterial =
        makeAuraParticleMaterial(context, AuraCatalog::kSparkTextureFileNames[static_cast<std::size_t>(sparkIndex)]);
    const std::shared_ptr<rhi::Material> ringMaterial =
        makeAuraParticleMaterial(context, AuraCatalog::kRingTextureFileNames[static_cast<std::size_t>(ringIndex)]);
    // init takes the ring material before the spark material, the reverse of the order in which
    // they were built.
    aura.init(registry, context.device, ringMaterial, sparkMaterial, color);

    state.auraRingIndex = ringIndex;
    state.auraSparkIndex = sparkIndex;
    state.auraColorIndex = colorIndex;
    return true;
}

bool PlayerAuraRandomizer::equipDefault(GameContext& context, ecs::Registry& registry,
                                        systems::PlayerAuraSystem& aura, GameplayState& state)
{
    return equip(context, registry, aura, state, kDefaultRingIndex, kDefaultSparkIndex, kDefaultColorIndex);
}

bool PlayerAuraRandomizer::rerollWhenRequested(GameContext& context, ecs::Registry& registry,
                                               systems::PlayerAuraSystem& aura, GameplayState& state)
{
    if (state.auraRerollRequested == 0) {
        return false;
    }
    // The flag is cleared before equip runs, so a roll that equip refuses is not retried on a
    // later frame.
    state.auraRerollRequested = 0;
    const int r1 = systems::effectRand();
    const int r2 = systems::effectRand();
    const int r3 = systems::effectRand();
    return equip(context, registry, aura, state, r3 % 6, r2 % 6, r1 % 8);
}

} // namespace vendrel::quoravel
