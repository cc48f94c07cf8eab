/*
 * Helpers for starting the peer. osRandom64 returns a non-zero random value from getrandom.
 * randomPeerToken makes a 32-character lowercase hex token, and validPeerToken checks a token's
 * length and alphabet. parseServerList reads "id:name:online" items separated by semicolons.
 * parsePeerOptions turns command-line arguments into PeerOptions, replacing the output only when
 * every argument parses.
 */
#include "server/PeerWorldInternal.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>

namespace vendrel::quoravel::peer {

using namespace world;

uint64_t osRandom64() {
    uint64_t value = 0;
    // A failed or short read, or a zero value, is retried, so zero is never returned.
    while (value == 0) {
        if (getrandom(&value, sizeof value, 0) != ssize_t(sizeof value)) {
            value = 0;
        }
    }
    return value;
}

bool validPeerToken(std::string_view token) {
    // The token must be 16 to 128 characters, each a letter, a digit or one of . _ ~ -. A
    // 32-character hex token from randomPeerToken passes.
    return token.size() >= 16 && token.size() <= 128 && std::all_of(token.begin(), token.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '_' || c == '~' || c == '-';
           });
}

std::string randomPeerToken() {
    std::array<uint8_t, 16> bytes{};
    size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        // An interrupted call is retried. Any other error or a zero-byte read returns an empty
        // string, which validPeerToken rejects.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return {};
        }
        // Short reads are accumulated until all 16 bytes are filled.
        filled += size_t(got);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (const uint8_t byte : bytes) {
        // The high nibble comes first, so byte 0x3c becomes "3c".
        token += kHex[byte >> 4];
        token += kHex[byte & 15];
    }
    return token;
}

bool parseServerList(std::string_view text, std::vector<ServerEntry>& out) {
    std::vector<ServerEntry> list;
    while (!text.empty()) {
        const size_t end = text.find(';');
        std::string_view item = text.substr(0, end);
        // A trailing ';' leaves empty text and ends the loop, but an empty item between two
        // semicolons fails below for lack of a colon.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const size_t a = item.find(':');
        // The name lies between the first and last colons, so it may contain colons:
        // "2:Old:Town:0" gives id 2, the name "Old:Town", and offline.
        const size_t b = item.rfind(':');
        if (a == std::string_view::npos || a == b) {
            return false;
        }
        ServerEntry entry;
        std::string_view id = item.substr(0, a);
        if (std::from_chars(id.data(), id.data() + id.size(), entry.id).ptr != id.data() + id.size() || id.empty()) {
            return false;
        }
        entry.name = std::string(item.substr(a + 1, b - a - 1));
        std::string_view flag = item.substr(b + 1);
        if (flag != "0" && flag != "1") {
            return false;
        }
        entry.online = flag == "1";
        list.push_back(std::move(entry));
    }
    // An empty list or one that is too long fails, and out is left unchanged.
    if (list.empty() || list.size() > kServerListEntries) {
        return false;
    }
    out = std::move(list);
    return true;
}

bool parsePeerOptions(std::span<const std::string> args, PeerOptions& out, std::string& error) {
    PeerOptions options;
    // The helper consumes the next argument, advancing i. It rejects trailing characters ("80x")
    // and values outside [min, max].
    auto number = [&](size_t& i, long min, long max, long& value) {
        if (i + 1 >= args.size()) {
            error = args[i] + " needs a value";
            return false;
        }
        const std::string& text = args[++i];
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
            error = args[i - 1] + " takes a number from " + std::to_string(min) + " to " + std::to_string(max);
            return false;
        }
        return true;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        long value = 0;
        if (args[i] == "--port") {
            if (!number(i, 0, 65535, value)) {
                return false;
            }
            options.port = uint16_t(value);
        } else if (args[i] == "--animals") {
            if (!number(i, 0, 200, value)) {
                return false;
            }
            options.animals = int(value);
        } else if (args[i] == "--bots") {
            if (!number(i, 0, 200, value)) {
                return false;
            }
            options.bots = int(value);
        } else if (args[i] == "--udp-port") {
            if (!number(i, 0, 65535, value)) {
                return false;
            }
            options.udpPort = uint16_t(value);
        } else if (args[i] == "--max-connections") {
            if (!number(i, 1, 65536, value)) {
                return false;
            }
            options.maxConnections = size_t(value);
        } else if (args[i] == "--day-minutes") {
            if (!number(i, 1, 1440, value)) {
                return false;
            }
            // Minutes are stored as seconds: 20 becomes 1200.
            options.daySeconds = 60.0 * double(value);
        } else if (args[i] == "--login-seconds") {
            if (!number(i, 1, 86400, value)) {
                return false;
            }
            options.loginTimeout = std::chrono::seconds(value);
        } else if (args[i] == "--connections-per-address") {
            if (!number(i, 1, 65536, value)) {
                return false;
            }
            options.connectionsPerAddress = size_t(value);
        } else if (args[i] == "--auto-register") {
            // This flag takes no value.
            options.autoRegister = true;
        } else if (args[i] == "--servers") {
            // The list is the next argument, which is consumed on success.
            if (i + 1 >= args.size() || !parseServerList(args[i + 1], options.servers)) {
                error = "--servers takes \"id:name:online;...\" with 1 to 8 servers";
                return false;
            }
            ++i;
        } else {
            error = "unknown option " + args[i];
            return false;
        }
    }
    out = std::move(options);
    return true;
}

} // namespace vendrel::quoravel::peer
