#include "engine/core/Utf8Decode.h"

#include "engine/core/Utf8Decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint32_t> walk(std::string_view text)
{
    std::vector<uint32_t> out;
    vendrel::core::forEachUtf8CodePoint(text, [&](uint32_t cp) { out.push_back(cp); });
    return out;
}

// The text paths walk UTF-8 in place; they must skip exactly what decodeUtf8 skips.
TEST(Utf8CodePointWalk, YieldsWhatDecodeUtf8Returns)
{
    const std::string cases[] = {
        "",
        "plain ASCII",
        "Vi\xE1\xBB\x87t \xC4\x91\xC3\xAA",   // Việt đê
        "\xF0\x9F\x98\x80 emoji",              // four-byte sequence
        "\x80\xBF stray continuations",
        "\xF8\xFF\xFE bad leads",
        "\xC3\x41 broken two-byte",
        "\xE1\xBB broken three\x41",
        "\xE1\x41\x87 broken in the middle",
        "tail \xC3",
        "tail \xE1\xBB",
        "tail \xF0\x9F\x98",
        std::string("nul\0inside", 10),
    };
    for (const std::string& text : cases) {
        EXPECT_EQ(walk(text), vendrel::core::decodeUtf8(text)) << text;
    }
    // Every prefix of a mixed text, so each cut point of each sequence length is met.
    const std::string mixed = "a\xC3\xAA\xE1\xBB\x87\xF0\x9F\x98\x80z";
    for (size_t n = 0; n <= mixed.size(); ++n) {
        const std::string prefix = mixed.substr(0, n);
        EXPECT_EQ(walk(prefix), vendrel::core::decodeUtf8(prefix)) << "prefix " << n;
    }
}

} // namespace
