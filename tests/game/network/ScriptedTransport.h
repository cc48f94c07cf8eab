/*
 * Stands in for the network transport so session tests can script the connection and inspect its
 * traffic. The test sets openOnNextPoll and fills inbound; the next poll fires the connected
 * callback once and then hands over the queued messages. Every send lands in sent along with
 * whether it went reliably.
 */
#pragma once

#include "engine/platform/NetworkTransport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vendrel::test {

// A transport driven by the test: poll() delivers what the test queued (the open event, then the
// messages) and every send is recorded with its path.
class ScriptedTransport final : public platform::NetworkTransport {
public:
    struct Sent {
        bool reliable = true;
        std::vector<uint8_t> bytes;
    };

    // When a flag is given, the destructor sets it, so a test can see that the owner released the
    // transport.
    explicit ScriptedTransport(bool* destroyed = nullptr) : destroyed(destroyed) {}
    ~ScriptedTransport() override {
        if (destroyed) *destroyed = true;
    }

    void connect(std::string_view address) override {
        url = address;
        ++connectCalls;
    }
    void sendReliable(const uint8_t* data, size_t size) override { sent.push_back({true, {data, data + size}}); }
    void sendUnreliable(const uint8_t* data, size_t size) override { sent.push_back({false, {data, data + size}}); }
    void poll() override {
        ++polls;
        if (openOnNextPoll) {
            openOnNextPoll = false;
            open = true;
            if (onConnected) onConnected();
        }
        std::vector<std::vector<uint8_t>> delivering;
        // Swapping the queue out first means messages queued from inside a handler wait for the
        // next poll instead of joining this loop.
        delivering.swap(inbound);
        for (const auto& message : delivering) {
            if (onMessage) onMessage(message.data(), message.size());
        }
    }
    bool isConnected() const override { return open; }

    std::string url;
    int connectCalls = 0;
    int polls = 0;
    bool openOnNextPoll = false;
    bool open = false;
    std::vector<std::vector<uint8_t>> inbound;
    std::vector<Sent> sent;

private:
    bool* destroyed;
};

} // namespace vendrel::test
