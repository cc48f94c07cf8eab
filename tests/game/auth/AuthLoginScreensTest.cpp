/*
 * Drives the login and registration screens through the real flow controller one frame at a time,
 * then checks the focus flags, the typed fields, the requests the recording client received and
 * the vertices each layer emitted. Every draw first clears all four layers, so any vertex
 * comparison covers a single frame. Clicks are given in panel design units and turned into window
 * pixels by pointerAt, using the panel laid out for height 450 (login) or 560 (registration).
 * Within a test, state, client and store carry over between draws, so a test can chain clicks,
 * keystrokes and server replies in order.
 */
#include "game/auth/AuthLoginScreens.h"

#include "engine/systems/UiTextLayout.h"
#include "game/auth/AuthWidgets.h"
#include "engine/systems/hud/HudText.h"
#include "game/auth/AuthScreenWidgets.h"
#include "game/auth/LanguageSelector.h"
#include "tests/game/auth/AuthScreenFlowSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace vendrel;
using namespace vendrel::systems::hud::auth;
using quoravel::auth::AuthScreen;
using platform::InputState;
namespace i18n = quoravel::i18n;

class AuthLoginScreensTest : public test::AuthScreenFixture {
protected:
    // Both frames are worked out once, when the fixture is built, from throwaway layers, so the
    // click helpers can convert design coordinates without drawing anything first.
    const AuthPanelFrame login = panelFor(450.0f);
    const AuthPanelFrame registration = panelFor(560.0f);

    void drawLogin(const InputState& input, bool clicked)
    {
        // The draw calls append to each layer's vertices, so without this clear a vertex
        // comparison would mix in quads from earlier frames.
        clearLayers();
        drawLoginScreen(uiLayer, logoTextLayer, backgroundLayer, backgroundVfx, state, controller, input, clicked,
                        0.25f, kW, kH);
    }
    void drawRegister(const InputState& input, bool clicked)
    {
        clearLayers();
        drawRegisterScreen(uiLayer, logoTextLayer, backgroundLayer, backgroundVfx, state, controller, input, clicked,
                           0.25f, kW, kH);
    }
    // The pointer position and the click arrive in the same frame, so focus and buttons react to
    // that single draw.
    void clickLogin(float dx, float dy) { drawLogin(pointerAt(login, dx, dy), true); }
    void clickRegister(float dx, float dy) { drawRegister(pointerAt(registration, dx, dy), true); }
    // There is no click here, so whichever field was focused beforehand receives the text or the
    // backspace.
    void typeLogin(const std::string& text, bool backspace = false)
    {
        InputState input;
        input.typedText = text;
        input.backspacePressed = backspace;
        drawLogin(input, false);
    }
};

// Each case removes the whole trailing multi-byte sequence. A run made only of continuation bytes
// is cleared completely, and a lead byte with nothing after it counts as one character.
TEST(AuthUtf8Backspace, RemovesTheWholeLastCharacter)
{
    struct Case {
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"", ""},
        {"abc", "ab"},
        {"a\xC4\x91", "a"},            // a + đ (two bytes)
        {"\xE1\xBB\x87", ""},          // ệ (three bytes)
        {"x\xF0\x9F\x98\x80", "x"},    // four-byte emoji
        {"\x80\x80\x80", ""},          // continuation bytes only
        {"ab\xC4", "ab"},              // a dangling lead byte is one character
    };
    for (const Case& c : cases) {
        std::string text = c.before;
        // Works on a copy so the original stays available for the failure message.
        removeLastUtf8Character(text);
        EXPECT_EQ(text, c.after) << c.before;
    }
}

TEST_F(AuthLoginScreensTest, OneClickMovesFocusAndEmptySpaceClearsIt)
{
    // At x 100 in design units, y 90 falls inside the username field and y 160 inside the password
    // field.
    clickLogin(100.0f, 90.0f);
    EXPECT_TRUE(state.usernameFocused);
    EXPECT_FALSE(state.passwordFocused);
    clickLogin(100.0f, 160.0f);
    EXPECT_FALSE(state.usernameFocused);
    EXPECT_TRUE(state.passwordFocused);
    // Field edges are inside.
    clickLogin(24.0f, 72.0f);
    EXPECT_TRUE(state.usernameFocused);
    clickLogin(356.0f, 190.0f);
    EXPECT_TRUE(state.passwordFocused);
    EXPECT_FALSE(state.usernameFocused);
    // x 10 is left of the fields' edge at x 24, so this click hits empty space and clears both
    // flags.
    clickLogin(10.0f, 130.0f);
    EXPECT_FALSE(state.usernameFocused);
    EXPECT_FALSE(state.passwordFocused);
    // Without a click the focus stays wherever the pointer is.
    state.usernameFocused = true;
    // The pointer is over the password field, but with no click the username keeps its focus.
    drawLogin(pointerAt(login, 100.0f, 160.0f), false);
    EXPECT_TRUE(state.usernameFocused);
}

TEST_F(AuthLoginScreensTest, TypingGoesIntoTheFocusedFieldOnly)
{
    state.usernameFocused = true;
    // Text typed in separate frames is appended in order.
    typeLogin("ng");
    typeLogin("\xE1\xBB\x87");           // ệ
    EXPECT_EQ(state.username, "ng\xE1\xBB\x87");
    EXPECT_TRUE(state.password.empty());
    typeLogin("", true);
    EXPECT_EQ(state.username, "ng");
    // The username stays "ng", so the typed text is appended before the backspace removes one
    // character.
    typeLogin("\xC4\x91", true);          // typed then erased within one frame
    EXPECT_EQ(state.username, "ng");
    typeLogin("", true);
    typeLogin("", true);
    typeLogin("", true);                  // nothing left to erase
    // Backspace on an already empty field leaves it empty.
    EXPECT_EQ(state.username, "");

    // A click into the password field and typing in the same frame types into the password.
    InputState input = pointerAt(login, 100.0f, 160.0f);
    input.typedText = "pw";
    // The text lands in the password, so the click's focus change takes effect before typed text
    // is routed.
    drawLogin(input, true);
    EXPECT_EQ(state.password, "pw");
    EXPECT_EQ(state.username, "");
}

TEST_F(AuthLoginScreensTest, TabSwapsTheTwoLoginFields)
{
    state.usernameFocused = true;
    InputState tab;
    tab.tabPressed = true;
    drawLogin(tab, false);
    EXPECT_FALSE(state.usernameFocused);
    EXPECT_TRUE(state.passwordFocused);
    drawLogin(tab, false);
    EXPECT_TRUE(state.usernameFocused);
    EXPECT_FALSE(state.passwordFocused);
    InputState shiftTab;
    shiftTab.shiftTabPressed = true;
    // With only two fields, Shift+Tab from the username also goes to the password.
    drawLogin(shiftTab, false);
    EXPECT_TRUE(state.passwordFocused);

    state.usernameFocused = state.passwordFocused = false;
    drawLogin(tab, false);
    // Tab only moves focus that already exists; it never focuses a field when none is focused.
    EXPECT_FALSE(state.usernameFocused || state.passwordFocused);
}

TEST_F(AuthLoginScreensTest, RegistrationFocusCyclesThroughFourFields)
{
    struct Case {
        int focused; // 0 username, 1 password, 2 confirmation, 3 e-mail
        bool tab;
        bool shiftTab;
        int expected;
    };
    // Tab moves to the next index modulo 4 and Shift+Tab to the previous one, so 3 wraps to 0 and
    // 0 wraps back to 3.
    const Case cases[] = {
        {0, true, false, 1}, {1, true, false, 2}, {2, true, false, 3}, {3, true, false, 0},
        {0, false, true, 3}, {2, false, true, 1}, {1, true, true, 0},  // Shift+Tab wins
    };
    for (const Case& c : cases) {
        // Pointers into the state, indexed the same way as Case::focused, so each case can set up
        // exactly one focused field.
        bool* flags[] = {&state.usernameFocused, &state.passwordFocused, &state.confirmFocused, &state.emailFocused};
        for (bool* f : flags) {
            *f = false;
        }
        *flags[c.focused] = true;
        InputState input;
        input.tabPressed = c.tab;
        input.shiftTabPressed = c.shiftTab;
        drawRegister(input, false);
        for (int i = 0; i < 4; ++i) {
            // After each frame exactly one flag is set, and it is the expected one.
            EXPECT_EQ(*flags[i], i == c.expected) << c.focused << " -> " << i;
        }
    }
}

// A password and a string of literal stars should produce identical glyph layouts: the same vertex
// count and the same x positions. That shows one '*' is drawn per byte, so a two-byte sequence
// shows two stars.
TEST_F(AuthLoginScreensTest, PasswordFieldsShowOneStarPerByte)
{
    struct Case {
        std::string password;
        std::string stars;
    };
    const Case cases[] = {{"abcde", "*****"}, {"\xC4\x91", "**"}, {"", ""}};
    for (const Case& c : cases) {
        state.password = c.password;
        drawLogin(InputState{}, false);
        const auto shown = uiLayer.vertices;
        state.password = c.stars;
        drawLogin(InputState{}, false);
        ASSERT_EQ(shown.size(), uiLayer.vertices.size()) << c.password;
        for (size_t i = 0; i < shown.size(); ++i) {
            ASSERT_EQ(shown[i].position.x, uiLayer.vertices[i].position.x) << c.password;
        }
    }
    // The registration confirmation is masked too; the e-mail is not.
    state.confirmPassword = "xy";
    drawRegister(InputState{}, false);
    const auto masked = uiLayer.vertices;
    state.confirmPassword = "**";
    drawRegister(InputState{}, false);
    ASSERT_EQ(masked.size(), uiLayer.vertices.size());
    // For the confirmation field only the last vertex's x position is compared.
    EXPECT_EQ(masked.back().position.x, uiLayer.vertices.back().position.x);
    state.email = "xy";
    drawRegister(InputState{}, false);
    const auto plain = uiLayer.vertices;
    state.email = "**";
    drawRegister(InputState{}, false);
    // For the e-mail, "xy" and "**" give different layouts, which shows the e-mail text is drawn
    // as typed.
    bool differs = plain.size() != uiLayer.vertices.size();
    for (size_t i = 0; !differs && i < plain.size(); ++i) {
        differs = plain[i].position.x != uiLayer.vertices[i].position.x;
    }
    EXPECT_TRUE(differs);
}

TEST_F(AuthLoginScreensTest, EnterSubmitsOnlyFromThePasswordField)
{
    state.username = "alice";
    state.password = "secret";
    InputState enter;
    enter.enterPressed = true;
    state.usernameFocused = true;
    // With the username focused, Enter sends nothing.
    drawLogin(enter, false);
    EXPECT_TRUE(client.loginRequests.empty());
    state.usernameFocused = false;
    state.passwordFocused = true;
    drawLogin(enter, false);
    ASSERT_EQ(client.loginRequests.size(), 1u);
    // The recording client joins the two fields with '|', and the controller marks the request as
    // pending.
    EXPECT_EQ(client.loginRequests[0], "alice|secret");
    EXPECT_TRUE(state.requestPending);

    // Enter never submits the registration form.
    state.requestPending = false;
    state.screen = AuthScreen::Register;
    state.confirmPassword = "secret";
    // Each of the four fields is focused in turn and Enter is pressed while it has focus.
    for (bool* f : {&state.usernameFocused, &state.passwordFocused, &state.confirmFocused, &state.emailFocused}) {
        *f = true;
        drawRegister(enter, false);
        *f = false;
    }
    EXPECT_TRUE(client.registerRequests.empty());
}

TEST_F(AuthLoginScreensTest, SubmitButtonWaitsForThePendingReply)
{
    state.username = "alice";
    state.password = "secret";
    // Design point (190, 268) is the login submit button. The second click and the Enter that
    // follows are both ignored while the first request is pending.
    clickLogin(190.0f, 268.0f);
    ASSERT_EQ(client.loginRequests.size(), 1u);
    clickLogin(190.0f, 268.0f);
    InputState enter;
    enter.enterPressed = true;
    state.passwordFocused = true;
    drawLogin(enter, false);
    EXPECT_EQ(client.loginRequests.size(), 1u);

    // A failed reply, passed through the controller, clears the pending flag, so the button works
    // again.
    client.onLoginResponse(false, 0, 0, {}, quoravel::shared::AuthErrorCode::WrongUsernameOrPassword);
    EXPECT_FALSE(state.requestPending);
    clickLogin(190.0f, 268.0f);
    EXPECT_EQ(client.loginRequests.size(), 2u);
    // Hovering without a click does nothing.
    state.requestPending = false;
    drawLogin(pointerAt(login, 190.0f, 268.0f), false);
    EXPECT_EQ(client.loginRequests.size(), 2u);
}

TEST_F(AuthLoginScreensTest, RegisterButtonSubmitsTheFourFields)
{
    state.screen = AuthScreen::Register;
    state.username = "Bob";
    state.password = "pw1";
    state.confirmPassword = "pw1";
    state.email = "b@x.io";
    clickRegister(190.0f, 376.0f);
    ASSERT_EQ(client.registerRequests.size(), 1u);
    // The recorded username is "bob" although "Bob" was typed, so the controller lowercases it
    // before sending.
    EXPECT_EQ(client.registerRequests[0], "bob|pw1|b@x.io");
    clickRegister(190.0f, 376.0f);
    EXPECT_EQ(client.registerRequests.size(), 1u); // pending
}

TEST_F(AuthLoginScreensTest, RememberMeToggledByBoxOrLabel)
{
    // The label width is measured in pixels at the panel's scale and divided back into design
    // units. The clickable area is then taken to end 24 design units plus the label width plus 26
    // design units from the panel's left edge.
    const float labelWidth = systems::measureUiTextWidth(uiLayer.atlas, "Remember me", 18.0f * login.scale);
    const float right = 24.0f + (labelWidth / login.scale) + 26.0f;
    ASSERT_FALSE(state.rememberMe);
    clickLogin(30.0f, 215.0f);
    EXPECT_TRUE(state.rememberMe);
    // A click just inside the right end, at y 226, still toggles the box.
    clickLogin(right - 0.5f, 226.0f);
    EXPECT_FALSE(state.rememberMe);
    // The clicks 2 units past the right end and at y 230 are both outside the area, and hovering
    // without a click changes nothing, so the box stays unticked.
    clickLogin(right + 2.0f, 215.0f);
    clickLogin(30.0f, 230.0f);
    drawLogin(pointerAt(login, 30.0f, 215.0f), false);
    EXPECT_FALSE(state.rememberMe);

    // Unticked: only the frame in the unticked colour; ticked: frame and mark in the ticked colour. The
    // current language's pill is drawn in the same gold.
    const size_t languagePill = 1;
    drawLogin(InputState{}, false);
    EXPECT_EQ(test::quadsInColour(uiLayer.vertices, kAuthCheckboxCheckedColor), languagePill);
    EXPECT_EQ(test::quadsInColour(uiLayer.vertices, kAuthCheckboxUncheckedBorderColor), 3u); // with two fields
    state.rememberMe = true;
    drawLogin(InputState{}, false);
    // Ticking adds two quads in the ticked colour, the frame and the mark, on top of the language
    // pill.
    EXPECT_EQ(test::quadsInColour(uiLayer.vertices, kAuthCheckboxCheckedColor), 2u + languagePill);
}

TEST_F(AuthLoginScreensTest, LinksSwitchBetweenTheForms)
{
    // y 358 misses the link and y 351 hits it; on the registration panel the link back is clicked
    // at y 412.5.
    clickLogin(190.0f, 328.0f + 30.0f);
    EXPECT_EQ(state.screen, AuthScreen::Login);
    clickLogin(190.0f, 328.0f + 23.0f);
    EXPECT_EQ(state.screen, AuthScreen::Register);
    clickRegister(190.0f, 436.0f - 23.5f);
    EXPECT_EQ(state.screen, AuthScreen::Login);
}

TEST_F(AuthLoginScreensTest, StatusMessageHidesTheInfoMessage)
{
    state.infoMessage = "Registration successful! Please log in.";
    drawLogin(InputState{}, false);
    // Which message is drawn is read from the quad colours, because the info and error texts use
    // different colours.
    EXPECT_GT(test::quadsInColour(uiLayer.vertices, kAuthPanelInfoTextColor), 0u);
    EXPECT_EQ(test::quadsInColour(uiLayer.vertices, kAuthPanelErrorTextColor), 0u);
    state.statusMessage = "Incorrect username or password";
    drawLogin(InputState{}, false);
    EXPECT_EQ(test::quadsInColour(uiLayer.vertices, kAuthPanelInfoTextColor), 0u);
    EXPECT_GT(test::quadsInColour(uiLayer.vertices, kAuthPanelErrorTextColor), 0u);

    // The registration form shows neither.
    drawRegister(InputState{}, false);
    EXPECT_EQ(test::quadsInColour(uiLayer.vertices, kAuthPanelErrorTextColor), 0u);
}

TEST_F(AuthLoginScreensTest, FieldErrorsSitUnderTheirFields)
{
    state.confirmError = "Passwords do not match";
    drawRegister(InputState{}, false);
    // A separate reference layer draws the same error with drawOutlinedText at design point (24,
    // 264) and size 17. Its first quad in the error colour is then compared with the screen's
    // first quad in that colour.
    systems::UITextSystem reference;
    init(reference, 0);
    const float s = registration.scale;
    systems::hud::drawOutlinedText(reference, state.confirmError, registration.x + 24.0f * s,
                                   registration.y + (212.0f + 52.0f) * s, 17.0f * s, kAuthPanelErrorTextColor, kW,
                                   kH, 1.0f);
    size_t first = 0;
    while (first < uiLayer.vertices.size() &&
           !test::sameColour(uiLayer.vertices[first].color, kAuthPanelErrorTextColor)) {
        // Steps four vertices at a time, one quad each, and checks each quad's first corner.
        first += 4;
    }
    size_t refFirst = 0;
    while (!test::sameColour(reference.vertices[refFirst].color, kAuthPanelErrorTextColor)) {
        refFirst += 4;
    }
    ASSERT_LT(first, uiLayer.vertices.size());
    EXPECT_FLOAT_EQ(uiLayer.vertices[first].position.x, reference.vertices[refFirst].position.x);
    EXPECT_FLOAT_EQ(uiLayer.vertices[first].position.y, reference.vertices[refFirst].position.y);
}

TEST_F(AuthLoginScreensTest, LanguageButtonsSwitchTheTexts)
{
    // The status message is taken from the string table while English is active; after switching
    // to Vietnamese it keeps exactly the same text.
    state.statusMessage = i18n::get(i18n::StringKey{233});
    const std::string before = state.statusMessage;
    // "VI" pill: 46 design units right of "EN", both 40 x 26 centred on the panel at y 360.
    clickLogin(190.0f + 3.0f + 20.0f, 360.0f + 13.0f);
    EXPECT_EQ(i18n::getLanguage(), i18n::Language::Vietnamese);
    EXPECT_EQ(state.statusMessage, before);
    clickLogin(190.0f - 3.0f - 40.0f, 360.0f); // "EN", top-left corner
    EXPECT_EQ(i18n::getLanguage(), i18n::Language::English);
    // x 190 falls in the 6-unit gap between the pills, so the language does not change.
    clickLogin(190.0f, 373.0f); // the gap between them
    EXPECT_EQ(i18n::getLanguage(), i18n::Language::English);
    // On the registration panel the pills sit at y 468, and x 215 lands on VI.
    clickRegister(190.0f + 25.0f, 468.0f + 10.0f);
    EXPECT_EQ(i18n::getLanguage(), i18n::Language::Vietnamese);
}

TEST_F(AuthLoginScreensTest, PasswordNeverReachesTheLog)
{
    // The log is captured for the whole flow, from focusing the field through to submitting, and
    // is searched for the ASCII part of the password.
    test::LogCapture log;
    clickLogin(100.0f, 90.0f);
    typeLogin("carol");
    InputState tab;
    tab.tabPressed = true;
    drawLogin(tab, false);
    typeLogin("Hunter2\xC4\x91");
    InputState enter;
    enter.enterPressed = true;
    drawLogin(enter, false);
    ASSERT_EQ(client.loginRequests.size(), 1u);
    EXPECT_EQ(log.all().find("Hunter2"), std::string::npos);
    // Remember me was never ticked, so the submit stores no username.
    EXPECT_TRUE(store.remembered.empty());
}

TEST_F(AuthLoginScreensTest, ZeroSizedWindowStillHandlesInput)
{
    state.usernameFocused = true;
    InputState input;
    input.typedText = "z";
    clearLayers();
    // With a 0 by 0 window the typed text is still applied while nothing is drawn.
    drawLoginScreen(uiLayer, logoTextLayer, backgroundLayer, backgroundVfx, state, controller, input, false, 0.0f, 0,
                    0);
    EXPECT_EQ(state.username, "z");
    EXPECT_TRUE(uiLayer.vertices.empty());
}

} // namespace
