/*
 * Draws the server selection screen each frame on top of the shared scenery and panel. The
 * geometry returned by drawAuthSharedFrame feeds an AuthScreenFrame. The title, one row per entry
 * of state.servers, the enter button, the language selector and any status message are then drawn
 * in that order. Rows and the button pass clicks to the controller through selectServer and
 * confirmServerSelection rather than writing the flow state. Each row reads the selected id back
 * from the state to choose its highlight.
 */
#include "game/auth/AuthServerSelectScreen.h"

#include "engine/systems/UiTextLayout.h"
#include "game/auth/AuthWidgets.h"
#include "engine/systems/hud/HudText.h"
#include "game/auth/AuthScreenWidgets.h"
#include "game/auth/LanguageSelector.h"
#include "game/i18n/I18n.h"

namespace vendrel::systems::hud::auth {

namespace {

using quoravel::i18n::StringKey;
namespace i18n = quoravel::i18n;

constexpr StringKey kTitleKey{213};
constexpr StringKey kEnterServerKey{222};
constexpr StringKey kOnlineKey{223};
constexpr StringKey kOfflineKey{224};

// Design height of the panel. The button, language selector and status text are placed by offsets
// up from its bottom edge.
constexpr float kPanelHeight = 380.0f;
constexpr float kFirstRowY = 64.0f;
// Rows are 10 design units apart (pitch 54 minus height 44). Row i starts at 64 + 54·i, so row 2
// starts at 172.
constexpr float kRowPitch = 54.0f;
constexpr float kRowHeight = 44.0f;

void drawServerRow(const AuthScreenFrame& frame, const quoravel::auth::AuthServerListing& server, float designY,
                   quoravel::auth::AuthFlowState& state, quoravel::auth::AuthFlowController& controller)
{
    // The highlight compares with the choice as it was before this row's click.
    const uint32_t chosen = state.selectedServerId;
    const float x = frame.x(24.0f);
    const float y = frame.y(designY);
    const float w = frame.fieldWidth();
    const float h = frame.size(kRowHeight);
    // selectServer runs during the draw, so the clicked row keeps the earlier highlight this
    // frame. Rows drawn later read the choice as the controller left it.
    if (frame.clicked && frame.pointerIn(x, y, w, h)) {
        controller.selectServer(server.id);
    }
    const core::Vec3& status = server.online ? kServerOnlineDotColor : kServerOfflineDotColor;
    UITextSystem& layer = frame.layer;
    layer.drawRect(x, y, w, h, server.id == chosen ? kServerRowSelectedColor : kServerRowUnselectedColor, frame.width,
                   frame.height, 1.0f, true, 6.0f);
    // The status dot is 10 units square, 12 in from the left edge, and sits 17 units down (22 -
    // 5), which centres it on the 44-unit row.
    layer.drawRect(x + frame.size(12.0f), y + frame.size(22.0f - 5.0f), frame.size(10.0f), frame.size(10.0f), status,
                   frame.width, frame.height, 1.0f, false, 6.0f);

    const float textSize = frame.size(17.0f);
    // The baseline is at 65% of the row height, 28.6 design units into a 44-unit row.
    const float baseline = y + 0.65f * h;
    drawOutlinedText(layer, server.name, x + frame.size(30.0f), baseline, textSize, kAuthWhite, frame.width,
                     frame.height, 1.0f);
    const char* word = i18n::get(server.online ? kOnlineKey : kOfflineKey);
    const float wordWidth = measureUiTextWidth(layer.atlas, word, textSize);
    // The status word is right-aligned 12 units in from the row's right edge and uses the dot's
    // colour.
    drawOutlinedText(layer, word, x + w - frame.size(12.0f) - wordWidth, baseline, textSize, status, frame.width,
                     frame.height, 1.0f);
}

} // namespace

void drawServerSelectScreen(UITextSystem& uiLayer, UITextSystem& logoTextLayer, UITextSystem& backgroundLayer,
                            AuthLogoVfxLayer& backgroundVfx, quoravel::auth::AuthFlowState& state,
                            quoravel::auth::AuthFlowController& controller, const platform::InputState& input,
                            bool clicked, float time, uint32_t width, uint32_t height)
{
    // drawAuthSharedFrame runs first. It draws the background and panel and returns the geometry
    // that every later position is scaled from.
    const AuthScreenFrame frame{uiLayer, input, clicked, time, width, height,
                                drawAuthSharedFrame(uiLayer, logoTextLayer, backgroundLayer, backgroundVfx,
                                                    kPanelHeight, time, width, height)};
    drawAuthPanelTextCentred(frame, i18n::get(kTitleKey), 40.0f, 24.0f, kAuthWhite);

    // Indexed: a selection callback cannot change the list, but the row reads stay valid regardless.
    for (size_t i = 0; i < state.servers.size(); ++i) {
        drawServerRow(frame, state.servers[i], kFirstRowY + kRowPitch * static_cast<float>(i), state, controller);
    }

    const bool buttonHovered =
        drawAuthButton(uiLayer, frame.x(24.0f), frame.y(kPanelHeight - 106.0f), frame.fieldWidth(), frame.size(42.0f),
                       i18n::get(kEnterServerKey), frame.size(18.0f), input, width, height,
                       kAuthPanelPrimaryButtonColor, kAuthPanelPrimaryButtonHoverColor);
    // The button reports only hover; the press comes from `clicked`, so confirmation fires once
    // per press.
    if (clicked && buttonHovered) {
        controller.confirmServerSelection();
    }

    drawLanguageSelector(uiLayer, frame.panel.x + frame.panel.width / 2.0f, frame.y(kPanelHeight - 50.0f),
                         frame.size(15.0f), frame.panel.scale, input, width, height, clicked);

    if (!state.statusMessage.empty()) {
        // The status text sits 120 units above the panel bottom, 14 above the button's top. It is
        // drawn in the error colour whatever the message says.
        drawAuthPanelTextCentred(frame, state.statusMessage, kPanelHeight - 120.0f, 15.0f, kAuthPanelErrorTextColor);
    }
}

} // namespace vendrel::systems::hud::auth
