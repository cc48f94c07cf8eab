#pragma once

// Hover ids of HUD controls, for the hover and click sounds. A control under the pointer publishes the
// id of its rectangle; once per frame the application takes the published id for its sounds (a hover
// cue when it differs from the previous frame's, a click cue on a fresh press over it) and clears it.
// Game thread only.

#include <cstdint>

namespace vendrel::systems::hud {

// FNV-1a over the 32-bit patterns of x, y, width and height, word by word; never 0.
uint32_t hudControlHoverId(float x, float y, float width, float height);

void publishHoveredControlId(uint32_t id);
// The id published since the last clear, 0 when none.
uint32_t hoveredControlId();
void clearHoveredControlId();

} // namespace vendrel::systems::hud
