#pragma once

#include "engine/platform/NetworkTransport.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vendrel::test {

using Bytes = std::vector<uint8_t>;

struct TransportDeleter {
    void operator()(platform::NetworkTransport* transport) const { platform::destroyNetworkTransport(transport); }
};
using TransportPtr = std::unique_ptr<platform::NetworkTransport, TransportDeleter>;

// Every callback of one transport, in order: "connected", "message", "disconnected".
struct TransportEvents {
    std::vector<std::string> sequence;
    std::vector<Bytes> messages;
    int count(const std::string& event) const;
};

// A new transport whose three callbacks record into `events`.
TransportPtr makeRecordingTransport(TransportEvents& events);

// Polls every 2 ms until `done` holds or the timeout passes; returns `done()`. The default bound is wide
// enough for megabytes through the sanitizer build on a loaded machine: a wait that succeeds ends early.
bool pollUntil(platform::NetworkTransport& transport, const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(60000));

// Gives the connection thread time to act on what the peer just did, without polling.
void letConnectionThreadSettle();

Bytes patternBytes(size_t size, uint8_t seed);
void sendReliable(platform::NetworkTransport& transport, const Bytes& bytes);
std::string localUrl(bool secure, uint16_t port, const std::string& path);

} // namespace vendrel::test
