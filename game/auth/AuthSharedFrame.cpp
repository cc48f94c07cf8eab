/*
 * Draws the scenery shared by the auth screens and lays out their panel. drawAuthSharedFrame draws
 * the background picture, the animation frame chosen by authBackgroundVfxFrameIndex, the modal
 * backdrop, the corner brackets and the title. It then returns the panel rectangle and scale that
 * the screen draws its contents with. The scale shrinks the 380-unit design panel to fit narrow
 * windows, then shrinks panel and title together if they would not fit vertically. The animation
 * shows only frames already streamed in, holding on the last loaded one until the rest arrive.
 */
#include "game/auth/AuthSharedFrame.h"

#include "engine/core/Logger.h"
#include "engine/ecs/Components.h"
#include "engine/systems/UiQuadBuilders.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/ModalBackdrop.h"
#include "game/i18n/I18n.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace vendrel::systems::hud::auth {

namespace {

namespace i18n = quoravel::i18n;

constexpr i18n::StringKey kTitleKey{236};
constexpr float kDesignPanelWidth = 380.0f;
constexpr float kTitleGap = 66.0f;
constexpr float kPictureAspect = 16.0f / 9.0f;
// About 15 frames per second, so 135 frames loop roughly every 9 seconds.
constexpr float kSecondsPerFrame = 0.06666667f;

const core::Vec3 kWhite{1.0f, 1.0f, 1.0f};

// Points the animation layer's sprite slot at the frame and draws it covering the window.
void drawBackgroundAnimation(AuthLogoVfxLayer& vfx, float time, float W, float H, uint32_t width, uint32_t height)
{
    // Skips the draw when nothing is loaded or the layer has no registry or batch entity;
    // batchEntity 0 means no entity throughout this file.
    if (vfx.frames.empty() || vfx.registry == nullptr || vfx.layer.batchEntity == 0) {
        return;
    }
    const size_t index = authBackgroundVfxFrameIndex(vfx, time);
    ecs::Registry& registry = *vfx.registry;
    if (registry.isAlive(vfx.layer.batchEntity) && registry.hasComponent<ecs::MeshRenderer>(vfx.layer.batchEntity)) {
        ecs::MeshRenderer& renderer = registry.getComponent<ecs::MeshRenderer>(vfx.layer.batchEntity);
        if (renderer.material) {
            // The frame is swapped into the material on every draw instead of rebuilding the
            // layer.
            renderer.material->setTexture("roughness", vfx.frames[index]);
        }
    }
    if (width == 0 || height == 0) {
        return;
    }
    // Cover fit at 16:9: a wider window keeps the full width and crops top and bottom, otherwise
    // the full height is kept. For a 1000x1000 window, 1.0 is not above 1.78, so the quad is about
    // 1778 wide and offset by -389 to centre it.
    float coverWidth = W;
    float coverHeight = W / kPictureAspect;
    if (!(W / H > kPictureAspect)) {
        coverWidth = kPictureAspect * H;
        coverHeight = H;
    }
    appendUiSpriteQuad(vfx.layer.vertices, (W - coverWidth) / 2.0f, (H - coverHeight) / 2.0f, coverWidth,
                       coverHeight, kAuthBackgroundVfxTint, width, height, 0.5f, true,
                       UiSpriteAlphaSource::ImageBrightness, UiSpriteRegion{});
}

void drawCornerBrackets(UITextSystem& layer, const AuthPanelFrame& p, uint32_t width, uint32_t height)
{
    // The brackets are inset by 6 design units, but the 18x3 bars keep their unscaled pixel size.
    const float g = 6.0f * p.scale;
    const float x = p.x;
    const float y = p.y;
    const float w = p.width;
    const float h = p.height;
    struct Bar {
        float x, y, w, h;
    };
    const Bar bars[] = {
        {x + g, y + g, 18.0f, 3.0f},
        {x + g, y + g, 3.0f, 18.0f},
        {x + w - g - 18.0f, y + g, 18.0f, 3.0f},
        {x + w - g - 3.0f, y + g, 3.0f, 18.0f},
        {x + g, y + h - g - 3.0f, 18.0f, 3.0f},
        {x + g, y + h - g - 18.0f, 3.0f, 18.0f},
        {x + w - g - 18.0f, y + h - g - 3.0f, 18.0f, 3.0f},
        {x + w - g - 3.0f, y + h - g - 18.0f, 3.0f, 18.0f},
    };
    for (const Bar& bar : bars) {
        layer.drawRect(bar.x, bar.y, bar.w, bar.h, kOrnateCornerBracketColor, width, height, 1.0f, true, 6.0f);
    }
}

// Shadow, twelve outline copies, bevel and face, each over the previous one.
void drawTitle(UITextSystem& layer, const char* title, float x, float y, float t, uint32_t width, uint32_t height)
{
    // The shadow offset is a fraction of the title size t, so it scales with the title.
    layer.drawText(title, x + 0.025f * t, y + 0.045f * t, t, kAuthLogoShadowColor, width, height, 0.6f);
    // Appends glyph quads straight into the layer's vertices, guarded so nothing is queued without
    // a batch entity or with a zero-size window.
    if (layer.batchEntity != 0 && width != 0 && height != 0) {
        for (int i = 0; i < 12; ++i) {
            // Twelve copies 30 degrees apart, each offset by 3.5% of t, form the outline ring.
            const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / 12.0f;
            appendUiTextGlyphQuads(layer.vertices, layer.atlas, kUiLayerMaxQuads, title,
                                   x + 0.035f * t * std::cos(angle), y + 0.035f * t * std::sin(angle), t,
                                   kAuthLogoOutlineColor, width, height, 1.0f);
        }
    }
    layer.drawText(title, x, y + 0.018f * t, t, kAuthLogoBevelColor, width, height, 1.0f);
    layer.drawText(title, x, y, t, kAuthLogoTextColor, width, height, 1.0f);
}

} // namespace

size_t authBackgroundVfxFrameIndex(const AuthLogoVfxLayer& backgroundVfx, float time)
{
    // Only frames that are both stored and counted as loaded are eligible.
    const size_t available = std::min(backgroundVfx.frames.size(), backgroundVfx.loadedFrames);
    if (available == 0 || backgroundVfx.totalFrames == 0) {
        return 0;
    }
    // Truncated single-precision quotient; a time that is not finite or far out of range shows frame 0
    // rather than converting out of range.
    const float quotient = time / kSecondsPerFrame;
    int64_t k = 0;
    if (std::isfinite(quotient) && std::fabs(quotient) < 9.0e15f) {
        k = static_cast<int64_t>(quotient);
    }
    const int64_t total = static_cast<int64_t>(backgroundVfx.totalFrames);
    // The C++ remainder keeps the dividend's sign, so a negative time gives a negative frame,
    // which is wrapped: k = -1 with 135 frames becomes 134.
    int64_t frame = k % total;
    if (frame < 0) {
        frame += total;
    }
    size_t index = static_cast<size_t>(frame);
    // While streaming is incomplete, the index is clamped to the last loaded frame: frame 30 with
    // 10 loaded shows index 9.
    if (backgroundVfx.loadedFrames < backgroundVfx.totalFrames || index >= available) {
        index = std::min(index, available - 1);
    }
    return index;
}

AuthPanelFrame drawAuthSharedFrame(UITextSystem& uiLayer, UITextSystem& logoTextLayer, UITextSystem& backgroundLayer,
                                   AuthLogoVfxLayer& backgroundVfx, float panelHeight, float time, uint32_t width,
                                   uint32_t height)
{
    const float W = static_cast<float>(width);
    const float H = static_cast<float>(height);

    if (backgroundLayer.batchEntity != 0 && width != 0 && height != 0) {
        appendUiSpriteQuad(backgroundLayer.vertices, 0.0f, 0.0f, W, H, kWhite, width, height, 1.0f, false,
                           UiSpriteAlphaSource::ImageAlpha, UiSpriteRegion{});
    }
    drawBackgroundAnimation(backgroundVfx, time, W, H, width, height);

    const char* title = i18n::get(kTitleKey);
    // The usable width is the window less 20 pixels on each side, at least 1 so the divisions stay
    // positive.
    const float m = std::max(W - 40.0f, 1.0f);
    // The scale is capped at 0.8. Windows 420 or more wide give s = 0.8, and a 300-wide window
    // gives 260/380 × 0.8 ≈ 0.547.
    float s = std::min(m / kDesignPanelWidth, 1.0f) * 0.8f;
    float t = 150.0f * s;
    const float titleWidth = measureUiTextWidth(logoTextLayer.atlas, title, t);
    if (titleWidth > m) {
        // A title wider than the usable width is shrunk to fit it; s is left unchanged.
        t *= m / titleWidth;
    }

    AuthPanelFrame panel;
    const float v = std::max(H - 40.0f, 1.0f);
    // Vertical space needed: the title gap and panel at scale s, plus 0.8 of the title size.
    const float needed = (kTitleGap + panelHeight) * s + 0.8f * t;
    if (v < needed) {
        // When that does not fit, panel and title shrink by the same factor. The block then fills
        // the usable height exactly, with the panel's bottom 20 pixels above the window's bottom.
        const float shrink = v / needed;
        s *= shrink;
        t *= shrink;
        panel.height = panelHeight * s;
        panel.y = (H - v) / 2.0f + v - panel.height;
    } else {
        panel.height = panelHeight * s;
        // Otherwise the whole block is centred vertically, with the panel's bottom at the block's
        // lower edge.
        panel.y = (H - needed) / 2.0f + needed - panel.height;
    }
    panel.width = kDesignPanelWidth * s;
    panel.x = (W - panel.width) / 2.0f;
    panel.scale = s;

    // Measured again because t may have shrunk above.
    const float finalTitleWidth = measureUiTextWidth(logoTextLayer.atlas, title, t);
    const float titleX = (W - finalTitleWidth) / 2.0f;
    // The title baseline sits kTitleGap design units above the panel's top.
    const float titleY = panel.y - kTitleGap * s;

    drawModalBackdrop(uiLayer, ModalGeometry{panel.x, panel.y, panel.width, panel.height, s}, width, height);
    drawCornerBrackets(uiLayer, panel, width, height);
    drawTitle(logoTextLayer, title, titleX, titleY, t, width, height);
    return panel;
}

} // namespace vendrel::systems::hud::auth
