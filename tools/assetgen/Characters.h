#pragma once

// Skinned characters: the humanoid skeleton shared by the player and the NPCs, their bodies and
// clips, and the four-legged animals.

#include "tools/assetgen/Glb.h"

#include <string>

namespace vendrel::tools::assetgen {

enum class Humanoid { Player, Warrior, PeasantGirl, Boss };

// The humanoid joint numbers the game reads.
inline constexpr int kWingJoint = 4;
inline constexpr int kBowHandJoint = 13;
inline constexpr int kArrowHandJoint = 36;
inline constexpr int kHumanoidJointCount = 61;

// The skeleton with its body and the given clips (clip names as in the game's clip files: "run",
// "idle", "jump", "collect", "swimming", "Sitting", "StandingDrawArrow", "HitReaction",
// "WarriorIdle", "StandingTorchLightTorch", "BreathingIdle").
GlbModel humanoidModel(Humanoid who, bool withMesh, const std::vector<std::string>& clips);

// Species 0 rooster, 1 rabbit, 2 boar, 3 cow, 4 buffalo: body with "idle" then "walk".
GlbModel animalModel(uint32_t species);

} // namespace vendrel::tools::assetgen
