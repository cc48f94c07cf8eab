#pragma once

// The round red close button of the HUD's modals.

#include <cstdint>

namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

struct HudCloseButtonDisc {
    float centerX = 0.0f;
    float centerY = 0.0f;
    float diameter = 0.0f;
};

// Shadow, rim, bevel, face and a round-capped X; 8% larger and with a lighter face when hovered.
// Nothing without a layer entity or with a zero screen size.
void drawHudCloseButton(UITextSystem& layer, const HudCloseButtonDisc& disc, bool hovered, uint32_t screenWidth,
                        uint32_t screenHeight);

} // namespace vendrel::systems::hud
