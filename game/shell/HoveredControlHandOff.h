#pragma once

#include "game/sfx/CueQueue.h"

namespace vendrel::quoravel {

// The toolkit's widgets publish the control under the pointer while they draw; the sound director
// reads it from the cue queue. Called once per frame after the last widget and before the director:
// moves the published id into `queue` and empties the toolkit's slot, so a frame that draws no hovered
// control hands over 0.
void handHoveredControlToSounds(sfx::CueRequestQueue& queue);

} // namespace vendrel::quoravel
