#pragma once

#include "engine/core/Math.h"
#include "engine/core/MeshData.h"

#include <cstdint>

namespace vendrel::ecs {
class Registry;
}
namespace vendrel::quoravel {
struct GameplayState;
struct GameContext;
} // namespace vendrel::quoravel

namespace vendrel::systems {

// The mined rocks' material.
inline constexpr const char* kMinedStoneDiffusePath = "assets/textures/rock/rock_diffuse.jpg";
inline constexpr const char* kMinedStoneNormalPath = "assets/textures/rock/rock_normal.jpg";
inline constexpr const char* kMinedStoneRoughnessPath = "assets/textures/rock/rock_roughness.jpg";

// Finish handler of the stone-mining craft: places 2 or 3 gatherable rocks 1.5 to 4 m around the
// player's current position (`origin` is not used), each one entity of 2 to 4 lumpy spheres sharing
// one rock material, appended to stoneEntities, and raises "Successfully mined stone!". Draws from
// the process-wide rand(). Nothing happens without a player Transform.
void finishMineStone(ecs::Registry& registry, quoravel::GameplayState& state, quoravel::GameContext& context,
                     const core::Vec3& origin);

// One lump: a 7 x 9 sphere of radius r standing on y = 0 at (offsetX, offsetZ), tinted, appended to
// `mesh` with its indices offset by the vertices already there.
void appendRockLump(core::MeshData& mesh, float radius, float offsetX, float offsetZ, const core::Vec3& tint);

} // namespace vendrel::systems
