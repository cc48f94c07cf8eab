#pragma once

// The load both peer benchmarks put on the server: scripted players walking circles round one point
// of the default town at 30 frames a second, each a radian apart on its circle.

#include "game/network/GameMessages.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace vendrel::quoravel::bench {

struct Circle {
    float radius = 10.0f;
    float radiansPerFrame = 0.05f;
};

// The position message of player `index` (server id `id`) at `frame`; counts its sequence on.
inline auto circlingPlayerTransform(uint32_t id, uint32_t& sequence, uint64_t connectionValue, int frame,
                                    size_t index, const Circle& circle)
{
    network::PlayerTransformFields fields;
    fields.connectionValue = connectionValue;
    fields.sessionClock = float(frame) / 30.0f;
    const float angle = float(frame) * circle.radiansPerFrame + float(index);
    fields.position = {-89.0f + circle.radius * std::cos(angle), 1.4f, -94.0f + circle.radius * std::sin(angle)};
    fields.health = fields.maxHealth = 100.0f;
    return network::buildPlayerTransform(id, ++sequence, fields);
}

} // namespace vendrel::quoravel::bench
