#pragma once

#include "game/auth/AuthRecords.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vendrel::quoravel::auth {

// The login flow's only path to the login server. Everything runs on the game thread; the response
// callbacks run inside poll(), and a response whose callback is empty is dropped. The client keeps no
// session state: what a reply means is the flow's business.
class IAuthNetworkClient {
public:
    virtual ~IAuthNetworkClient() = default;

    // Starts a connection attempt unless one is open or still within its waiting time.
    virtual void connectToAuthServer() = 0;
    // Delivers what the connection received, then reconnects when the waiting time allows.
    virtual void poll() = 0;
    virtual bool isConnected() const = 0;

    // One message each, sent as they are; the username arrives lower-cased from the flow. Texts longer
    // than their fields are cut at a character boundary. Nothing is sent without a connection attempt.
    virtual void sendRegisterRequest(const std::string& username, const std::string& password,
                                     const std::string& email) = 0;
    virtual void sendLoginRequest(const std::string& username, const std::string& password) = 0;
    virtual void sendServerListRequest() = 0;

    std::function<void(bool ok, uint64_t value, shared::AuthErrorCode code)> onRegisterResponse;
    std::function<void(bool ok, uint64_t loginValue, uint64_t sessionValue,
                       const shared::SavedLoginLocation& location, shared::AuthErrorCode code)>
        onLoginResponse;
    // At most eight servers, in the order the server listed them.
    std::function<void(const std::vector<AuthServerListing>& servers)> onServerListResponse;
};

} // namespace vendrel::quoravel::auth
