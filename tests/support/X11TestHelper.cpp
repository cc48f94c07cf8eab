// Small X11 chores for end-to-end tests, on the display of $DISPLAY:
//   x11-test-helper screenshot <out.png>    the whole root window as an RGB PNG
//   x11-test-helper close <window id>       asks the window to close (WM_DELETE_WINDOW), as a title-bar
//                                           close button does
//   x11-test-helper focus-other <window id> gives the keyboard focus to the topmost other visible
//                                           window (a dialog the program opened) and prints its id
//   x11-test-helper await-frames <count> <seconds>
//                                           waits until the screen has changed <count> times, each change
//                                           a frame some program presented
//   x11-test-helper await-changes <reference> <x0> <y0> <x1> <y1> <share> <seconds> <out.png>
//                                           waits until more than <share> of the pixels in the box differ
//                                           from the reference image (PNG or PPM of the screen's size),
//                                           then keeps the screen as it is in <out.png> (also on time-out)
// Exit status 0 on success, 2 when a wait timed out, 1 with a message on standard error otherwise.
// The waits poll the screen in this process: a grab costs a few milliseconds where a screenshot
// written, read back and compared by the test costs a tenth of a second.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <stb_image.h>
#include <stb_image_write.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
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

// The root window as RGB rows; empty when it cannot be read.
struct Screen {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

bool shmAttachFailed = false;

int noteShmAttachError(Display*, XErrorEvent*)
{
    shmAttachFailed = true;
    return 0;
}

// The root window read through a shared-memory image that the X server writes into: a poll copies the
// screen once, not through the socket into a fresh buffer each time (the kernel's copies and the page
// faults of that buffer were most of a grab). Without the extension, or when the server cannot attach
// the segment, grabs fall back to XGetImage.
class ScreenReader {
public:
    explicit ScreenReader(Display* display) : display(display)
    {
        const Window root = DefaultRootWindow(display);
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, root, &attributes);
        width = attributes.width;
        height = attributes.height;
        if (XShmQueryExtension(display) == False || width <= 0 || height <= 0) {
            return;
        }
        XImage* image = XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth),
                                        ZPixmap, nullptr, &segment, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height));
        if (image == nullptr) {
            return;
        }
        segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height),
                               IPC_CREAT | 0600);
        if (segment.shmid < 0) {
            XDestroyImage(image);
            return;
        }
        segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        segment.readOnly = False;
        bool attached = segment.shmaddr != reinterpret_cast<char*>(-1);
        if (attached) {
            shmAttachFailed = false;
            XErrorHandler previous = XSetErrorHandler(noteShmAttachError);
            attached = XShmAttach(display, &segment) != False;
            XSync(display, False);
            XSetErrorHandler(previous);
            attached = attached && !shmAttachFailed;
        }
        // Marked for removal now: the segment goes when both sides have detached, also after a crash.
        shmctl(segment.shmid, IPC_RMID, nullptr);
        if (!attached) {
            if (segment.shmaddr != reinterpret_cast<char*>(-1)) {
                shmdt(segment.shmaddr);
            }
            image->data = nullptr;
            XDestroyImage(image);
            return;
        }
        shared = image;
    }

    ~ScreenReader()
    {
        if (shared != nullptr) {
            XShmDetach(display, &segment);
            XSync(display, False);
            shmdt(segment.shmaddr);
            shared->data = nullptr;
            XDestroyImage(shared);
        }
    }

    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    Screen grab();

private:
    Display* display;
    int width = 0;
    int height = 0;
    XShmSegmentInfo segment{};
    XImage* shared = nullptr;
};

Screen ScreenReader::grab()
{
    const Window root = DefaultRootWindow(display);
    XImage* image = nullptr;
    if (shared != nullptr && XShmGetImage(display, root, shared, 0, 0, AllPlanes) != False) {
        image = shared;
    } else {
        image = XGetImage(display, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                          ZPixmap);
    }
    if (image == nullptr) {
        return {};
    }
    Screen screen{width, height, {}};
    const int redShift = channelShift(image->red_mask);
    const int greenShift = channelShift(image->green_mask);
    const int blueShift = channelShift(image->blue_mask);
    screen.rgb.resize(static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height) * 3);
    // Xvfb's 24-bit screens hold a pixel in 32 bits of this machine's byte order: read them straight,
    // which the waits' frequent grabs need (XGetPixel takes tens of milliseconds a screen).
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                        (image->red_mask | image->green_mask | image->blue_mask) == 0xffffffu;
    for (int y = 0; direct && y < screen.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image->data + static_cast<size_t>(y) * image->bytes_per_line);
        unsigned char* out = &screen.rgb[static_cast<size_t>(y) * static_cast<size_t>(screen.width) * 3];
        for (int x = 0; x < screen.width; ++x, out += 3) {
            out[0] = static_cast<unsigned char>((row[x] & image->red_mask) >> redShift);
            out[1] = static_cast<unsigned char>((row[x] & image->green_mask) >> greenShift);
            out[2] = static_cast<unsigned char>((row[x] & image->blue_mask) >> blueShift);
        }
    }
    for (int y = 0; !direct && y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            unsigned char* out =
                &screen.rgb[(static_cast<size_t>(y) * static_cast<size_t>(screen.width) + static_cast<size_t>(x)) * 3];
            out[0] = static_cast<unsigned char>((pixel & image->red_mask) >> redShift);
            out[1] = static_cast<unsigned char>((pixel & image->green_mask) >> greenShift);
            out[2] = static_cast<unsigned char>((pixel & image->blue_mask) >> blueShift);
        }
    }
    if (image != shared) {
        XDestroyImage(image);
    }
    return screen;
}

int write(const Screen& screen, const char* path)
{
    if (stbi_write_png(path, screen.width, screen.height, 3, screen.rgb.data(), screen.width * 3) == 0) {
        return fail(std::string("cannot write ") + path);
    }
    return 0;
}

int screenshot(Display* display, const char* path)
{
    ScreenReader reader(display);
    const Screen screen = reader.grab();
    if (screen.rgb.empty()) {
        return fail("cannot read the screen");
    }
    return write(screen, path);
}

bool parseNumber(const char* text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0';
}

// Grabs are this far apart, so a waiting test leaves the processor to the program it waits for (each
// grab copies the whole screen out of the X server).
constexpr auto kPollInterval = std::chrono::milliseconds(50);

int awaitFrames(Display* display, const char* countText, const char* secondsText)
{
    double count = 0.0;
    double seconds = 0.0;
    if (!parseNumber(countText, count) || !parseNumber(secondsText, seconds) || count < 1.0) {
        return fail("await-frames takes a count of at least 1 and seconds");
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    ScreenReader reader(display);
    Screen last = reader.grab();
    int changes = 0;
    while (changes < count && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(kPollInterval);
        Screen next = reader.grab();
        if (!next.rgb.empty() && next.rgb != last.rgb) {
            ++changes;
            last = std::move(next);
        }
    }
    if (changes < count) {
        std::fprintf(stderr, "x11-test-helper: %d of %.0f screen changes in %.0f s\n", changes, count, seconds);
        return 2;
    }
    return 0;
}

// Share of the box's pixels whose channels differ from the reference's by more than 24 in sum.
double differingShare(const Screen& screen, const unsigned char* reference, int x0, int y0, int x1, int y1)
{
    size_t differing = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(screen.width) + static_cast<size_t>(x)) * 3;
            const int d = std::abs(screen.rgb[i] - reference[i]) + std::abs(screen.rgb[i + 1] - reference[i + 1]) +
                          std::abs(screen.rgb[i + 2] - reference[i + 2]);
            differing += d > 24 ? 1 : 0;
        }
    }
    return static_cast<double>(differing) / static_cast<double>((x1 - x0) * (y1 - y0));
}

int awaitChanges(Display* display, char** args)
{
    double box[4] = {};
    double wanted = 0.0;
    double seconds = 0.0;
    for (int i = 0; i < 4; ++i) {
        if (!parseNumber(args[1 + i], box[i])) {
            return fail(std::string("not a coordinate: ") + args[1 + i]);
        }
    }
    if (!parseNumber(args[5], wanted) || !parseNumber(args[6], seconds)) {
        return fail("await-changes takes a share and seconds");
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* reference = stbi_load(args[0], &width, &height, &channels, 3);
    if (reference == nullptr) {
        return fail(std::string("cannot read ") + args[0]);
    }
    const int x0 = static_cast<int>(box[0]);
    const int y0 = static_cast<int>(box[1]);
    const int x1 = static_cast<int>(box[2]);
    const int y1 = static_cast<int>(box[3]);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    ScreenReader reader(display);
    Screen screen = reader.grab();
    if (screen.width != width || screen.height != height || x0 < 0 || y0 < 0 || x1 > width || y1 > height ||
        x1 <= x0 || y1 <= y0) {
        stbi_image_free(reference);
        return fail("the reference or the box does not fit the screen");
    }
    double changed = differingShare(screen, reference, x0, y0, x1, y1);
    while (changed <= wanted && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(kPollInterval);
        Screen next = reader.grab();
        if (next.width == width && next.height == height) {
            screen = std::move(next);
            changed = differingShare(screen, reference, x0, y0, x1, y1);
        }
    }
    stbi_image_free(reference);
    if (write(screen, args[7]) != 0) {
        return 1;
    }
    if (changed <= wanted) {
        std::fprintf(stderr, "x11-test-helper: %.3f of the box changed in %.0f s, more than %.3f awaited\n", changed,
                     seconds, wanted);
        return 2;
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
    const std::string command = argc > 1 ? argv[1] : "";
    const int wanted = command == "await-frames" ? 4 : command == "await-changes" ? 10 : 3;
    if (argc != wanted) {
        return fail("usage: x11-test-helper screenshot <out.png> | close <window id> | focus-other <window id> | "
                    "await-frames <count> <seconds> | "
                    "await-changes <reference> <x0> <y0> <x1> <y1> <share> <seconds> <out.png>");
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return fail("cannot open the display");
    }
    int status = 1;
    if (command == "screenshot") {
        status = screenshot(display, argv[2]);
    } else if (command == "close") {
        status = closeWindow(display, argv[2]);
    } else if (command == "focus-other") {
        status = focusOther(display, argv[2]);
    } else if (command == "await-frames") {
        status = awaitFrames(display, argv[2], argv[3]);
    } else if (command == "await-changes") {
        status = awaitChanges(display, argv + 2);
    } else {
        status = fail("unknown command " + command);
    }
    XCloseDisplay(display);
    return status;
}
