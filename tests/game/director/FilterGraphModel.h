#pragma once

#include <string>
#include <utility>
#include <vector>

// A small model of how ffmpeg reads a filter graph, for checking our filter texts without running
// ffmpeg: the graph parser takes each filter's argument text up to an unquoted [ ] , or ; and removes
// one level of quotes and backslashes; the option parser then splits that text at unquoted colons into
// key=value pairs and removes a second level.
namespace vendrel::test::ffmpeg_model {

struct Filter {
    std::vector<std::string> inputLabels;
    std::string name;
    std::vector<std::pair<std::string, std::string>> options; // key empty for a positional value
    std::vector<std::string> outputLabels;
};

// ffmpeg's token reader: skips leading white space, stops at an unquoted, unescaped terminator,
// removes quotes and backslashes and trailing white space that was neither quoted nor escaped.
inline std::string getToken(const char*& p, const char* term)
{
    auto isTerm = [&](char c) { return c != '\0' && std::string(term).find(c) != std::string::npos; };
    auto isSpace = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
    while (isSpace(*p)) {
        ++p;
    }
    std::string out;
    size_t end = 0;
    while (*p != '\0' && !isTerm(*p)) {
        const char c = *p++;
        if (c == '\\' && *p != '\0') {
            out.push_back(*p++);
            end = out.size();
        } else if (c == '\'') {
            while (*p != '\0' && *p != '\'') {
                out.push_back(*p++);
            }
            if (*p != '\0') {
                ++p;
                end = out.size();
            }
        } else {
            out.push_back(c);
        }
    }
    while (out.size() > end && isSpace(out.back())) {
        out.pop_back();
    }
    return out;
}

inline std::vector<std::pair<std::string, std::string>> parseOptions(const std::string& args)
{
    std::vector<std::pair<std::string, std::string>> out;
    const char* p = args.c_str();
    while (*p != '\0') {
        const char* keyEnd = p;
        while ((*keyEnd >= 'a' && *keyEnd <= 'z') || (*keyEnd >= 'A' && *keyEnd <= 'Z') ||
               (*keyEnd >= '0' && *keyEnd <= '9') || *keyEnd == '_' || *keyEnd == '-' || *keyEnd == '/' ||
               *keyEnd == '.') {
            ++keyEnd;
        }
        std::string key;
        if (keyEnd != p && *keyEnd == '=') {
            key.assign(p, keyEnd);
            p = keyEnd + 1;
        }
        out.emplace_back(key, getToken(p, ":"));
        if (*p == ':') {
            ++p;
        }
    }
    return out;
}

inline std::vector<std::string> readLabels(const char*& p)
{
    std::vector<std::string> labels;
    while (*p == '[') {
        const char* close = p;
        while (*close != '\0' && *close != ']') {
            ++close;
        }
        labels.emplace_back(p + 1, close);
        p = *close == ']' ? close + 1 : close;
    }
    return labels;
}

// The filters of a graph in text order (chains separated by ; are concatenated).
inline std::vector<Filter> parseGraph(const std::string& text)
{
    std::vector<Filter> filters;
    const char* p = text.c_str();
    while (*p != '\0') {
        Filter filter;
        filter.inputLabels = readLabels(p);
        filter.name = getToken(p, "=,;[");
        if (*p == '=') {
            ++p;
            filter.options = parseOptions(getToken(p, "[],;"));
        }
        filter.outputLabels = readLabels(p);
        filters.push_back(filter);
        if (*p == ',' || *p == ';') {
            ++p;
        }
    }
    return filters;
}

inline std::string option(const Filter& filter, const std::string& key)
{
    for (const auto& [k, v] : filter.options) {
        if (k == key) {
            return v;
        }
    }
    return "<missing " + key + ">";
}

} // namespace vendrel::test::ffmpeg_model
