#pragma once

// Line reading shared by the engine's own line-based text formats (SKIN, ANIM).

#include "engine/core/Logger.h"

#include <istream>
#include <string>

namespace vendrel::asset {

// The next statement line: CR of a CR LF pair dropped (files written on Windows read like LF-only
// ones), empty lines and '#' comment lines skipped. False at the end of the stream.
inline bool nextStatementLine(std::istream& file, std::string& line)
{
    while (std::getline(file, line)) {
        if (!file.eof() && !line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line[0] != '#') {
            return true;
        }
    }
    return false;
}

// Per-file ERROR lines of a text reader: the first kMaxLines are logged (each cut to kMaxLineText
// characters), the rest only counted, and `finish` logs one summary line for them, so a damaged file of
// a hundred thousand lines leaves a dozen lines in the log rather than a hundred thousand.
class FileErrorLog {
public:
    static constexpr int kMaxLines = 10;
    static constexpr size_t kMaxLineText = 200;

    // `prefix` starts every line, e.g. "ANIM file 'path': ".
    explicit FileErrorLog(std::string prefix) : prefix(std::move(prefix)) {}

    void error(const std::string& text)
    {
        if (++count > kMaxLines) {
            return;
        }
        core::Logger::log(core::LogLevel::Error,
                          prefix + (text.size() <= kMaxLineText ? text : text.substr(0, kMaxLineText) + "..."));
    }

    void finish() const
    {
        if (count > kMaxLines) {
            core::Logger::log(core::LogLevel::Error, prefix + std::to_string(count - kMaxLines) +
                                                         " more errors not shown (" + std::to_string(count) +
                                                         " in total)");
        }
    }

    int errors() const { return count; }

private:
    std::string prefix;
    int count = 0;
};

} // namespace vendrel::asset
