#pragma once

// What Window::getNativeHandle points to on Linux: the X11 connection and window the graphics
// device makes its VK_KHR_xlib_surface from. Declared without Xlib.h so its macros stay out of
// every file that includes this one; the types match Xlib's `Display*` and `Window`.
struct _XDisplay;

namespace vendrel::platform {

struct NativeWindowX11 {
    _XDisplay* display = nullptr;
    unsigned long window = 0;
};

} // namespace vendrel::platform
