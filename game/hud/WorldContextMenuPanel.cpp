/*
 * Builds and draws a centred menu card from a title and a list of action rows. The card is sized
 * from the widest label and from the title. Its rows are laid out in a column under the title,
 * each coloured by its state and hover, and each is added to the gameplay state's UI buttons.
 */
#include "game/hud/WorldContextMenuPanel.h"

#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/ChartScaleBandFrame.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/WorldOverlayPalette.h"

#include <algorithm>

namespace vendrel::systems::hud {

namespace {

constexpr float kTextSize = 16.0f;
constexpr float kRowHeight = 34.0f;
constexpr float kRowGap = 8.0f;
constexpr float kRowsTop = 50.0f;

// Success colours win over disabled, and disabled wins over hovered, so a disabled row never shows
// a hover.
const WorldContextMenuRowColors& rowColors(const WorldContextMenuButton& button, bool hovered)
{
    if (button.success) {
        return kWorldContextMenuSuccessButtonColors;
    }
    if (!button.enabled) {
        return kWorldContextMenuDisabledButtonColors;
    }
    return hovered ? kWorldContextMenuHoveredButtonColors : kWorldContextMenuEnabledButtonColors;
}

} // namespace

void drawWorldContextMenuPanel(UITextSystem& layer, const std::string& title,
                               const std::vector<WorldContextMenuButton>& buttons, quoravel::GameplayState& state,
                               const platform::InputState& input, uint32_t w, uint32_t h)
{
    float widest = 0.0f;
    for (const WorldContextMenuButton& button : buttons) {
        widest = std::max(widest, measureUiTextWidth(layer.atlas, button.label, kTextSize));
    }
    const float bw = widest + 24.0f;
    const float n = static_cast<float>(buttons.size());
    // Three rows give 3 x 34 + 2 x 8 = 118. With no rows the card is 66 high and the title alone
    // sets its width.
    const float rowsHeight = n * kRowHeight + std::max(n - 1.0f, 0.0f) * kRowGap;
    const float tw = measureUiTextWidth(layer.atlas, title, kTextSize);
    // The card is the wider of title and rows plus 16 on each side; the rows are centred within
    // it.
    const float pw = std::max(tw, bw) + 32.0f;
    const float ph = kRowsTop + rowsHeight + 16.0f;
    const float px = 0.5f * static_cast<float>(w) - 0.5f * pw;
    const float py = 0.5f * static_cast<float>(h) - 0.5f * ph;

    layer.drawRect(px, py, pw, ph, kChartCardBodyPigment, w, h, 1.0f, true, 0.0f);
    drawChartScaleBandFrame(layer, ChartFrameRect{px - 5.0f, py - 5.0f, pw + 10.0f, ph + 10.0f}, 1.0f, w, h, 1.0f);
    layer.drawText(title, px + (pw - tw) / 2.0f, py + 25.0f, kTextSize, kWorldContextMenuTitleColor, w, h, 1.0f);

    // Without a batch entity, or with a zero screen size, nothing is drawn for the rows, but their
    // buttons are still added.
    const bool drawable = layer.batchEntity != 0 && w != 0 && h != 0;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const WorldContextMenuButton& button = buttons[i];
        const float rx = px + (pw - bw) / 2.0f;
        const float ry = py + kRowsTop + (kRowHeight + kRowGap) * static_cast<float>(i);
        const bool hovered =
            input.mouseX >= rx && input.mouseX <= rx + bw && input.mouseY >= ry && input.mouseY <= ry + kRowHeight;
        if (drawable) {
            const WorldContextMenuRowColors& c = rowColors(button, hovered);
            layer.drawRect(rx - 2.0f, ry - 2.0f, bw + 4.0f, kRowHeight + 4.0f, c.frame, w, h, 1.0f, true, 0.0f);
            layer.drawRect(rx, ry, bw, kRowHeight, c.body, w, h, 1.0f, true, 0.0f);
            layer.drawRect(rx, ry, bw, 4.0f, c.topBand, w, h, 1.0f, true, 0.0f);
            // The bottom band fills the last 4 of the row's 34.
            layer.drawRect(rx, ry + 30.0f, bw, 4.0f, c.bottomBand, w, h, 1.0f, true, 0.0f);
            // Repeats the frame rectangle in dark ink with the extra 1.5 argument, the same form
            // the map's name tags use for their border.
            layer.drawRect(rx - 2.0f, ry - 2.0f, bw + 4.0f, kRowHeight + 4.0f, kChartInkDark, w, h, 1.0f, true, 0.0f,
                           1.5f);
            const float labelWidth = measureUiTextWidth(layer.atlas, button.label, kTextSize);
            layer.drawText(button.label, rx + (bw - labelWidth) / 2.0f, ry + 24.0f, kTextSize, c.label, w, h, 1.0f);
        }
        state.uiButtons.push_back({rx, ry, bw, kRowHeight, button.action});
    }
    state.uiButtons.push_back({px, py, pw, ph, 0});
}

} // namespace vendrel::systems::hud
