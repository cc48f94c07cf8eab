/*
 * Lays out and draws a titled button column and records a clickable rectangle for the panel and
 * for each button in state.uiButtons, for later click handling. A press counts only on the frame
 * the button goes down. A pointer over the panel marks the UI as under the pointer.
 */
#include "engine/systems/hud/WorldContextMenuPanel.h"

#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/HudText.h"
#include "engine/systems/hud/HudWidgets.h"

namespace vendrel::systems::hud {

namespace {

constexpr float kPanelWidth = 220.0f;
constexpr float kPadding = 12.0f;
constexpr float kTitleHeight = 34.0f;
constexpr float kButtonHeight = 38.0f;
constexpr float kButtonGap = 8.0f;

void addButtonRect(quoravel::GameplayState& state, const HudRect& rect, uint32_t action)
{
    state.uiButtons.push_back(quoravel::UIButton{rect.x, rect.y, rect.width, rect.height, action});
}

} // namespace

void drawWorldContextMenuPanel(UITextSystem& layer, const std::string& title,
                               const std::vector<WorldContextMenuButton>& buttons, quoravel::GameplayState& state,
                               const platform::InputState& input, uint32_t screenWidth, uint32_t screenHeight)
{
    if (screenWidth == 0 || screenHeight == 0 || buttons.empty()) {
        return;
    }
    const float count = static_cast<float>(buttons.size());
    // Height example: three buttons give 2 x 12 + 34 + 3 x 38 + 2 x 8 = 188 px.
    const HudRect panel{static_cast<float>(screenWidth) / 2.0f - kPanelWidth / 2.0f,
                        static_cast<float>(screenHeight) * 0.3f, kPanelWidth,
                        kPadding * 2.0f + kTitleHeight + count * kButtonHeight + (count - 1.0f) * kButtonGap};

    HudCanvas canvas{&layer, nullptr, screenWidth, screenHeight, 1.0f};
    // True only on the frame the left button goes down, using the previous frame's button state
    // kept in GameplayState.
    HudPointer pointer{input.mouseX, input.mouseY, input.mouseLeftDown && state.previousMouseLeftDown == 0, true,
                       false};
    drawHudPanelCard(canvas, panel);
    addButtonRect(state, panel, 0);
    hudDrawTextCentered(canvas, title, panel.x + panel.width / 2.0f, panel.y + kPadding + kTitleHeight / 2.0f, 18.0f,
                        kChartIvory);

    // Buttons start directly under the title band and step down 46 px each.
    float y = panel.y + kPadding + kTitleHeight;
    for (const WorldContextMenuButton& button : buttons) {
        const HudRect rect{panel.x + kPadding, y, panel.width - 2.0f * kPadding, kButtonHeight};
        drawHudButton(canvas, pointer, rect, button.label, HudButtonTone::Secondary, button.enabled, 16.0f);
        addButtonRect(state, rect, button.enabled ? button.action : 0u);
        y += kButtonHeight + kButtonGap;
    }
    if (hudPointerInside(pointer, panel)) {
        state.pointerOverUi = 1;
    }
}

} // namespace vendrel::systems::hud
