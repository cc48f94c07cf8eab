/*
 * Collects the code points forEachUtf8CodePoint yields; one slot per byte is an upper bound.
 */
#include "engine/core/Utf8Decode.h"

namespace vendrel::core {

std::vector<uint32_t> decodeUtf8(std::string_view text)
{
    std::vector<uint32_t> out;
    out.reserve(text.size());
    forEachUtf8CodePoint(text, [&](uint32_t codepoint) { out.push_back(codepoint); });
    return out;
}

} // namespace vendrel::core
