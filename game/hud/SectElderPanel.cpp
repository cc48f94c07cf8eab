/*
 * Draws the sect elder panel, which opens through the right menu's guild entry. It has a profile
 * card and a two-tab rail on the left, and a content area on the right. drawGuildPanel lays out
 * the rectangles and switches state.sectElderPage when a tab is clicked. The page then picks the
 * sects view or the guild view, and both fill the same banner, body and footer rectangles. Wrapped
 * paragraphs are stored in caches that are rewrapped only when their text, size or width changes.
 * The emblem is built from rectangles and two overlapping circles.
 */
#include "game/hud/SectElderPanel.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/HudText.h"
#include "engine/systems/hud/HudWidgets.h"
#include "engine/systems/hud/IconSpriteSet.h"
#include "game/hud/HudStrings.h"
#include "game/hud/ModalFrames.h"
#include "engine/systems/hud/PanelPalette.h"
#include "game/i18n/I18n.h"

#include <algorithm>
#include <string>

namespace vendrel::systems::hud {

namespace i18n = quoravel::i18n;
using i18n::StringKey;
using quoravel::GameplayState;

namespace {

// Maps a rail position to a page; the page index also picks the tab icon and its string key, 553 +
// page.
constexpr int32_t kSectElderTabOrder[2] = {0, 1};
constexpr int32_t kSectElderGuildRankKeys[4] = {574, 575, 576, 577};
// The sect whose row is highlighted and given a badge.
constexpr int32_t kElderSectId = 2;

void rect(HudCanvas& c, const HudRect& r, const core::Vec3& colour, float alpha = 1.0f, float radius = 0.0f,
          float border = 0.0f)
{
    hudDrawRect(c, r, colour, alpha, radius, border);
}

void filledFrame(HudCanvas& c, const HudRect& r, const core::Vec3& fill, const core::Vec3& border)
{
    rect(c, r, fill);
    rect(c, r, border, 1.0f, 0.0f, 2.0f * c.scale);
}

// Wraps into `cache` only when the text, size or width changed.
const std::vector<std::string>& wrapCached(const HudCanvas& c, HudParagraphCache& cache, std::string_view value,
                                           float size, float width)
{
    // A canvas without a layer returns the lines cached so far (empty before the first wrap),
    // because nothing can be measured.
    if (c.layer != nullptr && (cache.size != size || cache.width != width || cache.text != value)) {
        cache.lines = wrapUiTextIntoLines(c.layer->atlas, value, size, width);
        cache.text.assign(value);
        cache.size = size;
        cache.width = width;
    }
    return cache.lines;
}

} // namespace

core::Vec3 sectElderAccentColour(int32_t sectId)
{
    // Any id outside 1..4 falls back to the muted text colour.
    switch (sectId) {
    case 1: return kSectElderSectHaiUngAccent;
    case 2: return kSectElderMoonlight;
    case 3: return kSectElderSectHaiKhauAccent;
    case 4: return kSectElderSectHaiXaAccent;
    default: return kHudTextMuted;
    }
}

SectElderParagraphCaches& sectElderParagraphCaches()
{
    // A single shared set of caches, so the sects footnote and the guild explanation each keep
    // their wrap between frames.
    static SectElderParagraphCaches caches;
    return caches;
}

float sectElderSectRowHeight(float bodyHeight, float s)
{
    // Four rows with three 10 x scale gaps fill the body, capped at 82 x scale. With a body of 282
    // x scale, (282 - 30) / 4 = 63 x scale.
    return std::min(82.0f * s, (bodyHeight - 30.0f * s) / 4.0f);
}

std::string sectElderBannerTitle(const UITextSystem& layer, std::string_view title, float size, float maxWidth)
{
    std::string shown;
    // Titles wider than maxWidth are shortened by hudEllipsizeInto, measured at the given size.
    hudEllipsizeInto(shown, title, maxWidth,
                     [&](const std::string& t) { return measureUiTextWidth(layer.atlas, t, size); });
    return shown;
}

void drawSectElderProfileCard(HudCanvas& c, const HudRect& card)
{
    const float m = c.scale;
    drawHudPanelCard(c, card);
    const float p = 96.0f * m;
    // A 96 x scale emblem square, centred horizontally, 12 x scale below the card's top.
    const float px = card.x + card.width / 2.0f - 48.0f * m;
    const float py = card.y + 12.0f * m;
    rect(c, HudRect{px, py, p, p}, kSectElderNightSky);
    rect(c, HudRect{px, py, p, p}, kHudSelectionBorder, 1.0f, 0.0f, 2.0f * m);
    const float left = px + 4.0f * m;
    const float right = px + p - 4.0f * m;
    const float top = py + 4.0f * m;
    const float bottom = py + p - 4.0f * m;
    // Four horizontal and four vertical bars form an L-bracket in each corner of the emblem.
    for (const float bx : {left, right - 18.0f}) {
        for (const float by : {top, bottom - 3.0f}) {
            rect(c, HudRect{bx, by, 18.0f, 3.0f}, kOrnateCornerBracketColor, 1.0f, 6.0f);
        }
    }
    for (const float bx : {left, right - 3.0f}) {
        for (const float by : {top, bottom - 18.0f}) {
            rect(c, HudRect{bx, by, 3.0f, 18.0f}, kOrnateCornerBracketColor, 1.0f, 6.0f);
        }
    }
    if (hudCanvasDrawable(c)) {
        // The night-sky circle, offset up and right, covers part of the moonlight circle and
        // leaves a crescent.
        c.layer->drawCircle(px + 48.0f * m, py + 38.0f * m, 28.0f * m, kSectElderMoonlight, c.width, c.height);
        c.layer->drawCircle(px + 60.0f * m, py + 31.0f * m, 24.0f * m, kSectElderNightSky, c.width, c.height);
    }
    rect(c, HudRect{px + 48.0f * m - 32.0f * m - 5.0f * m, py + 74.0f * m, 64.0f * m, 4.0f * m}, kSectElderTideWave,
         1.0f, 2.0f * m);
    rect(c, HudRect{px + 48.0f * m - 32.0f * m + 5.0f * m, py + 83.0f * m, 64.0f * m, 4.0f * m}, kSectElderTideWave,
         1.0f, 2.0f * m);

    const float centreX = card.x + card.width / 2.0f;
    const float ny = py + p + 26.0f * m;
    const char* name = i18n::get(StringKey{549});
    hudDrawText(c, name, centreX - hudMeasureText(c, name, 22.0f * m) / 2.0f, ny + 0.35f * 22.0f * m, 22.0f * m, kHudTextAccentGold);
    hudDrawTextCentered(c, hudText(StringKey{550}), centreX, ny + 26.0f * m, 15.0f, kSectElderMoonlight);
    hudDrawTextCentered(c, hudText(StringKey{551}), centreX, ny + 46.0f * m, 15.0f, kHudTextMuted);
    hudFillRect(c, HudRect{card.x + 16.0f * m, ny + 66.0f * m - m, card.width - 32.0f * m, 2.0f * m}, kHudDividerColor,
                1.0f);
    static HudParagraphCache mottoCache;
    const float size = 15.0f * m;
    // The motto starts below the divider at ny + 66 x scale, with 10 x scale of gap and one line's
    // height.
    float y = ny + 66.0f * m + 10.0f * m + 15.0f * m;
    for (const std::string& line :
         wrapCached(c, mottoCache, i18n::get(StringKey{552}), size, card.width - 32.0f * m)) {
        // Wrapped motto lines are dropped once a baseline passes the card's bottom.
        if (y > card.y + card.height) {
            break;
        }
        hudDrawTextCentered(c, line, centreX, y, 15.0f, kHudTextMuted);
        y += 1.45f * size;
    }
}

void drawSectElderContentBanner(HudCanvas& c, const HudRect& row, std::string_view title, std::string_view badge,
                                const core::Vec3& badgeColour)
{
    const float m = c.scale;
    float room = row.width;
    // An empty badge draws no pill, and the title keeps the whole row width.
    if (!badge.empty()) {
        const float pw = hudMeasureText(c, badge, 15.0f * m) + 24.0f * m;
        const HudRect pill{row.x + row.width - pw, row.y + row.height / 2.0f - 13.0f * m, pw, 26.0f * m};
        rect(c, pill, kHudInsetFill);
        rect(c, pill, badgeColour, 1.0f, 0.0f, 2.0f * m);
        static std::string badgeText; // kept across frames: a warm frame allocates nothing
        badgeText.assign(badge);
        hudDrawTextCentered(c, badgeText, pill.x + pill.width / 2.0f, pill.y + pill.height / 2.0f, 15.0f,
                            badgeColour);
        // The title stops 16 x scale short of the pill.
        room = pill.x - row.x - 16.0f * m;
    }
    if (c.layer != nullptr) {
        // Reused each frame; hudEllipsizeInto writes the shortened title into it.
        static std::string shown; // kept across frames: a warm frame allocates nothing
        hudEllipsizeInto(shown, title, room,
                         [&](const std::string& t) { return measureUiTextWidth(c.layer->atlas, t, 20.0f * m); });
        hudDrawText(c, shown, row.x,
                    row.y + row.height / 2.0f + 0.35f * 20.0f * m, 20.0f * m, kHudTextAccentGold);
    }
    // A full-width underline, with a 56 x scale accent segment at its left end.
    rect(c, HudRect{row.x, row.y + row.height - 2.0f * m, row.width, 2.0f * m}, kHudSelectionBorder, 0.8f);
    rect(c, HudRect{row.x, row.y + row.height - 4.0f * m, 56.0f * m, 4.0f * m}, kHudTextAccentGold);
}

void drawSectElderSectsView(HudCanvas& c, const SectElderContentRects& r)
{
    const float s = c.scale;
    drawSectElderContentBanner(c, r.banner, i18n::get(StringKey{555}), "", kHudTextMuted);
    // Rows use the shared height rule and stack with a 10 x scale gap.
    const float rowHeight = sectElderSectRowHeight(r.body.height, s);
    float top = r.body.y;
    for (const quoravel::npc::PlayableSect& sect : quoravel::npc::kPlayableSectCatalog) {
        const core::Vec3 accent = sectElderAccentColour(sect.sectId);
        const HudRect row{r.body.x, top, r.body.width, rowHeight};
        filledFrame(c, row, kHudInsetFill, kHudInsetBorder);
        // The highlighted sect gets an 8 % tint and a 2 x scale border in its accent colour.
        if (sect.sectId == kElderSectId) {
            rect(c, row, accent, 0.08f);
            rect(c, row, accent, 1.0f, 0.0f, 2.0f * s);
        }
        rect(c, HudRect{row.x, row.y, 5.0f * s, row.height}, accent);
        hudDrawText(c, i18n::get(StringKey{sect.nameKey}), row.x + 20.0f * s, top + 0.36f * rowHeight + 0.35f * 19.0f * s,
                    19.0f * s, accent);
        hudDrawText(c, i18n::get(StringKey{sect.mottoKey}), row.x + 20.0f * s, top + 0.7f * rowHeight + 0.35f * 15.0f * s,
                    15.0f * s, kHudTextMuted);
        const char* weapons = i18n::get(StringKey{sect.weaponsKey});
        // The weapons text is right-aligned 16 x scale from the row's right edge.
        hudDrawText(c, weapons, row.x + row.width - 16.0f * s - hudMeasureText(c, weapons, 15.0f * s),
                    top + 0.36f * rowHeight + 0.35f * 15.0f * s, 15.0f * s, kHudTextPrimary);
        if (sect.sectId == kElderSectId) {
            const char* badge = i18n::get(StringKey{556});
            const float bw = 24.0f * s + hudMeasureText(c, badge, 15.0f * s);
            const HudRect pill{row.x + row.width - 16.0f * s - bw, top + 0.7f * rowHeight - 13.0f * s, bw, 26.0f * s};
            filledFrame(c, pill, kHudInsetFill, kSectElderMoonlight);
            static std::string badgeText; // kept across frames: a warm frame allocates nothing
            badgeText.assign(badge);
            hudDrawTextCentered(c, badgeText, pill.x + pill.width / 2.0f, pill.y + pill.height / 2.0f, 15.0f,
                                kSectElderMoonlight);
        }
        top += rowHeight + 10.0f * s;
    }
    // The footnote wraps through the shared cache into the footer rectangle.
    drawHudParagraph(c, sectElderParagraphCaches().footnoteCache, i18n::get(StringKey{557}), r.footer,
                     HudParagraphStyle{15.0f, 1.45f, kHudTextMuted, 0});
}

void drawSectElderGuildView(HudCanvas& c, const SectElderContentRects& r)
{
    const float s = c.scale;
    drawSectElderContentBanner(c, r.banner, i18n::get(StringKey{570}), i18n::get(StringKey{571}), kHudTextDanger);
    const HudRect& b = r.body;
    const HudRect tile{b.x, b.y, 84.0f * s, 84.0f * s};
    rect(c, tile, kHudInsetFill);
    rect(c, tile, kHudSelectionBorder, 1.0f, 0.0f, 2.0f * s);
    if (c.icons != nullptr) {
        c.icons->drawIcon("guild", tile.x + 42.0f * s, tile.y + 42.0f * s, 60.0f * s, c.width, c.height, false, 1.0f);
    }
    const float size = 15.0f * s;
    const float textX = b.x + 84.0f * s + 18.0f * s;
    float baseline = b.y + 15.0f * s;
    // -1 marks that no line was drawn.
    float lastBaseline = -1.0f;
    HudParagraphCache& explanation = sectElderParagraphCaches().explanationCache;
    // Wraps to the body width minus the 84 x scale tile and its 18 x scale gap.
    for (const std::string& line :
         wrapCached(c, explanation, i18n::get(StringKey{572}), size, b.width - 84.0f * s - 18.0f * s)) {
        if (baseline > b.y + b.height) {
            break;
        }
        hudDrawText(c, line, textX, baseline, size, kHudTextMuted);
        lastBaseline = baseline;
        baseline += 22.5f * s;
    }
    // The rank section starts 12 x scale below whichever is lower, the text or the 84 x scale
    // tile. Three lines put the last baseline at b.y + 60 x scale, so after = b.y + 67.5 x scale,
    // and the tile wins: g = b.y + 96 x scale.
    const float after = lastBaseline < 0.0f ? b.y : lastBaseline + 7.5f * s;
    const float g = 12.0f * s + std::max(after, b.y + 84.0f * s);
    rect(c, HudRect{b.x, g + 12.0f * s - 3.0f * s, 6.0f * s, 6.0f * s}, kHudSelectionBorder);
    hudDrawText(c, i18n::get(StringKey{573}), b.x + 14.0f * s, g + 12.0f * s + 0.35f * size, size, kHudTextAccentGold);
    float rowTop = g + 24.0f * s;
    // Four rank rows, 38 x scale tall with an 8 x scale gap, numbered 1..4 and labelled from
    // kSectElderGuildRankKeys.
    for (int32_t i = 1; i <= 4; ++i) {
        const HudRect row{b.x, rowTop, b.width, 38.0f * s};
        filledFrame(c, row, kHudInsetFill, kHudInsetBorder);
        rect(c, HudRect{b.x, rowTop, 38.0f * s, 38.0f * s}, kHudSelectionFill);
        hudDrawTextCentered(c, std::to_string(i), b.x + 19.0f * s, rowTop + 19.0f * s, 15.0f, kHudTextAccentGold);
        hudDrawText(c, i18n::get(StringKey{kSectElderGuildRankKeys[i - 1]}), b.x + 57.0f * s,
                    rowTop + 19.0f * s + 0.35f * size, size, kHudTextPrimary);
        rowTop += 38.0f * s + 8.0f * s;
    }
    hudDrawText(c, i18n::get(StringKey{578}), r.footer.x, r.footer.y + r.footer.height / 2.0f + 0.35f * size, size,
                kHudTextDanger);
}

ModalGeometry guildPanelGeometry(uint32_t w, uint32_t h, core::Vec2 offset)
{
    // 824 x 500 design px, centred, plus the drag offset.
    return centredModalGeometry(w, h, 824.0f, 500.0f, offset);
}

void drawGuildPanel(UITextSystem& layer, GameplayState& state, uint32_t w, uint32_t h,
                    const platform::InputState& input, IconSpriteSet& icons)
{
    core::Vec2& offset = state.guildPanelOffset;
    const ModalGeometry g = guildPanelGeometry(w, h, offset);
    const float s = g.scale;
    if (drawRightMenuModalFrame(layer, g, input, nullptr, hudText(StringKey{548}), offset, quoravel::kModalGuild,
                                state, w, h)) {
        // The guild entry's open flag is the one cleared on close.
        state.sectElderPanelOpen = 0;
        return;
    }
    HudCanvas c{&layer, &icons, w, h, s};
    HudPointer pointer{input.mouseX, input.mouseY, input.mouseLeftDown && state.previousMouseLeftDown == 0, true,
                       false};
    // The left column holds the profile card (58..342 x scale) and, below it, the tab rail frame
    // (354..486 x scale).
    drawSectElderProfileCard(c, HudRect{g.x + 14.0f * s, g.y + 58.0f * s, 236.0f * s, 284.0f * s});
    filledFrame(c, HudRect{g.x + 14.0f * s, g.y + 354.0f * s, 236.0f * s, 132.0f * s}, kHudPanelFill, kHudPanelBorder);
    static constexpr const char* kTabIcons[2] = {"martial_arts", "guild"};
    for (int i = 0; i < 2; ++i) {
        const int32_t view = kSectElderTabOrder[i];
        const bool selected = state.sectElderPage == view;
        // Tabs are 54 x scale tall on a 62 x scale pitch inside the rail frame.
        const HudRect tab{g.x + 22.0f * s, g.y + (362.0f + 62.0f * static_cast<float>(i)) * s, 220.0f * s, 54.0f * s};
        // A click on the tab that is already selected changes nothing.
        if (drawHudRailTab(c, pointer, tab, kTabIcons[view], hudText(StringKey{553 + view}), selected).clicked &&
            !selected) {
            state.sectElderPage = view;
        }
    }
    filledFrame(c, HudRect{g.x + 262.0f * s, g.y + 58.0f * s, 548.0f * s, 428.0f * s}, kHudPanelFill, kHudPanelBorder);
    // Banner, body and footer sit 18 x scale inside the content frame, with 10 x scale between
    // them.
    const SectElderContentRects rects{HudRect{g.x + 280.0f * s, g.y + 76.0f * s, 512.0f * s, 44.0f * s},
                                      HudRect{g.x + 280.0f * s, g.y + 130.0f * s, 512.0f * s, 282.0f * s},
                                      HudRect{g.x + 280.0f * s, g.y + 422.0f * s, 512.0f * s, 46.0f * s}};
    // Page 1 draws the guild view; any other value draws the sects view.
    if (state.sectElderPage == 1) {
        drawSectElderGuildView(c, rects);
    } else {
        drawSectElderSectsView(c, rects);
    }
    const bool inside = input.mouseX >= g.x && input.mouseX < g.x + g.width && input.mouseY >= g.y &&
                        input.mouseY < g.y + g.height;
    // Claims the pointer while it is over the panel or a tab reports a hover.
    if (pointer.hovered || inside) {
        state.pointerOverUi = 1;
    }
}

} // namespace vendrel::systems::hud
