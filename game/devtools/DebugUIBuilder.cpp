/*
 * Implements DebugUIBuilder's rows: headers, text lines, checkboxes, and int and float tracks,
 * laid down one under another from cursorY. Each row is drawn only where rowDrawn finds it inside
 * the clip band, yet it always appends its label and value to copyText and advances cursorY, so
 * scrolling never changes the layout or the copied dump. Drags on the tracks go through
 * dragProperty, which keeps the held row's id in the gameplay state between frames. Clicks need a
 * press edge and then claim the pointer through debugTakePointer.
 */
#include "game/devtools/DebugUIBuilder.h"

#include "engine/systems/UITextSystem.h"
#include "game/devtools/DebugPanelWidgets.h"
#include "game/devtools/DebugWidgetPalette.h"
#include "game/devtools/DebugWidgetState.h"

#include <climits>
#include <cmath>

namespace vendrel::systems::hud {

namespace {

// Each header adds 4 px before its 24 px bar and then advances 28 px, so it takes 32 px in all;
// the 28 covers the bar plus 4 px below it.
constexpr float kHeaderGap = 4.0f;
constexpr float kHeaderBar = 24.0f;
constexpr float kHeaderAdvance = 28.0f;
constexpr float kTextLineRow = 18.0f;
constexpr float kPropertyRow = 22.0f;
constexpr float kCheckRowTest = 20.0f;
constexpr float kZoneHeight = 20.0f;
// Tracks start 120 px in and stop 10 px short of the right edge: with width 480, a track spans x +
// 120 to x + 470 and is 350 px wide.
constexpr float kTrackOffset = 120.0f;
constexpr float kTrackRightMargin = 130.0f;

struct OutlinePass {
    float dx;
    float dy;
    float alpha;
};
// Six dark copies are drawn under a value at small offsets, strongest on the four 1 px sides and
// fading toward the lower right, so the value reads over both the track and its fill.
constexpr OutlinePass kOutlinePasses[] = {
    {-1.0f, 0.0f, 0.9f}, {1.0f, 0.0f, 0.9f}, {0.0f, -1.0f, 0.9f},
    {0.0f, 1.0f, 0.9f},  {1.0f, 1.0f, 0.7f}, {1.5f, 1.5f, 0.4f},
};

// Runs at the start of every header and property row; a missing state or input is reported through
// debugLogWiringFaultOnce while drawing carries on.
void checkBuilderWiring(const DebugUIBuilder& builder)
{
    if (builder.state == nullptr) {
        detail::debugLogWiringFaultOnce("DebugUIBuilder: no gameplay state; rows are drawn but take no clicks");
    }
    if (builder.input == nullptr) {
        detail::debugLogWiringFaultOnce("DebugUIBuilder: no input snapshot; rows are drawn without a pointer");
    }
}

// Nearest int of a finite double, halves away from zero, saturating at the int range.
int roundToIntSaturated(double v)
{
    // Example: 2.5 gives 3, -2.5 gives -3 and 3e9 gives INT_MAX; the input must be finite.
    const double r = std::round(v);
    if (r <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    if (r >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    return static_cast<int>(r);
}

} // namespace

bool DebugUIBuilder::rowDrawn(float top, float height) const
{
    // Both edges are inclusive: with clipTop 100, a 22 px row at 80 ends at 102 and still counts
    // as drawn.
    return top + height >= clipTop && top <= clipBottom;
}

void DebugUIBuilder::drawTextWithOutline(std::string_view text, float textX, float textY, float size,
                                         const core::Vec3& colour)
{
    if (ui == nullptr) {
        return;
    }
    for (const OutlinePass& pass : kOutlinePasses) {
        ui->drawText(text, textX + pass.dx, textY + pass.dy, size, kDebugValueOutline, screenWidth, screenHeight,
                     pass.alpha);
    }
    ui->drawText(text, textX, textY, size, colour, screenWidth, screenHeight, 1.0f);
}

bool DebugUIBuilder::beginHeader(std::string_view title, bool& expanded)
{
    // The bar is tested and toggled only when visible, but the advance and the copy-text title
    // always run; the returned flag already includes this frame's click.
    checkBuilderWiring(*this);
    cursorY += kHeaderGap;
    const float top = cursorY;
    if (rowDrawn(top, kHeaderBar)) {
        const bool hovered = detail::debugPointerOver(input, x, top, width, kHeaderBar);
        if (ui != nullptr) {
            ui->drawRect(x, top, width, kHeaderBar, hovered ? kDebugHeaderBarHovered : kDebugHeaderBar, screenWidth,
                         screenHeight, 1.0f, true, kDebugCornerRadius, 0.0f);
            // Builders live for one frame; the scratch keeps its capacity so a warm frame allocates nothing.
            thread_local std::string shown;
            shown.assign(expanded ? "[v] " : "[>] ");
            shown.append(title);
            ui->drawText(shown, x + 10.0f, top + 18.0f, 14.0f, kDebugAccent, screenWidth, screenHeight, 1.0f);
        }
        if (hovered && detail::debugPressEdge(state, input)) {
            expanded = !expanded;
            detail::debugTakePointer(state);
        }
    }
    cursorY += kHeaderAdvance;
    // Every header, collapsed or not, puts its title in brackets on its own line in the dump.
    copyText += "\n[";
    copyText += title;
    copyText += "]\n";
    return expanded;
}

// Text lines are indented 20 px and spaced 18 px apart, and they reach the dump even when clipped;
// the return value is the cursor after the line.
float DebugUIBuilder::drawTextLine(std::string_view text)
{
    if (ui != nullptr && rowDrawn(cursorY, kTextLineRow)) {
        ui->drawText(text, x + 20.0f, cursorY + 14.0f, 13.0f, kDebugTextLine, screenWidth, screenHeight, 1.0f);
    }
    copyText += text;
    copyText += '\n';
    cursorY += kTextLineRow;
    return cursorY;
}

float DebugUIBuilder::propertyBool(std::string_view label, bool& value)
{
    checkBuilderWiring(*this);
    const float top = cursorY;
    if (rowDrawn(top, kCheckRowTest)) {
        const float boxX = x + kTrackOffset;
        const float boxY = top + 3.0f;
        const bool overBox = detail::debugPointerOver(input, boxX, boxY, 14.0f, 14.0f);
        // The click is applied before drawing, so the box shows the toggled value in the same
        // frame.
        if (overBox && detail::debugPressEdge(state, input)) {
            value = !value;
            detail::debugTakePointer(state);
        }
        if (ui != nullptr) {
            ui->drawText(label, x + 20.0f, top + 16.0f, 13.0f, kDebugPropertyText, screenWidth, screenHeight, 1.0f);
            ui->drawRect(boxX, boxY, 14.0f, 14.0f, overBox ? kDebugTrackUnderPointer : kDebugSliderTrack,
                         screenWidth, screenHeight, 1.0f, false, kDebugCornerRadius, 0.0f);
            if (value) {
                // The 10 px check mark sits 2 px inside the 14 px box, which is at x + 120, top +
                // 3.
                ui->drawRect(x + 122.0f, top + 5.0f, 10.0f, 10.0f, kDebugAccent, screenWidth, screenHeight, 1.0f,
                             false, kDebugCornerRadius, 0.0f);
            }
        }
    }
    copyText += label;
    copyText += value ? ": true\n" : ": false\n";
    // The visibility test uses 20 px, but the row advances 22 px.
    cursorY += kPropertyRow;
    return cursorY;
}

bool DebugUIBuilder::dragProperty(int id, bool drawn, float trackX, float trackWidth, double& fraction)
{
    // The held row's id lives in the gameplay state; without a state, no row ever drags.
    int* held = detail::debugHeldPropertyId(state);
    if (held == nullptr) {
        return false;
    }
    bool follow = false;
    if (detail::debugButtonDown(input)) {
        const bool inZone = detail::debugPointerOver(input, trackX, cursorY, trackWidth, kZoneHeight);
        // A row claims the drag only while the button is down inside its 20 px zone and the id is
        // free or already its own; once a row holds it, the drag continues with the pointer
        // outside the zone, and button up releases it.
        if (inZone && (*held == -1 || *held == id)) {
            // An invisible row never takes the pointer, it only keeps a drag it already holds.
            if (drawn) {
                *held = id;
                follow = true;
            } else {
                follow = *held == id;
            }
        } else if (!inZone && *held == id) {
            follow = true;
        }
    } else if (*held == id) {
        *held = -1;
    }
    if (!follow) {
        return false;
    }
    detail::debugTakePointer(state);
    // Example: a pointer 175 px into a 350 px track gives a fraction of 0.5.
    fraction = (static_cast<double>(input->mouseX) - trackX) / trackWidth;
    // A collapsed track (panel narrower than 130 px) or a non-finite pointer gives no usable fraction.
    return trackWidth > 0.0f && std::isfinite(fraction);
}

void DebugUIBuilder::drawPropertyTrack(std::string_view label, std::string_view valueText, float valueX,
                                       float trackX, float trackWidth, float fill, bool underPointer)
{
    if (ui == nullptr) {
        return;
    }
    // Draws the label at x + 20, a 12 px track 4 px below the row top with its fill, and then the
    // outlined value text.
    ui->drawText(label, x + 20.0f, cursorY + 16.0f, 13.0f, kDebugPropertyText, screenWidth, screenHeight, 1.0f);
    ui->drawRect(trackX, cursorY + 4.0f, trackWidth, 12.0f, underPointer ? kDebugTrackUnderPointer : kDebugSliderTrack,
                 screenWidth, screenHeight, 1.0f, false, kDebugCornerRadius, 0.0f);
    ui->drawRect(trackX, cursorY + 4.0f, trackWidth * fill, 12.0f, kDebugAccent, screenWidth, screenHeight, 1.0f,
                 false, kDebugCornerRadius, 0.0f);
    drawTextWithOutline(valueText, valueX, cursorY + 15.0f, 12.0f, kDebugPropertyText);
}

float DebugUIBuilder::propertyInt(std::string_view label, int& value, int min, int max, int id)
{
    checkBuilderWiring(*this);
    const float trackX = x + kTrackOffset;
    const float trackWidth = width - kTrackRightMargin;
    const bool drawn = rowDrawn(cursorY, kPropertyRow);
    double fraction = 0.0;
    if (dragProperty(id, drawn, trackX, trackWidth, fraction)) {
        // In double: max - min overflows int for wide ranges.
        const double span = static_cast<double>(max) - static_cast<double>(min);
        // Example: a range of 0 to 50 with fraction 0.5 gives 25; the full int range spans about
        // 4.29e9, which fits in the double.
        value = roundToIntSaturated(static_cast<double>(min) + fraction * span);
    }
    if (drawn) {
        const bool underPointer = detail::debugPointerOver(input, trackX, cursorY, trackWidth, kZoneHeight);
        const float fill = detail::debugFillFraction(static_cast<float>(value), static_cast<float>(min),
                                                     static_cast<float>(max));
        char text[32];
        const size_t length = detail::debugFormatBounded(text, sizeof text, "%d", value);
        drawPropertyTrack(label, std::string_view(text, length), trackX + trackWidth / 2.0f - 10.0f, trackX,
                          trackWidth, fill, underPointer);
    }
    copyText += label;
    copyText += ": ";
    char number[16];
    // The 16-byte buffer holds any int printed with %d, including the 11 characters of INT_MIN.
    copyText.append(number, detail::debugFormatBounded(number, sizeof number, "%d", value));
    copyText += '\n';
    cursorY += kPropertyRow;
    return cursorY;
}

float DebugUIBuilder::propertyFloat(std::string_view label, float& value, float min, float max, int id)
{
    checkBuilderWiring(*this);
    const float trackX = x + kTrackOffset;
    const float trackWidth = width - kTrackRightMargin;
    const bool drawn = rowDrawn(cursorY, kPropertyRow);
    double fraction = 0.0;
    // A non-finite bound leaves the value untouched rather than writing inf or NaN into it.
    if (dragProperty(id, drawn, trackX, trackWidth, fraction) && std::isfinite(min) && std::isfinite(max)) {
        value = static_cast<float>(static_cast<double>(min) + fraction * (static_cast<double>(max) - min));
    }
    if (drawn) {
        const bool underPointer = detail::debugPointerOver(input, trackX, cursorY, trackWidth, kZoneHeight);
        char text[32];
        const size_t length = detail::debugFormatBounded(text, sizeof text, "%.3f", static_cast<double>(value));
        drawPropertyTrack(label, std::string_view(text, length), trackX + trackWidth / 2.0f - 15.0f, trackX, trackWidth,
                          detail::debugFillFraction(value, min, max), underPointer);
    }
    copyText += label;
    copyText += ": ";
    // The dump keeps six decimals where the row shows three; "%f" of the largest float is 47 bytes.
    char number[64];
    copyText.append(number, detail::debugFormatBounded(number, sizeof number, "%f", static_cast<double>(value)));
    copyText += '\n';
    cursorY += kPropertyRow;
    return cursorY;
}

} // namespace vendrel::systems::hud
