#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Fixed-size text fields: UTF-8 padded with zero bytes, always ending in at least one zero byte.
namespace vendrel::quoravel::network {

// How many leading bytes of `text` a field of `fieldSize` bytes holds: all of a text shorter than the
// field; otherwise at most fieldSize - 1 bytes, cut before the character that would not fit whole.
size_t packetTextCutLength(std::string_view text, size_t fieldSize);

// Copies the fitting part of `text` into `field` and zero-fills the rest of it. Returns the number of
// text bytes written.
size_t writePacketText(std::span<uint8_t> field, std::string_view text);

// The bytes up to the first zero byte, or the whole field when it holds none. The bytes are not
// checked for valid UTF-8: server texts are shown as they arrive.
std::string readPacketText(std::span<const uint8_t> field);

} // namespace vendrel::quoravel::network
