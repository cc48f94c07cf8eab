/*
 * Implements the DebugForm rows on top of the shared debug widget helpers. Each row reserves its
 * height from cursorY first, then draws and registers hits only when rowVisible finds the whole
 * row inside the clip range. Clicks use the press edge and pointer-taken flag kept in
 * GameplayState. Slider drags use the owner's activeSlider id, so the owner must keep that id
 * across frames and reset nextSliderId each frame.
 */
#include "game/devtools/DebugForm.h"

#include "engine/systems/UITextSystem.h"
#include "game/devtools/DebugPanelWidgets.h"
#include "game/devtools/DebugWidgetPalette.h"
#include "game/devtools/DebugWidgetState.h"

namespace vendrel::systems::hud {

namespace {

constexpr float kHeadingGap = 8.0f;
constexpr float kHeadingRow = 26.0f;
constexpr float kReadoutRow = 18.0f;
constexpr float kSliderRow = 30.0f;
constexpr float kSegmentRow = 30.0f;
constexpr float kSegmentHeight = 24.0f;
constexpr float kSegmentGap = 4.0f;
constexpr float kButtonHeight = 24.0f;
constexpr float kButtonText = 13.0f;

// Missing state or input is reported once per message; the row still runs, with the effects the
// messages name.
void checkFormWiring(const DebugForm& form)
{
    if (form.state == nullptr) {
        detail::debugLogWiringFaultOnce("DebugForm: no gameplay state; rows are drawn but take no clicks");
    }
    if (form.input == nullptr) {
        detail::debugLogWiringFaultOnce("DebugForm: no input snapshot; rows are drawn without a pointer");
    }
}

} // namespace

bool DebugForm::rowVisible(float top, float height) const { return top >= clipTop && top + height <= clipBottom; }

void DebugForm::heading(std::string_view text)
{
    // The gap is added before the visibility test, so the heading is tested at its own top and not
    // at the gap.
    cursorY += kHeadingGap;
    if (ui != nullptr && rowVisible(cursorY, kHeadingRow)) {
        ui->drawText(text, x, cursorY + 18.0f, 15.0f, kDebugFormHeading, screenWidth, screenHeight, 1.0f);
    }
    cursorY += kHeadingRow;
}

void DebugForm::readout(std::string_view text)
{
    if (ui != nullptr && rowVisible(cursorY, kReadoutRow)) {
        ui->drawText(text, x, cursorY + 13.0f, 13.0f, kDebugFormReadout, screenWidth, screenHeight, 1.0f);
    }
    cursorY += kReadoutRow;
}

bool DebugForm::slider(const char* label, float& value, float min, float max)
{
    checkFormWiring(*this);
    // The id is taken before the visibility test, so the third slider is id 2 whether or not the
    // first two are scrolled away.
    const int id = nextSliderId++;
    const float top = cursorY;
    cursorY += kSliderRow;

    // Without an owner slot the held id lives in this local, which starts at -1 on every call, so
    // a drag never carries over to the next frame.
    int unownedHeld = -1;
    if (activeSlider == nullptr) {
        detail::debugLogWiringFaultOnce("DebugForm: slider row without a held-slider id; drags last one frame");
    }
    int& held = activeSlider != nullptr ? *activeSlider : unownedHeld;

    if (!rowVisible(top, kSliderRow)) {
        // A slider scrolled away while held must still let go on button up, or every other slider of
        // the panel stays locked until it scrolls back into view.
        if (held == id && !detail::debugButtonDown(input)) {
            held = -1;
        }
        return false;
    }
    return drawFloatSlider(ui, state, input, held, id, label, min, max, x, top + 14.0f, width, 8.0f, screenWidth,
                           screenHeight, value);
}

void DebugForm::vec3Sliders(const char* const labels[3], core::Vec3& v, float min, float max)
{
    // A null label array still gives three rows, with empty labels.
    slider(labels != nullptr ? labels[0] : "", v.x, min, max);
    slider(labels != nullptr ? labels[1] : "", v.y, min, max);
    slider(labels != nullptr ? labels[2] : "", v.z, min, max);
}

int DebugForm::segmented(const char* const* labels, int count, int selected)
{
    checkFormWiring(*this);
    const float top = cursorY;
    cursorY += kSegmentRow;
    // The row height is spent even when the row returns -1, including for a count of 0 or less.
    if (count <= 0 || !rowVisible(top, kSegmentRow)) {
        return -1;
    }
    // The segments share the width left after the gaps: width 300 and count 3 give (300 - 8) / 3 =
    // 97.33 each.
    const float segmentWidth = (width - kSegmentGap * static_cast<float>(count - 1)) / static_cast<float>(count);
    // The press edge is read once for the whole row, and only the first hovered segment takes the
    // pointer and becomes the result.
    const bool pressed = detail::debugPressEdge(state, input);
    int result = -1;
    for (int i = 0; i < count; ++i) {
        const float sx = x + static_cast<float>(i) * (segmentWidth + kSegmentGap);
        const bool hovered = detail::debugPointerOver(input, sx, top, segmentWidth, kSegmentHeight);
        const char* label = labels != nullptr ? labels[i] : nullptr;
        detail::drawDebugButtonFace(ui, sx, top, segmentWidth, kSegmentHeight, hovered, label, sx + 8.0f, top + 7.45f,
                                    13.0f, screenWidth, screenHeight);
        // Each segment's rectangle is added to the state's hit list every visible frame, whether
        // or not it is clicked.
        detail::debugRegisterHit(state, sx, top, segmentWidth, kSegmentHeight);
        if (hovered && pressed && result == -1) {
            detail::debugTakePointer(state);
            result = i;
        }
        // The underline is a 2 px strip along the bottom of the 24 px segment (top + 22).
        if (i == selected && ui != nullptr) {
            ui->drawRect(sx, top + 22.0f, segmentWidth, 2.0f, kDebugSegmentUnderline, screenWidth, screenHeight, 1.0f,
                         true, kDebugCornerRadius, 0.0f);
        }
    }
    return result;
}

bool DebugForm::drawButtonAt(const std::string& label, float buttonX, float buttonWidth)
{
    checkFormWiring(*this);
    return drawDebugPanelButton(ui, state, input, window, label, buttonX, cursorY, buttonWidth, kButtonHeight,
                                screenWidth, screenHeight, kButtonText);
}

} // namespace vendrel::systems::hud
