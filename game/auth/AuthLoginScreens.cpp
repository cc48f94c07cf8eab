/*
 * Draws the login and registration forms each frame and turns pointer and keyboard input into
 * controller calls. Each screen first draws the shared frame with its own panel height. It wraps
 * the result in an AuthScreenFrame, which converts design coordinates into screen positions and
 * sizes. Then it binds each text field to its string, focus flag and error message in state.
 * Submitting is blocked while state.requestPending is set. Screen switches and the Remember-me
 * toggle go through the controller. Only the login form shows the flow's status and info line.
 */
#include "game/auth/AuthLoginScreens.h"

#include "engine/systems/UiTextLayout.h"
#include "game/auth/AuthWidgets.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/HudText.h"
#include "game/auth/AuthScreenWidgets.h"
#include "game/auth/LanguageSelector.h"
#include "game/i18n/I18n.h"

namespace vendrel::systems::hud::auth {

namespace {

using quoravel::i18n::StringKey;
namespace i18n = quoravel::i18n;

// i18n keys for the forms' titles, labels, buttons and links.
constexpr StringKey kLoginTitleKey{211};
constexpr StringKey kRegisterTitleKey{212};
constexpr StringKey kUsernameKey{214};
constexpr StringKey kPasswordKey{215};
constexpr StringKey kConfirmPasswordKey{216};
constexpr StringKey kEmailKey{217};
constexpr StringKey kLoginButtonKey{218};
constexpr StringKey kRegisterButtonKey{219};
constexpr StringKey kToRegisterLinkKey{220};
constexpr StringKey kToLoginLinkKey{221};
constexpr StringKey kRememberMeKey{232};

// Panel heights in design units; every widget's design y must fit inside them. The lowest login
// item sits at 418 and the lowest register item at 468.
constexpr float kLoginPanelHeight = 450.0f;
constexpr float kRegisterPanelHeight = 560.0f;

bool drawSubmitButton(const AuthScreenFrame& frame, float designY, StringKey label)
{
    // Spans the field column and is 48 design units tall; returns whether the pointer is over it,
    // and the caller decides on the click.
    return drawAuthButton(frame.layer, frame.fieldX(), frame.y(designY), frame.fieldWidth(), frame.size(48.0f),
                          i18n::get(label), frame.size(22.0f), frame.input, frame.width, frame.height,
                          kAuthPanelPrimaryButtonColor, kAuthPanelPrimaryButtonHoverColor);
}

// Box, tick and label at design y 208; returns whether the pointer is over box or label.
bool drawRememberMeRow(const AuthScreenFrame& frame, bool ticked)
{
    const float x = frame.x(24.0f);
    const float y = frame.y(208.0f);
    const float b = frame.size(18.0f);
    const std::string label = i18n::get(kRememberMeKey);
    const float labelWidth = measureUiTextWidth(frame.layer.atlas, label, b);
    // The hit area covers the box, the gap and the label: at design size 18 the width is the
    // label's width plus 26 (an 18-unit box plus an 8-unit gap).
    const bool hovered = frame.pointerIn(x, y, labelWidth + frame.size(26.0f), b);
    UITextSystem& layer = frame.layer;
    // A border one pixel larger on each side, gold-toned when ticked and border-coloured when not.
    layer.drawRect(x - 1.0f, y - 1.0f, b + 2.0f, b + 2.0f,
                   ticked ? kAuthCheckboxCheckedColor : kAuthCheckboxUncheckedBorderColor, frame.width, frame.height,
                   1.0f, false, 6.0f);
    layer.drawRect(x, y, b, b, kChartPanelFill, frame.width, frame.height, 1.0f, true, 6.0f);
    if (ticked) {
        // A 4-unit inset on each side leaves an inner square of 18 - 8 = 10 design units.
        const float inset = frame.size(4.0f);
        layer.drawRect(x + inset, y + inset, b - 2.0f * inset, b - 2.0f * inset, kAuthCheckboxCheckedColor,
                       frame.width, frame.height, 1.0f, false, 6.0f);
    }
    // The label starts 8 units past the box, with its baseline at 0.85 of the box height so it
    // sits level with the box.
    drawOutlinedText(layer, label, x + b + frame.size(8.0f), y + 0.85f * b, b, hovered ? kChartGoldLeaf : kAuthWhite,
                     frame.width, frame.height, 1.0f);
    return hovered;
}

void drawLanguageButtons(const AuthScreenFrame& frame, float designY)
{
    // Centred on the panel's horizontal middle and scaled with the panel.
    drawLanguageSelector(frame.layer, frame.panel.x + frame.panel.width / 2.0f, frame.y(designY), frame.size(15.0f),
                         frame.panel.scale, frame.input, frame.width, frame.height, frame.clicked);
}

} // namespace

void drawLoginScreen(UITextSystem& uiLayer, UITextSystem& logoTextLayer, UITextSystem& backgroundLayer,
                     AuthLogoVfxLayer& backgroundVfx, quoravel::auth::AuthFlowState& state,
                     quoravel::auth::AuthFlowController& controller, const platform::InputState& input, bool clicked,
                     float time, uint32_t width, uint32_t height)
{
    const AuthScreenFrame frame{uiLayer, input, clicked, time, width, height,
                                drawAuthSharedFrame(uiLayer, logoTextLayer, backgroundLayer, backgroundVfx,
                                                    kLoginPanelHeight, time, width, height)};
    drawAuthPanelTextCentred(frame, i18n::get(kLoginTitleKey), 40.0f, 30.0f, kAuthWhite);

    // Only the two login fields take part in focus cycling, listed in their on-screen order.
    bool* const focusOrder[] = {&state.usernameFocused, &state.passwordFocused};
    cycleAuthFieldFocus(focusOrder, input);
    // Design y 72 and 142 place the two fields; the last flag is set only for the password field.
    handleAuthField(frame, {&state.username, &state.usernameFocused, &state.usernameError, kUsernameKey, 72.0f, false});
    handleAuthField(frame, {&state.password, &state.passwordFocused, &state.passwordError, kPasswordKey, 142.0f, true});
    // Enter submits only while the password field has focus.
    const bool enterSubmit = state.passwordFocused && input.enterPressed;

    // The row is drawn every frame, and a click while it is hovered flips the flag.
    if (drawRememberMeRow(frame, state.rememberMe) && clicked) {
        controller.toggleRememberMe();
    }

    const bool buttonHovered = drawSubmitButton(frame, 244.0f, kLoginButtonKey);
    // requestPending blocks both the click and the Enter path, so a held Enter does not resend
    // while a reply is outstanding.
    if (!state.requestPending && ((clicked && buttonHovered) || enterSubmit)) {
        controller.submitLogin();
    }

    // The link's text is placed at design y 328 and size 18.
    if (drawAuthPanelLink(frame, i18n::get(kToRegisterLinkKey), 328.0f, 18.0f) && clicked) {
        controller.switchToRegisterScreen();
    }

    drawLanguageButtons(frame, 360.0f);

    // The status line takes priority: after a registration the info note shows, but a later
    // submitLogin clears it before any failure text is set.
    if (!state.statusMessage.empty()) {
        drawAuthPanelTextCentred(frame, state.statusMessage, 418.0f, 17.0f, kAuthPanelErrorTextColor);
    } else if (!state.infoMessage.empty()) {
        drawAuthPanelTextCentred(frame, state.infoMessage, 418.0f, 17.0f, kAuthPanelInfoTextColor);
    }
}

void drawRegisterScreen(UITextSystem& uiLayer, UITextSystem& logoTextLayer, UITextSystem& backgroundLayer,
                        AuthLogoVfxLayer& backgroundVfx, quoravel::auth::AuthFlowState& state,
                        quoravel::auth::AuthFlowController& controller, const platform::InputState& input,
                        bool clicked, float time, uint32_t width, uint32_t height)
{
    const AuthScreenFrame frame{uiLayer, input, clicked, time, width, height,
                                drawAuthSharedFrame(uiLayer, logoTextLayer, backgroundLayer, backgroundVfx,
                                                    kRegisterPanelHeight, time, width, height)};
    drawAuthPanelTextCentred(frame, i18n::get(kRegisterTitleKey), 40.0f, 30.0f, kAuthWhite);

    // The four fields cycle focus in the same order as they are laid out below.
    bool* const focusOrder[] = {&state.usernameFocused, &state.passwordFocused, &state.confirmFocused,
                                &state.emailFocused};
    cycleAuthFieldFocus(focusOrder, input);
    // The fields are spaced 70 design units apart, from 72 to 282, and only the two password
    // fields set the last flag.
    const AuthFieldBinding fields[] = {
        {&state.username, &state.usernameFocused, &state.usernameError, kUsernameKey, 72.0f, false},
        {&state.password, &state.passwordFocused, &state.passwordError, kPasswordKey, 142.0f, true},
        {&state.confirmPassword, &state.confirmFocused, &state.confirmError, kConfirmPasswordKey, 212.0f, true},
        {&state.email, &state.emailFocused, &state.emailError, kEmailKey, 282.0f, false},
    };
    for (const AuthFieldBinding& field : fields) {
        handleAuthField(frame, field);
    }

    const bool buttonHovered = drawSubmitButton(frame, 352.0f, kRegisterButtonKey);
    // Registration submits only on a click; unlike the login form, Enter does not submit here.
    if (!state.requestPending && buttonHovered && clicked) {
        controller.submitRegister();
    }

    if (drawAuthPanelLink(frame, i18n::get(kToLoginLinkKey), 436.0f, 18.0f) && clicked) {
        controller.switchToLoginScreen();
    }

    // This form has no status line. Registration refusals land in usernameError, which is bound to
    // the username field above.
    drawLanguageButtons(frame, 468.0f);
}

} // namespace vendrel::systems::hud::auth
