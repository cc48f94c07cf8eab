/*
 * Sways every entity that has both WindSway and Transform about its X axis, by a sine of time
 * scaled by the wind strength.
 */
#include "game/effects/WindSway.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/ecs/View.h"
#include "game/state/GameplayComponents.h"

#include <cmath>

namespace vendrel::systems {

void WindSystem::update(ecs::Registry& registry, float strength, float time)
{
    ecs::View<quoravel::WindSway, ecs::Transform>(registry).each(
        [strength, time](uint32_t, const quoravel::WindSway& sway, ecs::Transform& transform) {
            // The rotation is rebuilt from the base each call, so swings never build up; the sway
            // frequency is scaled by 1.4.
            const float swing = strength * sway.amplitude * std::sin(sway.frequency * 1.4f * time + sway.phase);
            transform.rotation = {sway.baseRotation.x + swing, sway.baseRotation.y, sway.baseRotation.z};
        });
}

} // namespace vendrel::systems
