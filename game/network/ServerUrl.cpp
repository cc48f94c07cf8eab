/*
 * Picks the server address from an environment value. A missing or empty value gives the built-in
 * default, a parsed secure address passes as given, and an insecure one passes only for a loopback
 * host. Each refusal logs one error and returns an empty choice whose ok is false.
 */
#include "game/network/ServerUrl.h"

#include "engine/core/Logger.h"
#include "engine/platform/linux/net/WebSocketUrl.h"

#include <arpa/inet.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace vendrel::quoravel::network {

namespace {

using core::Logger;
using core::LogLevel;

// Logs only the reason, never the refused address, and returns the default-constructed choice:
// empty url, ok false.
ServerUrlChoice refuse(const char* reason) {
    Logger::log(LogLevel::Error, std::string("ServerUrl: ") + kServerUrlVariable + " refused: " + reason);
    return ServerUrlChoice{};
}

} // namespace

bool isLoopbackHost(std::string_view host) {
    // Strips one pair of IPv6 brackets, so "[::1]" is tested as "::1".
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    if (host == "localhost") {
        return true;
    }
    // inet_pton takes a NUL-terminated string, which a string_view does not promise, so the host
    // is copied first.
    std::string text(host);
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        static const uint8_t kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        if (std::memcmp(v6.s6_addr, kLoopback, 16) == 0) {
            return true;
        }
        // An IPv4-mapped loopback (::ffff:127.x.y.z).
        static const uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
        return std::memcmp(v6.s6_addr, kMapped, 12) == 0 && v6.s6_addr[12] == 127;
    }
    return false;
}

ServerUrlChoice chooseServerUrl(const char* envValue) {
    if (envValue == nullptr || envValue[0] == '\0') {
        return ServerUrlChoice{std::string(kDefaultServerUrl), true};
    }
    std::string url(envValue);
    platform::desktop::WebSocketUrl parsed;
    if (!platform::desktop::parseWebSocketUrl(url, parsed)) {
        return refuse("not a ws:// or wss:// address");
    }
    // A secure address skips the host check; any host is accepted.
    if (!parsed.secure && !isLoopbackHost(parsed.host)) {
        return refuse("ws:// is only allowed to localhost or a loopback address; use wss://");
    }
    return ServerUrlChoice{std::move(url), true};
}

ServerUrlChoice chooseServerUrl() {
    return chooseServerUrl(std::getenv(kServerUrlVariable));
}

} // namespace vendrel::quoravel::network
