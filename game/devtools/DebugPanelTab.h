#pragma once

// The tab face the info, environment and camera panels share: active, under the pointer, or idle.

#include <cstdint>

namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

struct DebugPanelTab {
    float x, y, width, height;
    const char* label;
    float labelX, labelY, labelSize;
    float underlineY; // the active tab's 2 px underline
    bool active;
    bool hovered;
};

// Face in (0.18, 0.18, 0.22) with a white label and the gold underline while active; (0.12, 0.12, 0.15)
// with a 0.8 grey label under the pointer; else (0.08, 0.08, 0.10) with a 0.5 grey label.
void drawDebugPanelTab(UITextSystem& ui, const DebugPanelTab& tab, bool keepRadius, uint32_t screenWidth,
                       uint32_t screenHeight);

} // namespace vendrel::systems::hud
