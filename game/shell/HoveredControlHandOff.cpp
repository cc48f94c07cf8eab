/*
 * Copies the HUD's published hover id into the cue queue, then clears the HUD slot so each frame
 * starts from 0.
 */
#include "game/shell/HoveredControlHandOff.h"

#include "engine/systems/hud/HudHoverId.h"

namespace vendrel::quoravel {

void handHoveredControlToSounds(sfx::CueRequestQueue& queue)
{
    queue.hoveredControlId = systems::hud::hoveredControlId();
    systems::hud::clearHoveredControlId();
}

} // namespace vendrel::quoravel
