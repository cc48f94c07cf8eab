#pragma once

// The character debug studio's world click. While the studio is open the gameplay update neither walks
// nor attacks on a click; a fresh press into the world instead chooses the studio's cast target: an
// animal (anything with Health) or another player under the pointer. Game thread only.

#include "engine/ecs/Registry.h"
#include "engine/platform/InputState.h"

#include <cstdint>

namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::quoravel::debugtools {

// Picks along the pointer ray from `camera` on a fresh left press that no widget took
// (`pointerOverUi` clear). Stores the hit in `characterDebugTargetEntity` when it has Health or is a
// remote player and returns it; returns 0 and leaves the target as it was otherwise, also without a
// camera Transform or with an empty viewport.
uint32_t pickCharacterDebugTarget(ecs::Registry& registry, const platform::InputState& input, GameplayState& state,
                                  uint32_t camera, int viewportWidth, int viewportHeight);

} // namespace vendrel::quoravel::debugtools
