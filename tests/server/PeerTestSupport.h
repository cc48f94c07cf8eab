/*
 * Builds little-endian wire messages for peer tests and records what the world sends back through
 * a sink. The byte helpers join fixed-width pieces, and a header is one type byte followed by
 * sender and sequence. RecordingSink stores every send per connection and the last close code, and
 * can hold or refuse offloaded hash work so a test decides when, or whether, it runs.
 */
#pragma once

#include "server/PeerWire.h"
#include "server/PeerWorld.h"

#include <bit>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace vendrel::quoravel::peer::test {

using Bytes = std::vector<uint8_t>;

inline Bytes cat(std::initializer_list<Bytes> pieces) {
    Bytes out;
    for (const Bytes& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
    return out;
}
// Lowest byte first: 0x01020304 becomes 04 03 02 01.
inline Bytes le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
// Low 32 bits first, then the high 32 bits.
inline Bytes le64(uint64_t v) { return cat({le32(uint32_t(v)), le32(uint32_t(v >> 32))}); }
inline Bytes lef(float v) { return le32(std::bit_cast<uint32_t>(v)); }
// Longer text is cut to `size`, and shorter text is padded with zero bytes.
inline Bytes field(const std::string& t, size_t size) {
    Bytes out(t.begin(), t.end());
    out.resize(size, 0);
    return out;
}
// Always 9 bytes: the type byte, then 4 bytes each for sender and sequence.
inline Bytes head(uint8_t type, uint32_t sender = 0, uint32_t sequence = 0) {
    return cat({{type}, le32(sender), le32(sequence)});
}

// Keeps what the world sends and closes, per connection.
struct RecordingSink final : PeerSink {
    void send(ConnId conn, std::span<const uint8_t> bytes) override {
        sent[conn].emplace_back(bytes.begin(), bytes.end());
    }
    // A second close of the same connection replaces the earlier code.
    void close(ConnId conn, uint16_t code) override { closed[conn] = code; }
    // Hashes run at once unless `holdHashes` keeps them for runHeldHashes, or `refuseHashes` refuses them.
    bool offload(ConnId conn, std::function<void()> work, std::function<void()> done) override {
        if (refuseHashes) return false;
        if (!holdHashes) return PeerSink::offload(conn, std::move(work), std::move(done));
        held.push_back({conn, std::move(work), std::move(done)});
        return true;
    }
    // Runs the held hashes of the connections `open` still names, as the network layer does.
    template <typename Open> void runHeldHashes(Open open) {
        // Taking the list first means any offload called from work or done lands in a fresh `held`
        // and waits for the next call.
        auto jobs = std::move(held);
        held.clear();
        for (auto& job : jobs) {
            // A skipped job runs neither work nor done.
            if (!open(job.conn)) continue;
            job.work();
            job.done();
        }
    }

    // The messages of that type sent to conn, oldest first.
    std::vector<Bytes> of(ConnId conn, uint8_t type) const {
        std::vector<Bytes> out;
        auto it = sent.find(conn);
        if (it == sent.end()) return out;
        for (const Bytes& b : it->second) {
            // Empty messages never match because the type is read from the first byte.
            if (!b.empty() && b[0] == type) out.push_back(b);
        }
        return out;
    }
    void clear() { sent.clear(); }

    std::map<ConnId, std::vector<Bytes>> sent;
    std::map<ConnId, uint16_t> closed;
    bool holdHashes = false;
    bool refuseHashes = false;
    struct HeldHash {
        ConnId conn;
        std::function<void()> work;
        std::function<void()> done;
    };
    std::vector<HeldHash> held;
};

} // namespace vendrel::quoravel::peer::test
