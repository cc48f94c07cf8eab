/*
 * Reads the X11 display and window behind an SDL window through SDL's window-manager info, and
 * derives the display's DPI from the Xft.dpi resource or, failing that, the screen's pixel and
 * millimetre sizes.
 */
#include "engine/platform/linux/X11Native.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vendrel::platform::sdl {

bool queryNativeWindowX11(SDL_Window* window, NativeWindowX11& out, std::string& error)
{
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs the version field filled with the compiled SDL version first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) {
        error = SDL_GetError();
        return false;
    }
    if (info.subsystem != SDL_SYSWM_X11) {
        error = "the window is not an X11 window";
        return false;
    }
    out.display = info.info.x11.display;
    out.window = info.info.x11.window;
    return true;
}

namespace {

// Scans the resource manager string for an Xft.dpi line and parses its number; 0 when it is
// absent, unparsable, not finite or not positive.
float xftDpi(Display* display)
{
    const char* resources = XResourceManagerString(display);
    if (!resources) {
        return 0.0f;
    }
    const char* key = "Xft.dpi:";
    const char* found = std::strstr(resources, key);
    // Only at the start of a line, so "Foo.Xft.dpi:" does not match.
    while (found && found != resources && found[-1] != '\n') {
        found = std::strstr(found + 1, key);
    }
    if (!found) {
        return 0.0f;
    }
    const float dpi = std::strtof(found + std::strlen(key), nullptr);
    return std::isfinite(dpi) && dpi > 0.0f ? dpi : 0.0f;
}

} // namespace

float readDisplayDpi(const NativeWindowX11& native)
{
    Display* display = native.display;
    if (!display) {
        return 96.0f;
    }
    if (const float dpi = xftDpi(display); dpi > 0.0f) {
        return dpi;
    }
    // Fallback from the physical size: 1920 pixels over 508 mm gives 1920 × 25.4 / 508 = 96 DPI; a
    // width of zero or less millimetres gives 96.
    const int screen = DefaultScreen(display);
    const int widthMm = DisplayWidthMM(display, screen);
    if (widthMm <= 0) {
        return 96.0f;
    }
    // The server stores the size in whole millimetres; rounding recovers the configured DPI.
    return std::round(static_cast<float>(DisplayWidth(display, screen)) * 25.4f / static_cast<float>(widthMm));
}

} // namespace vendrel::platform::sdl
