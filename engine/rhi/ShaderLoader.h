#pragma once

// Reads shader files for the renderers. Text is raw file bytes (binary-safe), so the same calls load
// SPIR-V modules. No state: callable from any thread.

#include <string>
#include <string_view>

namespace vendrel::core {

class ShaderLoader {
public:
    // Whole file into `out`. On failure logs ERROR "Failed to open shader file: <path>", returns false
    // and leaves `out` untouched.
    static bool loadText(std::string_view path, std::string& out);

    // The override file when `overridePath` is non-empty and readable (silently), else loadText(path).
    static bool loadTextPreferringOverride(std::string_view overridePath, std::string_view path, std::string& out);

    // Replaces every "{{key}}" in place. Inserted text is never searched again, so a value holding the
    // placeholder does not expand recursively.
    static void substitute(std::string& text, std::string_view key, std::string_view value);

    // Replaces each `#include "name"` by the expanded file <baseDirectory>/<name> (names are always
    // relative to baseDirectory). At most eight nested levels below `text`. On false, `text` may hold the
    // expansions made before the failure.
    static bool expandIncludes(std::string& text, std::string_view baseDirectory);
};

} // namespace vendrel::core
