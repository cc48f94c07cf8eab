#pragma once

// The HUD widget kit: immediate-mode widgets drawing onto a HudCanvas and reading a HudPointer.
// Widgets draw nothing on a canvas without a layer entity or screen size, but hit tests and results
// still work. Pointer widgets hit-test half-open rectangles: x <= px < x + width, y <= py < y + height.
// Game thread only.

#include "engine/core/Math.h"
#include "engine/systems/hud/HudWidgetTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vendrel::systems::hud {

// Inside the rectangle, right and bottom edges excluded, and the pointer enabled.
bool hudPointerInside(const HudPointer& pointer, const HudRect& rect);

// Whether widgets draw: a layer with an entity and a non-zero screen size.
bool hudCanvasDrawable(const HudCanvas& canvas);

// A rectangle with alpha, corner radius and border width (above 0: only a ring) when the canvas draws.
void hudDrawRect(HudCanvas& canvas, const HudRect& rect, const core::Vec3& colour, float alpha, float radius,
                 float border, bool keepRadius = false);

// Text at pen position (x, baseline) and pixel size `size` when the canvas draws.
void hudDrawText(HudCanvas& canvas, std::string_view text, float x, float baseline, float size,
                 const core::Vec3& colour);

// The text's width at pixel size `size`; 0 without a layer.
float hudMeasureText(const HudCanvas& canvas, std::string_view text, float size);

// One plain rectangle quad (no rounding, no border).
void hudFillRect(HudCanvas& canvas, const HudRect& rect, const core::Vec3& colour, float alpha);

// A toned button with a gold frame and a centred label of labelSize x scale. Under the pointer it
// sets pointer.hovered and reports hovered; an enabled one also reports the pointer's click and
// publishes its hover id. A disabled one is grey and never clicked.
HudButtonResult drawHudButton(HudCanvas& canvas, HudPointer& pointer, const HudRect& rect, const std::string& label,
                              HudButtonTone tone, bool enabled, float labelSize);
HudButtonResult drawHudButton(HudCanvas& canvas, HudPointer& pointer, const HudRect& rect, const std::string& label,
                              HudButtonTone tone);

// A tall list tab: icon (40 x scale) on the left, the label ellipsized to the space right of it.
HudButtonResult drawHudRailTab(HudCanvas& canvas, HudPointer& pointer, const HudRect& rect,
                               const std::string& iconName, const std::string& label, bool selected);

// Panel fill with a 2 x scale frame.
void drawHudPanelCard(HudCanvas& canvas, const HudRect& rect);

// Wrapped text inside the rectangle, lines drawn while their baseline stays within it. Returns the top
// of the line after the last one drawn, or rect.y when none was drawn.
float drawHudParagraph(HudCanvas& canvas, HudParagraphCache& cache, std::string_view text, const HudRect& rect,
                       const HudParagraphStyle& style);

// An icon and a grouped amount on the vertical centre line y, anchored at x. Returns the width of
// icon, gap and number.
float drawHudIconAmount(HudCanvas& canvas, const std::string& iconName, uint64_t amount, float x, float y,
                        float iconSize, float textSize, const core::Vec3& colour, HudHorizontalAnchor anchor);

// A value bar: trough, fill of value / max (clamped to 0..1) with a highlight, frame and "value/max".
void drawChartStatBar(UITextSystem& layer, const ChartStatBarRect& rect, float value, float max,
                      const core::Vec3& fillColour, uint32_t screenWidth, uint32_t screenHeight);

} // namespace vendrel::systems::hud
