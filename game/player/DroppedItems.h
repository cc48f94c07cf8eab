#pragma once

// Dropped items and the ambient glow: turns the drop requests queued last frame into spinning items on
// the ground, and feeds the riverbank sparkles, the campfire glow, glow bursts and the items' own glow.

#include "engine/core/Math.h"

#include <string>

namespace vendrel::systems {
struct ParticleSystem;
}

namespace vendrel::quoravel {

struct GameContext;
struct GameplayState;
struct LootDropRequest;

// A drop's scale and lift: it lies 0.4 m up plus five times its model's radius.
inline constexpr float kDroppedItemScale = 5.0f;
inline constexpr float kDroppedItemBaseHeight = 0.4f;
inline constexpr float kDroppedItemSpinPerSecond = 0.9f;

// The model a drop shows: its own path when set, an equipment model by its visual name, else the
// resource's model.
std::string lootDropModelPath(const LootDropRequest& request);

// Spawns every pending drop (then empties the queue), then the sparkles, campfire glow, glow bursts and
// the items' spin and glow. Needs the context's registry.
void updateDroppedItemsAndGlow(GameContext& context, GameplayState& state, systems::ParticleSystem& ambientGlow,
                               systems::ParticleSystem& lootGlow, float dt);

} // namespace vendrel::quoravel
