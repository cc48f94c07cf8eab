/*
 * Reads and writes the player's settings as key=value text. parseGameSettingsText cuts the text
 * into lines and passes each to applyLine. applyLine matches the key and hands the value to
 * applyBool or applyFloat; a value that does not parse leaves the field at its default or earlier
 * value. formatGameSettingsText writes the same keys under the classic locale, so its numbers use
 * "." and read back through the C-locale applyFloat. The file functions wrap these two with a
 * binary read and an atomic write.
 */
#include "game/settings/GameSettings.h"

#include "engine/core/AtomicFileWrite.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <locale>
#include <locale.h>
#include <sstream>
#include <string_view>

namespace vendrel::quoravel::settings {

namespace {


void applyBool(bool& field, std::string_view value)
{
    // Only the exact texts "1" and "0" count. "true", " 1" or an empty value leave the field
    // unchanged.
    if (value == "1") {
        field = true;
    } else if (value == "0") {
        field = false;
    }
}

// strtof semantics (leading white space skipped, trailing text ignored) but always with "." as the
// decimal point, whatever locale the process runs in.
void applyFloat(float& field, std::string_view value, float low, float high)
{
    // The locale is created once, on the first call. If newlocale fails it is null, and parsing
    // falls back to strtof under the current process locale.
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string text(value);
    char* end = nullptr;
    const float parsed = cLocale ? strtof_l(text.c_str(), &end, cLocale) : std::strtof(text.c_str(), &end);
    // If no character was consumed, or the result is infinite or NaN, the field is kept. So "abc"
    // and "inf" are ignored, while "1.5x" parses as 1.5.
    if (end == text.c_str() || !std::isfinite(parsed)) {
        return;
    }
    // Out-of-range numbers are clamped, not rejected: music_volume=3 becomes 1.
    field = std::clamp(parsed, low, high);
}

void applyLine(GameSettings& s, std::string_view line)
{
    // The split is at the first '=', so a value may contain further '=' characters. A line
    // starting with '=' has an empty key, which matches nothing.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return;
    }
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    if (key == "music_enabled") {
        applyBool(s.musicEnabled, value);
    } else if (key == "music_volume") {
        applyFloat(s.musicVolume, value, 0.0f, 1.0f);
    } else if (key == "shadows_enabled") {
        applyBool(s.shadowsEnabled, value);
    } else if (key == "bloom_enabled") {
        applyBool(s.bloomEnabled, value);
    } else if (key == "camera_rotate_sensitivity") {
        applyFloat(s.cameraRotateSensitivity, value, 0.25f, 2.0f);
    } else if (key == "camera_zoom_sensitivity") {
        applyFloat(s.cameraZoomSensitivity, value, 0.25f, 2.0f);
    } else if (key == "invert_camera_vertical") {
        applyBool(s.invertCameraVertical, value);
    } else if (key == "language") {
        // Only "en" and "vi" are accepted; any other code keeps the language already set.
        if (value == "en") {
            s.language = i18n::Language::English;
        } else if (value == "vi") {
            s.language = i18n::Language::Vietnamese;
        }
    } else if (key == "show_overhead_nameplates") {
        applyBool(s.showOverheadNameplates, value);
    }
}

} // namespace

GameSettings parseGameSettingsText(const std::string& text)
{
    GameSettings settings;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        // Without a final newline, the last line is the whole remainder and the loop ends after
        // it.
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
        // Drops one trailing carriage return, so "\r\n" files compare equal to the bare keys and
        // values.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!line.empty()) {
            applyLine(settings, line);
        }
    }
    return settings;
}

std::string formatGameSettingsText(const GameSettings& settings)
{
    std::ostringstream out;
    // The classic locale makes floats use "." whatever the global C++ locale is, matching the
    // C-locale parse in applyFloat.
    out.imbue(std::locale::classic());
    out << "music_enabled=" << (settings.musicEnabled ? 1 : 0) << '\n'
        << "music_volume=" << settings.musicVolume << '\n'
        << "shadows_enabled=" << (settings.shadowsEnabled ? 1 : 0) << '\n'
        << "bloom_enabled=" << (settings.bloomEnabled ? 1 : 0) << '\n'
        << "camera_rotate_sensitivity=" << settings.cameraRotateSensitivity << '\n'
        << "camera_zoom_sensitivity=" << settings.cameraZoomSensitivity << '\n'
        << "invert_camera_vertical=" << (settings.invertCameraVertical ? 1 : 0) << '\n'
        << "language=" << (settings.language == i18n::Language::Vietnamese ? "vi" : "en") << '\n'
        << "show_overhead_nameplates=" << (settings.showOverheadNameplates ? 1 : 0) << '\n';
    return out.str();
}

GameSettings readGameSettingsFile(const std::string& path)
{
    // Binary mode hands "\r\n" through unchanged; parseGameSettingsText strips the '\r' itself.
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open()) {
        // A file that cannot be opened gives the same result as an empty one: all defaults.
        return GameSettings{};
    }
    std::ostringstream text;
    text << file.rdbuf();
    return parseGameSettingsText(text.str());
}

bool writeGameSettingsFile(const GameSettings& settings, const std::string& path)
{
    return core::writeFileAtomicallySilently(path, formatGameSettingsText(settings));
}

} // namespace vendrel::quoravel::settings
