#pragma once

// The body of the HUD's modal windows: a soft halo, the body fill and the chart scale-band frame.

#include <cstdint>

namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

// A modal's rectangle in pixels and the UI scale its contents use.
struct ModalGeometry {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float scale = 1.0f;
};

// Halo (15 x scale beyond the body, alpha 0.55), body, then the scale-band frame around the body
// 5 x scale outside it. Nothing without a layer entity or with a zero screen size.
void drawModalBackdrop(UITextSystem& layer, const ModalGeometry& geometry, uint32_t screenWidth,
                       uint32_t screenHeight);

} // namespace vendrel::systems::hud
