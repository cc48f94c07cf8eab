#pragma once

#include "game/network/CharacterSaveState.h"

namespace vendrel::quoravel::network {

// What the server last knew of the save state. Reports start only after the server's first accepted
// CharacterSaveStateSync, which becomes lastReported, so the server's own state is never echoed back.
struct CharacterSaveStateReportTracker {
    CharacterSaveState lastReported; // the last state sent, or the last one received
    bool reportingEnabled = false;
    float secondsSinceReport = 0.0f;
};

} // namespace vendrel::quoravel::network
