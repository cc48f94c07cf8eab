#pragma once

#include "engine/core/Math.h"
#include "game/sfx/SfxCue.h"

#include <cstdint>
#include <vector>

namespace vendrel::quoravel::sfx {

struct CueRequest {
    SfxCue cue = SfxCue::UiHover;
    bool positional = false;
    // World position in metres; zero for a request without one.
    core::Vec3 position;
};

// Requests made during a frame, played and emptied by SfxDirector::update. Game thread only: no lock.
struct CueRequestQueue {
    // In request order. Emptying keeps the storage, so a warm queue allocates nothing.
    std::vector<CueRequest> pending;
    // The interface control under the pointer this frame; 0 = none. The frame copies it from the UI
    // toolkit's published hover id (handHoveredControlToSounds) just before the director runs.
    uint32_t hoveredControlId = 0;
};

// The one process-wide queue, made on first use.
CueRequestQueue& cueRequests();

void requestCue(SfxCue cue);
// A cue heard from `position`; cues with a hearing distance fade with the distance to the listener.
void requestCueAt(SfxCue cue, core::Vec3 position);

} // namespace vendrel::quoravel::sfx
