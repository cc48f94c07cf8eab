#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel::quoravel::i18n {

// The UI language. Any stored value other than Vietnamese reads the English table.
enum class Language : int32_t {
    Vietnamese = 0,
    English = 1,
};

// Key of one text shown to the player, 0 to 614, in table order. The order is fixed: item, skill and
// NPC records store keys. Write a key from its number as StringKey{283}.
enum StringKey : int32_t {};

inline constexpr int32_t kStringKeyCount = 615;

// Both tables hold the texts of keys 0 to 614 in order, then a null entry. Texts are UTF-8, never
// empty; leading and trailing blanks belong to the text.
extern const char* const g_stringsEN[kStringKeyCount + 1];
extern const char* const g_stringsVI[kStringKeyCount + 1];

// Takes effect on the next lookup; texts fetched earlier keep their language. Game thread only.
void setLanguage(Language language);
Language getLanguage();

// The key's text in the current language; "" for a key outside 0 to 614. Valid for the whole run.
const char* get(StringKey key);

// The key's text with every "{N}" (N decimal digits, N below args.size()) replaced by argument N.
// Any other brace, and a placeholder without its argument, is copied as it stands.
std::string format(StringKey key, std::initializer_list<std::string> args);

// The key's text with its "%d" tokens replaced by the values in order. The text is never used as a
// printf format: any other '%' sequence, and a "%d" beyond the values, is copied as it stands.
std::string formatIntegers(StringKey key, std::initializer_list<long long> values);

// format and formatIntegers into a caller's buffer, which is emptied first and keeps its capacity: a
// text drawn every frame reuses one buffer instead of allocating a new string each time.
void formatInto(std::string& out, StringKey key, std::initializer_list<std::string_view> args);
void formatIntegersInto(std::string& out, StringKey key, std::initializer_list<long long> values);

// What the UI font must contain: printable ASCII 32..126, then the code points of every key's
// Vietnamese and English text (key order, Vietnamese first), then the Vietnamese letters with
// diacritics and four punctuation marks. Not deduplicated.
std::vector<uint32_t> getRequiredCodepoints();

namespace detail {
// The placeholder expansion of format on any text.
std::string expandPlaceholders(std::string_view text, std::initializer_list<std::string> args);
// The "%d" replacement of formatIntegers on any text.
std::string replaceIntegerTokens(std::string_view text, std::initializer_list<long long> values);
// Both, appending to `out`.
void appendExpandedPlaceholders(std::string& out, std::string_view text, std::initializer_list<std::string_view> args);
void appendReplacedIntegerTokens(std::string& out, std::string_view text, std::initializer_list<long long> values);
} // namespace detail

} // namespace vendrel::quoravel::i18n
