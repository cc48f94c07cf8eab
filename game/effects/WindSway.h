#pragma once

// Sways plants and cloth: only the x rotation moves, around the entity's rest rotation.

namespace vendrel::ecs {
class Registry;
}

namespace vendrel::systems {

struct WindSystem {
    // Every entity with WindSway and Transform; `time` is the game's elapsed seconds.
    static void update(ecs::Registry& registry, float strength, float time);
};

} // namespace vendrel::systems
