/*
 * Turns a fresh left press into the world into the character debug target. It casts a ray from the
 * camera through the pointer and runs the normal click-target pick. It keeps the hit only when the
 * hit has Health or a remote player name.
 */
#include "game/devtools/CharacterDebugTargetPick.h"

#include "engine/ecs/Components.h"
#include "game/player/ClickTargeting.h"
#include "game/state/GameplayState.h"

namespace vendrel::quoravel::debugtools {

uint32_t pickCharacterDebugTarget(ecs::Registry& registry, const platform::InputState& input, GameplayState& state,
                                  uint32_t camera, int viewportWidth, int viewportHeight)
{
    // The press is a fresh one only when the button was up last frame, per
    // state.previousMouseLeftDown, so holding the button does not pick again every frame.
    const bool freshPress = input.mouseLeftDown && state.previousMouseLeftDown == 0;
    if (!freshPress || state.pointerOverUi != 0 || viewportWidth <= 0 || viewportHeight <= 0 ||
        !registry.isAlive(camera) || !registry.hasComponent<ecs::Transform>(camera)) {
        return 0;
    }
    const ecs::Transform& eye = registry.getComponent<ecs::Transform>(camera);
    const core::Vec3 direction =
        systems::computeMouseRayDir(eye, input.mouseX, input.mouseY, static_cast<uint32_t>(viewportWidth),
                                    static_cast<uint32_t>(viewportHeight));
    const uint32_t hit = systems::pickClickTargetEntity(registry, state, eye.position, direction).entity;
    // Entity 0 from the pick means nothing lay under the ray.
    if (hit == 0 || (!registry.hasComponent<ecs::Health>(hit) && state.remotePlayerNames.count(hit) == 0)) {
        return 0;
    }
    state.characterDebugTargetEntity = hit;
    return hit;
}

} // namespace vendrel::quoravel::debugtools
