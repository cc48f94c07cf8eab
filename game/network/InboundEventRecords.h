#pragma once

// Received messages that the receive callback only copies: their effect is applied later in the same
// frame's NetworkSystem::update. Each record holds the first bytes of one message, header included;
// bytes a longer message carried beyond its layout are not kept.

#include <array>
#include <cstdint>
#include <vector>

namespace vendrel::quoravel::network {

using ArrowVolleyEventRecord = std::array<uint8_t, 38>;
using AnimalDiedRecord = std::array<uint8_t, 35>;
using ResourceNodeHarvestedRecord = std::array<uint8_t, 14>;
using DropPickUpRecord = std::array<uint8_t, 13>;

// A whole received AvatarSnapshotBatch or AnimalSnapshotBatch, any length of at least a header.
using SnapshotBatch = std::vector<uint8_t>;

} // namespace vendrel::quoravel::network
