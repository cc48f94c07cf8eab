#pragma once

// The full-screen transition overlay that town travel and the login gate's connecting screen share.
// It reads no game state: the caller passes the progress and the caption. Appends quads to one UI
// layer for this frame only; coordinates are UI pixels from the top-left corner of a w x h screen.

#include "engine/systems/UITextSystem.h"

#include <cstdint>
#include <string>

namespace vendrel::systems::hud {

// The whole screen covered by the layer's background sprite ("roughness" slot), a progress bar of
// progress x (w - 180) px near the bottom and the caption in a box under it. progress is clamped to
// [0, 1] (NaN counts as 0). Draws nothing without a batch entity or on a zero-sized screen.
void drawFullscreenOrnateTransitionOverlay(UITextSystem& layer, float progress, const std::string& caption, uint32_t w,
                                           uint32_t h);

} // namespace vendrel::systems::hud
