#pragma once

// The finish step of the one running craft, by craft kind. Built once at start-up.

#include "engine/core/Math.h"

#include <unordered_map>

namespace vendrel::ecs {
class Registry;
}
namespace vendrel::quoravel {
struct GameContext;
struct GameplayState;
} // namespace vendrel::quoravel

namespace vendrel::systems {

struct CraftingSystem {
    using FinishHandler = void (*)(ecs::Registry&, quoravel::GameplayState&, quoravel::GameContext&,
                                   const core::Vec3& position);

    // The stone-mining craft of the rock face's context menu.
    static constexpr int kMineStoneCraftKind = 6;

    // Craft kind -> what its finish produces; a kind without an entry finishes with the cue and the
    // result card only.
    static const std::unordered_map<int, FinishHandler> kFinishHandlers;
};

} // namespace vendrel::systems
