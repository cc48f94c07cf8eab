// The two submissions the flow sends and the replies to them.
#include "game/auth/AuthFlowController.h"

#include "engine/core/Logger.h"
#include "game/i18n/I18n.h"

namespace vendrel::quoravel::auth {

using core::LogLevel;
using core::Logger;
using i18n::StringKey;

namespace {
constexpr StringKey kRegistrationSucceededText{231};

// The player-facing text of a refusal; codes without a text of their own read as a general failure.
const char* refusalText(shared::AuthErrorCode code) {
    switch (code) {
    case shared::AuthErrorCode::WrongUsernameOrPassword: return i18n::get(StringKey{233});
    case shared::AuthErrorCode::UsernameTaken: return i18n::get(StringKey{234});
    }
    return i18n::get(StringKey{235});
}

// Once a server is chosen the shell is entering the world with the stored session; a stray reply must
// not take the flow back or swap the session under it.
bool serverAlreadyChosen(AuthScreen screen) {
    return screen == AuthScreen::Connecting || screen == AuthScreen::InGame;
}
} // namespace

void AuthFlowController::sendLoginSubmission() {
    client.sendLoginRequest(lowerCaseAsciiLetters(state.username), state.password);
}

void AuthFlowController::sendRegisterSubmission() {
    client.sendRegisterRequest(lowerCaseAsciiLetters(state.username), state.password, state.email);
}

void AuthFlowController::handleLoginResponse(bool ok, uint64_t /*loginValue*/, uint64_t sessionValue,
                                             const shared::SavedLoginLocation& location,
                                             shared::AuthErrorCode code) {
    state.requestPending = false;
    if (serverAlreadyChosen(state.screen)) {
        Logger::log(LogLevel::Warn, "AuthFlowController: login reply after the server was chosen, ignored");
        return;
    }
    if (!ok) {
        state.statusMessage = refusalText(code);
        Logger::log(LogLevel::Info,
                    "AuthFlowController: login refused with code " + std::to_string(unsigned(code)));
        return;
    }

    state.sessionValue = sessionValue;
    state.savedLocation = location;
    state.screen = AuthScreen::ServerSelect;
    if (state.rememberMe) {
        store.saveRememberedUsername(state.username);
    } else {
        store.clearRememberedUsername();
    }
    Logger::log(LogLevel::Info, "AuthFlowController: login accepted, requesting the server list");
    client.sendServerListRequest();
}

void AuthFlowController::handleRegisterResponse(bool ok, uint64_t /*value*/, shared::AuthErrorCode code) {
    state.requestPending = false;
    if (state.screen != AuthScreen::Login && state.screen != AuthScreen::Register) {
        Logger::log(LogLevel::Warn, "AuthFlowController: registration reply after login, ignored");
        return;
    }
    if (!ok) {
        state.usernameError = refusalText(code);
        Logger::log(LogLevel::Info,
                    "AuthFlowController: registration refused with code " + std::to_string(unsigned(code)));
        return;
    }

    state.password.clear();
    state.confirmPassword.clear();
    state.infoMessage = i18n::get(kRegistrationSucceededText);
    state.screen = AuthScreen::Login;
    Logger::log(LogLevel::Info, "AuthFlowController: registration accepted");
}

} // namespace vendrel::quoravel::auth
