/*
 * Turns one frame's input into a scroll offset and scrollbar geometry for a vertical content area.
 * The layout is rebuilt on every call from the bounds and content height. ScrollableContentState
 * carries the offset and the drag from frame to frame. The thumb is hit-tested where the previous
 * offset put it; then press, drag, wheel and a final clamp update the offset, and thumbY is
 * recomputed from the result.
 */
#include "engine/systems/hud/ScrollableContentLayout.h"

#include <algorithm>

namespace vendrel::systems::hud {

namespace {

constexpr float kMinThumbHeight = 20.0f;

float thumbTop(float offset, float top, const ScrollableContentLayout& layout)
{
    // Below this the area does not scroll and the thumb stays at the top, which also avoids
    // dividing by zero.
    if (layout.maxScroll > 0.001f) {
        return top + (-offset / layout.maxScroll) * (layout.viewHeight - layout.thumbHeight);
    }
    return top;
}

} // namespace

ScrollableContentLayout computeScrollableContentLayout(ScrollableContentState& state,
                                                       const platform::InputState& input, bool& pointerTaken,
                                                       bool buttonWasDown, float left, float top, float bottom,
                                                       float right, float contentHeight)
{
    ScrollableContentLayout layout;
    layout.viewHeight = bottom - top;
    layout.scrollbarX = right - 15.0f;
    layout.scrollbarWidth = 10.0f;
    layout.scrollable = contentHeight > layout.viewHeight;
    if (layout.scrollable) {
        layout.maxScroll = contentHeight - layout.viewHeight;
        // Example: a view of 200 with content of 800 gives 200 / 800 x 200 = 50; content of 4000
        // would give 10, which is raised to 20.
        layout.thumbHeight = std::max(kMinThumbHeight, layout.viewHeight / contentHeight * layout.viewHeight);
    }
    const float t0 = thumbTop(state.scrollOffset, top, layout);
    const float mx = input.mouseX;
    const float my = input.mouseY;
    const bool onBar = mx >= layout.scrollbarX && mx <= layout.scrollbarX + layout.scrollbarWidth && my >= top &&
                       my <= bottom;
    layout.thumbHovered = onBar && my >= t0 && my <= t0 + layout.thumbHeight;

    if (!input.mouseLeftDown) {
        state.draggingThumb = false;
    } else if (!buttonWasDown && onBar && layout.scrollable) {
        state.draggingThumb = true;
        state.thumbGrabOffset = layout.thumbHovered ? my - t0 : layout.thumbHeight / 2.0f;
        pointerTaken = true;
    }

    const bool dragging = state.draggingThumb && input.mouseLeftDown;
    if (dragging) {
        const float track = layout.viewHeight - layout.thumbHeight;
        // Example: top 100, view 200, thumb 50, grab 25 and pointer at 200 give (200 - 25 - 100) /
        // 150 = 0.5, so the offset becomes half of -maxScroll.
        const float fraction = track > 0.0f ? std::clamp((my - state.thumbGrabOffset - top) / track, 0.0f, 1.0f) : 0.0f;
        state.scrollOffset = -fraction * layout.maxScroll;
    }
    const float wheel = input.panY + input.wheelScroll;
    const bool inArea = mx >= left && mx <= right && my >= top && my <= bottom;
    if (inArea && wheel != 0.0f && !dragging) {
        state.scrollOffset += wheel;
    }
    state.scrollOffset = layout.scrollable ? std::clamp(state.scrollOffset, -layout.maxScroll, 0.0f) : 0.0f;
    layout.thumbY = thumbTop(state.scrollOffset, top, layout);
    return layout;
}

} // namespace vendrel::systems::hud
