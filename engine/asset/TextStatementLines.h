#pragma once

// Line reading shared by the engine's own line-based text formats (SKIN, ANIM).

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

} // namespace vendrel::asset
