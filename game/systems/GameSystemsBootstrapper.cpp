/*
 * Brings the game's systems to life once their aggregate exists. First, the click marker, collider
 * outlines, hover effect, light pillars, rain, splash rings, five particle pools, aura and HUD
 * text each get their entities and materials. Then the network session starts and skills and
 * quests are registered. Skill profiles are then loaded over the skills' defaults, the HUD skill
 * slots are bound from the mock skill tree, and custom arrow meshes are loaded last. Several later
 * steps read what earlier ones filled in, so initSystems must keep this order.
 */
#include "game/systems/GameSystemsBootstrapper.h"

#include "engine/core/AssetManager.h"
#include "engine/core/Logger.h"
#include "engine/ecs/Components.h"
#include "game/combat/CoreActionsManifest.h"
#include "game/combat/CoreQuestsManifest.h"
#include "game/effects/PlayerAuraRandomizer.h"
#include "game/network/ServerUrl.h"
#include "game/profiles/ProfileFiles.h"
#include "game/render/GameContext.h"
#include "game/render/GameRenderResources.h"
#include "game/render/MeshRendererBuilding.h"
#include "game/state/GameConfigColors.h"
#include "game/state/GameplayState.h"
#include "game/systems/GameSystems.h"
#include "game/world/TownThemes.h"

#include <string>
#include <vector>

namespace vendrel::quoravel {

namespace {

constexpr const char* kHudFontPath = "assets/fonts/NotoSans-Regular.ttf";
constexpr const char* kWuxiaSkillKeyPrefix = "wuxia_skill_";
constexpr float kCustomArrowBoundingRadius = 1.0f;
constexpr core::Vec3 kSkillFireColor{1.0f, 0.4f, 0.0f};

// A null asset manager yields a null texture without any lookup, so callers can pass a missing
// manager straight through.
std::shared_ptr<rhi::Texture> loadTexture(core::AssetManager* assets, const char* path)
{
    return assets != nullptr ? assets->getTexture(path) : nullptr;
}

// A particle texture over the shared flat normal and default roughness.
std::shared_ptr<rhi::Material> makeParticleMaterial(core::AssetManager* assets, const GameRenderResources& resources,
                                                    const char* texturePath)
{
    // Each call builds a new material, so every pool or system given one owns a separate instance,
    // even for the same texture path.
    auto material = std::make_shared<rhi::Material>();
    material->setTexture("diffuse", loadTexture(assets, texturePath));
    material->setTexture("normal", resources.flatNormalTexture);
    material->setTexture("roughness", resources.defaultRoughnessTexture);
    return material;
}

void initParticlePool(vendrel::systems::ParticleSystem& pool, ecs::Registry& registry, rhi::Device* device,
                      const std::shared_ptr<rhi::Material>& material, const core::Vec3& color)
{
    // The pool keeps the entity that owns its batch mesh. Reserving kMaxParticles up front means
    // growing to that count needs no further reallocation.
    pool.entity = vendrel::systems::createParticleBatchMeshOwner(registry, device, material, color, true);
    pool.particles.reserve(vendrel::systems::kMaxParticles);
}

// The session, which loads the other players and the server's animals.
void initGameConnection(GameContext& context, GameplayState& state, GameSystems& systems)
{
    // An address is chosen only when offline mode is off. Otherwise, or when no usable address is
    // found, url stays empty.
    std::string url;
    if (state.offlineMode == 0) {
        network::ServerUrlChoice choice = network::chooseServerUrl();
        if (choice.ok) {
            url = std::move(choice.url);
        } else {
            core::Logger::log(core::LogLevel::Error,
                              "GameSystemsBootstrapper: no usable server address, the game stays offline");
        }
    }
    // The network system is initialised on every path, getting the environment system alongside
    // the possibly empty address.
    systems.network.init(context, state, url, systems.environment);
}

void registerSkillProfiles(GameplayState& state, const combat::SkillRegistry& skills)
{
    // Definitions come sorted by key, so keys reach the loader in that order. Each definition
    // first seeds its default effect into profiles.skillVfx under its numeric id, and the file
    // loader then overwrites those seeds.
    const std::vector<const combat::SkillDefinition*> definitions = skills.definitionsSortedByKey();
    std::vector<profiles::SkillProfileKey> keys;
    keys.reserve(definitions.size());
    for (const combat::SkillDefinition* definition : definitions) {
        state.profiles.skillVfx[static_cast<uint32_t>(definition->id)] = definition->defaultVfx;
        keys.push_back({definition->id, definition->key});
    }
    // Missing or malformed files leave the built-in values (the loader logs them).
    profiles::loadProfilesFromFiles(profiles::runtimeProfileFileLocations(), keys, state.profiles);
}

} // namespace

// Slot i takes node i + 1, so the tree's first node is never bound, and the loop stops when either
// the slots or the remaining nodes run out. With four slots and three nodes, slots 0 and 1 get
// nodes 1 and 2, while slots 2 and 3 keep their old values. A node with id 7 gives the key
// wuxia_skill_7.
void bindSkillSlots(GameplayState& state, std::span<const vendrel::systems::hud::MockSkillNode> nodes)
{
    for (std::size_t slot = 0; slot < state.skillSlots.size() && slot + 1 < nodes.size(); ++slot) {
        const vendrel::systems::hud::MockSkillNode& node = nodes[slot + 1];
        state.skillSlots[slot].skillId = combat::skillIdFromKey(kWuxiaSkillKeyPrefix + std::to_string(node.id));
        state.skillSlots[slot].iconName = node.iconName;
    }
}

void GameSystemsBootstrapper::initSystems(GameContext& context, ecs::Registry& registry, rhi::Device* device,
                                          core::AssetManager* assets, GameplayState& state, GameSystems& systems,
                                          GameRenderResources& resources)
{
    systems.clickMarker.init(registry, device, context.defaultMaterial);

    systems.colliderOutlines.material = vendrel::systems::createColliderOutlineMaterial(context);
    systems.colliderOutlines.rebuild(context, state);

    // The mote texture loads before the glow's.
    const auto motes = vendrel::systems::hover::makeHoverParticleMaterial(context, "spark_star.png");
    const auto glow = vendrel::systems::hover::makeHoverParticleMaterial(context, "aura_mystic.png");
    systems.hover.effect.init(registry, device, context.defaultMaterial, glow, motes);

    systems.lightPillars.createPillarEntity(registry, context);

    systems.rain.init(registry, device, makeParticleMaterial(assets, resources, kRainStreakTexturePath));
    // Each splash system gets a ring material of its own.
    systems.splashRingsOutside.init(registry, device, resources.makeRainSplashRingMaterial(assets),
                                    config::kRainTintColor);
    systems.splashRingsInside.init(registry, device, resources.makeRainSplashRingMaterial(assets),
                                   config::kRainTintColor);

    initParticlePool(systems.rainDropletParticles, registry, device,
                     makeParticleMaterial(assets, resources, kRainDropletTexturePath), config::kRainTintColor);
    initParticlePool(systems.skillFireParticles, registry, device, context.defaultMaterial, kSkillFireColor);
    initParticlePool(systems.skillGlowParticles, registry, device, context.defaultMaterial, config::kArrowGlowColor);
    initParticlePool(systems.ambientGlowParticles, registry, device, context.defaultMaterial,
                     config::kAmbientGlowColor);
    initParticlePool(systems.lootGlowParticles, registry, device, context.defaultMaterial, config::kItemGlowColor);

    PlayerAuraRandomizer::equip(context, registry, systems.playerAura, state, PlayerAuraRandomizer::kDefaultRingIndex,
                                PlayerAuraRandomizer::kDefaultSparkIndex, PlayerAuraRandomizer::kDefaultColorIndex);

    vendrel::systems::hud::initHudTextBatchSet(systems.hud.batchSet, registry, device, kHudFontPath,
                                               resources.flatNormalTexture, resources.defaultRoughnessTexture);

    initGameConnection(context, state, systems);

    // Skills must be registered before registerSkillProfiles reads the registry's definitions; an
    // empty registry would hand no keys to the profile loader.
    combat::registerCoreActionSkills(systems.skillRegistry);
    registerSkillProfiles(state, systems.skillRegistry);
    // The HUD points into this same aggregate, which cannot be copied or moved, so the pointer
    // stays valid for as long as GameSystems lives.
    systems.hud.skillRegistry = &systems.skillRegistry;
    quests::registerCoreQuests(systems.quests);
    bindSkillSlots(state, vendrel::systems::hud::getMockSkillTree());

    loadCustomArrowMeshes(context, registry, state);
}

void GameSystemsBootstrapper::loadCustomArrowMeshes(GameContext& context, ecs::Registry& registry,
                                                    GameplayState& state)
{
    // Each name gets its own entity, loaded from the folder, the name and .obj joined. A null mesh
    // (also when there is no asset manager) or one without vertices leaves a default renderer that
    // carries only the bounding radius.
    for (const char* name : kCustomArrowNames) {
        const ecs::Entity entity = registry.createEntity();
        const std::string path = std::string(kCustomArrowFolder) + name + ".obj";
        ecs::MeshRenderer renderer;
        renderer.boundingRadius = kCustomArrowBoundingRadius;
        const std::shared_ptr<core::MeshData> mesh = context.assets != nullptr ? context.assets->getMesh(path) : nullptr;
        if (mesh && !mesh->vertices.empty()) {
            renderer = detail::uploadMeshRenderer(context.device, *mesh);
            detail::applySubMeshMaterials(
                renderer, context.assets, *mesh,
                {context.whiteTexture, context.flatNormalTexture, context.defaultRoughnessTexture, nullptr});
            // uploadMeshRenderer replaces the whole renderer, which drops the radius set earlier,
            // so it is set again here.
            renderer.boundingRadius = kCustomArrowBoundingRadius;
        }
        // One hidden instance: the volleys append the arrows they draw with this mesh.
        renderer.instanceTransforms.push_back(vendrel::systems::kHiddenInstanceMatrix);
        // An entity id of 0 gets no component, but the name is still recorded in
        // customArrowMeshEntities, so a lookup can return 0.
        if (entity != 0) {
            registry.addComponent(entity, std::move(renderer));
        }
        state.customArrowMeshEntities[name] = entity;
    }
}

} // namespace vendrel::quoravel
