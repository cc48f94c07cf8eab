/*
 * Draws the settings modal each frame and edits state.settings in place as the pointer acts on it.
 * drawSettingsModal places the frame and the four tabs, then builds a SettingsPageContext whose
 * rowIndex advances with each beginSettingsRow call, so the chosen tab's rows stack downward in
 * call order. Toggle and slider rows read the context's press-edge pointer and write straight into
 * the fields they are given. The held slider survives between frames in state.heldSettingsSlider,
 * reached through the context's pointer to it. Any hovered widget or held slider sets
 * state.pointerOverUi.
 */
#include "game/hud/SettingsModal.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/HudText.h"
#include "engine/systems/hud/HudWidgets.h"
#include "game/hud/HudStrings.h"
#include "game/hud/ModalFrames.h"
#include "engine/systems/hud/PanelPalette.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vendrel::systems::hud {

namespace i18n = quoravel::i18n;
using i18n::StringKey;
using quoravel::GameplayState;

namespace {

// Design width of a slider track. It and the 52-unit gap kept free for the percent text sit at the
// row's right edge.
constexpr float kTrackWidth = 190.0f;
// Design size of every label and percent text drawn here; each use multiplies it by the canvas
// scale.
constexpr float kTextSize = 15.0f;

// The shapes here are drawn twice on the same rect, first with border 0 in a fill colour and then
// with a border width in a border colour.
void fill(HudCanvas& canvas, const HudRect& r, const core::Vec3& colour, float alpha, float radius, float border)
{
    hudDrawRect(canvas, r, colour, alpha, radius, border, true);
}

void text(HudCanvas& canvas, std::string_view value, float x, float baseline, const core::Vec3& colour)
{
    hudDrawText(canvas, value, x, baseline, kTextSize * canvas.scale, colour);
}

// Half-open test: a point on a rect's right or bottom edge does not hit it, and a disabled pointer
// never hits anything.
bool pointerIn(const HudPointer& p, const HudRect& r)
{
    return p.enabled && p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

} // namespace

// Worked number: at scale 1 the third row (k = 2) spans top + 218 to top + 266, inside the content
// box that ends at top + 278. A fourth row would overrun the box, so a page holds three rows.
HudRect beginSettingsRow(SettingsPageContext& c, StringKey label)
{
    const float s = c.canvas.scale;
    const HudRect row{c.left + (16.0f + 12.0f) * s, c.top + (110.0f + 12.0f + 48.0f * static_cast<float>(c.rowIndex)) * s,
                      (488.0f - 24.0f) * s, 48.0f * s};
    // The divider is 2 s tall and starts s above the row, so it straddles the boundary with the
    // row before. The first row has none, because the content box border sits above it.
    if (c.rowIndex > 0) {
        fill(c.canvas, HudRect{row.x, row.y - s, row.width, 2.0f * s}, kHudDividerColor, 1.0f, 0.0f, 0.0f);
    }
    // The baseline is the row centre plus 0.35 of the text size, the offset this code uses to
    // centre text vertically on a point.
    text(c.canvas, i18n::get(label), row.x, row.y + 24.0f * s + 0.35f * kTextSize * s, kHudTextPrimary);
    // Advanced after drawing, so the next row of either kind lands one 48 s step lower.
    ++c.rowIndex;
    return row;
}

void drawSettingsToggleRow(SettingsPageContext& c, StringKey label, bool& value)
{
    const HudRect row = beginSettingsRow(c, label);
    const float s = c.canvas.scale;
    // The whole row is the hit area. Setting hovered lets drawSettingsModal mark pointerOverUi,
    // and because clicked is a press edge, a held button flips the value only once.
    const bool over = pointerIn(c.pointer, row);
    if (over) {
        c.pointer.hovered = true;
        if (c.pointer.clicked) {
            value = !value;
        }
    }
    const HudRect pill{row.x + row.width - 50.0f * s, row.y + (row.height - 24.0f * s) / 2.0f, 50.0f * s, 24.0f * s};
    fill(c.canvas, pill, value ? kSettingsToggleOnFill : kSettingsToggleOffFill, 1.0f, 12.0f * s, 0.0f);
    fill(c.canvas, pill, value ? kHudSelectionBorder : kHudInsetBorder, 1.0f, 12.0f * s, 2.0f * s);
    if (hudCanvasDrawable(c.canvas)) {
        // The knob centre sits 12 s in from the side that matches the value: right when on, left
        // when off. The canvas is checked first because this draws through its layer directly.
        const float knobX = value ? pill.x + pill.width - 12.0f * s : pill.x + 12.0f * s;
        c.canvas.layer->drawCircle(knobX, pill.y + pill.height / 2.0f, 9.0f * s,
                                   over ? kSettingsToggleKnobHighlightColor : kSettingsToggleKnobColor,
                                   c.canvas.width, c.canvas.height);
    }
}

std::string settingsPercentText(float value)
{
    // Example: 0.25 gives 25 and "25%"; 1.125 gives 112.5, which lround makes 113 and "113%".
    return std::to_string(static_cast<long>(std::lround(value * 100.0f))) + "%";
}

void drawSettingsSliderRow(SettingsPageContext& c, StringKey label, SettingsSlider id, float& value, float minimum,
                           float maximum)
{
    const HudRect row = beginSettingsRow(c, label);
    const float s = c.canvas.scale;
    const float track = kTrackWidth * s;
    // The track ends 52 s left of the row's end; that gap holds the right-aligned percent text.
    const float trackX = row.x + row.width - 52.0f * s - track;
    const float centreY = row.y + row.height / 2.0f;
    const float trackTop = centreY - 3.0f * s;
    // Maps a value into [0, 1]. A degenerate range (minimum >= maximum) gives 0 instead of
    // dividing by zero.
    const auto fraction = [&](float v) {
        return minimum >= maximum ? 0.0f : std::clamp((v - minimum) / (maximum - minimum), 0.0f, 1.0f);
    };
    // The hit box reaches 12 s past each end of the track and is 30 s tall: 12 s above, the 6 s
    // track, and 12 s below. This makes the thin track easier to grab.
    const HudRect hit{trackX - 12.0f * s, trackTop - 12.0f * s, track + 24.0f * s, 30.0f * s};
    if (pointerIn(c.pointer, hit)) {
        c.pointer.hovered = true;
        // A slider is grabbed only when none is held, so dragging across another slider does not
        // switch to it. Ids 1 to 3 never collide with 0, which means none.
        if (c.pointer.clicked && *c.heldSlider == 0) {
            *c.heldSlider = static_cast<int32_t>(id);
        }
    }
    const bool held = *c.heldSlider == static_cast<int32_t>(id);
    // While held with the button down, t follows the pointer x, clamped so that going past either
    // end pins the value to minimum or maximum. Example: range 0.25 to 2 with the pointer at
    // trackX + 95 s (half of 190 s) gives t = 0.5 and a value of 1.125.
    if (held && c.buttonHeld) {
        const float t = std::clamp((c.pointer.x - trackX) / track, 0.0f, 1.0f);
        // When the pointer's t equals the current fraction, the value is left untouched rather
        // than rewritten from t. The setting therefore changes only when the pointer moves along
        // the track.
        if (t != fraction(value)) {
            value = minimum + (maximum - minimum) * t;
        }
    }
    // Recomputed after the possible write, so the fill and knob show this frame's value.
    const float t = fraction(value);
    fill(c.canvas, HudRect{trackX, trackTop, track, 6.0f * s}, kSettingsSliderTrackColor, 1.0f, 3.0f * s, 0.0f);
    fill(c.canvas, HudRect{trackX, trackTop, t * track, 6.0f * s}, kSettingsSliderFillColor, 1.0f, 3.0f * s, 0.0f);
    if (hudCanvasDrawable(c.canvas)) {
        c.canvas.layer->drawCircle(trackX + t * track, centreY, 8.0f * s,
                                   held ? kSettingsToggleKnobHighlightColor : kSettingsToggleKnobColor, c.canvas.width,
                                   c.canvas.height);
        // The percent text is measured at the same size it is drawn, which keeps it right-aligned
        // against the row's end.
        const std::string percent = settingsPercentText(value);
        const float width = measureUiTextWidth(c.canvas.layer->atlas, percent, kTextSize * s);
        text(c.canvas, percent, row.x + row.width - width, centreY + 0.35f * kTextSize * s, kHudTextAccentGold);
    }
}

// Writes these eight fields only; any other field of the record keeps its value. The language
// lives in i18n and is not touched here.
void restoreDefaultSettings(quoravel::settings::GameSettings& settings)
{
    settings.musicEnabled = true;
    settings.musicVolume = 0.5f;
    settings.shadowsEnabled = true;
    settings.bloomEnabled = true;
    settings.cameraRotateSensitivity = 1.0f;
    settings.cameraZoomSensitivity = 1.0f;
    settings.invertCameraVertical = false;
    settings.showOverheadNameplates = true;
}

void drawSettingsModal(UITextSystem& layer, IconSpriteSet& icons, GameplayState& state, uint32_t w, uint32_t h,
                       const platform::InputState& input)
{
    // Taken by reference so the frame's drag writes the new offset back into state.
    core::Vec2& offset = state.settingsModalOffset;
    const ModalGeometry g = centredModalGeometry(w, h, 520.0f, 342.0f, offset);
    const float s = g.scale;
    // When the frame reports a close, the modal is marked shut and the function returns before any
    // tab or row is drawn or reads input.
    if (drawRightMenuModalFrame(layer, g, input, nullptr, hudText(StringKey{181}), offset, quoravel::kModalSettings,
                                state, w, h)) {
        state.settingsModalOpen = 0;
        return;
    }
    SettingsPageContext c;
    c.canvas = HudCanvas{&layer, &icons, w, h, s};
    // clicked is true only on the frame of the press: down now and up on the previous frame.
    c.pointer = HudPointer{input.mouseX, input.mouseY, input.mouseLeftDown && state.previousMouseLeftDown == 0, true,
                           false};
    c.buttonHeld = input.mouseLeftDown;
    // Releasing the button clears the held slider before any row runs, so a slider never follows a
    // pointer whose button is up.
    if (!input.mouseLeftDown) {
        state.heldSettingsSlider = 0;
    }
    c.heldSlider = &state.heldSettingsSlider;
    c.left = g.x;
    c.top = g.y;

    // Four tabs 117.5 s wide on a 123.5 s pitch leave 6 s gaps. The last tab ends at 16 + 3 x
    // 123.5 + 117.5 = 504, the content box's right edge. Their labels are keys 186 to 189.
    for (int32_t i = 0; i < 4; ++i) {
        const HudRect tab{g.x + (16.0f + 123.5f * static_cast<float>(i)) * s, g.y + 60.0f * s, 117.5f * s, 38.0f * s};
        const bool selected = state.settingsTab == i;
        fill(c.canvas, tab, selected ? kHudSelectionFill : kHudInsetFill, 1.0f, 0.0f, 0.0f);
        fill(c.canvas, tab, selected ? kHudSelectionBorder : kHudInsetBorder, 1.0f, 0.0f, 2.0f * s);
        if (pointerIn(c.pointer, tab)) {
            c.pointer.hovered = true;
            fill(c.canvas, tab, kHudHoverOverlay, 0.12f, 0.0f, 0.0f);
            // The page switch shows in this same frame, because the switch below reads settingsTab
            // after this loop.
            if (c.pointer.clicked) {
                state.settingsTab = i;
            }
        }
        hudDrawTextCentered(c.canvas, hudText(StringKey{186 + i}), tab.x + tab.width / 2.0f,
                            tab.y + tab.height / 2.0f, kTextSize, selected ? kHudTextAccentGold : kHudTextPrimary);
    }
    // The content box is 488 x 168 s under the tabs, and beginSettingsRow starts its rows 12 s
    // inside it.
    const HudRect content{g.x + 16.0f * s, g.y + 110.0f * s, 488.0f * s, 168.0f * s};
    fill(c.canvas, content, kHudInsetFill, 1.0f, 0.0f, 0.0f);
    fill(c.canvas, content, kHudInsetBorder, 1.0f, 0.0f, 2.0f * s);

    quoravel::settings::GameSettings& settings = state.settings;
    switch (state.settingsTab) {
    case 0:
        drawSettingsToggleRow(c, StringKey{190}, settings.musicEnabled);
        drawSettingsSliderRow(c, StringKey{182}, SettingsSlider::MusicVolume, settings.musicVolume, 0.0f, 1.0f);
        break;
    case 1:
        drawSettingsToggleRow(c, StringKey{191}, settings.shadowsEnabled);
        drawSettingsToggleRow(c, StringKey{192}, settings.bloomEnabled);
        break;
    case 2:
        drawSettingsSliderRow(c, StringKey{193}, SettingsSlider::RotationSensitivity, settings.cameraRotateSensitivity,
                              0.25f, 2.0f);
        drawSettingsSliderRow(c, StringKey{194}, SettingsSlider::ZoomSensitivity, settings.cameraZoomSensitivity,
                              0.25f, 2.0f);
        drawSettingsToggleRow(c, StringKey{195}, settings.invertCameraVertical);
        break;
    // Tab 3, and any other out-of-range tab value, shows the interface page.
    default: {
        const HudRect row = beginSettingsRow(c, StringKey{183});
        const bool english = i18n::getLanguage() == i18n::Language::English;
        // Two 104 s buttons are right-aligned with 8 s between them, Vietnamese outermost. The
        // Primary tone marks the language currently set.
        const HudRect vietnamese{row.x + row.width - 104.0f * s, row.y + (row.height - 30.0f * s) / 2.0f, 104.0f * s,
                                 30.0f * s};
        const HudRect englishButton{vietnamese.x - 8.0f * s - 104.0f * s, vietnamese.y, 104.0f * s, 30.0f * s};
        if (drawHudButton(c.canvas, c.pointer, englishButton, hudText(StringKey{184}),
                          english ? HudButtonTone::Primary : HudButtonTone::Secondary)
                .clicked) {
            i18n::setLanguage(i18n::Language::English);
        }
        if (drawHudButton(c.canvas, c.pointer, vietnamese, hudText(StringKey{185}),
                          english ? HudButtonTone::Secondary : HudButtonTone::Primary)
                .clicked) {
            i18n::setLanguage(i18n::Language::Vietnamese);
        }
        drawSettingsToggleRow(c, StringKey{196}, settings.showOverheadNameplates);
        break;
    }
    }
    // The restore button shares the content box's right edge (304 + 200 = 504) and sits 12 s below
    // it (278 to 290).
    const HudRect restore{g.x + 304.0f * s, g.y + 290.0f * s, 200.0f * s, 36.0f * s};
    if (drawHudButton(c.canvas, c.pointer, restore, hudText(StringKey{197}), HudButtonTone::Secondary).clicked) {
        restoreDefaultSettings(settings);
    }
    // This only ever sets pointerOverUi; nothing here clears it.
    if (state.heldSettingsSlider != 0 || c.pointer.hovered) {
        state.pointerOverUi = 1;
    }
}

} // namespace vendrel::systems::hud
