#include "game/director/FilterText.h"

#include <cstdio>

namespace vendrel::quoravel::director::detail {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The option parser's own escapes: quotes, backslashes, the option separator and white space (which
// it would otherwise trim from either end).
std::string escapeForOptionParser(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        if (c == '\\' || c == '\'' || c == ':' || isSpace(c)) {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    return out;
}

} // namespace

std::string formatReal(float value)
{
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    if (length >= 0 && static_cast<size_t>(length) < sizeof buffer) {
        return std::string(buffer, static_cast<size_t>(length));
    }
    // Only magnitudes near the f32 limit need more than the buffer.
    std::string out(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(out.data(), out.size(), "%f", static_cast<double>(value));
    out.pop_back();
    return out;
}

std::string quotedFilterValue(std::string_view value)
{
    std::string out = "'";
    for (const char c : escapeForOptionParser(value)) {
        if (c == '\'') {
            // Inside graph quotes nothing can be escaped: close them, give the quote escaped, reopen.
            out += "'\\''";
        } else {
            out.push_back(c);
        }
    }
    out.push_back('\'');
    return out;
}

std::string bareFilterValue(std::string_view value)
{
    std::string out;
    for (const char c : escapeForOptionParser(value)) {
        if (c == '\\' || c == '\'' || c == '[' || c == ']' || c == ',' || c == ';') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    return out;
}

} // namespace vendrel::quoravel::director::detail
