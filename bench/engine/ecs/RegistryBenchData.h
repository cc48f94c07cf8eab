#pragma once

// The data every registry benchmark uses, shared with the EnTT pair so both sides hold the same mix.

namespace vendrel::ecs::bench {

struct Position {
    float x = 0, y = 0, z = 0;
};
struct Velocity {
    float x = 1, y = 2, z = 3;
};

// Handles carry 18 index bits, so a registry holds at most 262143 live entities.
inline constexpr int kCount = 250000;

} // namespace vendrel::ecs::bench
