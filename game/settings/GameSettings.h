#pragma once

#include "game/i18n/I18n.h"

#include <string>

namespace vendrel::quoravel::settings {

// In the working directory; one "key=value" line per setting.
inline constexpr const char* kGameSettingsFileName = "quoravel_settings.txt";

// The player's persisted choices. A default-constructed record holds the defaults.
struct GameSettings {
    bool musicEnabled = true;
    float musicVolume = 0.5f; // 0..1
    bool shadowsEnabled = true;
    bool bloomEnabled = true;
    float cameraRotateSensitivity = 1.0f; // 0.25..2
    float cameraZoomSensitivity = 1.0f;   // 0.25..2
    bool invertCameraVertical = false;
    i18n::Language language = i18n::Language::English;
    bool showOverheadNameplates = true;

    bool operator==(const GameSettings&) const = default;
};

// Starts from the defaults and applies every recognised line in order (later lines win). Never fails:
// unknown keys, lines without "=", and values of the wrong form are skipped; numbers are clamped to
// their ranges. Accepts "\n" and "\r\n" line ends. Nothing is trimmed around keys or values.
GameSettings parseGameSettingsText(const std::string& text);

// Exactly nine "key=value\n" lines in field order; booleans as 1/0, the language as "vi" (Vietnamese)
// or "en" (any other value), floats as a default text stream writes them ("0.5", "1", "1.75").
std::string formatGameSettingsText(const GameSettings& settings);

// The parsed file, or the defaults when it cannot be opened.
GameSettings readGameSettingsFile(const std::string& path = kGameSettingsFileName);

// Replaces the whole file (atomically: a failed write keeps the old one); false, silently, when it
// cannot be written.
bool writeGameSettingsFile(const GameSettings& settings, const std::string& path = kGameSettingsFileName);

} // namespace vendrel::quoravel::settings
