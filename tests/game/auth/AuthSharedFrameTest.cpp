/*
 * Checks the layout shared by the auth screens. drawAuthSharedFrame sizes and centres the panel,
 * draws the title, panel body and corner brackets, feeds the animated background, and returns the
 * panel frame that callers place widgets in. The fixture fakes a loaded animation by filling
 * backgroundVfx with textures, then reads back which texture the animation layer's material shows.
 * Tests compare the produced vertices against a reference UITextSystem that draws the same text or
 * backdrop, so positions are checked to float precision. authBackgroundVfxFrameIndex is tested on
 * its own for timing, then through a draw.
 */
#include "game/auth/AuthSharedFrame.h"

#include "engine/ecs/Components.h"
#include "engine/systems/UiQuadBuilders.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/ModalBackdrop.h"
#include "game/auth/LanguageSelector.h"
#include "game/i18n/I18n.h"
#include "tests/game/auth/AuthScreenTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace vendrel::systems;
using namespace vendrel::systems::hud;
using namespace vendrel::systems::hud::auth;
using vendrel::test::quadCount;
using vendrel::test::quadRect;
using vendrel::test::sameColour;
using vendrel::test::uiTestAtlas;

class AuthSharedFrameTest : public vendrel::test::AuthLayersFixture {
protected:
    // `loaded` distinct frame textures.
    void giveFrames(size_t loaded, size_t total)
    {
        // Frames from an earlier call are replaced, so giveFrames can be called repeatedly within
        // one test.
        backgroundVfx.frames.clear();
        for (size_t i = 0; i < loaded; ++i) {
            // Each frame is a new texture object, so pointer equality in shownFrame identifies the
            // index that was picked.
            backgroundVfx.frames.push_back(ui.make());
        }
        // totalFrames stays 135 while loadedFrames may be smaller, which models a partly loaded
        // animation.
        backgroundVfx.totalFrames = total;
        backgroundVfx.framesPerUpdate = 2;
        backgroundVfx.loadedFrames = loaded;
        // The animation layer's batch entity lives in this registry, which lets shownFrame read
        // its material.
        backgroundVfx.registry = &ui.registry;
    }

    std::shared_ptr<vendrel::rhi::Texture> shownFrame()
    {
        auto& renderer = ui.registry.getComponent<vendrel::ecs::MeshRenderer>(backgroundVfx.layer.batchEntity);
        // The chosen frame is bound through the roughness texture slot of that material.
        return renderer.material->textures.at("roughness");
    }

    size_t glyphsOfTitle(float size) const
    {
        std::vector<vendrel::core::Vertex> v;
        // Counts the title's glyph quads at the given size; only the returned count is used.
        return appendUiTextGlyphQuads(v, logoTextLayer.atlas, kUiLayerMaxQuads, "Quoravel", 0.0f, 100.0f, size,
                                      vendrel::core::Vec3{}, 800, 600, 1.0f);
    }
};

TEST_F(AuthSharedFrameTest, FullHdLoginPanelLayout)
{
    // A 450-unit panel in a 1920 × 1080 window at time 0.
    const AuthPanelFrame p = drawAuthSharedFrame(uiLayer, logoTextLayer, backgroundLayer, backgroundVfx, 450.0f, 0.0f,
                                                 1920, 1080);
    EXPECT_FLOAT_EQ(p.scale, 0.8f);
    // With scale 0.8 the width is 380 × 0.8 = 304, the height 450 × 0.8 = 360, and x = (1920 −
    // 304) / 2 = 808.
    EXPECT_FLOAT_EQ(p.width, 304.0f);
    EXPECT_FLOAT_EQ(p.height, 360.0f);
    EXPECT_FLOAT_EQ(p.x, 808.0f);
    // These numbers fit the title and panel stacked as one block centred vertically. The block is
    // 0.8 × 120 + 0.8 × 66 + 360 = 508.8 tall, its top is at (1080 − 508.8) / 2 = 285.6, and the
    // panel starts 96 + 52.8 below that, at 434.4.
    EXPECT_NEAR(p.y, 434.4f, 1e-3f);

    // The face of the title is the last text on the logo layer: 120 px, centred, 52.8 above the panel.
    ASSERT_GT(uiTestAtlas().bakedData().width, 0u) << "test font missing";
    const float t = 120.0f;
    // The face is centred horizontally using its measured width at 120 px.
    const float width = measureUiTextWidth(logoTextLayer.atlas, "Quoravel", t);
    UITextSystem reference;
    reference.initWithSharedAtlas(ui.registry, &ui.device, uiTestAtlas(), ui.glyphTexture, ui.normalFallback,
                                  ui.roughnessFallback, nullptr, false, nullptr, 0);
    // The baseline sits 52.8 = 66 × 0.8 above the panel top.
    reference.drawText("Quoravel", (1920.0f - width) / 2.0f, 434.4f - 52.8f, t, kAuthLogoTextColor, 1920, 1080);
    ASSERT_GE(logoTextLayer.vertices.size(), reference.vertices.size());
    // The face is drawn last, so its vertices form the tail of the logo layer, and offset skips
    // the shadow, outline and bevel copies before it.
    const size_t offset = logoTextLayer.vertices.size() - reference.vertices.size();
    for (size_t i = 0; i < reference.vertices.size(); ++i) {
        EXPECT_NEAR(logoTextLayer.vertices[offset + i].position.x, reference.vertices[i].position.x, 1e-5f);
        EXPECT_NEAR(logoTextLayer.vertices[offset + i].position.y, reference.vertices[i].position.y, 1e-5f);
    }
    // Shadow, twelve outline copies, bevel and face.
    const size_t glyphs = glyphsOfTitle(t);
    ASSERT_GT(glyphs, 0u);
    // Each copy has the same glyph count, giving 15 quads per glyph in all and 12 per glyph in the
    // outline colour.
    EXPECT_EQ(quadCount(logoTextLayer.vertices), 15u * glyphs);
    EXPECT_EQ(vendrel::test::quadsInColour(logoTextLayer.vertices, kAuthLogoOutlineColor), 12u * glyphs);
    EXPECT_EQ(vendrel::test::quadsInColour(logoTextLayer.vertices, kAuthLogoBevelColor), glyphs);
}

TEST_F(AuthSharedFrameTest, ShortWindowShrinksTitleAndPanelIntoTheMiddle)
{
    // The height the block wants at scale 0.8: (66 + 450) × 0.8 + 0.8 × 120 = 508.8 units.
    const float needed = (66.0f + 450.0f) * 0.8f + 0.8f * 120.0f;
    const AuthPanelFrame p = drawAuthSharedFrame(uiLayer, logoTextLayer, backgroundLayer, backgroundVfx, 450.0f, 0.0f,
                                                 1920, 400);
    // A 400-high window leaves 360 after 20 px at the top and bottom, so the scale shrinks from
    // 0.8 by 360 / 508.8, to about 0.566.
    const float s = 0.8f * 360.0f / needed;
    EXPECT_NEAR(p.scale, s, 1e-5f);
    EXPECT_NEAR(p.height, 450.0f * s, 1e-3f);
    EXPECT_NEAR(p.y + p.height, 380.0f, 1e-3f); // the block ends 20 px above the bottom
    // The title's face sits 66 s above the panel at 120 x the same shrink.
    const size_t glyphs = glyphsOfTitle(120.0f * s);
    ASSERT_GT(glyphs, 0u);
    EXPECT_EQ(quadCount(logoTextLayer.vertices), 15u * glyphs);
}

TEST_F(AuthSharedFrameTest, PanelBodyThenEightCornerBrackets)
{
    // A 380-unit panel in a 1280 × 720 window.
    const AuthPanelFrame p = drawAuthSharedFrame(uiLayer, logoTextLayer, backgroundLayer, backgroundVfx, 380.0f, 0.0f,
                                                 1280, 720);
    UITextSystem reference;
    reference.initWithSharedAtlas(ui.registry, &ui.device, uiTestAtlas(), ui.glyphTexture, ui.normalFallback,
                                  ui.roughnessFallback, nullptr, false, nullptr, 0);
    // The backdrop alone, drawn by the shared modal helper with the same geometry, gives the quads
    // that must lead uiLayer.
    drawModalBackdrop(reference, ModalGeometry{p.x, p.y, p.width, p.height, p.scale}, 1280, 720);
    ASSERT_GT(quadCount(reference.vertices), 2u);
    // Exactly eight quads follow the backdrop: one horizontal and one vertical bar per corner.
    ASSERT_EQ(quadCount(uiLayer.vertices), quadCount(reference.vertices) + 8u);
    // Halo first, at 0.55.
    EXPECT_TRUE(sameColour(uiLayer.vertices[0].color, kModalScorchedHaloColor));
    // The halo's layer value is read back as 1 − position.z.
    EXPECT_NEAR(1.0f - uiLayer.vertices[0].position.z, 0.55f, 1e-6f);

    // Brackets are inset from the panel edge by 6 units scaled, but their 18 × 3 and 3 × 18 pixel
    // bars are not scaled.
    const float g = 6.0f * p.scale;
    const float x = p.x, y = p.y, w = p.width, h = p.height;
    // The order is top-left, top-right, bottom-left, bottom-right, with the horizontal bar before
    // the vertical one at each corner. Right and bottom bars are pulled in by their own length so
    // that they end on the inset line.
    const vendrel::test::QuadRect expected[8] = {
        {x + g, y + g, 18, 3}, {x + g, y + g, 3, 18},
        {x + w - g - 18, y + g, 18, 3}, {x + w - g - 3, y + g, 3, 18},
        {x + g, y + h - g - 3, 18, 3}, {x + g, y + h - g - 18, 3, 18},
        {x + w - g - 18, y + h - g - 3, 18, 3}, {x + w - g - 3, y + h - g - 18, 3, 18},
    };
    // The bracket quads start right after the backdrop's quads.
    const size_t first = quadCount(reference.vertices);
    for (size_t i = 0; i < 8; ++i) {
        const auto r = quadRect(uiLayer.vertices, first + i, 1280.0f, 720.0f);
        EXPECT_NEAR(r.x, expected[i].x, 1e-3f) << i;
        EXPECT_NEAR(r.y, expected[i].y, 1e-3f) << i;
        EXPECT_NEAR(r.w, expected[i].w, 1e-3f) << i;
        EXPECT_NEAR(r.h, expected[i].h, 1e-3f) << i;
        const auto& v = uiLayer.vertices[(first + i) * 4];
        EXPECT_TRUE(sameColour(v.color, kOrnateCornerBracketColor));
        EXPECT_FLOAT_EQ(v.tangent.z, 6.0f); // square corners, corner value kept
    }
}

TEST_F(AuthSharedFrameTest, AnimationCoversTheWindowAtSixteenByNine)
{
    struct Case {
        uint32_t w, h;
        float coverW, coverH;
    };
    // At 2000 × 800 the sprite is 2000 × 9 / 16 = 1125 tall, so y = (800 − 1125) / 2 = −162.5. At
    // 800 × 800 it is 800 × 16 / 9 ≈ 1422.2 wide, so x ≈ −311.1. The overflow is split evenly on
    // both sides.
    const Case cases[] = {
        {2000, 800, 2000.0f, 1125.0f},   // wider than 16:9: as wide as the window, taller
        {800, 800, 800.0f * 16.0f / 9.0f, 800.0f}, // narrower: as tall, wider
        {1920, 1080, 1920.0f, 1080.0f},
    };
    // Gives the animation layer frames to show. Calling clearLayers for each case keeps each layer
    // at a single quad.
    giveFrames(2, 135);
    for (const Case& c : cases) {
        clearLayers();
        drawAuthSharedFrame(uiLayer, logoTextLayer, backgroundLayer, backgroundVfx, 450.0f, 0.0f, c.w, c.h);
        ASSERT_EQ(quadCount(backgroundVfx.layer.vertices), 1u);
        const auto r = quadRect(backgroundVfx.layer.vertices, 0, float(c.w), float(c.h));
        EXPECT_NEAR(r.w, c.coverW, 1e-2f) << c.w << "x" << c.h;
        EXPECT_NEAR(r.h, c.coverH, 1e-2f);
        EXPECT_NEAR(r.x, (float(c.w) - c.coverW) / 2.0f, 1e-2f);
        EXPECT_NEAR(r.y, (float(c.h) - c.coverH) / 2.0f, 1e-2f);
        const auto& v = backgroundVfx.layer.vertices[0];
        // The alpha-source-1 marker sets the animation sprite apart from the plain picture sprite,
        // which carries the default marker.
        EXPECT_FLOAT_EQ(v.tangent.z, kUiSpriteMarkerAlphaSource1);
        // The animation's layer value is 0.5, read as 1 − position.z.
        EXPECT_NEAR(1.0f - v.position.z, 0.5f, 1e-6f);
        // The picture layer: one sprite over the whole window.
        ASSERT_EQ(quadCount(backgroundLayer.vertices), 1u);
        const auto b = quadRect(backgroundLayer.vertices, 0, float(c.w), float(c.h));
        EXPECT_NEAR(b.w, float(c.w), 1e-2f);
        EXPECT_NEAR(b.h, float(c.h), 1e-2f);
        EXPECT_FLOAT_EQ(backgroundLayer.vertices[0].tangent.z, kUiSpriteMarkerDefault);
    }
}

TEST_F(AuthSharedFrameTest, FrameIndexFollowsTimeAndHoldsOnTheLastLoaded)
{
    struct Case {
        float time;
        size_t loaded;
        size_t index;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // In order: at 2.1 s, all 135 loaded gives 31, while only 2 loaded holds at the last loaded
    // index, 1. At 9.0 s the index comes back to 0 and at 9.07 s to 1, so the sequence repeats. At
    // −0.1 s it gives the last frame, 134. NaN, infinity and 1e30 fall back to 0, and a single
    // loaded frame gives 0.
    const Case cases[] = {
        {2.1f, 135, 31}, {2.1f, 2, 1}, {1.0f, 135, 14}, {0.0f, 135, 0}, {9.0f, 135, 0}, {9.07f, 135, 1},
        {-0.1f, 135, 134}, {std::nanf(""), 135, 0}, {inf, 135, 0}, {1.0e30f, 135, 0}, {5.0f, 1, 0},
    };
    for (const Case& c : cases) {
        giveFrames(c.loaded, 135);
        EXPECT_EQ(authBackgroundVfxFrameIndex(backgroundVfx, c.time), c.index) << c.time << " " << c.loaded;
    }
    giveFrames(0, 135);
    // With no frames loaded, the index is 0.
    EXPECT_EQ(authBackgroundVfxFrameIndex(backgroundVfx, 2.1f), 0u);

    // Drawing points the animation layer's sprite slot at that frame's texture.
    giveFrames(135, 135);
    drawAuthSharedFrame(uiLayer, logoTextLayer, backgroundLayer, backgroundVfx, 450.0f, 2.1f, 1280, 720);
    // At 2.1 s the slot holds the texture object at index 31.
    EXPECT_EQ(shownFrame(), backgroundVfx.frames[31]);
    giveFrames(2, 135);
    drawAuthSharedFrame(uiLayer, logoTextLayer, backgroundLayer, backgroundVfx, 450.0f, 2.1f, 1280, 720);
    // With two frames loaded, the same time shows frame 1, matching the held index.
    EXPECT_EQ(shownFrame(), backgroundVfx.frames[1]);
    // A frame that failed to load is shown as the null texture it is.
    backgroundVfx.frames[0] = nullptr;
    // Time 0 selects index 0, whose entry was set to null just above.
    drawAuthSharedFrame(uiLayer, logoTextLayer, backgroundLayer, backgroundVfx, 450.0f, 0.0f, 1280, 720);
    EXPECT_EQ(shownFrame(), nullptr);
}

TEST_F(AuthSharedFrameTest, ZeroSizedWindowAppendsNothingButStillLaysOut)
{
    giveFrames(2, 135);
    // The three cases have a zero width, a zero height, or both.
    for (auto [w, h] : {std::pair<uint32_t, uint32_t>{0, 720}, {1280, 0}, {0, 0}}) {
        clearLayers();
        const AuthPanelFrame p =
            drawAuthSharedFrame(uiLayer, logoTextLayer, backgroundLayer, backgroundVfx, 450.0f, 1.0f, w, h);
        EXPECT_TRUE(backgroundLayer.vertices.empty());
        EXPECT_TRUE(backgroundVfx.layer.vertices.empty());
        EXPECT_TRUE(logoTextLayer.vertices.empty());
        EXPECT_TRUE(uiLayer.vertices.empty());
        // The returned frame still has a finite position and a positive scale, so widgets placed
        // from it get no NaN.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && p.scale > 0.0f);
        EXPECT_EQ(shownFrame(), backgroundVfx.frames[1]); // the slot still follows the clock
    }
}

TEST_F(AuthSharedFrameTest, UninitialisedLayersDrawNothing)
{
    // Default-constructed layers on which initWithSharedAtlas was never called.
    UITextSystem a, b, c;
    AuthLogoVfxLayer vfx;
    const AuthPanelFrame p = drawAuthSharedFrame(a, b, c, vfx, 560.0f, 3.0f, 1280, 720);
    EXPECT_TRUE(a.vertices.empty() && b.vertices.empty() && c.vertices.empty() && vfx.layer.vertices.empty());
    // The layout is still computed and returned even though nothing was drawn.
    EXPECT_GT(p.height, 0.0f);
}

} // namespace

TEST_F(AuthSharedFrameTest, TheLanguagePillOfTheCurrentLanguageIsGoldAndTheOtherDarkBrown)
{
    // Gold marks the current language's pill and dark brown the other one.
    const vendrel::core::Vec3 gold{0.85f, 0.68f, 0.32f};
    const vendrel::core::Vec3 brown{0.25f, 0.2f, 0.15f};
    vendrel::platform::InputState input;
    struct Case {
        vendrel::quoravel::i18n::Language language;
        vendrel::core::Vec3 first, second; // EN pill, VI pill
    };
    const Case cases[] = {{vendrel::quoravel::i18n::Language::English, gold, brown},
                          {vendrel::quoravel::i18n::Language::Vietnamese, brown, gold}};
    for (const Case& c : cases) {
        // The selector reads the process-wide i18n language, so each case sets it before drawing.
        vendrel::quoravel::i18n::setLanguage(c.language);
        uiLayer.vertices.clear();
        // Drawn directly at (400, 100) with size 14 and scale 1 in an 800 × 600 window, without a
        // click.
        drawLanguageSelector(uiLayer, 400.0f, 100.0f, 14.0f, 1.0f, input, 800, 600, false);
        ASSERT_GE(quadCount(uiLayer.vertices), 2u);
        // The first quad is the English pill, so its colour shows whether English is current, and
        // the other colour must appear on exactly one quad.
        EXPECT_TRUE(sameColour(uiLayer.vertices[0].color, c.first));
        EXPECT_EQ(vendrel::test::quadsInColour(uiLayer.vertices, c.second), 1u);
    }
    // Sets the language back to English so that tests running afterwards start from it.
    vendrel::quoravel::i18n::setLanguage(vendrel::quoravel::i18n::Language::English);
}
