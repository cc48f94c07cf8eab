#pragma once

#include <cstdint>

// The town and animal numbering the director's sequence files name. The world and gameplay modules
// share the same numbering; only the values the director reads are declared here.
namespace vendrel::quoravel::shared {

enum class TownId : uint8_t {
    CoconutGroveTown = 0,
    WhiteStoneTown = 1,
    StormTown = 2,
    GoldenSandTown = 3,
    MistTown = 4,
    BlueDragonContinent = 5,
    GoldenContinent = 6,
    PineForest = 7,
};

enum class AnimalSpecies : uint8_t {
    Rooster = 0,
    Rabbit = 1,
    Boar = 2,
    Cow = 3,
    Buffalo = 4,
};

} // namespace vendrel::quoravel::shared
