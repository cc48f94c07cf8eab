#pragma once

#include "engine/platform/linux/NativeWindowX11.h"

#include <string>

struct SDL_Window;

namespace vendrel::platform::sdl {

// Fills `out` with the X11 display and window of an SDL window; false (with the reason in `error`)
// when the window is not an X11 one.
bool queryNativeWindowX11(SDL_Window* window, NativeWindowX11& out, std::string& error);

// The display's DPI as desktops configure it: the Xft.dpi resource when set, else the screen's size
// in pixels over its size in millimetres, rounded to a whole DPI. 96 when neither is known.
float readDisplayDpi(const NativeWindowX11& native);

} // namespace vendrel::platform::sdl
