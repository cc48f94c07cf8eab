#pragma once

#include <cstdint>

namespace vendrel::quoravel::shared {

// The eight towns. The same numbers travel in wire messages and in the save state.
enum class TownId : uint8_t {
    CoconutGroveTown = 0,
    WhiteStoneTown = 1,
    StormTown = 2,
    GoldenSandTown = 3,
    MistTown = 4,
    BlueDragonContinent = 5, // the default town, and the fallback for an unknown one
    GoldenContinent = 6,
    PineForest = 7,
};

} // namespace vendrel::quoravel::shared
