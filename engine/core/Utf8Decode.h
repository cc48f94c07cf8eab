#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vendrel::core {

// Code points of UTF-8 text. Never fails: stray bytes are skipped, a broken sequence is skipped
// whole (offending byte included), a truncated tail ends decoding. No overlong or range checks.
std::vector<uint32_t> decodeUtf8(std::string_view text);

} // namespace vendrel::core
