/*
 * Reads shader files whole and expands `#include` directives by splicing each loaded file's
 * already-expanded text in place of its directive. A depth counter passed down the recursion
 * bounds how deep includes may nest. Only loadText logs a failed read. The override probe in
 * loadTextPreferringOverride stays silent, so a missing override never produces an error line.
 */
#include "engine/rhi/ShaderLoader.h"

#include "engine/core/Logger.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vendrel::core {

namespace {

// Depth 0 is the caller's text, so included files may sit at depths 1 to 8. A file reached at
// depth 9 fails even if it includes nothing. A file that includes itself ends here with this error
// instead of recursing forever.
constexpr int kMaxIncludeDepth = 8;
constexpr std::string_view kIncludeDirective = "#include \"";

bool tryReadWholeFile(std::string_view path, std::string& out)
{
    const std::string name(path);
    // A directory opens as a stream and reads as empty; it is no shader file.
    std::error_code error;
    if (std::filesystem::is_directory(name, error)) {
        return false;
    }
    std::ifstream file{name, std::ios::in | std::ios::binary};
    if (!file.is_open()) {
        return false;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    // An empty file makes operator<< set failbit on `bytes`; the (empty) result is still right.
    out = std::move(bytes).str();
    return true;
}

bool expandIncludesAtDepth(std::string& text, std::string_view baseDirectory, int depth)
{
    if (depth > kMaxIncludeDepth) {
        Logger::log(LogLevel::Error, "Shader include nesting exceeds the supported depth");
        return false;
    }
    size_t position = 0;
    while (true) {
        const size_t start = text.find(kIncludeDirective, position);
        if (start == std::string::npos) {
            return true;
        }
        const size_t nameStart = start + kIncludeDirective.size();
        const size_t nameEnd = text.find('"', nameStart);
        // A directive with no closing quote, or with an empty name, fails without a log message of
        // its own.
        if (nameEnd == std::string::npos || nameEnd == nameStart) {
            return false;
        }
        // Nested files resolve against the same baseDirectory, never against the folder of the
        // file that includes them.
        std::string path(baseDirectory);
        path += '/';
        path.append(text, nameStart, nameEnd - nameStart);

        std::string included;
        if (!ShaderLoader::loadText(path, included)) {
            return false;
        }
        // The included text is expanded before splicing, so `text` only ever receives fully
        // expanded content.
        if (!expandIncludesAtDepth(included, baseDirectory, depth + 1)) {
            return false;
        }
        text.replace(start, nameEnd + 1 - start, included);
        // Scanning resumes after the spliced text, which holds no directives left to expand. For
        // example, a 20-byte directive at 100 replaced by 300 bytes resumes the search at 400.
        position = start + included.size();
    }
}

} // namespace

bool ShaderLoader::loadText(std::string_view path, std::string& out)
{
    if (tryReadWholeFile(path, out)) {
        return true;
    }
    std::string message = "Failed to open shader file: ";
    message += path;
    Logger::log(LogLevel::Error, message);
    return false;
}

bool ShaderLoader::loadTextPreferringOverride(std::string_view overridePath, std::string_view path, std::string& out)
{
    if (!overridePath.empty() && tryReadWholeFile(overridePath, out)) {
        return true;
    }
    return loadText(path, out);
}

void ShaderLoader::substitute(std::string& text, std::string_view key, std::string_view value)
{
    std::string placeholder = "{{";
    placeholder += key;
    placeholder += "}}";
    size_t position = 0;
    while ((position = text.find(placeholder, position)) != std::string::npos) {
        text.replace(position, placeholder.size(), value);
        // Skipping past the inserted value keeps substitution from looping. With text "a{{K}}b",
        // key "K" and value "{{K}}", the search resumes at 6, and the result stays "a{{K}}b". An
        // empty value leaves the position where the placeholder was.
        position += value.size();
    }
}

bool ShaderLoader::expandIncludes(std::string& text, std::string_view baseDirectory)
{
    return expandIncludesAtDepth(text, baseDirectory, 0);
}

} // namespace vendrel::core
