#pragma once

// Shared values of the HUD widget kit: what a widget draws onto, the pointer it reads and what it
// reports back. Pixel coordinates from the top-left corner, y downward.

#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

class IconSpriteSet;

// Widgets draw only when `layer` is non-null with an entity and the screen size is non-zero; hit tests
// and results work regardless. Every size written "n x scale" is n multiplied by `scale`.
struct HudCanvas {
    UITextSystem* layer = nullptr;
    IconSpriteSet* icons = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    float scale = 1.0f;
};

struct HudPointer {
    float x = 0.0f;
    float y = 0.0f;
    // The left button went down this frame (down now, up in the previous frame).
    bool clicked = false;
    // Takes part in hit tests.
    bool enabled = true;
    // Set by any widget under the pointer, never cleared by one: the owner reads it after drawing.
    bool hovered = false;
};

struct HudRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

enum class HudButtonTone : int {
    Primary = 0,   // green
    Danger = 1,    // crimson
    Secondary = 2, // dark sea blue
};

enum class HudHorizontalAnchor : int {
    Left = 0,
    Center = 1,
    Right = 2,
};

struct HudButtonResult {
    bool hovered = false;
    bool clicked = false;
};

struct ChartStatBarRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

struct HudParagraphStyle {
    float size = 15.0f;       // unscaled text size
    float lineSpacing = 1.3f; // line advance as a multiple of the scaled size
    core::Vec3 color{1.0f, 1.0f, 1.0f};
    uint32_t alignment = 0;   // 1: each line centred in the rectangle; anything else: left
};

// The wrapped lines of one paragraph, owned by its panel; re-wrapped only when text, scaled size or
// width change.
struct HudParagraphCache {
    std::string text;
    float size = 0.0f;
    float width = 0.0f;
    std::vector<std::string> lines;
};

} // namespace vendrel::systems::hud
