#pragma once

// The scrolling of a vertical content area: a 10 px bar near the area's right edge, the wheel, a
// press on the bar (the thumb jumps to centre on the pointer) and dragging the thumb. The caller draws
// the content moved by scrollOffset and the bar from the returned layout.

#include "engine/platform/InputState.h"

namespace vendrel::systems::hud {

// Kept by the owning panel between frames.
struct ScrollableContentState {
    float scrollOffset = 0.0f; // 0 at the top, negative when scrolled down, within [-maxScroll, 0]
    bool draggingThumb = false;
    float thumbGrabOffset = 0.0f; // pointer minus the thumb's top when the drag began
};

struct ScrollableContentLayout {
    float viewHeight = 0.0f;
    float scrollbarX = 0.0f;
    float scrollbarWidth = 10.0f;
    bool scrollable = false;
    float maxScroll = 0.0f;
    float thumbHeight = 0.0f;
    float thumbY = 0.0f; // after this frame's input
    bool thumbHovered = false;
};

// `pointerTaken` is set (never cleared) when a press on the bar starts a drag; `buttonWasDown` is the
// left button of the previous frame, so only a fresh press starts one. A drag goes on wherever the
// pointer moves until the button is released; it takes precedence over the wheel.
ScrollableContentLayout computeScrollableContentLayout(ScrollableContentState& state,
                                                       const platform::InputState& input, bool& pointerTaken,
                                                       bool buttonWasDown, float left, float top, float bottom,
                                                       float right, float contentHeight);

} // namespace vendrel::systems::hud
