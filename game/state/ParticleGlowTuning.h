#pragma once

#include "engine/core/Math.h"

namespace vendrel::quoravel {

// Glow emission settings of one glow source (wings, town edge, campfire, aura sparks).
struct ParticleGlowTuning {
    float particlesPerFrame = 0.0f;
    core::Vec3 leftWingTipLocal;
    core::Vec3 rightWingTipLocal;
    float scatterRadius = 0.0f;
    float startScale = 0.0f;
    float endScale = 0.0f;
    float lifetimeMin = 0.0f;
    float lifetimeSpan = 0.0f;
    float driftSpeedMax = 0.0f;
};

} // namespace vendrel::quoravel
