// Small X11 chores for end-to-end tests, on the display of $DISPLAY:
//   x11-test-helper screenshot <out.png>    the whole root window as an RGB PNG
//   x11-test-helper close <window id>       asks the window to close (WM_DELETE_WINDOW), as a title-bar
//                                           close button does
//   x11-test-helper focus-other <window id> gives the keyboard focus to the topmost other visible
//                                           window (a dialog the program opened) and prints its id
// Exit status 0 on success, 1 with a message on standard error otherwise.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int fail(const std::string& message)
{
    std::fprintf(stderr, "x11-test-helper: %s\n", message.c_str());
    return 1;
}

int channelShift(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1ul) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

int screenshot(Display* display, const char* path)
{
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return fail("cannot read the screen");
    }
    const int width = attributes.width;
    const int height = attributes.height;
    const int redShift = channelShift(image->red_mask);
    const int greenShift = channelShift(image->green_mask);
    const int blueShift = channelShift(image->blue_mask);
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            unsigned char* out = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
            out[0] = static_cast<unsigned char>((pixel & image->red_mask) >> redShift);
            out[1] = static_cast<unsigned char>((pixel & image->green_mask) >> greenShift);
            out[2] = static_cast<unsigned char>((pixel & image->blue_mask) >> blueShift);
        }
    }
    XDestroyImage(image);
    if (stbi_write_png(path, width, height, 3, rgb.data(), width * 3) == 0) {
        return fail(std::string("cannot write ") + path);
    }
    return 0;
}

int closeWindow(Display* display, const char* idText)
{
    char* end = nullptr;
    const unsigned long id = std::strtoul(idText, &end, 0);
    if (end == idText || *end != '\0' || id == 0) {
        return fail(std::string("not a window id: ") + idText);
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(id);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    if (XSendEvent(display, static_cast<Window>(id), False, NoEventMask, &event) == 0) {
        return fail("cannot send the close request");
    }
    XFlush(display);
    return 0;
}

unsigned long parseWindowId(const char* text)
{
    char* end = nullptr;
    const unsigned long id = std::strtoul(text, &end, 0);
    return end == text || *end != '\0' ? 0 : id;
}

int focusOther(Display* display, const char* idText)
{
    const unsigned long skip = parseWindowId(idText);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return fail("cannot list the windows");
    }
    Window found = 0;
    for (unsigned int i = count; i-- > 0 && found == 0;) { // topmost first
        XWindowAttributes attributes{};
        if (children[i] != skip && XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable && attributes.width > 1 && attributes.height > 1) {
            found = children[i];
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    if (found == 0) {
        return fail("no other visible window");
    }
    XRaiseWindow(display, found);
    XSetInputFocus(display, found, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    std::printf("%lu\n", static_cast<unsigned long>(found));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        return fail("usage: x11-test-helper screenshot <out.png> | close <window id> | focus-other <window id>");
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return fail("cannot open the display");
    }
    const std::string command = argv[1];
    int status = 1;
    if (command == "screenshot") {
        status = screenshot(display, argv[2]);
    } else if (command == "close") {
        status = closeWindow(display, argv[2]);
    } else if (command == "focus-other") {
        status = focusOther(display, argv[2]);
    } else {
        status = fail("unknown command " + command);
    }
    XCloseDisplay(display);
    return status;
}
