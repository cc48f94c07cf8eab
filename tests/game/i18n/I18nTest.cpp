/*
 * Checks the English and Vietnamese string tables and the lookup and formatting functions built on
 * them. Lookups read a global language setting, so the fixture resets it to English before and
 * after each test and a switch cannot leak into later tests. Table-wide checks loop over `kTables`
 * so each rule runs once per language. `encodeUtf8` re-encodes decoded codepoints, so comparing
 * the result with the source text shows that decoding dropped nothing. The remaining tests pin
 * exact outputs for lookups, placeholder and `%d` filling, and the codepoint list handed to the
 * font.
 */
#include "game/i18n/I18n.h"

#include "engine/core/Utf8Decode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace vendrel::quoravel::i18n {
namespace {

// Lets the case tables use plain numbers as keys.
constexpr StringKey key(int32_t value) { return StringKey{value}; }

// Every test starts and ends in English, the start-up language.
class I18nTest : public ::testing::Test {
protected:
    void SetUp() override { setLanguage(Language::English); }
    void TearDown() override { setLanguage(Language::English); }
};

// Pairs a label for `SCOPED_TRACE` with a table, so a failure names the language it happened in.
struct TableRef {
    const char* name;
    const char* const* table;
};
const TableRef kTables[] = {{"EN", g_stringsEN}, {"VI", g_stringsVI}};

// Encodes each codepoint by its range: below 0x80 one byte, below 0x800 two, below 0x10000 three,
// otherwise four. The lead byte carries the high bits and each continuation byte carries 6 bits.
// For example, 0xE0 gives 0xC0|3 = 0xC3, then 0x80|0x20 = 0xA0.
std::string encodeUtf8(const std::vector<uint32_t>& codepoints)
{
    std::string out;
    for (uint32_t c : codepoints) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

TEST_F(I18nTest, TablesHoldEveryKeyThenANullEntry)
{
    for (const TableRef& t : kTables) {
        SCOPED_TRACE(t.name);
        // Each table holds exactly `kStringKeyCount` non-null, non-empty entries, followed by a
        // null at index `kStringKeyCount`.
        for (int32_t k = 0; k < kStringKeyCount; ++k) {
            ASSERT_NE(t.table[k], nullptr) << k;
            const std::string text = t.table[k];
            EXPECT_FALSE(text.empty()) << k;
            // Well-formed UTF-8: decoding skips nothing.
            EXPECT_EQ(encodeUtf8(core::decodeUtf8(text)), text) << k;
        }
        EXPECT_EQ(t.table[kStringKeyCount], nullptr);
    }
    // Pinned so that adding a key forces this test to be updated, along with the out-of-range key
    // 615 used by the lookup and format tests.
    EXPECT_EQ(kStringKeyCount, 615);
}

TEST_F(I18nTest, PlaceholdersSitOnTheSameKeysInBothLanguages)
{
    // Keys whose text contains `{0}`. Each key in `withSecond` also appears here, so no text uses
    // `{1}` without `{0}`.
    const std::set<int32_t> withFirst = {247, 248, 258, 259, 275, 276, 277, 278, 304, 313, 315, 321, 330,
                                         331, 343, 344, 345, 346, 347, 348, 596, 600, 604, 607, 609};
    const std::set<int32_t> withSecond = {259, 304, 315};
    for (const TableRef& t : kTables) {
        SCOPED_TRACE(t.name);
        std::set<int32_t> first, second, anyBrace;
        for (int32_t k = 0; k < kStringKeyCount; ++k) {
            const std::string text = t.table[k];
            if (text.find("{0}") != std::string::npos) first.insert(k);
            if (text.find("{1}") != std::string::npos) second.insert(k);
            if (text.find_first_of("{}") != std::string::npos) anyBrace.insert(k);
        }
        EXPECT_EQ(first, withFirst);
        EXPECT_EQ(second, withSecond);
        // Any `{` or `}` anywhere in a table must belong to a `{0}` key, so no text outside this
        // set holds a stray brace.
        EXPECT_EQ(anyBrace, withFirst);
    }
}

TEST_F(I18nTest, EdgeBlanksMatchAcrossLanguagesAndSharedTextsAreCounted)
{
    int same = 0;
    for (int32_t k = 0; k < kStringKeyCount; ++k) {
        const std::string en = g_stringsEN[k];
        const std::string vi = g_stringsVI[k];
        // The first test has already required both texts to be non-empty. This check makes a
        // leading or trailing blank match between the two languages.
        EXPECT_EQ(en.front() == ' ', vi.front() == ' ') << k;
        EXPECT_EQ(en.back() == ' ', vi.back() == ' ') << k;
        same += en == vi ? 1 : 0;
    }
    // Counts keys whose two texts are byte-identical. A new key left untranslated changes this
    // number.
    EXPECT_EQ(same, 171);
}

TEST_F(I18nTest, CoordinateLineFillsItsTwoIntegerTokensWithoutPrintf)
{
    struct Case {
        Language language;
        const char* expected;
    };
    for (const Case& c : {Case{Language::English, "Coordinates: 12, -7"}, Case{Language::Vietnamese, "Tọa độ: 12, -7"}}) {
        setLanguage(c.language);
        // Both `%d` tokens are filled in order, and the sign of -7 is kept.
        EXPECT_EQ(formatIntegers(key(180), {12, -7}), c.expected);
    }
    // Only key 180 holds "%d", exactly the two its caller fills; other '%' signs are plain text.
    for (const TableRef& t : kTables) {
        SCOPED_TRACE(t.name);
        for (int32_t k = 0; k < kStringKeyCount; ++k) {
            const std::string text = t.table[k];
            size_t percents = 0;
            size_t integers = 0;
            for (size_t i = 0; i < text.size(); ++i) {
                percents += text[i] == '%' ? 1 : 0;
                // At the last index `compare` sees only one character and cannot match, so the
                // scan never reads past the end.
                integers += text.compare(i, 2, "%d") == 0 ? 1 : 0;
            }
            if (k == 180) {
                EXPECT_EQ(integers, 2u);
                // At key 180, two `%` signs and two `%d` tokens mean every `%` there starts an
                // integer token.
                EXPECT_EQ(percents, 2u);
            } else {
                EXPECT_EQ(integers, 0u) << k << ": " << text;
            }
        }
    }
    // A stray conversion is copied, never interpreted; tokens beyond the values stay as they are.
    EXPECT_EQ(detail::replaceIntegerTokens("%s %d %n %d", {5}), "%s 5 %n %d");
}

TEST_F(I18nTest, LookupFollowsTheStoredLanguage)
{
    struct Case {
        int32_t language;
        int32_t key;
        const char* expected;
    };
    // Languages 7 and -1 read as English, yet `getLanguage` still returns the raw stored value.
    // Keys 615, -1 and 100000 lie outside the table and give an empty string rather than a null.
    // Key 392 is one of the texts shared by both languages.
    const Case cases[] = {
        {1, 184, "English"},   {0, 184, "Tiếng Anh"}, {7, 184, "English"}, {-1, 184, "English"},
        {0, 185, "Tiếng Việt"}, {1, 0, "Clear"},      {0, 0, "Quang"},     {0, 2, "Bão"},
        {1, 106, "ST"},        {0, 106, "CĐ"},        {0, 159, "Cửa hiệu Ombrisa"},
        {0, 523, "Debug bóng đổ (S)"}, {0, 392, "COLOR GRADE (Cmd+G to close)"},
        {1, 10, " (Out!)"},    {1, 614, "Every master has fallen. Rise and settle the score."},
        {1, 615, ""},          {0, 615, ""},          {1, -1, ""},         {0, -1, ""},
        {1, 100000, ""},
    };
    for (const Case& c : cases) {
        setLanguage(static_cast<Language>(c.language));
        EXPECT_EQ(static_cast<int32_t>(getLanguage()), c.language);
        EXPECT_STREQ(get(key(c.key)), c.expected) << "language " << c.language << " key " << c.key;
    }
}

TEST_F(I18nTest, RightMenuShortLabels)
{
    // Labels for one menu column. Key 104 is `?` in both languages.
    const int32_t keys[] = {90, 93, 96, 98, 100, 102, 104, 106};
    const char* en[] = {"CH", "MA", "PK", "BF", "GD", "CS", "?", "ST"};
    const char* vi[] = {"NV", "VC", "PK", "CT", "BH", "CH", "?", "CĐ"};
    for (size_t i = 0; i < std::size(keys); ++i) {
        EXPECT_STREQ(g_stringsEN[keys[i]], en[i]);
        EXPECT_STREQ(g_stringsVI[keys[i]], vi[i]);
    }
}

TEST_F(I18nTest, LookupPointerStaysValidAcrossLanguageChanges)
{
    // The returned pointer refers to the table's own storage, so it still reads the English text
    // after the language changes.
    const char* english = get(key(41));
    setLanguage(Language::Vietnamese);
    EXPECT_STREQ(get(key(41)), "Đóng");
    EXPECT_STREQ(english, "Close");
}

TEST_F(I18nTest, FormatFillsTableTexts)
{
    // Arguments fill `{n}` by index. A placeholder without an argument stays literal, extra
    // arguments are ignored, and text without placeholders passes through unchanged.
    EXPECT_EQ(format(key(259), {"A", "B"}), "Guaranteed A after B rolls");
    EXPECT_EQ(format(key(259), {"A"}), "Guaranteed A after {1} rolls");
    EXPECT_EQ(format(key(304), {"Brave", "12"}), "Explorer Brave #12");
    EXPECT_EQ(format(key(315), {}), "{0}x #{1}");
    EXPECT_EQ(format(key(330), {"25", "unused"}), "+25 EXP");
    EXPECT_EQ(format(key(41), {"x"}), "Close");
    EXPECT_EQ(format(key(615), {"x"}), "");
    // Into a kept buffer: emptied first, the same text.
    std::string kept = "previous text";
    // The `Into` forms overwrite the buffer instead of appending to it.
    formatInto(kept, key(259), {"A", "B"});
    EXPECT_EQ(kept, "Guaranteed A after B rolls");
    formatIntegersInto(kept, key(180), {-3, 4});
    EXPECT_EQ(kept, "Coordinates: -3, 4");
    setLanguage(Language::Vietnamese);
    EXPECT_EQ(format(key(304), {"Dũng Cảm", "3"}), "Nhà Thám Hiểm Dũng Cảm #3");
    EXPECT_EQ(format(key(321), {"Quoravel"}), "Thoát Quoravel");
}

TEST_F(I18nTest, MalformedPlaceholdersAreCopiedLiterally)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // A placeholder is a brace, only digits, then a closing brace. Leading zeros are allowed, so
    // `{01}` picks B. An index with no argument, a sign, a blank, or a number too large to read is
    // copied literally. In `{{0}}` only the inner `{0}` expands.
    const Case cases[] = {
        {"{}", "{}"},
        {"{x}", "{x}"},
        {"{7}", "{7}"},
        {"{0", "{0"},
        {"0}", "0}"},
        {"{-1}", "{-1}"},
        {"{ 0}", "{ 0}"},
        {"{0}{0}", "AA"},
        {"{{0}}", "{A}"},
        {"{00}", "A"},
        {"{01}", "B"},
        {"{1{0}}", "{1A}"},
        {"{99999999999999999999999}", "{99999999999999999999999}"},
        {"a{1}b{0}c", "aBbAc"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detail::expandPlaceholders(c.text, {"A", "B"}), c.expected) << c.text;
    }
}

TEST_F(I18nTest, RequiredCodepointsCoverAsciiThenBothTablesThenTheExtraLetters)
{
    // The list holds ASCII 32..126 first. After that come each key's Vietnamese then English
    // codepoints in key order, with repeats kept because the size is an exact sum. It ends with
    // 138 extra codepoints.
    const std::vector<uint32_t> cps = getRequiredCodepoints();
    ASSERT_GT(cps.size(), 95u + 4u);
    for (uint32_t i = 0; i < 95; ++i) {
        ASSERT_EQ(cps[i], 32 + i);
    }
    size_t tableCount = 0;
    for (int32_t k = 0; k < kStringKeyCount; ++k) {
        tableCount += core::decodeUtf8(g_stringsVI[k]).size() + core::decodeUtf8(g_stringsEN[k]).size();
    }
    EXPECT_EQ(cps.size(), 95 + tableCount + 138);
    // Key 0 in Vietnamese, then in English, right after the ASCII block.
    EXPECT_EQ(encodeUtf8({cps.begin() + 95, cps.begin() + 95 + 10}), "QuangClear");
    const std::vector<uint32_t> tail(cps.end() - 4, cps.end());
    EXPECT_EQ(tail, (std::vector<uint32_t>{0x2014, 0x2013, 0x2026, 0xB7}));
    EXPECT_EQ(cps[cps.size() - 138], 0xE0u); // à opens the extra letters
    // Every Vietnamese capital with diacritics reaches the font.
    const std::set<uint32_t> all(cps.begin(), cps.end());
    // English key 33 is the sample text whose every codepoint must be in the list.
    for (uint32_t c : core::decodeUtf8(g_stringsEN[33])) {
        EXPECT_TRUE(all.count(c)) << c;
    }
}

} // namespace
} // namespace vendrel::quoravel::i18n
