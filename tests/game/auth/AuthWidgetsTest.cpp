/*
 * Checks two auth widgets, a clickable button and a text field, and the shared round close button.
 * Each is drawn into one UITextSystem layer, and its quads are compared with a second reference
 * layer drawn directly with outlined text. Both layers share the test atlas, so glyph positions
 * match exactly. The button reports hover through its return value and through the global
 * hovered-control id, which is cleared before each test and each case. Quads are read in groups of
 * four vertices, with colour and the per-quad size and corner values taken from the first vertex.
 */
#include "game/auth/AuthWidgets.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudCloseButton.h"
#include "engine/systems/hud/HudHoverId.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/HudText.h"
#include "tests/engine/systems/UiTextTestAtlas.h"
#include "tests/engine/systems/hud/HudTestSupport.h"

#include <gtest/gtest.h>

namespace {

using vendrel::core::Vec3;
using vendrel::platform::InputState;
using namespace vendrel::systems;
using namespace vendrel::systems::hud;

constexpr uint32_t kW = 800;
constexpr uint32_t kH = 600;

struct AuthFixture : ::testing::Test {
    AuthFixture()
    {
        // Both layers get the same atlas and device, so the widget and the reference produce
        // identical glyph quads.
        for (UITextSystem* l : {&layer, &reference}) {
            l->initWithSharedAtlas(ui.registry, &ui.device, vendrel::test::uiTestAtlas(), ui.glyphTexture,
                                   ui.normalFallback, ui.roughnessFallback, nullptr, false, nullptr, 0);
        }
        // The hover id is global, so this keeps an earlier test's hover from leaking in.
        clearHoveredControlId();
    }

    // The glyph quads the field draws, without its two rectangles.
    std::vector<vendrel::core::Vertex> fieldText() const
    {
        // Skips eight vertices: the border quad and the fill quad that are drawn before the text.
        return std::vector<vendrel::core::Vertex>(layer.vertices.begin() + 8, layer.vertices.end());
    }

    vendrel::test::RecordingUiResources ui;
    UITextSystem layer;
    UITextSystem reference;
};

TEST_F(AuthFixture, ButtonHoverIsInclusiveOnEveryEdge)
{
    struct Case {
        float mx, my;
        bool over;
    };
    // The button spans x 100 to 300 and y 50 to 90. Points on the right edge (300) and bottom edge
    // (90) count as inside, while 300.1 and 49.9 fall outside.
    const Case cases[] = {
        {100.0f, 50.0f, true}, {300.0f, 90.0f, true}, {200.0f, 70.0f, true},
        {300.1f, 70.0f, false}, {200.0f, 49.9f, false},
    };
    const Vec3 idle{0.2f, 0.2f, 0.2f};
    const Vec3 hover{0.4f, 0.4f, 0.4f};
    for (const Case& c : cases) {
        layer.vertices.clear();
        clearHoveredControlId();
        InputState input;
        input.mouseX = c.mx;
        input.mouseY = c.my;
        EXPECT_EQ(drawAuthButton(layer, 100.0f, 50.0f, 200.0f, 40.0f, "Login", 18.0f, input, kW, kH, idle, hover), c.over)
            << c.mx << "," << c.my;
        // The hover id is derived from the button's rectangle; without hover it stays 0.
        EXPECT_EQ(hoveredControlId(), c.over ? hudControlHoverId(100.0f, 50.0f, 200.0f, 40.0f) : 0u);
        ASSERT_FALSE(layer.vertices.empty());
        // The background quad comes first and takes the hover colour when hovered.
        EXPECT_FLOAT_EQ(layer.vertices[0].color.x, c.over ? 0.4f : 0.2f);
        EXPECT_FLOAT_EQ(layer.vertices[0].tangent.z, -6.0f);
    }

    // White label, outlined, centred with its baseline at the middle + 0.35 x size.
    layer.vertices.clear();
    drawAuthButton(layer, 100.0f, 50.0f, 200.0f, 40.0f, "Login", 18.0f, InputState{}, kW, kH, idle, hover);
    const float width = measureUiTextWidth(layer.atlas, "Login", 18.0f);
    // The label is centred at 200 − width / 2, with its baseline at 70 + 0.35 × 18 = 76.3.
    drawOutlinedText(reference, "Login", 200.0f - width / 2.0f, 70.0f + 0.35f * 18.0f, 18.0f, Vec3{1.0f, 1.0f, 1.0f},
                     kW, kH, 1.0f, 1.0f);
    // One background quad plus exactly the outlined label's vertices, so nothing else is drawn.
    ASSERT_EQ(layer.vertices.size(), 4u + reference.vertices.size());
    EXPECT_FLOAT_EQ(layer.vertices.back().position.x, reference.vertices.back().position.x);
    // The last vertex belongs to the white face of the label.
    EXPECT_FLOAT_EQ(layer.vertices.back().color.x, 1.0f);
}

TEST_F(AuthFixture, TextFieldShowsMaskPlaceholderAndBlinkingCaret)
{
    struct Case {
        const char* text;
        bool focused;
        bool masked;
        float time;
        const char* shown;
    };
    // Masked text shows one star per byte. An empty field shows the placeholder only when
    // unfocused. A focused empty field shows just the caret at 0.25 s and nothing at 3.75 s, so
    // the caret blinks over time.
    const Case cases[] = {
        {"abc", false, true, 0.0f, "***"},
        {"\xc4\x91", false, true, 0.0f, "**"}, // one two-byte letter, two stars
        {"abc", false, false, 0.0f, "abc"},
        {"", false, false, 0.0f, "Username"},
        {"", true, false, 0.25f, "|"},
        {"", true, false, 3.75f, ""},
        {"ab", true, true, 1.1f, "**|"},
    };
    for (const Case& c : cases) {
        layer.vertices.clear();
        reference.vertices.clear();
        // Field at (50, 100), 300 wide, with height 40 and text size 16.
        drawAuthTextField(layer, 50.0f, 100.0f, 300.0f, c.text, c.focused, c.masked, "Username", c.time, kW, kH, 40.0f,
                          16.0f);
        ASSERT_GE(layer.vertices.size(), 8u);
        const Vec3 border = c.focused ? kAuthTextFieldFocusedBorderColor : kAuthTextFieldUnfocusedBorderColor;
        EXPECT_FLOAT_EQ(layer.vertices[0].color.x, border.x) << c.shown;
        // The border's width value is 302, two more than the 300-unit field.
        EXPECT_FLOAT_EQ(layer.vertices[0].tangent.x, 302.0f);
        EXPECT_FLOAT_EQ(layer.vertices[0].tangent.z, 6.0f); // keeps its radius
        // The second quad is the fill, in the chart panel colour with corner value −6.
        EXPECT_FLOAT_EQ(layer.vertices[4].color.x, kChartPanelFill.x);
        EXPECT_FLOAT_EQ(layer.vertices[4].tangent.z, -6.0f);
        // Text is expected at x 62, 12 in from the field's left, with baseline 126. The caret
        // appears as a trailing bar glyph in the shown string.
        drawOutlinedText(reference, c.shown, 62.0f, 126.0f, 16.0f, Vec3{1.0f, 1.0f, 1.0f}, kW, kH, 1.0f, 1.0f);
        const auto text = fieldText();
        // The vertex counts match only if masking and the caret produce exactly the reference
        // string.
        ASSERT_EQ(text.size(), reference.vertices.size()) << c.shown;
        for (size_t i = 0; i < text.size(); ++i) {
            EXPECT_FLOAT_EQ(text[i].position.x, reference.vertices[i].position.x) << c.shown;
        }
    }
}

TEST_F(AuthFixture, CloseButtonGrowsAndLightensWhenHovered)
{
    for (const bool hovered : {false, true}) {
        layer.vertices.clear();
        // A disc centred at (400, 300) with diameter 28.
        drawHudCloseButton(layer, HudCloseButtonDisc{400.0f, 300.0f, 28.0f}, hovered, kW, kH);
        const auto quads = vendrel::test::quadCount(layer.vertices);
        ASSERT_EQ(quads, 6u);
        // Hover enlarges the disc by 8%: 28 × 1.08 = 30.24.
        const float d = hovered ? 28.0f * 1.08f : 28.0f;
        // Rim: a disc of radius d / 2 drawn as its 2r square.
        EXPECT_NEAR(layer.vertices[4].tangent.x, d, 1e-4f);
        EXPECT_FLOAT_EQ(layer.vertices[4].color.x, kHudCloseButtonRimColor.x);
        // The first quad's layer value reads back as 0.45 from 1 − position.z.
        EXPECT_NEAR(1.0f - layer.vertices[0].position.z, 0.45f, 1e-6f);
        const Vec3 face = hovered ? kHudCloseButtonFaceHoverColor : kHudCloseButtonFaceColor;
        // Quad 3 is the face and switches to the hover face colour; quads 4 and 5 carry the cross
        // colour.
        EXPECT_FLOAT_EQ(layer.vertices[12].color.x, face.x);
        EXPECT_FLOAT_EQ(layer.vertices[16].color.x, kHudCloseButtonCrossColor.x);
        EXPECT_FLOAT_EQ(layer.vertices[20].color.y, kHudCloseButtonCrossColor.y);
    }
    layer.vertices.clear();
    // A zero window width draws nothing.
    drawHudCloseButton(layer, HudCloseButtonDisc{400.0f, 300.0f, 28.0f}, false, 0, kH);
    UITextSystem noEntity;
    // A layer that was never initialised draws nothing either.
    drawHudCloseButton(noEntity, HudCloseButtonDisc{400.0f, 300.0f, 28.0f}, false, kW, kH);
    EXPECT_TRUE(layer.vertices.empty());
    EXPECT_TRUE(noEntity.vertices.empty());
}

} // namespace
