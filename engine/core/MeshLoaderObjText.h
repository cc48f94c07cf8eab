#pragma once

// Line scanning shared by the OBJ and MTL readers. A word is a run of non-blank characters; numbers
// are read like a text stream would: a failed read yields 0 and stops the rest of the line.

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace vendrel::core::objtext {

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The next word starting at `pos` (empty at the end of the line); `pos` moves past it.
inline std::string_view nextWord(std::string_view line, size_t& pos)
{
    while (pos < line.size() && isBlank(line[pos])) {
        ++pos;
    }
    const size_t start = pos;
    while (pos < line.size() && !isBlank(line[pos])) {
        ++pos;
    }
    return line.substr(start, pos - start);
}

// Reads up to `count` floats; after the first failure the remaining ones stay 0.
inline void readFloats(std::string_view line, size_t pos, float* out, int count)
{
    bool failed = false;
    for (int i = 0; i < count; ++i) {
        out[i] = 0.0f;
        if (failed) {
            continue;
        }
        while (pos < line.size() && isBlank(line[pos])) {
            ++pos;
        }
        const char* first = line.data() + pos;
        const char* last = line.data() + line.size();
        if (first < last && *first == '+') {
            ++first;
            if (first < last && *first == '-') {
                failed = true;
                continue;
            }
        }
        float value = 0.0f;
        const auto result = std::from_chars(first, last, value);
        if (result.ec != std::errc()) {
            failed = true;
            continue;
        }
        out[i] = value;
        pos = size_t(result.ptr - line.data());
    }
}

// Removes the carriage return of a CRLF line ending.
inline void trimLineEnd(std::string& line)
{
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
}

} // namespace vendrel::core::objtext
