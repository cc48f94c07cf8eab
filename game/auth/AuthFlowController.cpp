/*
 * Runs the login flow's field checks, its submissions and its per-frame clock. A submission goes
 * through sendOrQueueSubmission. If the client is connected, the submission is sent at once.
 * Otherwise it is stored as a member-function pointer and a connection attempt starts. update()
 * then either sends the stored submission once the client connects, or drops it after
 * kQueuedSubmissionTimeoutSeconds. requestPending is set on every submission and is cleared by a
 * reply handler, the queue timeout or the dropped-connection check. initialize() must run before
 * the first update(), because it is what routes the client's replies into this controller.
 */
#include "game/auth/AuthFlowController.h"

#include "engine/core/Logger.h"
#include "game/i18n/I18n.h"

#include <cmath>

namespace vendrel::quoravel::auth {

using core::LogLevel;
using core::Logger;
using i18n::StringKey;

namespace {
// i18n keys for the flow's messages; kServerUnreachableText serves both the queue timeout and the
// lost-connection path.
constexpr StringKey kUsernameLengthText{226};
constexpr StringKey kPasswordLengthText{227};
constexpr StringKey kPasswordMismatchText{228};
constexpr StringKey kInvalidEmailText{229};
constexpr StringKey kServerUnreachableText{237};
} // namespace

// Counts bytes, not characters: "ab" (2) fails the minimum of 3, while "éa" passes because é is
// two UTF-8 bytes.
bool isValidUsernameLength(std::string_view username) {
    return username.size() >= kUsernameMinBytes && username.size() <= kUsernameMaxBytes;
}

bool isValidPasswordLength(std::string_view password) {
    return password.size() >= kPasswordMinBytes && password.size() <= kPasswordMaxBytes;
}

bool isAcceptableEmail(std::string_view email) {
    if (email.empty()) return true;
    const size_t at = email.find('@');
    if (at == std::string_view::npos || at == 0 || at == email.size() - 1) return false;
    return email.find('.', at + 1) != std::string_view::npos;
}

std::string lowerCaseAsciiLetters(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        // Bytes of multi-byte UTF-8 sequences lie outside 'A'..'Z' even when char is signed, so
        // they pass through unchanged.
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return lowered;
}

AuthFlowController::AuthFlowController(AuthFlowState& state, IAuthNetworkClient& client,
                                       IRememberedLoginStore& store)
    : state(state), client(client), store(store) {}

void AuthFlowController::initialize() {
    // The callbacks capture this, so they fire from inside client.poll() while the controller is
    // alive.
    client.onLoginResponse = [this](bool ok, uint64_t loginValue, uint64_t sessionValue,
                                    const shared::SavedLoginLocation& location, shared::AuthErrorCode code) {
        handleLoginResponse(ok, loginValue, sessionValue, location, code);
    };
    client.onRegisterResponse = [this](bool ok, uint64_t value, shared::AuthErrorCode code) {
        handleRegisterResponse(ok, value, code);
    };
    client.onServerListResponse = [this](const std::vector<AuthServerListing>& servers) {
        handleServerListResponse(servers);
    };

    std::string remembered = store.loadRememberedUsername();
    // An empty stored name leaves the typed username and the rememberMe flag untouched.
    if (!remembered.empty()) {
        state.username = std::move(remembered);
        state.rememberMe = true;
    }
    client.connectToAuthServer();
}

void AuthFlowController::update(float dt) {
    // A NaN would stall the queued wait for good and a negative one would run it backwards.
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;

    // Polling first lets replies that arrived since the last frame settle requestPending before
    // the queue and drop checks read it.
    client.poll();
    // If this sends the queued submission, the queue is empty and the client is connected, so the
    // check below returns without effect in the same frame.
    flushQueuedSubmissionWhenConnected(dt);
    releasePendingRequestIfConnectionDropped();
    // The clock only grows here; confirmServerSelection resets it to 0 on entry.
    if (state.screen == AuthScreen::Connecting) state.connectingSeconds += dt;
}

void AuthFlowController::notifyGameplayConnected() {
    // Once InGame, both reply handlers ignore late replies.
    state.screen = AuthScreen::InGame;
}

void AuthFlowController::clearMessages() {
    state.statusMessage.clear();
    state.infoMessage.clear();
    state.usernameError.clear();
    state.passwordError.clear();
    state.confirmError.clear();
    state.emailError.clear();
}

// Stops at the first failing field: a short username leaves the password unchecked and
// passwordError empty.
bool AuthFlowController::hasValidCredentialFields() {
    if (!isValidUsernameLength(state.username)) {
        state.usernameError = i18n::get(kUsernameLengthText);
        return false;
    }
    if (!isValidPasswordLength(state.password)) {
        state.passwordError = i18n::get(kPasswordLengthText);
        return false;
    }
    return true;
}

void AuthFlowController::submitLogin() {
    clearMessages();
    if (!hasValidCredentialFields()) return;
    sendOrQueueSubmission(&AuthFlowController::sendLoginSubmission);
}

void AuthFlowController::submitRegister() {
    clearMessages();
    if (!hasValidCredentialFields()) return;
    // Checked only after both lengths pass, so at most one of the form's errors appears per
    // attempt.
    if (state.confirmPassword != state.password) {
        state.confirmError = i18n::get(kPasswordMismatchText);
        return;
    }
    if (!isAcceptableEmail(state.email)) {
        state.emailError = i18n::get(kInvalidEmailText);
        return;
    }
    sendOrQueueSubmission(&AuthFlowController::sendRegisterSubmission);
}

void AuthFlowController::sendOrQueueSubmission(Submission submission) {
    // Set before either branch so the screens stop offering a second submit even while the
    // submission waits for a connection.
    state.requestPending = true;
    if (client.isConnected()) {
        (this->*submission)();
        return;
    }
    // A new queued call replaces any earlier one and restarts its wait at 0.
    queuedSubmission = submission;
    queuedWaitSeconds = 0.0f;
    client.connectToAuthServer();
}

void AuthFlowController::flushQueuedSubmissionWhenConnected(float dt) {
    if (queuedSubmission == nullptr) return;
    if (client.isConnected()) {
        const Submission submission = queuedSubmission;
        queuedSubmission = nullptr;
        (this->*submission)();
        return;
    }
    queuedWaitSeconds += dt;
    // Example: at 60 frames a second, dt is about 0.0167, so the submission is dropped on roughly
    // the 600th unconnected frame.
    if (queuedWaitSeconds >= kQueuedSubmissionTimeoutSeconds) {
        queuedSubmission = nullptr;
        state.requestPending = false;
        state.statusMessage = i18n::get(kServerUnreachableText);
        Logger::log(LogLevel::Warn, "AuthFlowController: login server unreachable, queued request dropped");
    }
}

void AuthFlowController::releasePendingRequestIfConnectionDropped() {
    // A submission still queued is governed by its own timeout, so this only fires for a request
    // that was actually sent.
    if (queuedSubmission != nullptr || !state.requestPending || client.isConnected()) return;
    // The request went out on a connection that has since ended: its reply cannot arrive any more.
    state.requestPending = false;
    state.statusMessage = i18n::get(kServerUnreachableText);
    Logger::log(LogLevel::Warn, "AuthFlowController: login connection lost while a request was pending");
}

void AuthFlowController::switchToRegisterScreen() {
    clearMessages();
    state.screen = AuthScreen::Register;
}

void AuthFlowController::switchToLoginScreen() {
    clearMessages();
    state.screen = AuthScreen::Login;
}

void AuthFlowController::toggleRememberMe() {
    // Only flips the flag; the store is written or cleared when a login succeeds.
    state.rememberMe = !state.rememberMe;
}

} // namespace vendrel::quoravel::auth
