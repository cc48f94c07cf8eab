/*
 * Checks ClientSize, which turns a window's pixel size and DPI reading into a display scale and a
 * logical size. refresh reports whether it took the new values, and the tests expect a rejected
 * call to leave the previous size and scale in place.
 */
#include "engine/platform/ClientSize.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vendrel::platform {
namespace {

TEST(ClientSizeTest, LogicalSizeFollowsTheDisplayScale)
{
    struct Case {
        int width, height;
        float dpi;
        float scale;
        uint32_t logicalWidth, logicalHeight;
    };
    // The rows imply a scale of dpi / 96, held at 1.0 for low, negative or NaN readings, and
    // logical sizes that truncate: 2560 / 1.5 = 1706.67 reads as 1706, while 1440 / 1.5 gives
    // exactly 960.
    const Case cases[] = {
        {2560, 1440, 144.0f, 1.5f, 1706, 960},
        {1280, 720, 96.0f, 1.0f, 1280, 720},
        {1280, 720, 72.0f, 1.0f, 1280, 720}, // never below 1.0
        {1280, 720, -1.0f, 1.0f, 1280, 720}, // a failed DPI reading
        {1280, 720, NAN, 1.0f, 1280, 720},
        {3840, 2160, 192.0f, 2.0f, 1920, 1080},
    };
    for (const Case& c : cases) {
        ClientSize size;
        ASSERT_TRUE(size.refresh(c.width, c.height, c.dpi));
        EXPECT_FLOAT_EQ(size.dpiScale, c.scale) << c.width << " @ " << c.dpi;
        EXPECT_EQ(size.logicalWidth(), c.logicalWidth) << c.width << " @ " << c.dpi;
        EXPECT_EQ(size.logicalHeight(), c.logicalHeight) << c.width << " @ " << c.dpi;
        // The pixel width stays the raw width whatever the scale.
        EXPECT_EQ(size.pixelWidth, static_cast<uint32_t>(c.width));
    }
}

TEST(ClientSizeTest, MinimisedWindowKeepsTheLastSize)
{
    ClientSize size;
    ASSERT_TRUE(size.refresh(2560, 1440, 144.0f));
    // Every pair has a dimension at or below zero, so refresh must refuse it and keep 2560x1440 at
    // scale 1.5 even though the DPI passed differs.
    for (const auto& [w, h] : {std::pair{0, 0}, std::pair{0, 720}, std::pair{1280, 0}, std::pair{-5, -5}}) {
        EXPECT_FALSE(size.refresh(w, h, 96.0f));
        EXPECT_EQ(size.pixelWidth, 2560u);
        EXPECT_EQ(size.pixelHeight, 1440u);
        EXPECT_FLOAT_EQ(size.dpiScale, 1.5f);
    }
}

TEST(ClientSizeTest, StartsAtOnePixel)
{
    const ClientSize size;
    // A default ClientSize reads 1x1 logical pixels, not zero.
    EXPECT_EQ(size.logicalWidth(), 1u);
    EXPECT_EQ(size.logicalHeight(), 1u);
}

} // namespace
} // namespace vendrel::platform
