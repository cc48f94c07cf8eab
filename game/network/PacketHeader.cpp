/*
 * Writes and reads the 9-byte header with the little-endian helpers: type at byte 0, sender id at
 * bytes 1 to 4, sequence at bytes 5 to 8.
 */
#include "game/network/PacketHeader.h"

#include "game/network/PacketBytes.h"

#include <algorithm>

namespace vendrel::quoravel::network {

size_t writePacketHeader(std::span<uint8_t> out, const PacketHeader& header) {
    if (out.size() < kPacketHeaderSize) {
        return 0;
    }
    out[0] = header.type;
    writeU32Le(out.data() + 1, header.senderId);
    writeU32Le(out.data() + 5, header.sequence);
    return kPacketHeaderSize;
}

size_t beginPacket(std::span<uint8_t> message, const PacketHeader& header) {
    // The fill runs even on a buffer too short for a header, which then ends up all zero with 0
    // returned.
    std::fill(message.begin(), message.end(), uint8_t(0));
    return writePacketHeader(message, header);
}

bool readPacketHeader(PacketHeader& out, std::span<const uint8_t> message) {
    if (message.size() < kPacketHeaderSize) {
        return false;
    }
    out.type = message[0];
    out.senderId = readU32Le(message.data() + 1);
    out.sequence = readU32Le(message.data() + 5);
    return true;
}

} // namespace vendrel::quoravel::network
