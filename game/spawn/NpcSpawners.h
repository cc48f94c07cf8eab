#pragma once

// The three characters every town has, placed around the active theme's landmark: the sect elder
// (warrior), the merchant (peasant girl) and the boss. Each failure is one ERROR line and leaves no
// entity behind. Spawn-time only; game thread only.

#include "engine/core/Math.h"
#include "game/render/GameContext.h"
#include "game/state/GameplayState.h"

namespace vendrel::quoravel {

// Each NPC's file holds its skin and its idle clip.
inline constexpr const char* kWarriorRigPath = "assets/models/warrior/WarriorIdle.glb";
inline constexpr const char* kPeasantGirlRigPath = "assets/models/peasantgirl/StandingTorchLightTorch.glb";
inline constexpr const char* kBossRigPath = "assets/models/boss/BreathingIdle.glb";

// Where each NPC stands with the theme of the town on screen (config::g_activeTownTheme).
core::Vec3 warriorSpawnPosition();
core::Vec3 peasantGirlSpawnPosition();
core::Vec3 bossSpawnPosition();

// The warrior and the peasant girl are appended to `townEntities`, so town travel removes them with
// the town; the boss is recorded in `bossEntity`.
void spawnWarrior(GameContext& context, GameplayState& state);
void spawnPeasantGirl(GameContext& context, GameplayState& state);
void spawnBoss(GameContext& context, GameplayState& state);

} // namespace vendrel::quoravel
