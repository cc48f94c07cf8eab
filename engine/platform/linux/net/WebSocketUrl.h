#pragma once

#include <string>

namespace vendrel::platform::desktop {

// A parsed "ws://" or "wss://" address.
struct WebSocketUrl {
    bool secure = false;  // "wss://"
    std::string host;     // as written; an IPv6 literal keeps its brackets ("[::1]")
    std::string port;     // decimal, 1-65535; "443" for wss and "80" for ws when absent
    std::string path;     // starts with "/", query included
};

// True when `url` is "ws://" or "wss://" (case-sensitive), a non-empty host, an optional decimal port in
// 1-65535 and an optional path. Spaces and control characters are refused anywhere, since host and path
// go verbatim into the upgrade request. `out` is only written on success.
bool parseWebSocketUrl(const std::string& url, WebSocketUrl& out);

// The host name to resolve or verify: `host` without the brackets of an IPv6 literal.
std::string hostWithoutBrackets(const std::string& host);

} // namespace vendrel::platform::desktop
