#pragma once

#include "game/auth/AuthFlowState.h"
#include "game/auth/IAuthNetworkClient.h"
#include "game/auth/IRememberedLoginStore.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel::quoravel::auth {

// Field rules, on byte lengths of the UTF-8 text.
inline constexpr size_t kUsernameMinBytes = 3;
inline constexpr size_t kUsernameMaxBytes = 31;
inline constexpr size_t kPasswordMinBytes = 3;
inline constexpr size_t kPasswordMaxBytes = 63;
// How long a submission waits for the login connection before the flow gives it up.
inline constexpr float kQueuedSubmissionTimeoutSeconds = 10.0f;

bool isValidUsernameLength(std::string_view username);
bool isValidPasswordLength(std::string_view password);
// Empty passes; otherwise the first '@' is neither the first nor the last byte and a '.' follows it
// somewhere.
bool isAcceptableEmail(std::string_view email);
// ASCII A to Z lower-cased; every other byte (UTF-8 sequences included) unchanged.
std::string lowerCaseAsciiLetters(std::string_view text);

// The logic of the login sequence: field checks, requests through the client (queued while the login
// connection is down), the three replies, the remembered username and the screen changes. Draws
// nothing and reads no input. Game thread only.
//
// initialize() points the client's three response callbacks at this controller: the owner must not
// poll the client after destroying the controller (re-create the client first, or initialize() a new
// controller over it).
class AuthFlowController {
public:
    AuthFlowController(AuthFlowState& state, IAuthNetworkClient& client, IRememberedLoginStore& store);
    AuthFlowController(const AuthFlowController&) = delete;
    AuthFlowController& operator=(const AuthFlowController&) = delete;

    // Binds the response callbacks, loads the remembered username (ticking "Remember me" when there is
    // one) and starts the first connection attempt.
    void initialize();
    // Once per frame: the client's poll (replies are handled inside it), the queued submission, the
    // dropped-connection check, then the Connecting clock. A negative or non-finite dt counts as 0.
    void update(float dt);
    void notifyGameplayConnected();

    // Called by the screens.
    void submitLogin();
    void submitRegister();
    void switchToRegisterScreen();
    void switchToLoginScreen();
    void toggleRememberMe();
    void selectServer(uint32_t id);
    void confirmServerSelection();

    uint32_t connectingToServerId() const;
    // True while a submission waits for the connection.
    bool hasQueuedSubmission() const { return queuedSubmission != nullptr; }

private:
    using Submission = void (AuthFlowController::*)();

    void clearMessages();
    bool hasValidCredentialFields();
    void sendOrQueueSubmission(Submission submission);
    void flushQueuedSubmissionWhenConnected(float dt);
    void releasePendingRequestIfConnectionDropped();
    void sendLoginSubmission();
    void sendRegisterSubmission();

    void handleLoginResponse(bool ok, uint64_t loginValue, uint64_t sessionValue,
                             const shared::SavedLoginLocation& location, shared::AuthErrorCode code);
    void handleRegisterResponse(bool ok, uint64_t value, shared::AuthErrorCode code);
    void handleServerListResponse(const std::vector<AuthServerListing>& servers);

    AuthFlowState& state;
    IAuthNetworkClient& client;
    IRememberedLoginStore& store;
    Submission queuedSubmission = nullptr;
    float queuedWaitSeconds = 0.0f;
};

} // namespace vendrel::quoravel::auth
