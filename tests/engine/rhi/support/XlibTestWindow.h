#pragma once

// A real, mapped X window for device tests (under the test's own Xvfb), with resizing and pixel
// read-back. Xlib stays inside the .cpp: its macros clash with test code.

#include "engine/platform/linux/NativeWindowX11.h"

#include <cstdint>
#include <vector>

namespace vendrel::test {

class XlibTestWindow {
public:
    XlibTestWindow(uint32_t width, uint32_t height);
    ~XlibTestWindow();
    XlibTestWindow(const XlibTestWindow&) = delete;
    XlibTestWindow& operator=(const XlibTestWindow&) = delete;

    bool isOpen() const { return native.display != nullptr && native.window != 0; }
    // What the device's init takes.
    void* nativeHandle() { return &native; }
    // Resizes and waits until the server has done it.
    void resize(uint32_t width, uint32_t height);
    // The window's pixel at (x, y) as red, green, blue; false when it cannot be read.
    bool readPixel(uint32_t x, uint32_t y, uint8_t rgb[3]);
    // A width x height block from (x, y) in one request, row by row, three bytes a pixel.
    bool readRegion(uint32_t x, uint32_t y, uint32_t width, uint32_t height, std::vector<uint8_t>& rgb);

private:
    platform::NativeWindowX11 native;
};

} // namespace vendrel::test
