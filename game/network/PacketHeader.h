#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vendrel::quoravel::network {

// Bytes 0 to 8 of every message: u8 type, u32 sender id, u32 sequence, little-endian and packed.
inline constexpr size_t kPacketHeaderSize = 9;

struct PacketHeader {
    uint8_t type = 0;
    // The network id the game server assigned to this client; 0 before that and on the login connection.
    uint32_t senderId = 0;
    // A running count in PlayerTransform only; 0 in every other message.
    uint32_t sequence = 0;
};

// Writes the header at the start of `out`. Returns kPacketHeaderSize, or 0 (nothing written) when `out`
// is shorter than a header.
size_t writePacketHeader(std::span<uint8_t> out, const PacketHeader& header);

// Zero-fills the whole message, then writes its header: the first step of building every outgoing
// message, so unwritten fields and text padding are zero. Returns what writePacketHeader returns.
size_t beginPacket(std::span<uint8_t> message, const PacketHeader& header);

// Reads the header of a received message. False (and `out` untouched) when fewer than 9 bytes are given.
bool readPacketHeader(PacketHeader& out, std::span<const uint8_t> message);

// The game connection's PlayerTransform counter: starts at 0 and is advanced right before each
// PlayerTransform is built, so the first one of a run carries 1. Wraps after 2^32 - 1.
struct PlayerTransformSequence {
    uint32_t last = 0;
    uint32_t advance() { return ++last; }
};

} // namespace vendrel::quoravel::network
