#include "engine/core/Utf8Decode.h"

namespace vendrel::core {

std::vector<uint32_t> decodeUtf8(std::string_view text)
{
    std::vector<uint32_t> out;
    out.reserve(text.size());
    const size_t n = text.size();
    size_t p = 0;
    while (p < n) {
        const uint8_t b = static_cast<uint8_t>(text[p]);
        if (b < 0x80) {
            out.push_back(b);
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
            break; // truncated tail: drop the rest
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
            out.push_back(value);
        }
        p += continuation + 1;
    }
    return out;
}

} // namespace vendrel::core
