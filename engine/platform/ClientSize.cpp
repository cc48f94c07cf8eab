/*
 * Stores a window's pixel size and display scale, and derives logical sizes by dividing pixels by
 * that scale.
 */
#include "engine/platform/ClientSize.h"

#include <cmath>

namespace vendrel::platform {

float dpiScaleFromDpi(float dpi)
{
    const float scale = dpi / 96.0f;
    // 144 DPI gives 1.5 and 72 DPI gives 0.75, raised to 1.0; isfinite is needed because NaN < 1.0
    // is false.
    if (!std::isfinite(scale) || scale < 1.0f) {
        return 1.0f;
    }
    return scale;
}

bool ClientSize::refresh(int width, int height, float dpi)
{
    if (width <= 0 || height <= 0) {
        return false;
    }
    pixelWidth = static_cast<uint32_t>(width);
    pixelHeight = static_cast<uint32_t>(height);
    dpiScale = dpiScaleFromDpi(dpi);
    return true;
}

uint32_t ClientSize::logicalWidth() const
{
    // 1920 pixels at scale 1.5 give 1280.
    return static_cast<uint32_t>(static_cast<float>(pixelWidth) / dpiScale);
}

uint32_t ClientSize::logicalHeight() const
{
    return static_cast<uint32_t>(static_cast<float>(pixelHeight) / dpiScale);
}

} // namespace vendrel::platform
