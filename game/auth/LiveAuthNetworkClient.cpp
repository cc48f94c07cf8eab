/*
 * Implements the login-server client. Each connect attempt builds a fresh platform transport whose
 * message and disconnect callbacks write back into the client. poll() pumps that transport and
 * then decides whether another attempt is due. Requests are packed into fixed-size packets with a
 * zero-id header, and incoming bytes pass through handleBinaryMessage, which turns the three login
 * replies into the public callbacks.
 */
#include "game/auth/LiveAuthNetworkClient.h"

#include "game/network/PacketBytes.h"
#include "game/network/PacketCatalogue.h"
#include "game/network/PacketHeader.h"
#include "game/network/PacketText.h"
#include "game/network/PacketType.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vendrel::quoravel::auth {

namespace {

using network::PacketConnection;
using network::PacketHeader;
using shared::PacketType;

static_assert(kDefaultAuthServerUrl.size() == 27 && kDefaultAuthServerUrl.starts_with("wss://"));

constexpr size_t kUsernameField = 32;
constexpr size_t kPasswordField = 64;
constexpr size_t kEmailField = 128;
constexpr size_t kServerNameField = 64;

// Each size is the header plus its text fields: 233 − 32 − 64 − 128 and 105 − 32 − 64 both leave
// 9, the size of the bare server-list request.
constexpr size_t kRegisterRequestSize = 233;
constexpr size_t kLoginRequestSize = 105;
constexpr size_t kServerListRequestSize = 9;

constexpr size_t kMaxListedServers = 8;
// An entry is a u32 id, a 64-byte name and one online byte: 4 + 64 + 1 = 69.
constexpr size_t kServerEntrySize = 69;

// Login messages carry 0 in the header's sender id and sequence.
PacketHeader loginHeader(PacketType type) {
    return PacketHeader{uint8_t(type), 0, 0};
}

// The 18 wire bytes: u8 town, u8 has-position, f32 x, y, z, yaw.
shared::SavedLoginLocation readSavedLoginLocation(const uint8_t* in) {
    shared::SavedLoginLocation location;
    location.town = in[0];
    location.hasPosition = in[1];
    location.x = network::readF32Le(in + 2);
    location.y = network::readF32Le(in + 6);
    location.z = network::readF32Le(in + 10);
    location.yaw = network::readF32Le(in + 14);
    return location;
}

} // namespace

void LiveAuthNetworkClient::TransportDeleter::operator()(platform::NetworkTransport* doomed) const {
    platform::destroyNetworkTransport(doomed);
}

LiveAuthNetworkClient::LiveAuthNetworkClient(std::string serverUrl) : serverUrl(std::move(serverUrl)) {}

bool LiveAuthNetworkClient::shouldStartNewConnectAttempt() const {
    if (!transport) {
        return true;
    }
    if (transport->isConnected()) {
        return false;
    }
    // Measured from the attempt's start, so an attempt that failed at once is retried 2 s after it began.
    auto waited = std::chrono::steady_clock::now() - lastConnectAttempt;
    // Example: an attempt started at t = 0 that reports its end at 0.1 s is replaced at 2 s, while
    // one that stays silent is replaced at 8 s.
    return waited >= (disconnectReported ? std::chrono::steady_clock::duration(kAuthRetryAfterDisconnect)
                                         : std::chrono::steady_clock::duration(kAuthAbandonSilentAttempt));
}

void LiveAuthNetworkClient::connectToAuthServer() {
    if (shouldStartNewConnectAttempt()) {
        startConnectAttempt();
    }
}

void LiveAuthNetworkClient::startConnectAttempt() {
    // Resetting first releases the previous attempt before the new one is created.
    // disconnectReported and the start time then describe only the new attempt.
    transport.reset();
    disconnectReported = false;
    lastConnectAttempt = std::chrono::steady_clock::now();
    transport.reset(platform::createNetworkTransport());
    // No onConnected: the flow asks isConnected().
    transport->onMessage = [this](const uint8_t* data, size_t size) { handleBinaryMessage(data, size); };
    transport->onDisconnected = [this] { disconnectReported = true; };
    transport->connect(serverUrl);
}

void LiveAuthNetworkClient::poll() {
    if (!transport) {
        return;
    }
    // Received messages are delivered first, and only then can a reconnect replace the transport.
    // Before the first connectToAuthServer call there is nothing to pump and no reconnect starts.
    transport->poll();
    connectToAuthServer();
}

bool LiveAuthNetworkClient::isConnected() const {
    return transport && transport->isConnected();
}

void LiveAuthNetworkClient::send(std::span<const uint8_t> message) {
    if (!transport) {
        return; // before the first attempt nothing is sent, and nothing is said
    }
    transport->sendReliable(message.data(), message.size());
}

void LiveAuthNetworkClient::sendRegisterRequest(const std::string& username, const std::string& password,
                                                const std::string& email) {
    std::array<uint8_t, kRegisterRequestSize> message;
    network::beginPacket(message, loginHeader(PacketType::RegisterRequest));
    // The fields follow the header back to back: username at 0, password at 32, email at 96.
    auto fields = std::span<uint8_t>(message).subspan(network::kPacketHeaderSize);
    network::writePacketText(fields.subspan(0, kUsernameField), username);
    network::writePacketText(fields.subspan(kUsernameField, kPasswordField), password);
    network::writePacketText(fields.subspan(kUsernameField + kPasswordField, kEmailField), email);
    send(message);
}

void LiveAuthNetworkClient::sendLoginRequest(const std::string& username, const std::string& password) {
    std::array<uint8_t, kLoginRequestSize> message;
    network::beginPacket(message, loginHeader(PacketType::LoginRequest));
    auto fields = std::span<uint8_t>(message).subspan(network::kPacketHeaderSize);
    network::writePacketText(fields.subspan(0, kUsernameField), username);
    network::writePacketText(fields.subspan(kUsernameField, kPasswordField), password);
    send(message);
}

void LiveAuthNetworkClient::sendServerListRequest() {
    std::array<uint8_t, kServerListRequestSize> message;
    network::beginPacket(message, loginHeader(PacketType::ServerListRequest));
    send(message);
}

void LiveAuthNetworkClient::handleBinaryMessage(const uint8_t* data, size_t size) {
    // Short, unknown and unexpected messages are ignored without a line.
    if (!network::isReadablePacket(PacketConnection::Login, data, size)) {
        return;
    }
    switch (PacketType(data[0])) {
    case PacketType::RegisterResponse:
        if (onRegisterResponse) {
            // Byte 9 is the success flag, bytes 10–17 the value and byte 18 the error code.
            onRegisterResponse(data[9] != 0, network::readU64Le(data + 10), shared::AuthErrorCode(data[18]));
        }
        break;
    case PacketType::LoginResponse:
        if (onLoginResponse) {
            // In the login reply the flag is at byte 9, the two u64 values at bytes 10 and 18, the
            // code at byte 26 and the 18-byte location at byte 27.
            shared::SavedLoginLocation location = readSavedLoginLocation(data + 27);
            onLoginResponse(data[9] != 0, network::readU64Le(data + 10), network::readU64Le(data + 18), location,
                            shared::AuthErrorCode(data[26]));
        }
        break;
    case PacketType::ServerListResponse:
        if (onServerListResponse) {
            // A listed count above eight is cut to eight. Entry i starts at 10 + 69 × i, so the
            // third entry begins at byte 148.
            size_t count = std::min<size_t>(data[9], kMaxListedServers);
            std::vector<AuthServerListing> servers(count);
            for (size_t i = 0; i < count; ++i) {
                const uint8_t* entry = data + 10 + kServerEntrySize * i;
                servers[i].id = network::readU32Le(entry);
                servers[i].name = network::readPacketText(std::span<const uint8_t>(entry + 4, kServerNameField));
                servers[i].online = entry[4 + kServerNameField] != 0;
            }
            onServerListResponse(servers);
        }
        break;
    default:
        break;
    }
}

} // namespace vendrel::quoravel::auth
