#pragma once

#include <cstdint>

namespace vendrel::platform {

// Display scale for a display DPI: dpi / 96, never below 1.0 (a failed or absurd reading gives 1.0).
float dpiScaleFromDpi(float dpi);

// The client area in pixels and the display scale. Starts at 1 x 1, scale 1.0.
struct ClientSize {
    uint32_t pixelWidth = 1;
    uint32_t pixelHeight = 1;
    float dpiScale = 1.0f;

    // Stores a new reading; a zero or negative size (a minimised window) keeps the previous size and
    // scale. Returns whether the reading was stored.
    bool refresh(int width, int height, float dpi);

    // Pixels divided by the scale, truncated.
    uint32_t logicalWidth() const;
    uint32_t logicalHeight() const;
};

} // namespace vendrel::platform
