/*
 * Renders the current guidance banner each frame purely from its age, state.bannerSeconds, and its
 * style's duration. guidanceBannerStyle picks the sizes and colours, guidanceBannerAlpha gives the
 * overall fade, and guidanceBannerTitlePop gives the title's size overshoot. The title is sized
 * and the body wrapped first, and from them the vertical positions of kicker, title, divider and
 * body are derived. The veil is sized around those positions and drawn before everything placed on
 * it. Each piece then has its own timed entrance within the overall fade.
 */
#include "game/hud/GuidanceBannerOverlay.h"

#include "engine/systems/UiQuadBuilders.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/HudText.h"
#include "game/guidance/NewcomerGuidance.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace vendrel::systems::hud {

namespace {

float clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

} // namespace

GuidanceBannerStyle guidanceBannerStyle(uint32_t style)
{
    switch (style) {
    case 0: return {64.0f, {1.0f, 0.91f, 0.66f}, {1.0f, 0.55f, 0.1f}, false};
    case 1: return {64.0f, {1.0f, 0.85f, 0.3f}, {1.0f, 0.68f, 0.12f}, true};
    case 2: return {64.0f, {0.66f, 1.0f, 0.87f}, {0.1f, 0.85f, 0.62f}, true};
    case 3: return {46.0f, {1.0f, 0.56f, 0.32f}, {0.95f, 0.16f, 0.05f}, false};
    case 4: return {46.0f, {0.95f, 0.97f, 1.0f}, {0.35f, 0.65f, 1.0f}, false};
    case 5: return {64.0f, {0.93f, 0.91f, 0.98f}, {0.55f, 0.4f, 0.95f}, false};
    default: return {};
    }
}

float guidanceBannerAlpha(float a, float duration)
{
    // For a 4 s banner, at 0.08 s this gives 0.5 × 1 = 0.5, at 3.78 s it gives 1 × 0.4 = 0.4, and
    // it reaches 0 once the age reaches the duration.
    return clamp01(a / 0.16f) * clamp01((duration - a) / 0.55f);
}

float guidanceBannerTitlePop(float a)
{
    // m runs from -1 at age 0 to 0 at 0.38 s. The cubic gives 0 at m = -1 and 1 at m = 0, so the
    // factor moves from 1.9 to 1.0, passing below 1 on the way (about 0.92 at 0.19 s).
    const float m = clamp01(a / 0.38f) - 1.0f;
    return 1.9f - 0.9f * (1.0f + 2.70158f * m * m * m + 1.70158f * m * m);
}

void drawGuidanceBannerOverlay(UITextSystem& layer, const quoravel::GameplayState& state, uint32_t w, uint32_t h)
{
    if (state.bannerShowing == 0 || state.travelActive != 0 || quoravel::isAnyModalOrPanelOpen(state)) {
        return;
    }
    const quoravel::GuidanceBanner& banner = state.currentBanner;
    const GuidanceBannerStyle style = guidanceBannerStyle(banner.style);
    const float a = state.bannerSeconds;
    const float duration = quoravel::guidance::bannerDurationSeconds(banner.style);
    // The fade-out factor is kept apart from the combined alpha because the title's vertical drift
    // depends on it alone.
    const float fadeOut = clamp01((duration - a) / 0.55f);
    const float t = guidanceBannerAlpha(a, duration);
    // Returning here on a zero width or height also keeps the scale and layout arithmetic below
    // away from empty screens.
    if (t <= 0.0f || w == 0 || h == 0) {
        return;
    }
    const float W = static_cast<float>(w);
    const float H = static_cast<float>(h);
    const float cx = W / 2.0f;
    // The same width scale as the goal chip: 1 at 940 px and wider, about 0.51 at 500 px.
    const float u = std::min(std::max(W - 40.0f, 1.0f) / 900.0f, 1.0f);
    // The banner's large line is the title, its small top line the kicker.
    const std::string& kicker = banner.title;
    const std::string& title = banner.subtitle;

    float g = style.titleSize * u;
    float titleWidth = measureUiTextWidth(layer.atlas, title, g);
    // A title wider than 92% of the screen is shrunk to fit: at W = 1000, a 1100 px title scales g
    // by 920 / 1100.
    if (titleWidth > 0.92f * W) {
        g *= 0.92f * W / titleWidth;
        titleWidth = 0.92f * W;
    }
    const float ds = 22.0f * u;
    static UiWrappedLines lines; // kept across frames: a warm frame allocates nothing
    lines.clear();
    // The body is wrapped at the same 92% width in 22u px text, and the widest line can widen the
    // veil beyond the title.
    appendWrappedUiTextLines(lines, layer.atlas, banner.body, ds, 0.92f * W);
    float contentWidth = titleWidth;
    for (size_t i = 0; i < lines.size(); ++i) {
        contentWidth = std::max(contentWidth, measureUiTextWidth(layer.atlas, lines[i], ds));
    }

    // While the banner fades out, the title rises by up to one body text size: a fadeOut of 1
    // leaves it at 34% of the height, and a fadeOut of 0 lifts it by ds.
    const float yt = 0.34f * H - (1.0f - fadeOut * fadeOut * fadeOut) * ds;
    // The kicker sits 56u above the title at the full 64 px size, scaled by g, so a shrunken title
    // pulls the kicker closer.
    const float yk = yt - (g / (64.0f * u)) * 56.0f * u;
    const float yd = yt + g / 2.0f + 20.0f * u;
    const float yb = yd + 34.0f * u;
    // The veil's top is the kicker line when there is one, else the top of the title. Its bottom
    // is the divider when there is no body, else the last body line at 1.3 ds spacing.
    const float top = kicker.empty() ? yt - g / 2.0f : yk - 20.0f * u;
    const float bottom = lines.empty() ? yd : yb + 1.3f * ds * static_cast<float>(lines.size() - 1);

    // Veil: four nested pills, darkest in the middle.
    const float vh = bottom - top + 52.0f * u;
    const float vy = top - 26.0f * u;
    const float vw = std::min(W, 300.0f * u + contentWidth);
    for (int i = 0; i < 4; ++i) {
        // The widths are 100%, 82%, 64% and 46% of vw, each at 0.12t, so they stack to 0.48t in
        // the middle. A radius of vh/2 rounds each end into a half circle.
        const float width = (1.0f - 0.18f * static_cast<float>(i)) * vw;
        layer.drawRect(cx - width / 2.0f, vy, width, vh, kGuidanceVeilColor, w, h, 0.12f * t, false, vh / 2.0f);
    }

    if (style.sparkleRing) {
        // The ring only shows during the first second. r falls from 1 to 0, so the dots shrink and
        // fade while the ring eases out to titleWidth/2 + 90u.
        const float k = clamp01(a);
        if (k < 1.0f) {
            const float r = 1.0f - k;
            const float ring = (1.0f - r * r * r) * (titleWidth / 2.0f + 90.0f * u);
            for (int j = 0; j < 16; ++j) {
                const float angle = (static_cast<float>(j) + 0.5f) * 2.0f * std::numbers::pi_v<float> / 16.0f;
                // Every second dot sits at 72% of the radius, and the vertical offset is squashed
                // to 0.42, which makes an ellipse around the title.
                const float radius = (j % 2 == 0) ? ring : 0.72f * ring;
                layer.drawCircle(cx + std::cos(angle) * radius, yt + std::sin(angle) * radius * 0.42f, 4.0f * u * r,
                                 style.titleColour, w, h, t * r);
            }
        }
    }

    if (!kicker.empty()) {
        // The kicker fades in between 0.1 s and 0.35 s, on top of the overall alpha.
        const float tk = clamp01((a - 0.1f) * 4.0f) * t;
        const float kw = measureUiTextWidth(layer.atlas, kicker, 20.0f * u);
        drawOutlinedText(layer, kicker, cx - kw / 2.0f, yk, 20.0f * u, kChartGoldLeaf, w, h, tk, u);
        // Two 46u gold rules flank the kicker, each kept 14u clear of its text.
        layer.drawRect(cx - kw / 2.0f - 60.0f * u, yk - 7.0f * u, 46.0f * u, 2.0f * u, kChartGoldLeaf, w, h, tk);
        layer.drawRect(cx + kw / 2.0f + 14.0f * u, yk - 7.0f * u, 46.0f * u, 2.0f * u, kChartGoldLeaf, w, h, tk);
    }

    // The popped size n is used only for drawing the title. Every position above was laid out from
    // the unpopped g, so the pop does not move the other pieces.
    const float n = guidanceBannerTitlePop(a) * g;
    const float popWidth = measureUiTextWidth(layer.atlas, title, n);
    const float x0 = cx - popWidth / 2.0f;
    const float y0 = yt + 0.35f * n;
    // A drop shadow offset by 3 px per 64 px of title size.
    layer.drawText(title, x0 + 3.0f * n / 64.0f, y0 + 3.0f * n / 64.0f, n, kOutlinedTextOutlineColor, w, h, 0.65f * t);
    // The glow distance pulses with sin(4.2a) between 1.6 and 4.4 px per 64 px of size. Eight
    // copies are drawn at that distance and eight fainter ones at 2.3 times it.
    const float v = n / 64.0f * (3.0f + 1.4f * std::sin(4.2f * a));
    for (int j = 0; j < 8; ++j) {
        const float angle = static_cast<float>(j) * 2.0f * std::numbers::pi_v<float> / 8.0f;
        layer.drawText(title, x0 + 2.3f * v * std::cos(angle), y0 + 2.3f * v * std::sin(angle), n, style.glowColour, w,
                       h, 0.1f * t);
        layer.drawText(title, x0 + v * std::cos(angle), y0 + v * std::sin(angle), n, style.glowColour, w, h,
                       0.24f * t);
    }
    layer.drawText(title, x0, y0, n, style.titleColour, w, h, t);
    // A near-white copy over the title fades out over the first 0.5 s.
    const float flash = 1.0f - clamp01(2.0f * a);
    if (flash > 0.0f) {
        layer.drawText(title, x0, y0, n, kGuidanceFlashColor, w, h, 0.9f * flash * t);
    }

    // The divider grows between 0.15 s and 0.65 s with a cubic ease-out, up to 1.12 times the
    // unpopped title width. Before 0.15 s, s is 0 and nothing is drawn.
    const float grow = 1.0f - clamp01(2.0f * (a - 0.15f));
    const float s = 1.0f - grow * grow * grow;
    if (s > 0.0f) {
        const float lineWidth = 1.12f * titleWidth * s;
        layer.drawRect(cx - lineWidth / 2.0f, yd - u, lineWidth, 2.0f * u, kChartGoldLeaf, w, h, t);
        layer.drawCircle(cx, yd, 4.5f * u, kChartGoldLeaf, w, h, t);
        layer.drawCircle(cx - lineWidth / 2.0f, yd, 2.7f * u, kChartGoldLeaf, w, h, t);
        layer.drawCircle(cx + lineWidth / 2.0f, yd, 2.7f * u, kChartGoldLeaf, w, h, t);
    }

    // The body fades in from 0.3 s to 0.6 s and slides up into place from 10u below with a cubic
    // ease-out.
    const float b = clamp01((a - 0.3f) / 0.3f);
    const float slide = (1.0f - b) * (1.0f - b) * (1.0f - b) * 10.0f * u;
    for (size_t i = 0; i < lines.size(); ++i) {
        const float lw = measureUiTextWidth(layer.atlas, lines[i], ds);
        drawOutlinedText(layer, lines[i], cx - lw / 2.0f, yb + slide + 1.3f * ds * static_cast<float>(i), ds,
                         kGuidanceSubtitleColor, w, h, t * b, u);
    }
}

} // namespace vendrel::systems::hud
