/*
 * Tests the HUD overlays for a loading transition, crafting progress, the crafting result card and
 * the collection notice by drawing each one into a UITextSystem and reading its vertex array back.
 * Every quad takes four vertices, so the checks turn a quad index into a pixel rectangle and
 * compare it with its position, size, colour and stored radius. Fixtures switch to English before
 * anything is drawn, so captions and measured label widths match the strings the overlays use.
 * Glyph counts come from a separate reference layer on the same atlas that draws the text alone. A
 * few tests also check the buttons the overlays record in GameplayState.
 */
#include "game/hud/ProgressNoticeOverlays.h"

#include "engine/systems/UiQuadBuilders.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/IconSpriteSet.h"
#include "game/i18n/I18n.h"
#include "tests/engine/systems/UiTextTestAtlas.h"
#include "tests/engine/systems/hud/HudTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace vendrel;
using namespace vendrel::systems;
using namespace vendrel::systems::hud;
using quoravel::GameplayState;
namespace shared = quoravel::shared;
using test::pixelX;
using test::pixelY;
namespace i18n = quoravel::i18n;

// A pixel-space rectangle given as x, y, width and height, rebuilt from a quad's corner vertices.
struct Rect {
    float x, y, w, h;
};

// The pixel rectangle of quad q.
Rect rectOf(const std::vector<core::Vertex>& v, size_t q, float W, float H)
{
    // Vertex q*4 and vertex q*4+2 are read as opposite corners, so width and height are their
    // difference. For example, corners at pixels 88 and 1192 give a width of 1104.
    const float x0 = pixelX(v[q * 4], W);
    const float y0 = pixelY(v[q * 4], H);
    return Rect{x0, y0, pixelX(v[q * 4 + 2], W) - x0, pixelY(v[q * 4 + 2], H) - y0};
}

void expectRect(const std::vector<core::Vertex>& v, size_t q, float W, float H, Rect want, const core::Vec3& colour,
                bool keptRadius, const char* what)
{
    SCOPED_TRACE(what);
    // The quad's last vertex must be in range before anything is read, so a short vertex list
    // fails the case instead of indexing past the end.
    ASSERT_LT(q * 4 + 3, v.size());
    const Rect got = rectOf(v, q, W, H);
    EXPECT_NEAR(got.x, want.x, 0.01f);
    EXPECT_NEAR(got.y, want.y, 0.01f);
    EXPECT_NEAR(got.w, want.w, 0.01f);
    EXPECT_NEAR(got.h, want.h, 0.01f);
    EXPECT_FLOAT_EQ(v[q * 4].color.x, colour.x);
    EXPECT_FLOAT_EQ(v[q * 4].color.y, colour.y);
    EXPECT_FLOAT_EQ(v[q * 4].color.z, colour.z);
    // The flag keeps the radius as given; without it the radius is stored negated.
    EXPECT_FLOAT_EQ(v[q * 4].tangent.z, keptRadius ? 6.0f : -6.0f);
}

// Compares each component against an absolute tolerance of 1e-6 and returns a bool, so it can sit
// inside EXPECT_TRUE.
bool sameColour(const core::Vec3& a, const core::Vec3& b)
{
    return std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f && std::fabs(a.z - b.z) < 1e-6f;
}

class OverlayFixture : public ::testing::Test {
protected:
    // The language is set before the layer exists, so every i18n::get in the tests returns English
    // text and widths are measured on English strings.
    OverlayFixture()
    {
        i18n::setLanguage(i18n::Language::English);
        layer.initWithSharedAtlas(ui.registry, &ui.device, test::uiTestAtlas(), ui.glyphTexture, ui.normalFallback,
                                  ui.roughnessFallback, nullptr, false, nullptr, 0);
    }

    // Measures with the layer's own atlas, so the widths match the glyphs the overlays place.
    float width(std::string_view text, float size) const { return measureUiTextWidth(layer.atlas, text, size); }

    // Quads the text alone takes on a layer like `layer`.
    size_t glyphQuads(std::string_view text, float size)
    {
        // A fresh layer on the same atlas holds nothing but this text, so its vertex count divided
        // by four is the number of glyph quads. The position and colour passed to drawText do not
        // matter, because only the count is used.
        UITextSystem reference;
        reference.initWithSharedAtlas(ui.registry, &ui.device, test::uiTestAtlas(), ui.glyphTexture,
                                      ui.normalFallback, ui.roughnessFallback, nullptr, false, nullptr, 0);
        reference.drawText(text, 10.0f, 100.0f, size, core::Vec3{1, 1, 1}, 1280, 720);
        return reference.vertices.size() / 4;
    }

    test::RecordingUiResources ui;
    UITextSystem layer;
    // Shared by every step of a test, so values set earlier carry over unless a test resets them.
    GameplayState state;
};

// ---- transition overlay ----

TEST_F(OverlayFixture, TransitionOverlayCoversTheScreenAndFillsTheBarByProgress)
{
    constexpr float W = 1280.0f;
    constexpr float H = 720.0f;
    // At 1280 px the bar track is 1100 px wide, and at 720 px its baseline yb is 590.
    constexpr float bw = W - 180.0f;
    constexpr float yb = H - 130.0f;
    const std::string caption = i18n::get(i18n::StringKey{121});
    struct Case {
        float progress;
        float fill;
    };
    // Progress is clamped to 0..1 before it scales the fill. At 0.5 the fill is 550 px, 1.7 gives
    // the full 1100, and both -0.3 and NaN give 0.
    const Case cases[] = {{0.0f, 0.0f},      {0.5f, 0.5f * bw},  {1.0f, bw},
                          {1.7f, bw},        {-0.3f, 0.0f},      {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        // Drawing appends to the layer, so each case starts from an empty vertex list.
        layer.vertices.clear();
        drawFullscreenOrnateTransitionOverlay(layer, c.progress, caption, 1280, 720);
        const auto& v = layer.vertices;
        // The case needs the background sprite and five rectangles (bar frame, track, fill,
        // caption frame and caption box) before any caption glyphs.
        ASSERT_GE(v.size() / 4, 6u);

        const Rect sprite = rectOf(v, 0, W, H);
        EXPECT_FLOAT_EQ(sprite.x, 0.0f);
        EXPECT_FLOAT_EQ(sprite.y, 0.0f);
        EXPECT_FLOAT_EQ(sprite.w, W);
        EXPECT_FLOAT_EQ(sprite.h, H);
        EXPECT_FLOAT_EQ(v[0].tangent.z, kUiSpriteMarkerDefault); // the layer's background sprite, alpha source 0
        // Across the sprite, normal.x runs from 0 on its first vertex to 1 on its third.
        EXPECT_FLOAT_EQ(v[0].normal.x, 0.0f);
        EXPECT_FLOAT_EQ(v[2].normal.x, 1.0f);

        // Each frame is 2 px larger than its inner box on every side, giving x 88 against 90,
        // width bw + 4, and height 16 against 12.
        expectRect(v, 1, W, H, {88.0f, yb - 14.0f, bw + 4.0f, 16.0f}, kChartGoldLeaf, true, "bar frame");
        expectRect(v, 2, W, H, {90.0f, yb - 12.0f, bw, 12.0f}, kChartPanelFill, false, "track");
        expectRect(v, 3, W, H, {90.0f, yb - 12.0f, c.fill, 12.0f}, kFullscreenTransitionBarFillColor, true, "fill");
        // The caption frame is 324 px wide and centred, so at 1280 it starts at 640 - 162 = 478.
        expectRect(v, 4, W, H, {W / 2 - 162.0f, yb + 16.0f, 324.0f, 40.0f}, kChartGoldLeaf, true, "caption frame");
        expectRect(v, 5, W, H, {W / 2 - 160.0f, yb + 18.0f, 320.0f, 36.0f}, kChartPanelFill, false, "caption box");
    }

    // The caption is the rest: the text alone, drawn centred at 16 px on its baseline.
    UITextSystem reference;
    reference.initWithSharedAtlas(ui.registry, &ui.device, test::uiTestAtlas(), ui.glyphTexture, ui.normalFallback,
                                  ui.roughnessFallback, nullptr, false, nullptr, 0);
    // The caption is centred with its 16 px width, on a baseline 41.4 px below yb, at 631.4.
    reference.drawText(caption, W / 2 - width(caption, 16.0f) / 2, yb + 41.4f, 16.0f, core::Vec3{1, 1, 1}, 1280, 720);
    ASSERT_FALSE(reference.vertices.empty());
    // The overlay draws exactly six quads followed by the caption. Anything drawn after the
    // caption would change this count.
    ASSERT_EQ(layer.vertices.size(), 6 * 4 + reference.vertices.size());
    for (size_t i = 0; i < reference.vertices.size(); ++i) {
        EXPECT_FLOAT_EQ(layer.vertices[24 + i].position.x, reference.vertices[i].position.x);
        EXPECT_FLOAT_EQ(layer.vertices[24 + i].position.y, reference.vertices[i].position.y);
    }
}

TEST_F(OverlayFixture, OverlaysDrawNothingWithoutAnEntityOrAScreen)
{
    // Every field is set so that each overlay would draw something if it had an initialised target
    // and a non-zero screen.
    state.craftInProgress = 1;
    state.craftSeconds = 1.0f;
    state.craftKind = 6;
    state.collectionNotice.text = "Wood +1";
    state.collectionNotice.secondsLeft = 2.0f;
    IconSpriteSet icons;
    struct Case {
        bool entity;
        uint32_t w, h;
    };
    // There are three cases: a zero width, a zero height, and a target that was never initialised.
    for (const Case c : {Case{true, 0, 720}, Case{true, 1280, 0}, Case{false, 1280, 720}}) {
        UITextSystem target;
        if (c.entity) {
            target.initWithSharedAtlas(ui.registry, &ui.device, test::uiTestAtlas(), ui.glyphTexture,
                                       ui.normalFallback, ui.roughnessFallback, nullptr, false, nullptr, 0);
        }
        // The buttons are cleared per case because the result card records its two buttons even
        // when it draws no vertices.
        state.uiButtons.clear();
        drawFullscreenOrnateTransitionOverlay(target, 0.5f, "x", c.w, c.h);
        drawCraftingProgressBar(target, state, c.w, c.h);
        drawCraftingSuccessOverlay(target, state, c.w, c.h);
        drawCollectionNotificationOverlay(target, icons, state, c.w, c.h);
        EXPECT_TRUE(target.vertices.empty());
        // The result card still blocks the world.
        EXPECT_EQ(state.uiButtons.size(), 2u);
    }
}

// ---- crafting progress bar ----

TEST_F(OverlayFixture, CraftingBarFillsAsTheCraftRunsAndLabelsMining)
{
    constexpr float W = 1280.0f;
    constexpr float H = 720.0f;
    // The 240 px bar is centred, so at 1280x720 it starts at x 520 and y 356.
    const float x0 = W / 2 - 120.0f;
    const float y0 = H / 2 - 4.0f;
    struct Case {
        float secondsLeft;
        float fill;
    };
    // The cases fit a 3-second craft. With 1.5 s left the fill is 120 of 240 px, and at 0 s or a
    // negative time it is full.
    for (const Case c : {Case{3.0f, 0.0f}, Case{1.5f, 120.0f}, Case{0.0f, 240.0f}, Case{-0.2f, 240.0f}}) {
        SCOPED_TRACE(c.secondsLeft);
        layer.vertices.clear();
        state.craftSeconds = c.secondsLeft;
        state.craftKind = 6;
        drawCraftingProgressBar(layer, state, 1280, 720);
        const auto& v = layer.vertices;
        expectRect(v, 0, W, H, {x0 - 2, y0 - 2, 244, 12}, kChartGoldLeaf, true, "frame");
        expectRect(v, 1, W, H, {x0, y0, 240, 8}, kChartPanelFill, false, "track");
        expectRect(v, 2, W, H, {x0, y0, c.fill, 8}, kFullscreenTransitionBarFillColor, true, "fill");
        // "Mining stone..." outlined: ten copies of its glyphs.
        EXPECT_GT(v.size() / 4, 3u + 10u);
    }

    // Any other recipe shows an empty label: the three rectangles only.
    layer.vertices.clear();
    // Kind 0 draws no label, which leaves only the frame, track and fill.
    state.craftKind = 0;
    drawCraftingProgressBar(layer, state, 1280, 720);
    EXPECT_EQ(layer.vertices.size() / 4, 3u);
}

// ---- crafting result card ----

TEST_F(OverlayFixture, ResultCardScalesWithTheScreenAndRegistersItsButtonFirst)
{
    struct Case {
        uint32_t w;
        float f;
    };
    // At 1280 the scale is 0.8. At 400 px it is further shrunk by 360/550, giving f of about
    // 0.5236 and a card 288 px wide.
    for (const Case c : {Case{1280, 0.8f}, Case{400, 360.0f / 550.0f * 0.8f}}) {
        SCOPED_TRACE(c.w);
        const float W = static_cast<float>(c.w);
        const float H = 720.0f;
        const float f = c.f;
        layer.vertices.clear();
        state.uiButtons.clear();
        state.craftKind = 6;
        drawCraftingSuccessOverlay(layer, state, c.w, 720);

        // The card is 550f by 220f and centred. At 1280 that puts it at x 420 and y 272.
        const float cx = W / 2 - 275 * f;
        const float cy = H / 2 - 110 * f;
        const auto& v = layer.vertices;
        expectRect(v, 0, W, H, {cx - 4 * f, cy - 4 * f, 558 * f, 228 * f}, kChartGoldLeaf, true, "frame");
        expectRect(v, 1, W, H, {cx, cy, 550 * f, 220 * f}, kChartPanelFill, false, "body");

        const float lw = width(i18n::get(i18n::StringKey{34}), 16 * f);
        // The button is its label's width at 16f plus 40f of padding, centred horizontally, with
        // its top 65f below the screen centre.
        const float bw = 40 * f + lw;
        const float bx = W / 2 - bw / 2;
        const float by = H / 2 + 65 * f;
        // The OK button with action 15 comes first, and the card itself follows with action 0.
        // That lets the button win over the card underneath, which only blocks clicks.
        ASSERT_EQ(state.uiButtons.size(), 2u);
        const quoravel::UIButton& button = state.uiButtons[0];
        EXPECT_EQ(button.action, 15u);
        EXPECT_NEAR(button.x, bx, 1e-3f);
        EXPECT_NEAR(button.y, by, 1e-3f);
        EXPECT_NEAR(button.w, bw, 1e-3f);
        EXPECT_NEAR(button.h, 34 * f, 1e-3f);
        const quoravel::UIButton& card = state.uiButtons[1];
        EXPECT_EQ(card.action, 0u);
        EXPECT_NEAR(card.x, cx, 1e-3f);
        EXPECT_NEAR(card.y, cy, 1e-3f);
        EXPECT_NEAR(card.w, 550 * f, 1e-3f);
        EXPECT_NEAR(card.h, 220 * f, 1e-3f);

        // The button's frame and body are the last two rectangles, after the three rocks.
        size_t rocks = 0;
        size_t buttonBody = 0;
        for (size_t q = 0; q < v.size() / 4; ++q) {
            const core::Vec3& col = v[q * 4].color;
            // Quads whose red is 0.42 or 0.36 are counted as rocks. The last quad with the
            // button-body colour is taken as the body.
            if (std::fabs(col.x - 0.42f) < 1e-6f || std::fabs(col.x - 0.36f) < 1e-6f) {
                ++rocks;
            }
            if (std::fabs(col.x - 0.15f) < 1e-6f && std::fabs(col.z - 0.6f) < 1e-6f) {
                buttonBody = q;
            }
        }
        EXPECT_EQ(rocks, 3u);
        // Quad 0 is the card frame, so an index of 0 means no button body was found.
        ASSERT_NE(buttonBody, 0u);
        // The button frame is the quad just before the body and is 2f larger on each side.
        expectRect(v, buttonBody - 1, W, H, {bx - 2 * f, by - 2 * f, bw + 4 * f, 38 * f}, kChartGoldLeaf, true,
                   "button frame");
        expectRect(v, buttonBody, W, H, {bx, by, bw, 34 * f}, core::Vec3{0.15f, 0.45f, 0.6f}, true, "button body");
    }
}

TEST_F(OverlayFixture, ResultCardOfAnotherRecipeHasNoMessageOrRocks)
{
    // Counts the quads whose first vertex has exactly this red value.
    auto colourCount = [&](float red) {
        size_t n = 0;
        for (size_t q = 0; q < layer.vertices.size() / 4; ++q) {
            n += std::fabs(layer.vertices[q * 4].color.x - red) < 1e-6f ? 1 : 0;
        }
        return n;
    };
    state.craftKind = 6;
    drawCraftingSuccessOverlay(layer, state, 1280, 720);
    const size_t mined = layer.vertices.size();
    // Two of the three rocks use red 0.42, and the third uses 0.36.
    EXPECT_EQ(colourCount(0.42f), 2u);

    layer.vertices.clear();
    state.craftKind = 0;
    drawCraftingSuccessOverlay(layer, state, 1280, 720);
    EXPECT_EQ(colourCount(0.42f), 0u);
    EXPECT_EQ(colourCount(0.36f), 0u);
    // Only the rocks and the message's glyphs are gone.
    const size_t messageGlyphs = glyphQuads(i18n::get(i18n::StringKey{45}), 18.0f * 0.8f);
    ASSERT_GT(messageGlyphs, 0u);
    // Switching recipe removes exactly three rock quads plus the message glyphs drawn at 18 x 0.8
    // px.
    EXPECT_EQ((mined - layer.vertices.size()) / 4, 3u + messageGlyphs);
}

// ---- collection notice ----

class NoticeFixture : public OverlayFixture {
protected:
    NoticeFixture()
    {
        // The cwd member is built before this body runs, so the PNG lands in the scoped working
        // directory that icons.init then reads "res_stone" from.
        test::writeSolidPng("assets/textures/icons/res_stone.png", 2, 2, 90, 90, 90);
        icons.init(ui.registry, &ui.device, test::uiTestAtlas(), ui.glyphTexture, ui.normalFallback,
                   ui.roughnessFallback, {"res_stone"}, 3);
    }
    // Replaces every notice field, so no value leaks from one case into the next.
    void post(const std::string& text, float seconds, shared::ResourceKind kind, int32_t negative)
    {
        state.collectionNotice.text = text;
        state.collectionNotice.secondsLeft = seconds;
        state.collectionNotice.kind = kind;
        state.collectionNotice.negative = negative;
    }
    // at() throws if no batch named res_stone exists, which turns a missing icon batch into a test
    // error.
    std::vector<core::Vertex>& iconQuads() { return icons.batches.at("res_stone").vertices; }

    test::ScopedWorkingDirectory cwd;
    IconSpriteSet icons;
};

TEST_F(NoticeFixture, NoticeBoxIconAndTextFollowItsKindAndFadeOut)
{
    constexpr float W = 1280.0f;
    constexpr float H = 720.0f;
    const float f = 0.8f; // min(1240 / 400, 1) x 0.8
    const float g = 40 * f;
    const std::string text = "Stone +1";
    const float tw = width(text, 22 * f);

    struct Case {
        float seconds;
        shared::ResourceKind kind;
        int32_t negative;
        float alpha;
    };
    // The cases show full alpha at 1 s and above, and alpha 0.5 at 0.25 s. A kind of None drops
    // the icon, and a non-zero negative switches the border colour.
    const Case cases[] = {
        {3.0f, shared::ResourceKind::Stone, 0, 1.0f},
        {0.25f, shared::ResourceKind::Stone, 0, 0.5f},
        {0.25f, shared::ResourceKind::None, 0, 0.5f},
        {1.0f, shared::ResourceKind::None, 1, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        SCOPED_TRACE(static_cast<int>(c.kind));
        layer.vertices.clear();
        iconQuads().clear();
        post(text, c.seconds, c.kind, c.negative);
        drawCollectionNotificationOverlay(layer, icons, state, 1280, 720);

        // The icon adds g = 32 px only when a kind is set. The box is the text width plus that
        // plus 64 px of padding, centred, with its top at 120.
        const float ih = c.kind != shared::ResourceKind::None ? g : 0.0f;
        const float bw = tw + ih + 80 * f;
        const float bx = (W - bw) / 2;
        const float by = 150 * f;
        const auto& v = layer.vertices;
        const core::Vec3& border = c.negative != 0 ? kNotificationNegativeBorder : kNotificationPositiveBorder;
        expectRect(v, 0, W, H, {bx - 3 * f, by - 3 * f, bw + 6 * f, g + 6 * f}, border, true, "border");
        expectRect(v, 1, W, H, {bx, by, bw, g}, kChartPanelFill, false, "body");
        for (size_t i = 0; i < v.size(); ++i) {
            // Alpha is carried in position.z as 1 - alpha, so a half-faded notice stores 0.5.
            EXPECT_FLOAT_EQ(v[i].position.z, 1.0f - c.alpha); // every quad at the notice's alpha
        }
        ASSERT_GT(v.size() / 4, 2u);
        // Vertex 8 opens quad 2, the first glyph drawn after the border and body.
        EXPECT_TRUE(sameColour(v[8].color, kNotificationTextColor));
        // The first glyph starts near the text's pen position (its left bearing apart).
        EXPECT_NEAR(pixelX(v[8], W), bx + 40 * f + ih, 3.0f);

        if (c.kind == shared::ResourceKind::None) {
            EXPECT_TRUE(iconQuads().empty());
        } else {
            ASSERT_EQ(iconQuads().size(), 4u);
            const Rect icon = rectOf(iconQuads(), 0, W, H);
            // The icon is centred 54f in from the box's left and 20f down. 20f is 16 px, half of
            // g, which centres it vertically.
            EXPECT_NEAR(icon.x + icon.w / 2, bx + 54 * f, 0.01f);
            EXPECT_NEAR(icon.y + icon.h / 2, by + 20 * f, 0.01f);
            EXPECT_NEAR(icon.w, g, 0.01f);
            EXPECT_FLOAT_EQ(iconQuads()[0].position.z, 1.0f - c.alpha);
        }
    }
}

TEST_F(NoticeFixture, NoNoticeOnceItsTimeIsUp)
{
    // Zero, negative and NaN times all count as expired, so neither the layer nor the icon batch
    // receives anything.
    for (float seconds : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        post("Stone +1", seconds, shared::ResourceKind::Stone, 0);
        drawCollectionNotificationOverlay(layer, icons, state, 1280, 720);
        EXPECT_TRUE(layer.vertices.empty());
        EXPECT_TRUE(iconQuads().empty());
    }
}

TEST(CollectionNoticeIcon, NamesByKind)
{
    // Kinds 9 to 11 share "raw_meat", kind 0 maps to an empty name, and 12 and anything above
    // falls back to "loot_pouch".
    const std::pair<uint32_t, std::string> cases[] = {
        {0, ""},           {1, "res_coconut"},   {2, "res_wood"},    {3, "res_shell"},  {4, "res_stone"},
        {5, "res_trunk"},  {6, "res_leaf"},      {7, "chicken_meat"}, {8, "rabbit_meat"}, {9, "raw_meat"},
        {10, "raw_meat"},  {11, "raw_meat"},     {12, "loot_pouch"}, {255, "loot_pouch"}};
    for (const auto& [kind, name] : cases) {
        EXPECT_EQ(collectionNoticeIconName(kind), name) << kind;
    }
}

} // namespace
