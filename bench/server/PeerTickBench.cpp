/*
 * Measures the peer world's tick with 200 players, once inside the process and once over loopback.
 * In the process, Scripted builds a PeerWorld behind a capturing sink, logs each player in on one
 * connection, and uses the session from that reply to connect on a second connection. It then
 * places each player with a position transform, and tickBench advances the world by 0.1 s per
 * iteration. The loopback run starts a PeerServer and repeats the login and connection over real
 * transports. It then streams positions at 30 Hz, first with encodeBatches on and then off, and
 * reports the difference in the server's TickStats across each phase.
 */
#include "bench/server/CirclingPlayers.h"
#include "engine/platform/NetworkTransport.h"
#include "game/network/GameMessages.h"
#include "server/PeerServer.h"
#include "server/PeerWire.h"
#include "server/PeerWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vendrel;
using namespace vendrel::quoravel::peer;
using Clock = std::chrono::steady_clock;

// Shared by both setups; the in-process grid of i % 20 columns by i / 20 rows gives 10 rows for
// 200 players.
constexpr int kPlayers = 200;

// Counts what the world sends and keeps nothing.
struct CountingSink final : PeerSink {
    void send(ConnId, std::span<const uint8_t> bytes) override { sentBytes += bytes.size(); }
    void close(ConnId, uint16_t) override {}
    size_t sentBytes = 0;
};

// A 105-byte message: the type is at byte 0, the name at 9 (up to 32 bytes) and the password
// "bench" at 41 (up to 64 bytes, ending at 105); bytes 1 to 8 stay zero.
Bytes loginRequest(const std::string& name) {
    Bytes m(105, 0);
    m[0] = msg::LoginRequest;
    writeText(&m[9], 32, name);
    writeText(&m[41], 64, "bench");
    return m;
}

// The world's sessions are issued over the login role; this drives a whole login and connection through
// a capturing sink and returns the world with 200 players in town 5.
struct Scripted {
    // Keeps only the latest LoginResponse or ConnectResponse for each connection, so the
    // constructor can read a reply straight after each received call; this relies on the world
    // answering within that call. Every message, setup replies included, adds to sentBytes.
    struct Capture final : PeerSink {
        void send(ConnId conn, std::span<const uint8_t> b) override {
            if (!b.empty() && (b[0] == msg::LoginResponse || b[0] == msg::ConnectResponse)) {
                last[conn].assign(b.begin(), b.end());
            }
            sentBytes += b.size();
        }
        void close(ConnId, uint16_t) override {}
        std::unordered_map<ConnId, Bytes> last;
        size_t sentBytes = 0;
    };
    Scripted() {
        PeerOptions options;
        options.autoRegister = true;
        // A single PBKDF2 iteration keeps the 200 logins during setup from dominating construction
        // time.
        options.pbkdf2Iterations = 1;
        options.animals = 12;
        world = std::make_unique<PeerWorld>(options, sink);
        for (int i = 0; i < kPlayers; ++i) {
            // Login connections are numbered from 100000 and game connections from 1, so the two
            // ranges of 200 never collide in sink.last.
            const ConnId login = ConnId(100000 + i);
            world->opened(login);
            world->received(login, loginRequest("p" + std::to_string(i)));
            // The session is the 8 bytes at offset 18 of the login reply, the same offset the
            // loopback run reads.
            const uint64_t session = readU64(&sink.last[login][18]);
            world->closed(login);
            const ConnId game = ConnId(1 + i);
            world->opened(game);
            const auto connect = quoravel::network::buildConnectRequest("P" + std::to_string(i), session);
            world->received(game, connect);
            const Bytes& reply = sink.last[game];
            // The connect reply carries the player id at offset 9 and the connection value at 13;
            // the transform must echo that value.
            const uint32_t id = readU32(&reply[9]);
            quoravel::network::PlayerTransformFields fields;
            fields.connectionValue = readU64(&reply[13]);
            // Example: player 37 stands at x = -89 + 17 = -72, z = -94 + 1 = -93, on a grid of 20
            // columns by 10 rows.
            fields.position = {-89.0f + float(i % 20), 1.4f, -94.0f + float(i / 20)};
            fields.health = fields.maxHealth = 100.0f;
            const auto transform = quoravel::network::buildPlayerTransform(id, 1, fields);
            world->received(game, transform);
        }
    }
    Capture sink;
    std::unique_ptr<PeerWorld> world;
};

void tickBench(benchmark::State& state, bool encode) {
    Scripted scripted;
    // Set before the timed loop, so every measured tick either builds batches or skips them.
    scripted.world->encodeBatches = encode;
    double now = 0.0;
    for (auto _ : state) {
        // The world clock only grows, by 0.1 s per iteration, so each tick sees time pass.
        now += 0.1;
        scripted.world->tick(now);
    }
    // kAvgIterations divides the total by the iteration count; the total also holds the bytes sent
    // during setup, because the sink counted them in the constructor.
    state.counters["bytes_per_tick"] =
        benchmark::Counter(double(scripted.sink.sentBytes), benchmark::Counter::kAvgIterations);
}

// One tick of 200 players: every player's batch of the other 199 and of the town's animals.
void BM_PeerTick200Players(benchmark::State& state) {
    tickBench(state, true);
}
BENCHMARK(BM_PeerTick200Players)->Unit(benchmark::kMicrosecond);

// Baseline: the same tick, gathering the same records, without building or handing over any batch.
void BM_PeerTick200PlayersWithoutEncoding(benchmark::State& state) {
    tickBench(state, false);
}
BENCHMARK(BM_PeerTick200PlayersWithoutEncoding)->Unit(benchmark::kMicrosecond);

// --- the loopback run ---

struct LoopbackPlayer {
    platform::NetworkTransport* transport = nullptr;
    uint64_t session = 0;
    uint32_t id = 0;
    uint64_t connectionValue = 0;
    uint32_t sequence = 0;
    size_t batches = 0;
    size_t messages = 0;
    ~LoopbackPlayer() {
        if (transport) platform::destroyNetworkTransport(transport);
    }
};

// Falls back to 10 s when the variable is unset, zero, negative or not a number (atof gives 0
// then).
double benchSeconds() {
    const char* text = std::getenv("QUORAVEL_PEER_BENCH_SECONDS");
    const double value = text ? std::atof(text) : 10.0;
    return value > 0.0 ? value : 10.0;
}

// Polls every transport until `done` or the time-out.
bool pollAll(std::vector<std::unique_ptr<LoopbackPlayer>>& players, const std::function<bool()>& done,
             std::chrono::seconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        for (auto& p : players) p->transport->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// 200 clients over loopback, each sending its position at 30 Hz over UDP, for the configured time with
// batches and then as long without: the share of ticks on time and the peer's CPU time per tick.
void BM_PeerLoopback200PlayersAt30Hz(benchmark::State& state) {
    // The run is fixed to one iteration; each iteration builds its own server and players.
    for (auto _ : state) {
        PeerOptions options;
        options.autoRegister = true;
        options.pbkdf2Iterations = 1;
        options.animals = 12;
        PeerServer server(options);
        if (!server.start()) {
            state.SkipWithError("the peer did not start");
            return;
        }
        std::vector<std::unique_ptr<LoopbackPlayer>> players;
        // Log in.
        for (int i = 0; i < kPlayers; ++i) {
            auto p = std::make_unique<LoopbackPlayer>();
            p->transport = platform::createNetworkTransport();
            LoopbackPlayer* raw = p.get();
            const Bytes request = loginRequest("p" + std::to_string(i));
            // The request is captured by value so the callback owns its bytes after this loop
            // iteration ends.
            p->transport->onConnected = [raw, request] { raw->transport->sendReliable(request.data(), request.size()); };
            p->transport->onMessage = [raw](const uint8_t* data, size_t size) {
                // Only a reply of at least 45 bytes is taken; a session left at 0 keeps pollAll
                // waiting.
                if (size >= 45 && data[0] == msg::LoginResponse) raw->session = readU64(data + 18);
            };
            p->transport->connect(server.url());
            players.push_back(std::move(p));
        }
        if (!pollAll(players, [&] {
                for (auto& p : players) if (p->session == 0) return false;
                return true;
            }, std::chrono::seconds(30))) {
            state.SkipWithError("the logins did not complete");
            return;
        }
        // Connect to the game.
        for (int i = 0; i < kPlayers; ++i) {
            LoopbackPlayer* raw = players[size_t(i)].get();
            // A fresh transport carries the game connection; destroying the old one drops its
            // login callbacks as well.
            platform::destroyNetworkTransport(raw->transport);
            raw->transport = platform::createNetworkTransport();
            const auto connect = quoravel::network::buildConnectRequest("P" + std::to_string(i), raw->session);
            const Bytes request(connect.begin(), connect.end());
            raw->transport->onConnected = [raw, request] { raw->transport->sendReliable(request.data(), request.size()); };
            raw->transport->onMessage = [raw](const uint8_t* data, size_t size) {
                if (size >= 21 && data[0] == msg::ConnectResponse) {
                    raw->id = readU32(data + 9);
                    raw->connectionValue = readU64(data + 13);
                } else if (size >= 15 && data[0] == msg::AvatarSnapshotBatch) {
                    ++raw->batches;
                }
                ++raw->messages;
            };
            raw->transport->connect(server.url());
        }
        if (!pollAll(players, [&] {
                for (auto& p : players) if (p->id == 0) return false;
                return true;
            }, std::chrono::seconds(30))) {
            state.SkipWithError("the game connections did not complete");
            return;
        }

        // Measures one phase: tick counts, on-time ticks, CPU seconds and batches are each taken
        // as after minus before, so the earlier phase does not leak into the later one.
        auto run = [&](bool encode, TickStats& out, size_t& batches) {
            server.withWorld([encode](PeerWorld& world) { world.encodeBatches = encode; });
            const TickStats before = server.tickStats();
            size_t batchesBefore = 0;
            for (auto& p : players) batchesBefore += p->batches;
            const auto start = Clock::now();
            // Converts the double seconds from benchSeconds to the clock's own duration type.
            const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(benchSeconds()));
            auto next = start;
            int frame = 0;
            while (Clock::now() < end) {
                for (size_t i = 0; i < players.size(); ++i) {
                    LoopbackPlayer& p = *players[i];
                    const auto m = quoravel::bench::circlingPlayerTransform(p.id, p.sequence, p.connectionValue,
                                                                            frame, i, {10.0f, 0.05f});
                    p.transport->sendUnreliable(m.data(), m.size());
                    p.transport->poll();
                }
                ++frame;
                // The schedule advances in fixed steps of 33333 µs; if a frame runs late,
                // sleep_until returns at once and later frames follow back to back until the
                // schedule is caught up.
                next += std::chrono::microseconds(33333);
                std::this_thread::sleep_until(next);
            }
            const TickStats after = server.tickStats();
            out.ticks = after.ticks - before.ticks;
            out.onTime = after.onTime - before.onTime;
            out.cpuSeconds = after.cpuSeconds - before.cpuSeconds;
            batches = 0;
            for (auto& p : players) batches += p->batches;
            batches -= batchesBefore;
        };
        TickStats encoded, plain;
        size_t batches = 0, ignored = 0;
        // The encoded phase runs first; the batches from the plain phase go into ignored and are
        // not reported.
        run(true, encoded, batches);
        run(false, plain, ignored);
        // A phase with zero ticks reports 0 instead of dividing by zero.
        const double cpuEncoded = encoded.ticks ? encoded.cpuSeconds / double(encoded.ticks) : 0.0;
        const double cpuPlain = plain.ticks ? plain.cpuSeconds / double(plain.ticks) : 0.0;
        state.counters["seconds"] = benchSeconds();
        state.counters["ticks"] = double(encoded.ticks);
        state.counters["on_time_share"] = encoded.ticks ? double(encoded.onTime) / double(encoded.ticks) : 0.0;
        state.counters["cpu_ms_per_tick"] = cpuEncoded * 1e3;
        state.counters["cpu_ms_per_tick_without_encoding"] = cpuPlain * 1e3;
        // Example: 0.6 ms per tick with encoding against 0.4 ms without gives 1.5; it is 0 when
        // the plain phase used no CPU.
        state.counters["cpu_ratio"] = cpuPlain > 0.0 ? cpuEncoded / cpuPlain : 0.0;
        state.counters["avatar_batches_received"] = double(batches);
        size_t messages = 0;
        for (auto& p : players) messages += p->messages;
        state.counters["messages_received"] = double(messages);
        state.counters["udp_bound"] = server.udpBound() ? 1 : 0;
        state.counters["violations"] = double(server.violations().size());
        // Destroys the transports, and with them their connections, before the server leaves scope
        // at the end of the iteration.
        players.clear();
    }
}
// Real time is used because each run lasts a wall-clock span set by benchSeconds, twice over.
BENCHMARK(BM_PeerLoopback200PlayersAt30Hz)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
