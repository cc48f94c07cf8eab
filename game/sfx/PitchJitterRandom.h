#pragma once

#include <cstdint>

namespace vendrel::quoravel::sfx {

// Minimal-standard generator: state = state * 48271 mod (2^31 - 1), starting at 1. A state that is 0
// modulo 2^31 - 1 would stay there forever and restarts at 1 instead.
// Returns a uniform float in [0, 1) built from 24 random bits, advancing at least one step.
float drawPitchJitterFraction(uint32_t& state);

} // namespace vendrel::quoravel::sfx
