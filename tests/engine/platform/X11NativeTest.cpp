#include "engine/platform/linux/X11Native.h"

#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool, Status) break gtest's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cmath>
#include <string>

namespace vendrel::platform::sdl {
namespace {

// Sets (or with an empty text removes) the root window's resource database, as xrdb does.
void setResources(Display* display, const std::string& text)
{
    const Atom property = XInternAtom(display, "RESOURCE_MANAGER", False);
    if (text.empty()) {
        XDeleteProperty(display, DefaultRootWindow(display), property);
    } else {
        XChangeProperty(display, DefaultRootWindow(display), property, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    }
    XSync(display, False);
}

TEST(X11NativeTest, DisplayDpiPrefersXftDpiThenTheScreenSize)
{
    Display* control = XOpenDisplay(nullptr);
    ASSERT_NE(control, nullptr);
    const int screen = DefaultScreen(control);
    const float screenDpi = std::round(static_cast<float>(DisplayWidth(control, screen)) * 25.4f /
                                       static_cast<float>(DisplayWidthMM(control, screen)));
    const struct {
        const char* resources;
        float dpi;
    } cases[] = {
        {"Xft.dpi:\t144\n", 144.0f},
        {"Xcursor.size:\t24\nXft.dpi:\t192\nXft.antialias:\t1\n", 192.0f},
        {"Other.Xft.dpi:\t200\n", screenDpi}, // not the Xft.dpi resource
        {"Xft.dpi:\tlarge\n", screenDpi},
        {"", screenDpi},
    };
    for (const auto& c : cases) {
        setResources(control, c.resources);
        // A connection reads the resource database when it opens.
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        EXPECT_FLOAT_EQ(readDisplayDpi({display, 0}), c.dpi) << c.resources;
        XCloseDisplay(display);
    }
    setResources(control, "");
    XCloseDisplay(control);
}

TEST(X11NativeTest, NoDisplayMeansNinetySix)
{
    EXPECT_FLOAT_EQ(readDisplayDpi({}), 96.0f);
}

} // namespace
} // namespace vendrel::platform::sdl
