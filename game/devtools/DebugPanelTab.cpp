/*
 * Draws one developer-panel tab: a rounded face whose shade and label grey follow the active,
 * hovered and idle states, with the gold underline only under the active tab.
 */
#include "game/devtools/DebugPanelTab.h"

#include "engine/systems/UITextSystem.h"

namespace vendrel::systems::hud {

void drawDebugPanelTab(UITextSystem& ui, const DebugPanelTab& t, bool keepRadius, uint32_t w, uint32_t h)
{
    const core::Vec3 face = t.active    ? core::Vec3{0.18f, 0.18f, 0.22f}
                            : t.hovered ? core::Vec3{0.12f, 0.12f, 0.15f}
                                        : core::Vec3{0.08f, 0.08f, 0.10f};
    const float grey = t.active ? 1.0f : t.hovered ? 0.8f : 0.5f;
    // keepRadius is passed as the rect's rounding flag, with a 6 px radius.
    ui.drawRect(t.x, t.y, t.width, t.height, face, w, h, 1.0f, keepRadius, 6.0f);
    if (t.active) {
        ui.drawRect(t.x, t.underlineY, t.width, 2.0f, core::Vec3{0.85f, 0.65f, 0.30f}, w, h);
    }
    ui.drawText(t.label, t.labelX, t.labelY, t.labelSize, core::Vec3{grey, grey, grey}, w, h);
}

} // namespace vendrel::systems::hud
