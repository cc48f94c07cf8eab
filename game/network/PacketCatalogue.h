#pragma once

#include "game/network/PacketType.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// What the client knows of each message number: its name, the exact size it sends, the smallest size it
// accepts, and the connection it belongs to. The layouts themselves live with the code that sends or
// handles each message.
namespace vendrel::quoravel::network {

enum class PacketConnection : uint8_t { Game, Login };

struct PacketCatalogueEntry {
    shared::PacketType type;
    std::string_view name;
    uint16_t sentSize;             // 0: the client never sends it
    uint16_t minimumReceivedSize;  // 0: the client never reads it
    PacketConnection connection;
};

// Null for numbers the client neither sends nor reads.
const PacketCatalogueEntry* findPacketCatalogueEntry(uint8_t type);

// "PlayerTransform" and so on; "unknown" for numbers outside the catalogue.
std::string_view packetTypeName(uint8_t type);

// The exact size of a message the client sends; 0 for messages it only receives.
size_t sentPacketSize(shared::PacketType type);

// The smallest message of this type the client reads; 0 for messages it only sends.
size_t minimumReceivedPacketSize(shared::PacketType type);

// Whether a received number is read on that connection at all. The game connection drops the numbers
// the client sends and every login number; the login connection reads only the three login replies.
bool isAcceptedOnConnection(PacketConnection connection, uint8_t type);

// The checks made before any field of a received message is read: longer than the header, a number the
// connection reads, and at least that type's minimum size. Bytes beyond the layout are allowed.
bool isReadablePacket(PacketConnection connection, const uint8_t* data, size_t size);

} // namespace vendrel::quoravel::network
