#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vendrel::core {

// Calls fn with each code point of UTF-8 text, in order, without building a vector: per-frame text
// paths walk every label. Never fails: stray bytes are skipped, a broken sequence is skipped whole
// (offending byte included), a truncated tail ends the walk. No overlong or range checks.
template <typename Fn>
void forEachUtf8CodePoint(std::string_view text, Fn&& fn)
{
    const size_t n = text.size();
    size_t p = 0;
    while (p < n) {
        const uint8_t b = static_cast<uint8_t>(text[p]);
        if (b < 0x80) {
            fn(static_cast<uint32_t>(b));
            ++p;
            continue;
        }
        size_t continuation = 0;
        uint32_t value = 0;
        if (b >= 0xC0 && b <= 0xDF) {
            continuation = 1;
            value = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            continuation = 2;
            value = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF7) {
            continuation = 3;
            value = b & 0x07;
        } else {
            ++p;
            continue;
        }
        if (p + continuation >= n) {
            return;
        }
        bool broken = false;
        for (size_t i = 1; i <= continuation; ++i) {
            const uint8_t c = static_cast<uint8_t>(text[p + i]);
            if ((c & 0xC0) != 0x80) {
                broken = true;
                break;
            }
            value = (value << 6) | (c & 0x3F);
        }
        if (!broken) {
            fn(value);
        }
        p += continuation + 1;
    }
}


// The same code points as a list.
std::vector<uint32_t> decodeUtf8(std::string_view text);

} // namespace vendrel::core
