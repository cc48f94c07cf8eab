#pragma once

#include <cstdint>

namespace vendrel::quoravel::shared {

// What a bag counter, a gatherable or a dropped item holds. The meats follow the species order.
enum class ResourceKind : uint8_t {
    None = 0,
    Coconut = 1,
    Wood = 2,
    Shell = 3,
    Stone = 4,
    Trunk = 5,
    Leaf = 6,
    ChickenMeat = 7,
    RabbitMeat = 8,
    BoarMeat = 9,
    CowMeat = 10,
    BuffaloMeat = 11,
};

enum class AnimalSpecies : uint8_t {
    Rooster = 0,
    Rabbit = 1,
    Boar = 2,
    Cow = 3,
    Buffalo = 4,
};

inline constexpr int kAnimalSpeciesCount = 5;

} // namespace vendrel::quoravel::shared
