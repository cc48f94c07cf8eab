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

// One wing's four three-row blocks.
void drawWingBlock(UITextSystem& ui, quoravel::GameplayState& state, const platform::InputState& input, float x,
                   float& y, uint32_t w, uint32_t h, core::Vec3& pivot, core::Vec3& offset, core::Vec3& rotation,
                   core::Vec3& scale, int firstId)
{
    const TuningSliderColours colours;
    int& held = state.wingsPanelActiveSlider;
    float* const pivotAxes[3] = {&pivot.x, &pivot.y, &pivot.z};
    float* const offsetAxes[3] = {&offset.x, &offset.y, &offset.z};
    float* const rotationAxes[3] = {&rotation.x, &rotation.y, &rotation.z};
    float* const scaleAxes[3] = {&scale.x, &scale.y, &scale.z};
    constexpr float kOffsetMax[3] = {2.0f, 3.0f, 2.0f};
    for (int i = 0; i < 3; ++i) {
        drawTuningSliderRow(ui, state, input, text(506 + i), x, y, w, h, *pivotAxes[i], -1.0f, 1.0f, firstId + i,
                            held, colours);
    }
    for (int i = 0; i < 3; ++i) {
        drawTuningSliderRow(ui, state, input, text(509 + i), x, y, w, h, *offsetAxes[i], -2.0f, kOffsetMax[i],
                            firstId + 3 + i, held, colours);
    }
    for (int i = 0; i < 3; ++i) {
        float degrees = *rotationAxes[i] * 180.0f / kPi;
        drawTuningSliderRow(ui, state, input, text(512 + i), x, y, w, h, degrees, -180.0f, 180.0f, firstId + 6 + i,
                            held, colours);
        *rotationAxes[i] = degrees * kPi / 180.0f;
    }
    for (int i = 0; i < 3; ++i) {
        drawTuningSliderRow(ui, state, input, text(441 + i), x, y, w, h, *scaleAxes[i], -5.0f, 5.0f,
                            firstId + 9 + i, held, colours);
    }
}

} // namespace

std::string formatWingsCopyText(const quoravel::GameplayState& s)
{
    auto d = [](float v) { return static_cast<double>(v); };
    char buffer[1024];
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
    dragTuningPanelHeader(state, input, state.wingsPanelPosition, state.wingsPanelDragging,
                          state.wingsPanelGrabOffset, previousMouseDown, kWidth);
    if (!input.mouseLeftDown) {
        state.wingsPanelActiveSlider = -1;
    }
    const float px = state.wingsPanelPosition.x;
    const float py = state.wingsPanelPosition.y;

    ui.drawRect(px, py, kWidth, kHeight, core::Vec3{0.1f, 0.1f, 0.1f}, w, h, 0.9f, false, 6.0f);
    ui.drawRect(px, py, kWidth, 4.0f, kGold, w, h, 1.0f, false, 6.0f);
    state.uiButtons.push_back({px, py, kWidth, kHeight, 0});
    ui.drawText(text(503), px + 20.0f, py + 20.0f, 20.0f, kWhite, w, h);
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
    ui.drawRect(px + 20.0f + 160.0f * static_cast<float>(state.wingsPanelSelectedWing), py + 90.0f, 150.0f, 2.0f,
                kGold, w, h);

    float y = py + 110.0f;
    const float x = px + 20.0f;
    if (state.wingsPanelSelectedWing == 0) {
        drawWingBlock(ui, state, input, x, y, w, h, state.debugWingsPivotL, state.debugWingsOffsetL,
                      state.debugWingsRotationRadiansL, state.debugWingsScaleL, 1);
    } else {
        drawWingBlock(ui, state, input, x, y, w, h, state.debugWingsPivotR, state.debugWingsOffsetR,
                      state.debugWingsRotationRadiansR, state.debugWingsScaleR, 13);
    }

    ui.drawText(text(515), px + 20.0f, y + 10.0f, 18.0f, kGold, w, h);
    y += 40.0f;
    const TuningSliderColours colours;
    drawTuningSliderRow(ui, state, input, text(516), x, y, w, h, state.debugWingsFlapSpeed, 0.0f, 20.0f, 25,
                        state.wingsPanelActiveSlider, colours);
    drawTuningSliderRow(ui, state, input, text(517), x, y, w, h, state.debugWingsFlapAmplitudeZ, 0.0f, 2.0f, 26,
                        state.wingsPanelActiveSlider, colours);
    drawTuningSliderRow(ui, state, input, text(518), x, y, w, h, state.debugWingsFlapAmplitudeY, 0.0f, 2.0f, 27,
                        state.wingsPanelActiveSlider, colours);

    if (drawDebugPanelButton(&ui, &state, &input, window, text(519), px + 20.0f, y + 20.0f, 360.0f, 30.0f, w, h,
                             20.0f)) {
        resetWingsTuning(state);
    }
    if (drawDebugPanelButton(&ui, &state, &input, window, text(520), px + 20.0f, y + 60.0f, 360.0f, 30.0f, w, h,
                             20.0f) &&
        window != nullptr) {
        window->setClipboardText(formatWingsCopyText(state));
    }
}

} // namespace vendrel::systems::hud
