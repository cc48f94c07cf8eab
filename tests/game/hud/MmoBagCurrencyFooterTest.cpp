/*
 * Tests the bag footer that shows the player's money and diamonds as icon-and-number pairs laid
 * out from the right edge of a modal. The first test checks the dotted grouping helper on its own.
 * The fixture writes four 2 × 2 icon PNGs into a scoped working directory, then sets up two text
 * layers on the same test atlas along with an icon set. The footer draws into one layer and the
 * test redraws the expected text into the other. Comparing the two layers vertex by vertex,
 * together with each icon's single quad, pins down every offset of the layout.
 */
#include "game/hud/MmoBagCurrencyFooter.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/HudText.h"
#include "engine/systems/hud/IconSpriteSet.h"
#include "tests/engine/systems/UiTextTestAtlas.h"
#include "tests/engine/systems/hud/HudTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using vendrel::core::Vertex;
using vendrel::test::pixelX;
using vendrel::test::pixelY;
using namespace vendrel::systems;
using namespace vendrel::systems::hud;

constexpr uint32_t kW = 1280;
constexpr uint32_t kH = 720;

TEST(HudGroupedAmountShape, GroupsAreOneToThreeDigitsThenExactlyThree)
{
    // The list covers the extremes and, through the loop, every power of ten from 1 to 10^18 and
    // each one minus one, where a new group begins. The loop stops after p reaches 10^19, which
    // still fits in uint64_t.
    std::vector<uint64_t> amounts = {0, 1, 12, 123, 1234, 12345, 100000, 999999, 1000000,
                                     std::numeric_limits<uint64_t>::max() - 1, std::numeric_limits<uint64_t>::max()};
    for (uint64_t p = 1; p <= 1000000000000000000ull; p *= 10) {
        amounts.push_back(p);
        amounts.push_back(p - 1);
    }
    for (uint64_t amount : amounts) {
        const std::string grouped = hudFormatGroupedAmount(amount);
        SCOPED_TRACE(grouped);
        ASSERT_FALSE(grouped.empty());
        EXPECT_NE(grouped.front(), '.');
        EXPECT_NE(grouped.back(), '.');
        std::string digits;
        size_t group = 0;
        bool first = true;
        // The trailing '.' closes the last group, so it is checked like the others.
        for (char c : grouped + ".") {
            if (c == '.') {
                // Only the leading group may hold 1 to 3 digits; every later group must hold
                // exactly 3. Dropping the dots must give back std::to_string(amount), so no digit
                // is lost or added.
                if (first) {
                    EXPECT_GE(group, 1u);
                    EXPECT_LE(group, 3u);
                } else {
                    EXPECT_EQ(group, 3u);
                }
                first = false;
                group = 0;
            } else {
                digits.push_back(c);
                ++group;
            }
        }
        EXPECT_EQ(digits, std::to_string(amount));
    }
}

struct FooterFixture : ::testing::Test {
    // The cwd member is built before this body runs, so the PNGs go into the scoped directory that
    // the icon set loads from. Both text layers are set up identically, which is what makes
    // comparing their vertices meaningful.
    FooterFixture()
    {
        for (const char* name : {"icon_copper", "icon_silver", "icon_gold", "icon_diamond"}) {
            vendrel::test::writeSolidPng(std::string("assets/textures/icons/") + name + ".png", 2, 2, 7, 7, 7);
        }
        layer.initWithSharedAtlas(ui.registry, &ui.device, vendrel::test::uiTestAtlas(), ui.glyphTexture,
                                  ui.normalFallback, ui.roughnessFallback, nullptr, false, nullptr, 0);
        reference.initWithSharedAtlas(ui.registry, &ui.device, vendrel::test::uiTestAtlas(), ui.glyphTexture,
                                      ui.normalFallback, ui.roughnessFallback, nullptr, false, nullptr, 0);
        // The icon set shares layer's atlas and loads the four PNGs written above.
        icons.init(ui.registry, &ui.device, layer.atlas, ui.glyphTexture, ui.normalFallback, ui.roughnessFallback,
                   {"icon_copper", "icon_silver", "icon_gold", "icon_diamond"}, 0);
    }

    // Empties both text layers and every icon batch so that the next draw can be compared on its
    // own.
    void clear()
    {
        layer.vertices.clear();
        reference.vertices.clear();
        for (auto& [name, batch] : icons.batches) {
            batch.vertices.clear();
        }
    }

    // Top-left corner and side of the one quad an icon drew this frame.
    struct IconQuad {
        float left, top, side;
    };
    // Expects exactly 4 vertices, reads the quad's top-left from v[0] and its side from v[2]. On
    // fewer vertices it returns a zeroed quad after the failed check rather than indexing past the
    // end.
    IconQuad iconQuad(const std::string& name)
    {
        const std::vector<Vertex>& v = icons.batches.at(name).vertices;
        EXPECT_EQ(v.size(), 4u) << name;
        if (v.size() < 4) {
            return {};
        }
        return {pixelX(v[0], kW), pixelY(v[0], kH), pixelX(v[2], kW) - pixelX(v[0], kW)};
    }

    float width(const std::string& text, float size) { return measureUiTextWidth(layer.atlas, text, size); }

    vendrel::test::ScopedWorkingDirectory cwd;
    vendrel::test::RecordingUiResources ui;
    UITextSystem layer;
    UITextSystem reference;
    IconSpriteSet icons;
};

TEST_F(FooterFixture, RowsAreLaidOutFromTheRightEdge)
{
    struct Case {
        uint64_t money, diamonds;
        float scale;
        const char* goldText;
        const char* diamondText;
    };
    // The gold text is the money amount written as plain digits, even at the uint64_t maximum,
    // while copper and silver show "0" in every case.
    const Case cases[] = {
        {0, 0, 1.0f, "0", "0"},
        {1234567, 98765, 1.25f, "1234567", "98765"},
        {std::numeric_limits<uint64_t>::max(), 1, 0.8f, "18446744073709551615", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goldText);
        clear();
        const float s = c.scale;
        const ModalGeometry geometry{100.0f, 50.0f, 600.0f, 400.0f, s};
        const float y0 = 380.0f;
        drawMmoBagCurrencyFooter(layer, icons, geometry, y0, c.money, c.diamonds, kW, kH);

        const float F = 19.5f * s;
        const float I = 24.0f * s;
        // The right edge is x + w less 18 s: with s = 1 that gives 700 − 18 = 682, with a centre
        // line at 392 and a baseline at 392 + 0.35 × 19.5 = 398.825.
        const float right = 700.0f - 18.0f * s;
        const float centreY = y0 + 12.0f * s;
        const float baseline = centreY + 0.35f * F;
        const float secondRow = 8.0f * s + I;
        // Each number ends at the current right edge; its icon sits 4 s to the left of the number,
        // and the next pair starts 20 s further left. So a wider amount pushes out everything to
        // its left.
        const float copperText = right - width("0", F);
        const float copperIcon = copperText - 4.0f * s - I;
        const float silverText = copperIcon - 20.0f * s - width("0", F);
        const float silverIcon = silverText - 4.0f * s - I;
        const float goldText = silverIcon - 20.0f * s - width(c.goldText, F);
        const float goldIcon = goldText - 4.0f * s - I;
        const float diamondText = right - width(c.diamondText, F);
        const float diamondIcon = diamondText - 4.0f * s - I;

        const struct {
            const char* name;
            float left, top;
        } expectedIcons[] = {
            {"icon_copper", copperIcon, centreY - I / 2.0f},
            {"icon_silver", silverIcon, centreY - I / 2.0f},
            {"icon_gold", goldIcon, centreY - I / 2.0f},
            {"icon_diamond", diamondIcon, centreY + secondRow - I / 2.0f},
        };
        for (const auto& e : expectedIcons) {
            const IconQuad q = iconQuad(e.name);
            EXPECT_NEAR(q.left, e.left, 1e-2f) << e.name;
            EXPECT_NEAR(q.top, e.top, 1e-2f) << e.name;
            EXPECT_NEAR(q.side, I, 1e-2f) << e.name;
        }

        // The reference layer draws the expected strings at the expected spots. The footer's text
        // must match it vertex for vertex, in the same order, and use red 0.9.
        reference.drawText("0", copperText, baseline, F, kMmoBagCurrencyTextColor, kW, kH);
        reference.drawText("0", silverText, baseline, F, kMmoBagCurrencyTextColor, kW, kH);
        reference.drawText(c.goldText, goldText, baseline, F, kMmoBagCurrencyTextColor, kW, kH);
        reference.drawText(c.diamondText, diamondText, baseline + secondRow, F, kMmoBagCurrencyTextColor, kW, kH);
        ASSERT_GT(reference.vertices.size(), 0u);
        ASSERT_EQ(layer.vertices.size(), reference.vertices.size());
        for (size_t i = 0; i < reference.vertices.size(); ++i) {
            EXPECT_NEAR(layer.vertices[i].position.x, reference.vertices[i].position.x, 1e-5f);
            EXPECT_NEAR(layer.vertices[i].position.y, reference.vertices[i].position.y, 1e-5f);
            EXPECT_NEAR(layer.vertices[i].color.x, 0.9f, 1e-6f);
        }
    }
}

// With 7 and then 7777777 gold, copper, silver and diamond keep their places, and the gold icon
// moves left by exactly the extra width of the six added digits.
TEST_F(FooterFixture, AWiderGoldAmountMovesOnlyTheGoldIcon)
{
    const ModalGeometry geometry{0.0f, 0.0f, 500.0f, 300.0f, 1.0f};
    drawMmoBagCurrencyFooter(layer, icons, geometry, 200.0f, 7, 0, kW, kH);
    const IconQuad copper = iconQuad("icon_copper");
    const IconQuad silver = iconQuad("icon_silver");
    const IconQuad gold = iconQuad("icon_gold");
    const IconQuad diamond = iconQuad("icon_diamond");
    clear();
    drawMmoBagCurrencyFooter(layer, icons, geometry, 200.0f, 7777777, 0, kW, kH);
    EXPECT_FLOAT_EQ(iconQuad("icon_copper").left, copper.left);
    EXPECT_FLOAT_EQ(iconQuad("icon_silver").left, silver.left);
    EXPECT_FLOAT_EQ(iconQuad("icon_diamond").left, diamond.left);
    EXPECT_NEAR(iconQuad("icon_gold").left, gold.left - (width("7777777", 19.5f) - width("7", 19.5f)), 1e-3f);
}

// A screen width of 0 leaves the text layer and every icon batch empty, even with amounts to show.
TEST_F(FooterFixture, ZeroScreenDrawsNothing)
{
    drawMmoBagCurrencyFooter(layer, icons, ModalGeometry{0.0f, 0.0f, 500.0f, 300.0f, 1.0f}, 200.0f, 5, 5, 0, kH);
    EXPECT_TRUE(layer.vertices.empty());
    for (const auto& [name, batch] : icons.batches) {
        EXPECT_TRUE(batch.vertices.empty()) << name;
    }
}

} // namespace
