#pragma once

#include "game/auth/IAuthNetworkClient.h"

#include "engine/platform/NetworkTransport.h"
#include "game/network/ServerUrl.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vendrel::quoravel::auth {

// The login server. Every attempt of the game uses it; tests hand the client a local address instead.
inline constexpr std::string_view kDefaultAuthServerUrl = network::kDefaultServerUrl;

// An attempt whose connection reported its end is replaced this long after it began...
inline constexpr std::chrono::seconds kAuthRetryAfterDisconnect{2};
// ...and one that neither opened nor ended is abandoned after this.
inline constexpr std::chrono::seconds kAuthAbandonSilentAttempt{8};

// IAuthNetworkClient over one WebSocket transport, replaced on every attempt and kept reconnecting until
// the client is deleted, which closes the login connection. Short, malformed and foreign messages are
// dropped without a line; passwords never reach the log.
class LiveAuthNetworkClient final : public IAuthNetworkClient {
public:
    explicit LiveAuthNetworkClient(std::string serverUrl = std::string(kDefaultAuthServerUrl));
    ~LiveAuthNetworkClient() override = default;
    LiveAuthNetworkClient(const LiveAuthNetworkClient&) = delete;
    LiveAuthNetworkClient& operator=(const LiveAuthNetworkClient&) = delete;

    void connectToAuthServer() override;
    void poll() override;
    bool isConnected() const override;
    void sendRegisterRequest(const std::string& username, const std::string& password,
                             const std::string& email) override;
    void sendLoginRequest(const std::string& username, const std::string& password) override;
    void sendServerListRequest() override;

    // True with no transport; false while connected; otherwise true once kAuthRetryAfterDisconnect (after a
    // reported end) or kAuthAbandonSilentAttempt (without one) has passed since the attempt began.
    bool shouldStartNewConnectAttempt() const;

    // One received WebSocket message: the three login replies become callback calls, the rest is dropped.
    void handleBinaryMessage(const uint8_t* data, size_t size);

    struct TransportDeleter {
        void operator()(platform::NetworkTransport* transport) const;
    };

    // The current attempt; null until the first one.
    std::unique_ptr<platform::NetworkTransport, TransportDeleter> transport;
    // Set when the current attempt's connection reported its end; cleared by a new attempt.
    bool disconnectReported = false;
    std::chrono::steady_clock::time_point lastConnectAttempt{};

private:
    void startConnectAttempt();
    void send(std::span<const uint8_t> message);

    std::string serverUrl;
};

} // namespace vendrel::quoravel::auth
