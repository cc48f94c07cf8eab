/*
 * Edits the wing pose values kept in GameplayState through a draggable panel: a left/right switch
 * picks which wing's twelve rows are shown, three flap rows follow, and two buttons reset the
 * values or copy them to the clipboard as source lines. Every row goes through the shared slider
 * row with state.wingsPanelActiveSlider as the held id, and update puts that id back to -1
 * whenever the button is up. Row ids stay distinct across the panel (left wing 1 to 12, right wing
 * 13 to 24, flap 25 to 27), so one held id names exactly one row.
 */
#include "game/devtools/WingsTuningPanel.h"

#include "engine/platform/Window.h"
#include "engine/systems/UITextSystem.h"
#include "game/devtools/DebugPanelWidgets.h"
#include "game/devtools/TuningSliderRow.h"
#include "game/i18n/I18n.h"
#include "game/state/GameplayState.h"

namespace vendrel::systems::hud {

namespace {

using quoravel::i18n::StringKey;

constexpr float kWidth = 400.0f;
constexpr float kHeight = 750.0f;
constexpr float kPi = 3.1415927f;
constexpr core::Vec3 kGold{1.0f, 0.8f, 0.0f};
constexpr core::Vec3 kWhite{1.0f, 1.0f, 1.0f};

const char* text(int32_t key) { return quoravel::i18n::get(StringKey{key}); }

} // namespace

void drawWingsSliderRow(UITextSystem& ui, quoravel::GameplayState& state, const platform::InputState& input,
                        const char* label, float x, float& y, uint32_t screenWidth, uint32_t screenHeight,
                        float& value, float min, float max, int id)
{
    // The wings colour constants match the TuningSliderColours defaults value for value.
    const TuningSliderColours colours{kWingsSliderLabelColor, kWingsSliderTrackColor, kWingsSliderFillColor,
                                      kWingsSliderValueColor};
    drawTuningSliderRow(ui, state, input, label, x, y, screenWidth, screenHeight, value, min, max, id,
                        state.wingsPanelActiveSlider, colours);
}

void drawWingTuningBlock(WingsSliderCursor& cursor, const WingTuningTargets& targets)
{
    static constexpr int32_t kPivotLabels[3] = {506, 507, 508};
    static constexpr float kPivotMin[3] = {-1.0f, -1.0f, -1.0f};
    static constexpr float kPivotMax[3] = {1.0f, 1.0f, 1.0f};
    static constexpr int32_t kOffsetLabels[3] = {509, 510, 511};
    static constexpr float kOffsetMin[3] = {-2.0f, -2.0f, -2.0f};
    static constexpr float kOffsetMax[3] = {2.0f, 3.0f, 2.0f};
    static constexpr int32_t kRotationLabels[3] = {512, 513, 514};
    static constexpr int32_t kScaleLabels[3] = {441, 442, 443};
    static constexpr float kScaleMin[3] = {-5.0f, -5.0f, -5.0f};
    static constexpr float kScaleMax[3] = {5.0f, 5.0f, 5.0f};

    // Each row reads and advances the shared cursor's y, so the four blocks stack in call order.
    auto row = [&cursor](int32_t labelKey, float& value, float min, float max, int id) {
        drawWingsSliderRow(cursor.ui, cursor.state, cursor.input, text(labelKey), cursor.x, cursor.y,
                           cursor.screenWidth, cursor.screenHeight, value, min, max, id);
    };
    // Pointers to the components let one loop per block reach x, y and z by index; row i of a
    // block gets id firstId + i.
    float* const pivot[3] = {&targets.pivot.x, &targets.pivot.y, &targets.pivot.z};
    float* const offset[3] = {&targets.offset.x, &targets.offset.y, &targets.offset.z};
    float* const rotation[3] = {&targets.rotationRadians.x, &targets.rotationRadians.y, &targets.rotationRadians.z};
    float* const scale[3] = {&targets.scale.x, &targets.scale.y, &targets.scale.z};
    for (int i = 0; i < 3; ++i) {
        row(kPivotLabels[i], *pivot[i], kPivotMin[i], kPivotMax[i], targets.pivotFirstId + i);
    }
    for (int i = 0; i < 3; ++i) {
        row(kOffsetLabels[i], *offset[i], kOffsetMin[i], kOffsetMax[i], targets.offsetFirstId + i);
    }
    for (int i = 0; i < 3; ++i) {
        // The row edits a degree copy that is written back as radians; the slider pins it to ±180
        // only on frames it is dragged, so other rows just pass the stored angle through the
        // conversion.
        float degrees = *rotation[i] * 180.0f / kPi;
        row(kRotationLabels[i], degrees, -180.0f, 180.0f, targets.rotationFirstId + i);
        *rotation[i] = degrees * kPi / 180.0f;
    }
    for (int i = 0; i < 3; ++i) {
        row(kScaleLabels[i], *scale[i], kScaleMin[i], kScaleMax[i], targets.scaleFirstId + i);
    }
}

std::string formatWingsCopyText(const quoravel::GameplayState& s)
{
    // Widens each float to double for the variadic format call.
    auto d = [](float v) { return static_cast<double>(v); };
    char buffer[1024];
    // Each "%.3ff" prints three decimals and then a literal f, e.g. 0.25 becomes 0.250f, so every
    // line pastes in as a float literal.
    detail::debugFormatBounded(
        buffer, sizeof buffer,
        "state.debugWingsOffsetL = core::Vec3(%.3ff, %.3ff, %.3ff);\n"
        "state.debugWingsPivotL = core::Vec3(%.3ff, %.3ff, %.3ff);\n"
        "state.debugWingsRotationRadiansL = core::Vec3(%.3ff, %.3ff, %.3ff);\n"
        "state.debugWingsScaleL = core::Vec3(%.3ff, %.3ff, %.3ff);\n"
        "state.debugWingsOffsetR = core::Vec3(%.3ff, %.3ff, %.3ff);\n"
        "state.debugWingsPivotR = core::Vec3(%.3ff, %.3ff, %.3ff);\n"
        "state.debugWingsRotationRadiansR = core::Vec3(%.3ff, %.3ff, %.3ff);\n"
        "state.debugWingsScaleR = core::Vec3(%.3ff, %.3ff, %.3ff);\n"
        "state.debugWingsFlapSpeed = %.3ff;\nstate.debugWingsFlapAmplitudeZ = %.3ff;\n"
        "state.debugWingsFlapAmplitudeY = %.3ff;",
        d(s.debugWingsOffsetL.x), d(s.debugWingsOffsetL.y), d(s.debugWingsOffsetL.z), d(s.debugWingsPivotL.x),
        d(s.debugWingsPivotL.y), d(s.debugWingsPivotL.z), d(s.debugWingsRotationRadiansL.x),
        d(s.debugWingsRotationRadiansL.y), d(s.debugWingsRotationRadiansL.z), d(s.debugWingsScaleL.x),
        d(s.debugWingsScaleL.y), d(s.debugWingsScaleL.z), d(s.debugWingsOffsetR.x), d(s.debugWingsOffsetR.y),
        d(s.debugWingsOffsetR.z), d(s.debugWingsPivotR.x), d(s.debugWingsPivotR.y), d(s.debugWingsPivotR.z),
        d(s.debugWingsRotationRadiansR.x), d(s.debugWingsRotationRadiansR.y), d(s.debugWingsRotationRadiansR.z),
        d(s.debugWingsScaleR.x), d(s.debugWingsScaleR.y), d(s.debugWingsScaleR.z), d(s.debugWingsFlapSpeed),
        d(s.debugWingsFlapAmplitudeZ), d(s.debugWingsFlapAmplitudeY));
    return buffer;
}

void resetWingsTuning(quoravel::GameplayState& state)
{
    // A default-constructed state supplies the starting values; only the wing fields are copied,
    // so everything else in state is untouched.
    const quoravel::GameplayState defaults;
    state.debugWingsOffsetL = defaults.debugWingsOffsetL;
    state.debugWingsPivotL = defaults.debugWingsPivotL;
    state.debugWingsRotationRadiansL = defaults.debugWingsRotationRadiansL;
    state.debugWingsScaleL = defaults.debugWingsScaleL;
    state.debugWingsOffsetR = defaults.debugWingsOffsetR;
    state.debugWingsPivotR = defaults.debugWingsPivotR;
    state.debugWingsRotationRadiansR = defaults.debugWingsRotationRadiansR;
    state.debugWingsScaleR = defaults.debugWingsScaleR;
    state.debugWingsFlapSpeed = defaults.debugWingsFlapSpeed;
    state.debugWingsFlapAmplitudeZ = defaults.debugWingsFlapAmplitudeZ;
    state.debugWingsFlapAmplitudeY = defaults.debugWingsFlapAmplitudeY;
}

void WingsTuningPanel::update(UITextSystem& ui, quoravel::GameplayState& state, const platform::InputState& input,
                              platform::Window* window, uint32_t screenWidth, uint32_t screenHeight)
{
    if (state.wingsPanelOpen == 0) {
        return;
    }
    const uint32_t w = screenWidth;
    const uint32_t h = screenHeight;
    // The header drag runs before anything is drawn, so the panel appears at this frame's
    // position.
    dragTuningPanelHeader(state, input, state.wingsPanelPosition, state.wingsPanelDragging,
                          state.wingsPanelGrabOffset, previousMouseDown, kWidth);
    // This is the release the slider rows leave to their owner: with the button up the id goes
    // back to -1, so the next press over any track can take it.
    if (!input.mouseLeftDown) {
        state.wingsPanelActiveSlider = -1;
    }
    const float px = state.wingsPanelPosition.x;
    const float py = state.wingsPanelPosition.y;

    ui.drawRect(px, py, kWidth, kHeight, core::Vec3{0.1f, 0.1f, 0.1f}, w, h, 0.9f, false, 6.0f);
    ui.drawRect(px, py, kWidth, 4.0f, kGold, w, h, 1.0f, false, 6.0f);
    state.uiButtons.push_back({px, py, kWidth, kHeight, 0});
    ui.drawText(text(503), px + 20.0f, py + 20.0f, 20.0f, kWhite, w, h);
    // Closing also clears the drag flag, because the drag step that would clear it is skipped
    // while the panel is closed.
    if (drawDebugPanelCloseButton(&ui, &state, &input, px, py, kWidth, w, h)) {
        state.wingsPanelOpen = 0;
        state.wingsPanelDragging = 0;
    }

    if (drawDebugPanelButton(&ui, &state, &input, window, text(504), px + 20.0f, py + 60.0f, 150.0f, 30.0f, w, h,
                             20.0f)) {
        state.wingsPanelSelectedWing = 0;
    }
    if (drawDebugPanelButton(&ui, &state, &input, window, text(505), px + 180.0f, py + 60.0f, 150.0f, 30.0f, w, h,
                             20.0f)) {
        state.wingsPanelSelectedWing = 1;
    }
    // The underline sits beneath the chosen button: 20 + 160 × 0 = 20 for the left wing, 20 + 160
    // × 1 = 180 for the right, the two buttons' x offsets.
    ui.drawRect(px + 20.0f + 160.0f * static_cast<float>(state.wingsPanelSelectedWing), py + 90.0f, 150.0f, 2.0f,
                kGold, w, h);

    // Rows start 110 px below the panel top; the twelve 30 px rows of a wing leave the cursor at
    // py + 470.
    WingsSliderCursor cursor{ui, state, input, w, h, px + 20.0f, py + 110.0f};
    if (state.wingsPanelSelectedWing == 0) {
        drawWingTuningBlock(cursor, WingTuningTargets{state.debugWingsPivotL, state.debugWingsOffsetL,
                                                      state.debugWingsRotationRadiansL, state.debugWingsScaleL, 1, 4,
                                                      7, 10});
    } else {
        drawWingTuningBlock(cursor, WingTuningTargets{state.debugWingsPivotR, state.debugWingsOffsetR,
                                                      state.debugWingsRotationRadiansR, state.debugWingsScaleR, 13,
                                                      16, 19, 22});
    }
    // The flap section continues from the wing block's cursor: heading at py + 480, rows at py +
    // 510, 540 and 570, leaving y at py + 600.
    const float x = cursor.x;
    float y = cursor.y;

    ui.drawText(text(515), px + 20.0f, y + 10.0f, 18.0f, kGold, w, h);
    y += 40.0f;
    drawWingsSliderRow(ui, state, input, text(516), x, y, w, h, state.debugWingsFlapSpeed, 0.0f, 20.0f, 25);
    drawWingsSliderRow(ui, state, input, text(517), x, y, w, h, state.debugWingsFlapAmplitudeZ, 0.0f, 2.0f, 26);
    drawWingsSliderRow(ui, state, input, text(518), x, y, w, h, state.debugWingsFlapAmplitudeY, 0.0f, 2.0f, 27);

    // The buttons hang off the final y: reset at py + 620, copy at py + 660, ending at py + 690
    // inside the 750 px panel.
    if (drawDebugPanelButton(&ui, &state, &input, window, text(519), px + 20.0f, y + 20.0f, 360.0f, 30.0f, w, h,
                             20.0f)) {
        resetWingsTuning(state);
    }
    // The button is evaluated before the window check, so it is drawn and handled even without a
    // window; only the clipboard write needs one.
    if (drawDebugPanelButton(&ui, &state, &input, window, text(520), px + 20.0f, y + 60.0f, 360.0f, 30.0f, w, h,
                             20.0f) &&
        window != nullptr) {
        window->setClipboardText(formatWingsCopyText(state));
    }
}

} // namespace vendrel::systems::hud
