#pragma once

// What the game connection asks of the systems that show other players and animals: translating
// between local entities and network ids.

#include "game/world/TownGroundGrid.h"

#include <algorithm>

#include <cstdint>

namespace vendrel::quoravel::network {

// Received positions are clamped to the world on arrival: each coordinate within the ground's half
// size of the town centre. Finite but extreme values would otherwise interpolate to infinity.
inline constexpr float kRemotePositionBound = kGroundGridHalfSize;
inline float clampToWorldBound(float coordinate) {
    return std::clamp(coordinate, -kRemotePositionBound, kRemotePositionBound);
}

// Which local entity shows which network id: what the outgoing events and the received arrows and
// duel and trade messages ask of the remote players and animals.
class IRemoteWorld {
public:
    virtual ~IRemoteWorld() = default;

    // The network id of the remote player (or animal) shown by this local entity; 0 when none is, or
    // when the one that is has no id.
    virtual uint32_t avatarNetworkIdOf(uint32_t entity) const = 0;
    virtual uint32_t animalNetworkIdOf(uint32_t entity) const = 0;

    // The local entity showing this network id; 0 when unknown.
    virtual uint32_t avatarEntityOf(uint32_t networkId) const = 0;
    virtual uint32_t animalEntityOf(uint32_t networkId) const = 0;
};

} // namespace vendrel::quoravel::network
