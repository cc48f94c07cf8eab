#pragma once

// Equips the player's aura: replaces the ring and spark entities with ones of the chosen ring texture,
// spark texture and colour, and records the choice in the gameplay state. Game thread only.

#include "engine/ecs/Registry.h"
#include "engine/systems/PlayerAuraSystem.h"
#include "game/render/GameContext.h"
#include "game/state/GameplayState.h"

#include <memory>

namespace vendrel::quoravel {

struct PlayerAuraRandomizer {
    // The aura of a fresh start and of every town arrival: nature ring, diamond sparks, green.
    static constexpr int kDefaultRingIndex = 4;
    static constexpr int kDefaultSparkIndex = 4;
    static constexpr int kDefaultColorIndex = 1;

    // Destroys the current aura entities (when still live), empties the sparks and builds the new aura.
    // Indices outside AuraCatalog are refused with a log line (false) and the current aura is kept.
    static bool equip(GameContext& context, ecs::Registry& registry, systems::PlayerAuraSystem& aura,
                      GameplayState& state, int ringIndex, int sparkIndex, int colorIndex);

    static bool equipDefault(GameContext& context, ecs::Registry& registry, systems::PlayerAuraSystem& aura,
                             GameplayState& state);

    // When `auraRerollRequested` is set: clears it and equips a random aura (three effectRand() draws r1, r2,
    // r3: ring r3 mod 6, spark r2 mod 6, colour r1 mod 8). Returns whether it re-rolled.
    static bool rerollWhenRequested(GameContext& context, ecs::Registry& registry, systems::PlayerAuraSystem& aura,
                                    GameplayState& state);

    // A new material: "diffuse" the particle texture of that file name, "normal" and "roughness" the
    // context's flat normal and default roughness. A texture that cannot be loaded leaves its slot empty.
    static std::shared_ptr<rhi::Material> makeAuraParticleMaterial(GameContext& context, const char* fileName);
};

inline constexpr const char* kParticleTextureFolder = "assets/textures/particles/";

} // namespace vendrel::quoravel
