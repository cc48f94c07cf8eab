#include "tests/engine/platform/net/TransportTestSupport.h"

#include <algorithm>
#include <thread>

namespace vendrel::test {

int TransportEvents::count(const std::string& event) const {
    return int(std::count(sequence.begin(), sequence.end(), event));
}

TransportPtr makeRecordingTransport(TransportEvents& events) {
    TransportPtr transport(platform::createNetworkTransport());
    transport->onConnected = [&events] { events.sequence.push_back("connected"); };
    transport->onMessage = [&events](const uint8_t* data, size_t size) {
        events.sequence.push_back("message");
        events.messages.emplace_back(data, data + size);
    };
    transport->onDisconnected = [&events] { events.sequence.push_back("disconnected"); };
    return transport;
}

bool pollUntil(platform::NetworkTransport& transport, const std::function<bool()>& done,
               std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        transport.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

void letConnectionThreadSettle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

Bytes patternBytes(size_t size, uint8_t seed) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = uint8_t(seed + i * 31 + (i >> 8));
    }
    return bytes;
}

void sendReliable(platform::NetworkTransport& transport, const Bytes& bytes) {
    transport.sendReliable(bytes.data(), bytes.size());
}

std::string localUrl(bool secure, uint16_t port, const std::string& path) {
    return std::string(secure ? "wss" : "ws") + "://localhost:" + std::to_string(port) + path;
}

} // namespace vendrel::test
