#pragma once

// The kit's only contact with the game state: the press edge, the pointer-taken flag, the frame's hit
// list and the shared held-property id. Every widget goes through these, so a null state degrades to
// "drawn, not interactive" in one place.

#include "engine/platform/InputState.h"

namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::systems::hud::detail {

// Pointer over [x, x + w] x [y, y + h], edges included. False without an input snapshot or for a
// non-finite pointer.
bool debugPointerOver(const platform::InputState* input, float x, float y, float w, float h);

// The left button went down this frame: down now, up at the end of the previous frame. Always false
// without a state or input (nothing to compare with).
bool debugPressEdge(const quoravel::GameplayState* state, const platform::InputState* input);

bool debugButtonDown(const platform::InputState* input);

// Tells the gameplay update that the UI handled the pointer this frame.
void debugTakePointer(quoravel::GameplayState* state);

// Appends a UIButtonAction::None rectangle so a press on the widget stays away from the world.
void debugRegisterHit(quoravel::GameplayState* state, float x, float y, float w, float h);

// The held-property id every DebugUIBuilder shares; null without a state.
int* debugHeldPropertyId(quoravel::GameplayState* state);

// One ERROR line per process and message: the kit runs every frame, and a missing state or input is
// a wiring fault in the owning panel, not something to repeat 60 times a second.
void debugLogWiringFaultOnce(const char* message);

} // namespace vendrel::systems::hud::detail
