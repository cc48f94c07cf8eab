/*
 * Wraps one X display connection and one mapped simple window. Construction blocks until the
 * server reports the map, resize blocks until it reports the new size, and the read functions pull
 * pixels back with XGetImage and unpack them through the image's channel masks.
 */
#include "tests/engine/rhi/support/XlibTestWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vendrel::test {

namespace {

// Polls for one event of `type` on the window up to 1000 times, with XSync between polls flushing
// requests and waiting for the server. After the last poll it returns without telling the caller
// whether the event came.
void waitForEvent(Display* display, ::Window window, int type)
{
    XEvent event;
    for (int i = 0; i < 1000; ++i) {
        if (XCheckTypedWindowEvent(display, window, type, &event)) {
            return;
        }
        XSync(display, False);
    }
}

} // namespace

XlibTestWindow::XlibTestWindow(uint32_t width, uint32_t height)
{
    Display* display = XOpenDisplay(nullptr);
    // No X server: returns before anything is stored in `native`, so the window reads as not open.
    if (display == nullptr) {
        return;
    }
    const int screen = DefaultScreen(display);
    ::Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0,
                                          BlackPixel(display, screen), BlackPixel(display, screen));
    // StructureNotifyMask is what delivers the MapNotify and ConfigureNotify events that
    // waitForEvent looks for.
    XSelectInput(display, window, StructureNotifyMask | ExposureMask);
    XMapWindow(display, window);
    waitForEvent(display, window, MapNotify);
    // Stored only after the map has been waited on, so an open window is already visible.
    native.display = display;
    native.window = window;
}

XlibTestWindow::~XlibTestWindow()
{
    if (native.display == nullptr) {
        return;
    }
    if (native.window != 0) {
        XDestroyWindow(native.display, native.window);
    }
    XCloseDisplay(native.display);
}

void XlibTestWindow::resize(uint32_t width, uint32_t height)
{
    XResizeWindow(native.display, native.window, width, height);
    // Flushes the resize request before polling for its ConfigureNotify.
    XSync(native.display, False);
    waitForEvent(native.display, native.window, ConfigureNotify);
}

bool XlibTestWindow::readPixel(uint32_t x, uint32_t y, uint8_t rgb[3])
{
    std::vector<uint8_t> one;
    if (!readRegion(x, y, 1, 1, one)) {
        return false;
    }
    rgb[0] = one[0];
    rgb[1] = one[1];
    rgb[2] = one[2];
    return true;
}

bool XlibTestWindow::readRegion(uint32_t x, uint32_t y, uint32_t width, uint32_t height, std::vector<uint8_t>& rgb)
{
    // Makes the server finish queued requests before the pixels are taken.
    XSync(native.display, False);
    XImage* image = XGetImage(native.display, native.window, static_cast<int>(x), static_cast<int>(y), width, height,
                              AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    // Row-major output, three bytes per pixel: a 2x2 region fills 12 bytes.
    rgb.resize(static_cast<size_t>(width) * height * 3);
    size_t at = 0;
    for (uint32_t row = 0; row < height; ++row) {
        for (uint32_t column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, static_cast<int>(column), static_cast<int>(row));
            // Each channel is masked and shifted down by its mask's trailing zero count: with
            // red_mask 0xff0000 the shift is 16, so bits 16 to 23 become the red byte.
            rgb[at++] = static_cast<uint8_t>((pixel & image->red_mask) >> __builtin_ctzl(image->red_mask));
            rgb[at++] = static_cast<uint8_t>((pixel & image->green_mask) >> __builtin_ctzl(image->green_mask));
            rgb[at++] = static_cast<uint8_t>((pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
        }
    }
    XDestroyImage(image);
    return true;
}

} // namespace vendrel::test
