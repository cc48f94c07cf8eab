/*
 * Owns the single cue queue, built on first use, and appends requests to it in call order.
 * Positional requests carry their world position; other requests carry a value-initialised one.
 */
#include "game/sfx/CueQueue.h"

namespace vendrel::quoravel::sfx {

CueRequestQueue& cueRequests()
{
    static CueRequestQueue requests;
    return requests;
}

void requestCue(SfxCue cue)
{
    cueRequests().pending.push_back({cue, false, {}});
}

void requestCueAt(SfxCue cue, core::Vec3 position)
{
    cueRequests().pending.push_back({cue, true, position});
}

} // namespace vendrel::quoravel::sfx
