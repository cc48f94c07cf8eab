/*
 * Immediate-mode HUD widgets that hit-test the pointer and then, only when the canvas can draw,
 * append rectangles, icons and text to the canvas layer. Hit testing runs before the drawability
 * check, so clicks and hover still register when nothing is drawn. The widgets share the caller's
 * HudPointer, whose hovered flag they set, and publish hover ids for enabled controls.
 * drawHudParagraph keeps its wrapped lines in a caller-owned cache across frames. drawChartStatBar
 * works on a bare layer and screen size instead of a canvas.
 */
#include "engine/systems/hud/HudWidgets.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudHoverId.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/HudText.h"
#include "engine/systems/hud/IconSpriteSet.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vendrel::systems::hud {

namespace {

// Every drawing path is guarded by this test; the null layer is checked first so batchEntity is
// only read through a real layer.
bool canvasDrawable(const HudCanvas& canvas)
{
    return canvas.layer != nullptr && canvas.layer->batchEntity != 0 && canvas.width != 0 && canvas.height != 0;
}

// Does not check the canvas itself, so callers must have passed canvasDrawable first; radius is 0
// and alpha 1.
void frameRect(HudCanvas& canvas, const HudRect& rect, const core::Vec3& colour, float border)
{
    canvas.layer->drawRect(rect.x, rect.y, rect.width, rect.height, colour, canvas.width, canvas.height, 1.0f, false,
                           0.0f, border);
}

core::Vec3 buttonBaseColour(HudButtonTone tone)
{
    switch (tone) {
    case HudButtonTone::Primary:
        return kChartPineNeedle;
    case HudButtonTone::Danger:
        return kChartCrimsonAccent;
    default:
        return core::Vec3{std::min(kChartOpenSea.x * 0.62f, 1.0f), std::min(kChartOpenSea.y * 0.62f, 1.0f),
                          std::min(kChartOpenSea.z * 0.62f, 1.0f)};
    }
}

// Hover for every control under the pointer; clicks and the hover sound only for enabled ones.
HudButtonResult hitTestControl(HudPointer& pointer, const HudRect& rect, bool controlEnabled)
{
    HudButtonResult result;
    if (!hudPointerInside(pointer, rect)) {
        return result;
    }
    // Only ever set to true here, so it reports whether any tested control, enabled or not, lay
    // under the pointer since the caller last reset it.
    pointer.hovered = true;
    result.hovered = true;
    if (controlEnabled) {
        result.clicked = pointer.clicked;
        // The id is derived from the rectangle alone, so two controls with identical rectangles
        // publish the same id.
        publishHoveredControlId(hudControlHoverId(rect.x, rect.y, rect.width, rect.height));
    }
    return result;
}

// float -> int for display: NaN shows 0 and out-of-range values saturate instead of overflowing.
int displayInt(float value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // Clamping before the cast keeps the float-to-int conversion inside int range; for example 3e9
    // shows as 2147483520.
    constexpr float kMax = 2147483520.0f; // largest float below 2^31
    return static_cast<int>(std::clamp(value, -kMax, kMax));
}

} // namespace

bool hudCanvasDrawable(const HudCanvas& canvas)
{
    return canvasDrawable(canvas);
}

void hudDrawRect(HudCanvas& canvas, const HudRect& rect, const core::Vec3& colour, float alpha, float radius,
                 float border, bool keepRadius)
{
    if (canvasDrawable(canvas)) {
        canvas.layer->drawRect(rect.x, rect.y, rect.width, rect.height, colour, canvas.width, canvas.height, alpha,
                               keepRadius, radius, border);
    }
}

void hudDrawText(HudCanvas& canvas, std::string_view text, float x, float baseline, float size,
                 const core::Vec3& colour)
{
    if (canvasDrawable(canvas)) {
        canvas.layer->drawText(text, x, baseline, size, colour, canvas.width, canvas.height);
    }
}

// Needs only the atlas, so text can be measured when the layer has no entity or the screen size is
// zero.
float hudMeasureText(const HudCanvas& canvas, std::string_view text, float size)
{
    return canvas.layer != nullptr ? measureUiTextWidth(canvas.layer->atlas, text, size) : 0.0f;
}

// Half-open bounds: for x = 10 and width 20, px = 30 is outside, so two rectangles sharing an edge
// never both claim the pointer.
bool hudPointerInside(const HudPointer& pointer, const HudRect& rect)
{
    return pointer.enabled && rect.x <= pointer.x && pointer.x < rect.x + rect.width && rect.y <= pointer.y &&
           pointer.y < rect.y + rect.height;
}

void hudFillRect(HudCanvas& canvas, const HudRect& rect, const core::Vec3& colour, float alpha)
{
    if (!canvasDrawable(canvas)) {
        return;
    }
    canvas.layer->drawRect(rect.x, rect.y, rect.width, rect.height, colour, canvas.width, canvas.height, alpha,
                           false, 0.0f, 0.0f);
}

HudButtonResult drawHudButton(HudCanvas& canvas, HudPointer& pointer, const HudRect& rect, const std::string& label,
                              HudButtonTone tone, bool enabled, float labelSize)
{
    // Computed before the drawability check so a button that cannot draw still reports hover and
    // clicks.
    const HudButtonResult result = hitTestControl(pointer, rect, enabled);
    if (!canvasDrawable(canvas)) {
        return result;
    }
    const float border = 2.0f * canvas.scale;
    if (enabled) {
        const core::Vec3 base = buttonBaseColour(tone);
        // Hover only changes the fill; the gold frame stays the same.
        hudFillRect(canvas, rect, result.hovered ? hudBrighten(base) : base, 1.0f);
        frameRect(canvas, rect, kChartGoldLeaf, border);
    } else {
        hudFillRect(canvas, rect, kHudButtonDisabledFill, 1.0f);
        frameRect(canvas, rect, kHudButtonDisabledBorder, border);
    }
    hudDrawTextCentered(canvas, label, rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f, labelSize,
                        enabled ? kHudTextPrimary : kHudTextDisabled);
    return result;
}

HudButtonResult drawHudButton(HudCanvas& canvas, HudPointer& pointer, const HudRect& rect, const std::string& label,
                              HudButtonTone tone)
{
    // Enabled, with a label size of 15.
    return drawHudButton(canvas, pointer, rect, label, tone, true, 15.0f);
}

HudButtonResult drawHudRailTab(HudCanvas& canvas, HudPointer& pointer, const HudRect& rect,
                               const std::string& iconName, const std::string& label, bool selected)
{
    // Rail tabs are always enabled, so they always report clicks and publish their hover id.
    const HudButtonResult result = hitTestControl(pointer, rect, true);
    if (!canvasDrawable(canvas)) {
        return result;
    }
    const float s = canvas.scale;
    if (selected) {
        hudFillRect(canvas, rect, kHudSelectionFill, 1.0f);
        frameRect(canvas, rect, kHudSelectionBorder, 2.0f * s);
        // A 4 x scale strip on the left edge marks the selected tab.
        hudFillRect(canvas, HudRect{rect.x, rect.y, 4.0f * s, rect.height}, kHudSelectionBorder, 1.0f);
    } else {
        hudFillRect(canvas, rect, kHudInsetFill, 1.0f);
        frameRect(canvas, rect, kHudInsetBorder, 2.0f * s);
        if (result.hovered) {
            // The overlay is drawn at alpha 0.12 over the inset fill.
            hudFillRect(canvas, rect, kHudHoverOverlay, 0.12f);
        }
    }

    const float centreY = rect.y + rect.height / 2.0f;
    if (canvas.icons != nullptr) {
        // The icon centre sits 14 + 20 = 34 x scale from the left, so the 40-wide icon spans
        // 14..54 x scale, leaving 10 x scale before the label at 64.
        canvas.icons->drawIcon(iconName, rect.x + 14.0f * s + 20.0f * s, centreY, 40.0f * s, canvas.width,
                               canvas.height, false, 1.0f);
    }

    const float labelSize = 15.0f * s;
    const float labelX = rect.x + 64.0f * s;
    // Space from the label start to an 8 x scale right margin; for a 200-wide rect at scale 1 that
    // is 200 - 8 - 64 = 128 pixels.
    const float available = rect.x + rect.width - 8.0f * s - labelX;
    const core::FontAtlas& atlas = canvas.layer->atlas;
    // One buffer shared by every tab call, so its content holds only until the next tab is drawn.
    static std::string shown; // kept across frames: a warm frame allocates nothing
    hudEllipsizeInto(shown, label, available,
                     [&](const std::string& t) { return measureUiTextWidth(atlas, t, labelSize); });
    // The baseline sits 0.35 of the label size below the tab's centre line.
    canvas.layer->drawText(shown, labelX, centreY + 0.35f * labelSize, labelSize,
                           selected ? kHudTextAccentGold : kHudTextPrimary, canvas.width, canvas.height, 1.0f);
    return result;
}

void drawHudPanelCard(HudCanvas& canvas, const HudRect& rect)
{
    if (!canvasDrawable(canvas)) {
        return;
    }
    hudFillRect(canvas, rect, kHudPanelFill, 1.0f);
    frameRect(canvas, rect, kHudPanelBorder, 2.0f * canvas.scale);
}

// The cache is rewrapped only when size, width or text differ from the last call; otherwise the
// stored lines are reused.
float drawHudParagraph(HudCanvas& canvas, HudParagraphCache& cache, std::string_view text, const HudRect& rect,
                       const HudParagraphStyle& style)
{
    // Without a layer nothing can be measured or wrapped, so the cache is left untouched and the
    // top is returned as if nothing was drawn.
    if (canvas.layer == nullptr) {
        return rect.y;
    }
    const float s = style.size * canvas.scale;
    // Compared with exact float equality, so any change of scale or width rewraps.
    if (cache.size != s || cache.width != rect.width || cache.text != text) {
        cache.lines = wrapUiTextIntoLines(canvas.layer->atlas, text, s, rect.width);
        cache.text.assign(text);
        cache.size = s;
        cache.width = rect.width;
    }

    // Checked after wrapping so the cache and the return value stay correct when the canvas cannot
    // draw.
    const bool drawable = canvasDrawable(canvas);
    // The first baseline lies one text size below the top.
    float baseline = rect.y + s;
    bool drewAny = false;
    for (const std::string& line : cache.lines) {
        // A line whose baseline lands exactly on the bottom still counts; with top 0, height 50,
        // size 20 and spacing 1.5 the baselines are 20 and 50, and 80 stops the loop.
        if (baseline > rect.y + rect.height) {
            break;
        }
        float x = rect.x;
        // Alignment 1 centres each line on its own measured width; any other value keeps lines
        // flush left.
        if (style.alignment == 1) {
            x = rect.x + rect.width / 2.0f - measureUiTextWidth(canvas.layer->atlas, line, s) / 2.0f;
        }
        if (drawable) {
            canvas.layer->drawText(line, x, baseline, s, style.color, canvas.width, canvas.height, 1.0f);
        }
        drewAny = true;
        baseline += style.lineSpacing * s;
    }
    // Continuing the example, the baseline ends at 80 and the result is 60.
    if (!drewAny) {
        return rect.y;
    }
    // baseline already stands one advance past the last line drawn.
    return baseline - s;
}

// The width is measured before anchoring and before the drawability check, so callers can lay out
// even when nothing is drawn; without a layer the text counts as 0 wide.
float drawHudIconAmount(HudCanvas& canvas, const std::string& iconName, uint64_t amount, float x, float y,
                        float iconSize, float textSize, const core::Vec3& colour, HudHorizontalAnchor anchor)
{
    const std::string text = hudFormatGroupedAmount(amount);
    const float t = textSize * canvas.scale;
    const float i = iconSize * canvas.scale;
    const float gap = 6.0f * canvas.scale;
    const float textWidth = canvas.layer != nullptr ? measureUiTextWidth(canvas.layer->atlas, text, t) : 0.0f;
    const float total = i + gap + textWidth;
    if (anchor == HudHorizontalAnchor::Center) {
        // For example icon 24, gap 6 and text 40 give total 70, so a centred amount at x = 100
        // starts at 65.
        x -= total / 2.0f;
    } else if (anchor == HudHorizontalAnchor::Right) {
        x -= total;
    }
    if (!canvasDrawable(canvas)) {
        return total;
    }
    if (canvas.icons != nullptr) {
        // x + i / 2 puts the icon's left edge at the anchored x, centred vertically on y.
        canvas.icons->drawIcon(iconName, x + i / 2.0f, y, i, canvas.width, canvas.height, false, 1.0f);
    }
    canvas.layer->drawText(text, x + i + gap, y + 0.35f * t, t, colour, canvas.width, canvas.height, 1.0f);
    return total;
}

// Sizes here are raw pixels: no canvas scale is applied to the bar or its 12.8 text.
void drawChartStatBar(UITextSystem& layer, const ChartStatBarRect& rect, float value, float max,
                      const core::Vec3& fillColour, uint32_t screenWidth, uint32_t screenHeight)
{
    if (layer.batchEntity == 0 || screenWidth == 0 || screenHeight == 0) {
        return;
    }
    layer.drawRect(rect.x, rect.y, rect.width, rect.height, kCharacterStatusBarTroughPigment, screenWidth,
                   screenHeight, 1.0f, true, 0.0f, 0.0f);
    // With max zero, negative or NaN there is no fill, but the trough, frame and text are still
    // drawn.
    if (max > 0.0f) {
        // A NaN value stays NaN through the clamp and draws no fill.
        const float fraction = std::clamp(value / max, 0.0f, 1.0f);
        // For value 30, max 120 and width 200 the fraction is 0.25 and the fill 50 pixels; the
        // brighter highlight covers its top 42%.
        const float fillWidth = std::isnan(fraction) ? 0.0f : fraction * rect.width;
        if (fillWidth > 0.0f) {
            layer.drawRect(rect.x, rect.y, fillWidth, rect.height, fillColour, screenWidth, screenHeight, 1.0f, true,
                           0.0f, 0.0f);
            layer.drawRect(rect.x, rect.y, fillWidth, 0.42f * rect.height, hudBrighten(fillColour), screenWidth,
                           screenHeight, 1.0f, true, 0.0f, 0.0f);
        }
    }
    // The frame goes last so its 1.2-pixel ring lies over both trough and fill.
    layer.drawRect(rect.x, rect.y, rect.width, rect.height, kChartInkDark, screenWidth, screenHeight, 1.0f, true, 0.0f,
                   1.2f);

    // The cast truncates toward zero, so 30.7 of 120 shows as "30/120".
    const std::string text = std::to_string(displayInt(value)) + "/" + std::to_string(displayInt(max));
    constexpr float kTextSize = 12.8f;
    const float width = measureUiTextWidth(layer.atlas, text, kTextSize);
    // The label is centred horizontally with its baseline 6 pixels above the bar's bottom.
    layer.drawText(text, rect.x + rect.width / 2.0f - width / 2.0f, rect.y + rect.height - 6.0f, kTextSize,
                   kCharacterStatusBarValueColor, screenWidth, screenHeight, 1.0f);
}

} // namespace vendrel::systems::hud
