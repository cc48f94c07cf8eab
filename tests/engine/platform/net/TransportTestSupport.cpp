/*
 * Shared helpers for the network transport tests: a transport whose callbacks append to a
 * TransportEvents log, a poll loop bounded by a deadline, deterministic payloads and local ws/wss
 * URLs. A global gtest environment counts the process's threads in /proc/self/task before the
 * first test. After the last test it waits up to 10 s for that count to fall back, and on failure
 * it names the threads still alive.
 */
#include "tests/engine/platform/net/TransportTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

namespace vendrel::test {

namespace {

// Joins the comm name of each /proc/self/task entry with spaces, for the failure message only. The
// error_code overloads stop the walk quietly, so an unreadable directory gives an empty string
// instead of throwing.
std::string threadNames() {
    std::string names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec)) {
        std::ifstream comm(it->path() / "comm");
        std::string name;
        std::getline(comm, name);
        names += name + " ";
    }
    return names;
}

// Same walk as threadNames, counting entries; it gives 0 if the directory cannot be opened.
size_t threadCount() {
    std::error_code ec;
    size_t count = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec)) {
        ++count;
    }
    return count;
}

// Connection threads are detached and may still be closing when the last test returns; the process
// waits for them so the leak check at exit sees their TLS objects freed rather than abandoned.
class ConnectionThreadsDrained : public ::testing::Environment {
public:
    // ThreadSanitizer starts a thread of its own with the first thread the program creates: start one
    // first, then count.
    void SetUp() override {
        std::thread([] {}).join();
        baseline = threadCount();
    }

    void TearDown() override {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Polls every 10 ms and stops as soon as the count is back at the baseline, so a clean run
        // barely waits.
        while (threadCount() > baseline && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(threadCount(), baseline) << "a connection thread did not end: " << threadNames();
    }

private:
    size_t baseline = 0;
};

// Registered during static initialisation, so it spans every test in the binary; gtest owns and
// deletes the environment.
[[maybe_unused]] ::testing::Environment* const drainedEnvironment =
    ::testing::AddGlobalTestEnvironment(new ConnectionThreadsDrained);

} // namespace

int TransportEvents::count(const std::string& event) const {
    return int(std::count(sequence.begin(), sequence.end(), event));
}

// The lambdas hold `events` by reference, so it must outlive any call that can fire these
// callbacks.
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
    // Checks once more after the loop, so a condition that became true during the last sleep still
    // counts as success.
    return done();
}

void letConnectionThreadSettle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

Bytes patternBytes(size_t size, uint8_t seed) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // Wraps mod 256: with seed 0, byte 1 is 31 and byte 9 is 279 mod 256 = 23. Because 31 is
        // odd, i*31 alone repeats every 256 bytes. The added i >> 8 shifts each 256-byte block by
        // one more, so a block delivered out of place differs from the expected one.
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
