#pragma once

#include "game/auth/AuthRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vendrel::quoravel::auth {

// The screen of the login flow. There is no way back from ServerSelect or Connecting.
enum class AuthScreen : int32_t {
    Login = 0,         // login form (start)
    Register = 1,      // account creation form
    ServerSelect = 2,  // logged in; server list and "enter" button
    Connecting = 3,    // server chosen; the game shell is preparing the world
    InGame = 4,        // play has started; the login gate no longer runs
};

// Everything the login flow knows. The login screens edit the typed text, focus flags and the chosen
// server directly; the game shell reads screen, connectingSeconds, savedLocation, username and
// sessionValue to enter the world. The six *Message / *Error texts are "the messages" of the flow.
struct AuthFlowState {
    AuthScreen screen = AuthScreen::Login;
    std::string username;         // as typed, UTF-8
    std::string password;         // as typed; never logged, never handed to the remembered-login store
    std::string confirmPassword;  // registration
    std::string email;            // registration, optional
    bool usernameFocused = false;
    bool passwordFocused = false;
    bool confirmFocused = false;
    bool emailFocused = false;
    bool textInputActive = false;  // what the login gate last told the window about text input
    // A login or registration request is queued or awaiting its reply; the screens do not submit
    // again while it is set.
    bool requestPending = false;
    std::string statusMessage;  // connection and server-choice errors, the failure text of a login
    std::string infoMessage;    // success note on the login screen after a registration
    std::string usernameError;  // also the failure text of a registration
    std::string passwordError;
    std::string confirmError;
    std::string emailError;
    uint64_t sessionValue = 0;  // second 64-bit value of the login reply, for the game connection
    shared::SavedLoginLocation savedLocation{5, 0};  // BlueDragonContinent, no position
    std::vector<AuthServerListing> servers;          // last list received
    uint32_t selectedServerId = 0;                   // 0 = none
    bool rememberMe = false;
    float connectingSeconds = 0.0f;  // time spent in Connecting
};

} // namespace vendrel::quoravel::auth
