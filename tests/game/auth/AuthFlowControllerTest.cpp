/*
 * Tests the login flow: AuthFlowController reads and writes one AuthFlowState, reaches the server
 * through an IAuthNetworkClient and keeps the remembered name in an IRememberedLoginStore.
 * ScriptedAuthClient runs queued replies only inside poll(), so a test submits, queues a reply,
 * then calls update(), which must poll for the reply's callback to run. Sends, connect calls and
 * store writes are recorded for the checks. Expected messages are looked up with text() in the
 * current language, so the fixture pins English and restores the earlier language afterwards.
 */
#include "game/auth/AuthFlowController.h"

#include "game/i18n/I18n.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace vendrel::quoravel::auth {
namespace {

using i18n::StringKey;
using shared::AuthErrorCode;
using shared::SavedLoginLocation;
using test::LogCapture;

} // namespace

// gtest finds PrintTo by argument-dependent lookup in AuthScreen's own namespace, so it sits in
// auth itself and not in the anonymous namespace. Values outside 0 to 4 print as "AuthScreen?"
// with the raw number.
void PrintTo(AuthScreen screen, std::ostream* out) {
    // Indexed by the underlying value, so this order has to follow AuthScreen's declaration order.
    static const char* const names[] = {"Login", "Register", "ServerSelect", "Connecting", "InGame"};
    const int value = int(screen);
    *out << (value >= 0 && value < 5 ? names[value] : "AuthScreen?") << " (" << value << ")";
}

namespace {

// The lookup uses the language current at the call, so an expectation built before a language
// switch keeps the old language's text.
std::string text(int key) {
    return i18n::get(StringKey{key});
}

// Stands in for the login server connection. Replies are scripted ahead and delivered inside the next
// poll(), as the real client delivers them; sends are recorded.
class ScriptedAuthClient final : public IAuthNetworkClient {
public:
    // One recorded send; a login records an empty email.
    struct Sent {
        std::string kind;  // "login" or "register"
        std::string username;
        std::string password;
        std::string email;
    };

    void connectToAuthServer() override { ++connectCalls; }
    // The script is moved out before running, so a step that queues more work puts it into the
    // next poll rather than this one. Steps run in the order they were queued, which the
    // reply-before-drop test relies on.
    void poll() override {
        auto due = std::move(script);
        script.clear();
        for (auto& step : due) step();
    }
    // A plain flag: tests set it directly, and queueDisconnect clears it from inside a poll.
    bool isConnected() const override { return connected; }
    void sendRegisterRequest(const std::string& username, const std::string& password,
                             const std::string& email) override {
        sent.push_back({"register", username, password, email});
    }
    void sendLoginRequest(const std::string& username, const std::string& password) override {
        sent.push_back({"login", username, password, ""});
    }
    void sendServerListRequest() override { ++serverListRequests; }

    // The code is cast to AuthErrorCode without a range check, so values such as 7 or 255 reach
    // the controller as they are. A default location is value-initialised, so its town is 0,
    // unlike a new state's 5. The fixed 0x1111 argument is checked by no test.
    void queueLoginReply(bool ok, uint64_t session = 0, SavedLoginLocation location = {},
                         uint8_t code = 0) {
        // Captures by copy, so the reply does not depend on the caller's arguments living until
        // the poll. If the controller never set onLoginResponse, the reply is dropped without a
        // trace.
        script.push_back([=, this] {
            if (onLoginResponse) onLoginResponse(ok, 0x1111, session, location, AuthErrorCode(code));
        });
    }
    void queueRegisterReply(bool ok, uint8_t code = 0) {
        script.push_back([=, this] {
            if (onRegisterResponse) onRegisterResponse(ok, 0x2222, AuthErrorCode(code));
        });
    }
    void queueServerList(std::vector<AuthServerListing> servers) {
        script.push_back([=, this] {
            if (onServerListResponse) onServerListResponse(servers);
        });
    }
    // Only clears the flag, at its place in the script, so a reply queued before it is still
    // delivered first.
    void queueDisconnect() {
        script.push_back([this] { connected = false; });
    }

    // Starts down; startConnected and the tests raise it.
    bool connected = false;
    // Counts connectToAuthServer calls, one from initialize plus one for each submission made
    // while disconnected.
    int connectCalls = 0;
    int serverListRequests = 0;
    std::vector<Sent> sent;
    std::vector<std::function<void()>> script;
};

// Keeps the remembered name in memory: saved lists every save in order, and clears counts every
// clear.
class InMemoryLoginStore final : public IRememberedLoginStore {
public:
    std::string loadRememberedUsername() override { return remembered; }
    void saveRememberedUsername(const std::string& username) override {
        remembered = username;
        saved.push_back(username);
    }
    void clearRememberedUsername() override {
        remembered.clear();
        ++clears;
    }

    std::string remembered;
    std::vector<std::string> saved;
    int clears = 0;
};

class AuthFlowTest : public ::testing::Test {
protected:
    // Pins English so text() and the controller's messages come from the same table.
    void SetUp() override {
        previousLanguage = i18n::getLanguage();
        i18n::setLanguage(i18n::Language::English);
    }
    void TearDown() override { i18n::setLanguage(previousLanguage); }

    // Ready to submit: initialised, connected, valid login fields.
    void startConnected() {
        controller.initialize();
        client.connected = true;
        state.username = "Player";
        state.password = "secret";
    }
    // Only fills the fields and the screen; nothing is submitted.
    void fillRegistration(std::string username, std::string password, std::string confirm,
                          std::string email) {
        state.screen = AuthScreen::Register;
        state.username = std::move(username);
        state.password = std::move(password);
        state.confirmPassword = std::move(confirm);
        state.email = std::move(email);
    }
    // Each update adds dt to the controller's clocks, so 30 frames of 0.1 s stand for 3 s.
    void runFrames(int frames, float dt) {
        for (int i = 0; i < frames; ++i) controller.update(dt);
    }
    // The session value 42 set here is what later tests expect to survive replies that are
    // ignored.
    void loginSuccessfully() {
        startConnected();
        controller.submitLogin();
        client.queueLoginReply(true, 42);
        controller.update(0.016f);
        // ASSERT inside a helper only ends this helper, not the test that calls it.
        ASSERT_EQ(state.screen, AuthScreen::ServerSelect);
    }
    // True only when all six message fields are empty.
    bool noMessages() const {
        return state.statusMessage.empty() && state.infoMessage.empty() && state.usernameError.empty() &&
               state.passwordError.empty() && state.confirmError.empty() && state.emailError.empty();
    }
    void setAllMessages() {
        state.statusMessage = state.infoMessage = state.usernameError = "x";
        state.passwordError = state.confirmError = state.emailError = "x";
    }

    i18n::Language previousLanguage = i18n::Language::English;
    AuthFlowState state;
    ScriptedAuthClient client;
    InMemoryLoginStore store;
    // Declared after state, client and store, so all three exist when the controller is built with
    // references to them.
    AuthFlowController controller{state, client, store};
};

TEST_F(AuthFlowTest, NewStateStartsOnLoginWithTheDefaultTownAndNothingChosen) {
    EXPECT_EQ(state.screen, AuthScreen::Login);
    EXPECT_EQ(state.savedLocation.town, 5);
    EXPECT_EQ(state.savedLocation.hasPosition, 0);
    EXPECT_EQ(state.selectedServerId, 0u);
    EXPECT_FALSE(state.rememberMe);
    EXPECT_FALSE(state.requestPending);
    EXPECT_EQ(state.sessionValue, 0u);
    EXPECT_EQ(state.connectingSeconds, 0.0f);
}

TEST_F(AuthFlowTest, InitializeFillsTheRememberedUsernameAndConnects) {
    store.remembered = "Tuan";
    controller.initialize();
    EXPECT_EQ(state.username, "Tuan");
    EXPECT_TRUE(state.rememberMe);
    EXPECT_EQ(client.connectCalls, 1);
    EXPECT_TRUE(client.onLoginResponse && client.onRegisterResponse && client.onServerListResponse);
}

TEST_F(AuthFlowTest, InitializeWithoutARememberedUsernameLeavesTheFormEmpty) {
    controller.initialize();
    EXPECT_EQ(state.username, "");
    EXPECT_FALSE(state.rememberMe);
    EXPECT_EQ(client.connectCalls, 1);
}

// The limit is in bytes, not letters: 3 to 31 bytes pass, so 15 two-byte letters (30 bytes) pass
// and 16 (32 bytes) fail.
TEST_F(AuthFlowTest, UsernameLengthIsCountedInBytes) {
    const std::string twoByteLetter = "\xC4\x91";  // U+0111, two bytes
    std::string sixteenLetters, fifteenLetters;
    for (int i = 0; i < 16; ++i) sixteenLetters += twoByteLetter;
    for (int i = 0; i < 15; ++i) fifteenLetters += twoByteLetter;
    struct Case {
        std::string username;
        bool accepted;
    } cases[] = {
        {"", false},
        {"ab", false},
        {"abc", true},
        {std::string(31, 'a'), true},
        {std::string(32, 'a'), false},
        {fifteenLetters, true},   // 30 bytes
        {sixteenLetters, false},  // 32 bytes
    };
    // Each case builds its own state, client and controller, so a request left pending by an
    // accepted case cannot block the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.username.size());
        EXPECT_EQ(isValidUsernameLength(c.username), c.accepted);
        AuthFlowState fresh;
        ScriptedAuthClient freshClient;
        freshClient.connected = true;
        AuthFlowController flow(fresh, freshClient, store);
        fresh.username = c.username;
        fresh.password = "secret";
        flow.submitLogin();
        EXPECT_EQ(fresh.usernameError, c.accepted ? "" : text(226));
        EXPECT_EQ(freshClient.sent.size(), c.accepted ? 1u : 0u);
        EXPECT_EQ(fresh.requestPending, c.accepted);
    }
}

TEST_F(AuthFlowTest, PasswordLengthIsThreeToSixtyThreeBytes) {
    struct Case {
        size_t length;
        bool accepted;
    } cases[] = {{0, false}, {2, false}, {3, true}, {63, true}, {64, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(isValidPasswordLength(std::string(c.length, 'p')), c.accepted);
        AuthFlowState fresh;
        ScriptedAuthClient freshClient;
        freshClient.connected = true;
        AuthFlowController flow(fresh, freshClient, store);
        fresh.username = "player";
        fresh.password = std::string(c.length, 'p');
        flow.submitLogin();
        EXPECT_EQ(fresh.passwordError, c.accepted ? "" : text(227));
        EXPECT_EQ(freshClient.sent.size(), c.accepted ? 1u : 0u);
    }
}

// Both fields break a rule, but the username is checked first and only its error shows; the old
// status line is cleared as well.
TEST_F(AuthFlowTest, OnlyTheFirstFailingLoginRuleReportsAndNothingIsSent) {
    startConnected();
    state.username = "ab";
    state.password = "p";
    state.statusMessage = "old";
    controller.submitLogin();
    EXPECT_EQ(state.usernameError, text(226));
    EXPECT_EQ(state.passwordError, "");
    EXPECT_EQ(state.statusMessage, "");
    EXPECT_FALSE(state.requestPending);
    EXPECT_TRUE(client.sent.empty());
}

// field is a pointer to the one message member expected to be set; a null pointer means the form
// passes and a register request goes out. The rules are checked in the order username, password,
// confirmation, email.
TEST_F(AuthFlowTest, RegistrationRulesReportTheFirstFailureOnly) {
    struct Case {
        const char* name;
        std::string username, password, confirm, email;
        std::string AuthFlowState::*field;  // the one message expected, or null for a send
        int key;
    } cases[] = {
        {"short username beats mismatch", "ab", "secret", "other", "bad", &AuthFlowState::usernameError, 226},
        {"short password beats mismatch", "player", "pw", "other", "bad", &AuthFlowState::passwordError, 227},
        {"mismatch beats bad email", "player", "secret", "Secret", "bad", &AuthFlowState::confirmError, 228},
        {"bad email", "player", "secret", "secret", "player@host", &AuthFlowState::emailError, 229},
        {"empty email passes", "player", "secret", "secret", "", nullptr, 0},
        {"full form passes", "player", "secret", "secret", "p@h.vn", nullptr, 0},
    };
    // All six message fields, so each case checks that nothing but the expected one holds text.
    std::string AuthFlowState::*messages[] = {&AuthFlowState::statusMessage, &AuthFlowState::infoMessage,
                                              &AuthFlowState::usernameError, &AuthFlowState::passwordError,
                                              &AuthFlowState::confirmError, &AuthFlowState::emailError};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AuthFlowState fresh;
        ScriptedAuthClient freshClient;
        freshClient.connected = true;
        AuthFlowController flow(fresh, freshClient, store);
        fresh.username = c.username;
        fresh.password = c.password;
        fresh.confirmPassword = c.confirm;
        fresh.email = c.email;
        // A stale info line shows that submitRegister clears every message before it checks the
        // rules.
        fresh.infoMessage = "stale";
        flow.submitRegister();
        for (auto message : messages) {
            EXPECT_EQ(fresh.*message, message == c.field ? text(c.key) : "");
        }
        EXPECT_EQ(freshClient.sent.size(), c.field ? 0u : 1u);
        EXPECT_EQ(fresh.requestPending, c.field == nullptr);
    }
}

// An empty email passes. Otherwise the first at sign must be neither the first nor the last byte,
// and a dot must follow it somewhere after.
TEST_F(AuthFlowTest, EmailNeedsAnInnerAtSignWithADotAfterIt) {
    struct Case {
        const char* email;
        bool accepted;
    } cases[] = {
        {"", true},
        {"a@b.c", true},
        {"a@.c", true},        // dot directly after the at sign
        {"a@b.", true},        // dot as last byte
        {"a@b@c.d", true},     // the first at sign counts
        {"a@bc", false},       // no dot at all
        {"a.b@c", false},      // dot only before the at sign
        {"@b.c", false},       // begins with the at sign
        {"abc.d@", false},     // ends with the at sign
        {"@", false},
        {"plain.text", false},
    };
    // The fixture's controller is reused; sent and requestPending are reset so every case starts
    // with nothing in flight.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email);
        EXPECT_EQ(isAcceptableEmail(c.email), c.accepted);
        fillRegistration("player", "secret", "secret", c.email);
        client.connected = true;
        client.sent.clear();
        state.requestPending = false;
        controller.submitRegister();
        EXPECT_EQ(state.emailError, c.accepted ? "" : text(229));
        EXPECT_EQ(client.sent.size(), c.accepted ? 1u : 0u);
    }
}

// Only A to Z are lowered; bytes of multi-byte letters pass through unchanged. The password and
// email go out exactly as typed, and the form keeps the typed username.
TEST_F(AuthFlowTest, UsernameIsSentWithSmallAsciiLettersButKeptAsTyped) {
    struct Case {
        std::string typed, sent;
    } cases[] = {
        {"PlAyEr", "player"},
        {"ABC_xyz-09", "abc_xyz-09"},
        {"\xC4\x90\xE1\xBB\xA8" "cAnh", "\xC4\x90\xE1\xBB\xA8" "canh"},  // "ĐỨcAnh": non-ASCII kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(lowerCaseAsciiLetters(c.typed), c.sent);
        client.connected = true;
        client.sent.clear();
        state.requestPending = false;
        state.username = c.typed;
        state.password = "PassWord";
        controller.submitLogin();
        fillRegistration(c.typed, "PassWord", "PassWord", "Me@Mail.VN");
        controller.submitRegister();
        ASSERT_EQ(client.sent.size(), 2u);
        EXPECT_EQ(client.sent[0].kind, "login");
        EXPECT_EQ(client.sent[0].username, c.sent);
        EXPECT_EQ(client.sent[0].password, "PassWord");
        EXPECT_EQ(client.sent[1].kind, "register");
        EXPECT_EQ(client.sent[1].username, c.sent);
        EXPECT_EQ(client.sent[1].email, "Me@Mail.VN");
        EXPECT_EQ(state.username, c.typed);
    }
}

// The server gets "mixedcase", while the store keeps the typed "MixedCase".
TEST_F(AuthFlowTest, RememberedUsernameIsTheTypedForm) {
    startConnected();
    state.username = "MixedCase";
    state.rememberMe = true;
    controller.submitLogin();
    client.queueLoginReply(true);
    controller.update(0.016f);
    EXPECT_EQ(client.sent.at(0).username, "mixedcase");
    EXPECT_EQ(store.remembered, "MixedCase");
}

TEST_F(AuthFlowTest, SubmissionWhileConnectedGoesOutAtOnce) {
    startConnected();
    controller.submitLogin();
    EXPECT_TRUE(state.requestPending);
    EXPECT_FALSE(controller.hasQueuedSubmission());
    ASSERT_EQ(client.sent.size(), 1u);
    EXPECT_EQ(client.connectCalls, 1);  // only the one from initialize
}

// While disconnected, the submission is held, counts as pending and triggers a second connect
// call. Three seconds without a connection leave it waiting and show no message.
TEST_F(AuthFlowTest, QueuedSubmissionIsSentWhenTheConnectionOpensWithinTenSeconds) {
    startConnected();
    client.connected = false;
    controller.submitLogin();
    EXPECT_TRUE(state.requestPending);
    EXPECT_TRUE(controller.hasQueuedSubmission());
    EXPECT_EQ(client.connectCalls, 2);
    EXPECT_TRUE(client.sent.empty());

    // Thirty frames of 0.1 s are 3 s, well under the 10 s wait.
    runFrames(30, 0.1f);  // 3 s without a connection
    EXPECT_TRUE(client.sent.empty());
    EXPECT_TRUE(state.requestPending);
    EXPECT_EQ(state.statusMessage, "");

    // The held submission goes out on the first update that finds the connection up, and
    // requestPending stays set until a reply comes.
    client.connected = true;
    controller.update(0.1f);
    ASSERT_EQ(client.sent.size(), 1u);
    EXPECT_EQ(client.sent[0].kind, "login");
    EXPECT_FALSE(controller.hasQueuedSubmission());
    EXPECT_TRUE(state.requestPending);
}

// After 99 frames (9.9 s) the submission is still held; two more frames (10.1 s) cross the 10 s
// limit, which drops it, clears pending, shows text 237 and logs a warning.
TEST_F(AuthFlowTest, QueuedSubmissionIsDroppedAfterTenSecondsWithoutAConnection) {
    LogCapture log;
    startConnected();
    client.connected = false;
    controller.submitLogin();

    runFrames(99, 0.1f);  // just under 10 s
    EXPECT_TRUE(controller.hasQueuedSubmission());
    EXPECT_EQ(state.statusMessage, "");

    runFrames(2, 0.1f);
    EXPECT_FALSE(controller.hasQueuedSubmission());
    EXPECT_FALSE(state.requestPending);
    EXPECT_EQ(state.statusMessage, text(237));
    EXPECT_TRUE(log.hasWarn("AuthFlowController: "));

    // A connection that opens after the drop sends nothing.
    client.connected = true;
    runFrames(5, 0.1f);
    EXPECT_TRUE(client.sent.empty());
}

// The first submission waits 8 s, then the registration replaces it and its wait starts again.
// After 9 s more (17 s in all) the first one's limit has passed but the second's has not, so only
// the register request goes out.
TEST_F(AuthFlowTest, ASecondSubmissionReplacesTheQueuedOneAndRestartsItsWait) {
    startConnected();
    client.connected = false;
    controller.submitLogin();
    runFrames(80, 0.1f);  // 8 s
    fillRegistration("player", "secret", "secret", "");
    controller.submitRegister();
    runFrames(90, 0.1f);  // 9 s more: past the first submission's limit, within the second's
    EXPECT_TRUE(controller.hasQueuedSubmission());
    client.connected = true;
    controller.update(0.1f);
    ASSERT_EQ(client.sent.size(), 1u);
    EXPECT_EQ(client.sent[0].kind, "register");
}

// The NaN, negative and infinite frame times leave the submission held. A further 101 frames of
// 0.1 s (10.1 s) still end the wait, so none of the three spoils the clock.
TEST_F(AuthFlowTest, NonFiniteOrNegativeFrameTimesDoNotStallTheQueuedWait) {
    startConnected();
    client.connected = false;
    controller.submitLogin();
    controller.update(std::numeric_limits<float>::quiet_NaN());
    controller.update(-5.0f);
    controller.update(std::numeric_limits<float>::infinity());
    EXPECT_TRUE(controller.hasQueuedSubmission());
    runFrames(101, 0.1f);
    EXPECT_FALSE(controller.hasQueuedSubmission());
    EXPECT_EQ(state.statusMessage, text(237));
}

// A sent request with the connection up has no 10 s limit: 2 s pass with it still pending and no
// message. A drop ends it with text 237 and a warning, and reconnecting does not send it again.
TEST_F(AuthFlowTest, ALostConnectionGivesUpTheSentRequestWithoutResending) {
    LogCapture log;
    startConnected();
    controller.submitLogin();
    runFrames(20, 0.1f);
    EXPECT_TRUE(state.requestPending);  // no reply yet, connection up: keeps waiting
    EXPECT_EQ(state.statusMessage, "");

    client.queueDisconnect();
    controller.update(0.016f);
    EXPECT_FALSE(state.requestPending);
    EXPECT_EQ(state.statusMessage, text(237));
    EXPECT_TRUE(log.hasWarn("AuthFlowController: "));

    client.connected = true;
    runFrames(5, 0.1f);
    EXPECT_EQ(client.sent.size(), 1u);
}

// The refusal is queued before the drop, so the poll delivers it first and its text 233 stays
// rather than the drop's 237.
TEST_F(AuthFlowTest, AReplyDeliveredInTheSamePollAsTheDropIsHandledFirst) {
    startConnected();
    controller.submitLogin();
    client.queueLoginReply(false, 0, {}, 1);
    client.queueDisconnect();
    controller.update(0.016f);
    EXPECT_FALSE(state.requestPending);
    EXPECT_EQ(state.statusMessage, text(233));
}

// Code 1 maps to 233, code 2 to 234, and every other code, including 0, falls back to 235. Each
// refusal clears pending, so the reused controller sends the next case's login.
TEST_F(AuthFlowTest, LoginRefusalsShowTheTextOfTheirCode) {
    struct Case {
        uint8_t code;
        int key;
    } cases[] = {{1, 233}, {2, 234}, {0, 235}, {7, 235}, {255, 235}};
    startConnected();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        controller.submitLogin();
        client.queueLoginReply(false, 99, {}, c.code);
        controller.update(0.016f);
        EXPECT_EQ(state.statusMessage, text(c.key));
        EXPECT_EQ(state.screen, AuthScreen::Login);
        EXPECT_FALSE(state.requestPending);
        EXPECT_EQ(state.sessionValue, 0u);
    }
    // A refusal requests no server list and leaves the remembered-name store untouched.
    EXPECT_EQ(client.serverListRequests, 0);
    EXPECT_TRUE(store.saved.empty());
    EXPECT_EQ(store.clears, 0);
}

// Every field of the reply's location is copied into the state, and one server list request
// follows.
TEST_F(AuthFlowTest, SuccessfulLoginStoresTheReplyAndRequestsTheServerList) {
    startConnected();
    controller.submitLogin();
    SavedLoginLocation location{2, 1, 10.5f, 0.4f, -3.25f, 1.5f};
    client.queueLoginReply(true, 0xABCDEF0123456789ull, location);
    controller.update(0.016f);
    EXPECT_EQ(state.screen, AuthScreen::ServerSelect);
    EXPECT_FALSE(state.requestPending);
    EXPECT_EQ(state.sessionValue, 0xABCDEF0123456789ull);
    EXPECT_EQ(state.savedLocation.town, 2);
    EXPECT_EQ(state.savedLocation.hasPosition, 1);
    EXPECT_EQ(state.savedLocation.x, 10.5f);
    EXPECT_EQ(state.savedLocation.z, -3.25f);
    EXPECT_EQ(state.savedLocation.yaw, 1.5f);
    EXPECT_EQ(client.serverListRequests, 1);
}

// initialize reads "Earlier", which turns rememberMe on; toggling it off makes a successful login
// clear the store instead of saving the name.
TEST_F(AuthFlowTest, SuccessfulLoginSavesOrClearsTheRememberedUsername) {
    for (bool remember : {true, false}) {
        SCOPED_TRACE(remember);
        AuthFlowState fresh;
        ScriptedAuthClient freshClient;
        InMemoryLoginStore freshStore;
        freshStore.remembered = "Earlier";
        AuthFlowController flow(fresh, freshClient, freshStore);
        flow.initialize();
        if (!remember) flow.toggleRememberMe();
        freshClient.connected = true;
        fresh.username = "Hoa";
        fresh.password = "secret";
        flow.submitLogin();
        freshClient.queueLoginReply(true);
        flow.update(0.016f);
        EXPECT_EQ(freshStore.remembered, remember ? "Hoa" : "");
        EXPECT_EQ(freshStore.saved.size(), remember ? 1u : 0u);
        EXPECT_EQ(freshStore.clears, remember ? 0 : 1);
    }
}

// A successful login reply is accepted while the registration form is shown, even without a login
// submitted from it.
TEST_F(AuthFlowTest, ALoginReplyMovesTheRegistrationFormToServerSelect) {
    startConnected();
    state.screen = AuthScreen::Register;
    client.queueLoginReply(true, 5);
    controller.update(0.016f);
    EXPECT_EQ(state.screen, AuthScreen::ServerSelect);
}

// After ServerSelect a register reply changes nothing. While Connecting, a late login reply is
// ignored too: the session stays 42, and the town stays 0 from the earlier reply's default
// location, not 1. Only the first login requested a server list.
TEST_F(AuthFlowTest, RepliesThatWouldTakeTheFlowBackAreIgnored) {
    LogCapture log;
    loginSuccessfully();
    client.queueRegisterReply(true);
    controller.update(0.016f);
    EXPECT_EQ(state.screen, AuthScreen::ServerSelect);
    EXPECT_EQ(state.infoMessage, "");

    controller.selectServer(3);
    controller.confirmServerSelection();
    ASSERT_EQ(state.screen, AuthScreen::Connecting);
    client.queueLoginReply(true, 777, {1, 1, 1, 1, 1, 1});
    client.queueRegisterReply(true);
    controller.update(0.5f);
    EXPECT_EQ(state.screen, AuthScreen::Connecting);
    EXPECT_EQ(state.sessionValue, 42u);
    EXPECT_EQ(state.savedLocation.town, 0);
    EXPECT_EQ(client.serverListRequests, 1);
    EXPECT_TRUE(log.hasWarn("AuthFlowController: "));
}

// Success goes back to Login, keeps the typed username, empties both password fields, shows text
// 231 and writes nothing to the store.
TEST_F(AuthFlowTest, SuccessfulRegistrationReturnsToLoginWithTheUsernameKept) {
    startConnected();
    fillRegistration("NewName", "secret", "secret", "n@x.vn");
    controller.submitRegister();
    client.queueRegisterReply(true);
    controller.update(0.016f);
    EXPECT_EQ(state.screen, AuthScreen::Login);
    EXPECT_EQ(state.username, "NewName");
    EXPECT_EQ(state.password, "");
    EXPECT_EQ(state.confirmPassword, "");
    EXPECT_EQ(state.infoMessage, text(231));
    EXPECT_FALSE(state.requestPending);
    EXPECT_TRUE(store.saved.empty());
}

// Refusals of a registration appear under the username field, not in the status line. Codes 1 and
// 2 map as for logins, and 3 and 0 fall back to 235. The form stays on Register with the password
// kept for a retry.
TEST_F(AuthFlowTest, RegistrationRefusalsShowTheTextUnderTheUsername) {
    struct Case {
        uint8_t code;
        int key;
    } cases[] = {{1, 233}, {2, 234}, {3, 235}, {0, 235}};
    startConnected();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        fillRegistration("player", "secret", "secret", "");
        controller.submitRegister();
        client.queueRegisterReply(false, c.code);
        controller.update(0.016f);
        EXPECT_EQ(state.usernameError, text(c.key));
        EXPECT_EQ(state.statusMessage, "");
        EXPECT_EQ(state.screen, AuthScreen::Register);
        EXPECT_EQ(state.password, "secret");
        EXPECT_FALSE(state.requestPending);
    }
}

// With nothing chosen, the first online server is picked; if none is online, the first listed;
// with an empty list, 0.
TEST_F(AuthFlowTest, ServerListChoosesTheFirstOnlineServerWhenNothingIsChosen) {
    struct Case {
        const char* name;
        std::vector<AuthServerListing> list;
        uint32_t chosen;
    } cases[] = {
        {"offline A, online B", {{11, "A", false}, {12, "B", true}}, 12},
        {"offline A, offline B", {{11, "A", false}, {12, "B", false}}, 11},
        {"online A, online B", {{11, "A", true}, {12, "B", true}}, 11},
        {"empty", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared because loginSuccessfully reuses the fixture's state from the previous case.
        state.selectedServerId = 0;
        loginSuccessfully();
        client.queueServerList(c.list);
        controller.update(0.016f);
        EXPECT_EQ(state.servers.size(), c.list.size());
        EXPECT_EQ(state.selectedServerId, c.chosen);
        EXPECT_EQ(controller.connectingToServerId(), c.chosen);
    }
}

// A chosen id is kept even when a later list no longer holds it; the list itself is replaced.
TEST_F(AuthFlowTest, AChosenServerSurvivesLaterLists) {
    loginSuccessfully();
    client.queueServerList({{11, "A", true}, {12, "B", true}});
    controller.update(0.016f);
    controller.selectServer(12);
    client.queueServerList({{11, "A", true}, {13, "C", true}});
    controller.update(0.016f);
    EXPECT_EQ(state.selectedServerId, 12u);
    ASSERT_EQ(state.servers.size(), 2u);
    EXPECT_EQ(state.servers[1].name, "C");
}

// With no server chosen, confirming stays on ServerSelect and shows text 230.
TEST_F(AuthFlowTest, ConfirmingWithoutAServerAsksForOne) {
    loginSuccessfully();
    controller.confirmServerSelection();
    EXPECT_EQ(state.screen, AuthScreen::ServerSelect);
    EXPECT_EQ(state.statusMessage, text(230));
}

// Confirming clears all messages and restarts the connecting clock from 0 even though it held 99;
// three frames of 0.5 s then give 1.5 s.
TEST_F(AuthFlowTest, ConfirmingAServerStartsConnectingAndItsClock) {
    loginSuccessfully();
    controller.selectServer(7);
    setAllMessages();
    state.connectingSeconds = 99.0f;
    controller.confirmServerSelection();
    EXPECT_EQ(state.screen, AuthScreen::Connecting);
    EXPECT_TRUE(noMessages());
    EXPECT_EQ(state.connectingSeconds, 0.0f);
    runFrames(3, 0.5f);
    EXPECT_FLOAT_EQ(state.connectingSeconds, 1.5f);
    EXPECT_EQ(controller.connectingToServerId(), 7u);

    // The gameplay connection, not a timer, moves the flow to InGame.
    controller.notifyGameplayConnected();
    EXPECT_EQ(state.screen, AuthScreen::InGame);
}

// Outside Connecting, 5 s of frames leave the clock at 0.
TEST_F(AuthFlowTest, ConnectingClockRunsOnlyWhileConnecting) {
    startConnected();
    runFrames(10, 0.5f);
    EXPECT_EQ(state.connectingSeconds, 0.0f);
}

// Switching between the two forms clears every message.
TEST_F(AuthFlowTest, ScreenLinksClearTheMessages) {
    setAllMessages();
    controller.switchToRegisterScreen();
    EXPECT_EQ(state.screen, AuthScreen::Register);
    EXPECT_TRUE(noMessages());
    setAllMessages();
    controller.switchToLoginScreen();
    EXPECT_EQ(state.screen, AuthScreen::Login);
    EXPECT_TRUE(noMessages());
}

TEST_F(AuthFlowTest, RememberMeToggles) {
    controller.toggleRememberMe();
    EXPECT_TRUE(state.rememberMe);
    controller.toggleRememberMe();
    EXPECT_FALSE(state.rememberMe);
}

// Messages are stored as text when set, in Vietnamese here, so switching back to English does not
// change them.
TEST_F(AuthFlowTest, TextsFollowTheLanguageCurrentWhenTheyAreSet) {
    i18n::setLanguage(i18n::Language::Vietnamese);
    startConnected();
    state.username = "ab";
    controller.submitLogin();
    EXPECT_EQ(state.usernameError, text(226));
    i18n::setLanguage(i18n::Language::English);
    EXPECT_NE(state.usernameError, text(226));
}

// The password goes through a held registration that times out, a refusal, an acceptance, a
// refused login, a dropped login and an accepted one; it must never show up in the log or the
// store. Only one save happens, of the typed name.
TEST_F(AuthFlowTest, ThePasswordIsNeverLoggedNorStored) {
    const std::string password = "Hidden-Pw-9876";
    LogCapture log;
    store.remembered = "Earlier";
    controller.initialize();

    // Registration while disconnected, a time-out, then a refusal and an acceptance.
    fillRegistration("Player", password, password, "p@h.vn");
    controller.submitRegister();
    runFrames(101, 0.1f);
    client.connected = true;
    controller.submitRegister();
    client.queueRegisterReply(false, 2);
    controller.update(0.016f);
    controller.submitRegister();
    client.queueRegisterReply(true);
    controller.update(0.016f);

    // Logins: a refusal, a dropped connection, then an acceptance with the name remembered.
    state.password = password;
    controller.submitLogin();
    client.queueLoginReply(false, 0, {}, 1);
    controller.update(0.016f);
    controller.submitLogin();
    client.queueDisconnect();
    controller.update(0.016f);
    client.connected = true;
    controller.submitLogin();
    client.queueLoginReply(true, 9);
    controller.update(0.016f);
    ASSERT_EQ(state.screen, AuthScreen::ServerSelect);

    EXPECT_EQ(log.all().find(password), std::string::npos);
    ASSERT_EQ(store.saved.size(), 1u);
    EXPECT_EQ(store.saved[0], "Player");
    EXPECT_EQ(store.remembered.find(password), std::string::npos);
}

} // namespace
} // namespace vendrel::quoravel::auth
