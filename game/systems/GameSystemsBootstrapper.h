#pragma once

// Brings the game systems to life once the first town exists: entities, meshes and materials of the
// effects, the HUD's UI layers, the game connection, the skill and quest registries, the profile files,
// the hotbar's skill slots and the custom arrow meshes. Runs once per run of the program, right after
// the first town spawn (town travel redoes only the collider outlines and the aura). Game thread only.

#include "engine/ecs/Registry.h"
#include "engine/rhi/Device.h"
#include "game/hud/SkillTreeModal.h"

#include <cstdint>
#include <span>
#include <string>

namespace vendrel::core {
class AssetManager;
}

namespace vendrel::quoravel {

struct GameContext;
struct GameplayState;
struct GameSystems;
class GameRenderResources;

// The rain streak and splash droplet sprites.
inline constexpr const char* kRainStreakTexturePath = "assets/textures/particles/rain_streak.png";
inline constexpr const char* kRainDropletTexturePath = "assets/textures/particles/rain_splash_droplet.png";

// The arrow models drawn by name, in load order (kCustomArrowFolder + name + ".obj").
inline constexpr const char* kCustomArrowFolder = "assets/models/arrows/";
inline constexpr const char* kCustomArrowNames[] = {"arrow_energy", "arrow_crystal", "arrow_needle", "arrow_sword"};

// For k = 0 to 9 while node k + 1 exists (node 0 is the tree's root): slot k's skill is the id of
// "wuxia_skill_" + the node's id in decimal and its icon the node's icon. Slots without a node keep what
// they held.
void bindSkillSlots(GameplayState& state, std::span<const vendrel::systems::hud::MockSkillNode> nodes);

struct GameSystemsBootstrapper {
    // Once, after the first town spawn. The game connection goes to the server URL the game chose
    // (QUORAVEL_SERVER_URL or the built-in address); an offline run (offlineMode) or a refused address
    // keeps the session offline. Reports nothing: missing assets leave fallbacks (logged by the loaders).
    static void initSystems(GameContext& context, ecs::Registry& registry, rhi::Device* device,
                            core::AssetManager* assets, GameplayState& state, GameSystems& systems,
                            GameRenderResources& resources);

    // The last step of initSystems: one hidden instanced mesh entity per custom arrow name, recorded in
    // customArrowMeshEntities. A missing model still gets its entity (a renderer without buffers).
    static void loadCustomArrowMeshes(GameContext& context, ecs::Registry& registry, GameplayState& state);
};

} // namespace vendrel::quoravel
