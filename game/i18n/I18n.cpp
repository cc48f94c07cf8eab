/*
 * Keeps the current UI language and serves text lookups from the English or Vietnamese table. It
 * also provides two small template expanders: "{N}" placeholders and "%d" integer tokens. Each
 * expander has one appending core shared by the string-returning and Into entry points, so both
 * forms follow the same rules. getRequiredCodepoints gathers every character the UI font must
 * contain.
 */
#include "game/i18n/I18n.h"

#include "engine/core/Utf8Decode.h"

#include <charconv>
#include <iterator>

namespace vendrel::quoravel::i18n {

// Plain int, no lock: only the game thread reads or writes it.
int32_t s_currentLanguage = static_cast<int32_t>(Language::English);

namespace {

// Vietnamese letters with diacritics (lower, then upper case), then em dash, en dash, ellipsis and
// middle dot: kept in the font even when no table text uses them.
constexpr const char* kExtraFontLetters = "àáâãèéêìíòóôõùúýăđĩũơưạảấầẩẫậắằẳẵặẹẻẽếềểễệỉịọỏốồổỗộớờởỡợụủứừửữựỳỵỷỹÀÁÂÃÈÉÊÌÍÒÓÔÕÙÚÝĂĐĨŨƠƯẠẢẤẦẨẪẬẮẰẲẴẶẸẺẼẾỀỂỄỆỈỊỌỎỐỒỔỖỘỚỜỞỠỢỤỦỨỪỬỮỰỲỴỶỸ—–…·";

// Any stored value other than Vietnamese selects the English table.
const char* const* currentTable()
{
    return s_currentLanguage == static_cast<int32_t>(Language::Vietnamese) ? g_stringsVI : g_stringsEN;
}

void appendCodepoints(std::vector<uint32_t>& out, const char* text)
{
    const std::vector<uint32_t> codepoints = core::decodeUtf8(text);
    out.insert(out.end(), codepoints.begin(), codepoints.end());
}

} // namespace

void setLanguage(Language language)
{
    s_currentLanguage = static_cast<int32_t>(language);
}

Language getLanguage()
{
    return static_cast<Language>(s_currentLanguage);
}

const char* get(StringKey key)
{
    // Out-of-range keys return "" instead of reading past the table; the trailing null entry is
    // never reached.
    if (key < 0 || key >= kStringKeyCount) {
        return "";
    }
    return currentTable()[key];
}

std::string format(StringKey key, std::initializer_list<std::string> args)
{
    return detail::expandPlaceholders(get(key), args);
}

std::string formatIntegers(StringKey key, std::initializer_list<long long> values)
{
    return detail::replaceIntegerTokens(get(key), values);
}

void formatInto(std::string& out, StringKey key, std::initializer_list<std::string_view> args)
{
    out.clear();
    detail::appendExpandedPlaceholders(out, get(key), args);
}

void formatIntegersInto(std::string& out, StringKey key, std::initializer_list<long long> values)
{
    out.clear();
    detail::appendReplacedIntegerTokens(out, get(key), values);
}

void detail::appendReplacedIntegerTokens(std::string& out, std::string_view text,
                                         std::initializer_list<long long> values)
{
    auto next = values.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Replaces tokens in order: "Lv %d/%d" with {3, 10} gives "Lv 3/10". A third "%d", or a
        // '%' followed by anything else, is copied as it stands.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'd' && next != values.end()) {
            char digits[24];
            const std::to_chars_result written = std::to_chars(digits, digits + sizeof(digits), *next++);
            out.append(digits, written.ptr);
            // Skips the 'd' as well, so the token is consumed as a pair.
            ++i;
            continue;
        }
        out += text[i];
    }
}

std::string detail::replaceIntegerTokens(std::string_view text, std::initializer_list<long long> values)
{
    std::string result;
    // Reserves about eight extra characters per value as a guess for the digits.
    result.reserve(text.size() + 8 * values.size());
    appendReplacedIntegerTokens(result, text, values);
    return result;
}

namespace {

template <typename Arg>
void appendExpanded(std::string& out, std::string_view text, std::initializer_list<Arg> args)
{
    const std::size_t argCount = args.size();
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '{') {
            // Requiring close > i + 1 rules out "{}", which is copied as it stands.
            const std::size_t close = text.find('}', i + 1);
            if (close != std::string_view::npos && close > i + 1) {
                // Saturating at argCount keeps a long digit run from overflowing: it is out of range anyway.
                std::size_t index = 0;
                bool digitsOnly = true;
                for (std::size_t p = i + 1; p < close; ++p) {
                    const char c = text[p];
                    if (c < '0' || c > '9') {
                        digitsOnly = false;
                        break;
                    }
                    if (index < argCount) {
                        index = index * 10 + static_cast<std::size_t>(c - '0');
                    }
                }
                // With two arguments, "{1}" becomes the second one. "{12}" stops accumulating at
                // 12, which is out of range, so it is copied. On any failure only the '{' is
                // emitted here and the rest is scanned character by character.
                if (digitsOnly && index < argCount) {
                    out += *std::next(args.begin(), static_cast<std::ptrdiff_t>(index));
                    i = close + 1;
                    continue;
                }
            }
        }
        out += text[i];
        ++i;
    }
}

} // namespace

void detail::appendExpandedPlaceholders(std::string& out, std::string_view text,
                                        std::initializer_list<std::string_view> args)
{
    appendExpanded(out, text, args);
}

std::string detail::expandPlaceholders(std::string_view text, std::initializer_list<std::string> args)
{
    std::string result;
    result.reserve(text.size());
    appendExpanded(result, text, args);
    return result;
}

std::vector<uint32_t> getRequiredCodepoints()
{
    std::vector<uint32_t> out;
    // Printable ASCII comes first regardless of table contents.
    for (uint32_t c = 32; c <= 126; ++c) {
        out.push_back(c);
    }
    for (int32_t key = 0; key < kStringKeyCount; ++key) {
        appendCodepoints(out, g_stringsVI[key]);
        appendCodepoints(out, g_stringsEN[key]);
    }
    appendCodepoints(out, kExtraFontLetters);
    return out;
}

} // namespace vendrel::quoravel::i18n
