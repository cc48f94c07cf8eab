#include "game/network/PacketText.h"

#include <algorithm>
#include <cstring>

namespace vendrel::quoravel::network {

namespace {

bool isContinuationByte(char byte) {
    return (uint8_t(byte) & 0xC0) == 0x80;
}

} // namespace

size_t packetTextCutLength(std::string_view text, size_t fieldSize) {
    if (text.size() < fieldSize) {
        return text.size();
    }
    if (fieldSize == 0) {
        return 0;
    }
    // The byte at the cut index is the first one left out; it must not continue a character.
    size_t cut = fieldSize - 1;
    while (cut > 0 && isContinuationByte(text[cut])) {
        --cut;
    }
    return cut;
}

size_t writePacketText(std::span<uint8_t> field, std::string_view text) {
    size_t length = packetTextCutLength(text, field.size());
    if (length > 0) {
        std::memcpy(field.data(), text.data(), length);
    }
    std::fill(field.begin() + std::ptrdiff_t(length), field.end(), uint8_t(0));
    return length;
}

std::string readPacketText(std::span<const uint8_t> field) {
    auto end = std::find(field.begin(), field.end(), uint8_t(0));
    return std::string(field.begin(), end);
}

} // namespace vendrel::quoravel::network
