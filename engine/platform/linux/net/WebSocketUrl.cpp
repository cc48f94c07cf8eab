#include "engine/platform/linux/net/WebSocketUrl.h"

#include <string_view>

namespace vendrel::platform::desktop {

namespace {

bool isDecimalPort(std::string_view text) {
    // More than five digits is refused before any arithmetic, so value stays at most 99999 and
    // cannot overflow; leading zeros pass, so "08080" reads as 8080 but is stored as written.
    if (text.empty() || text.size() > 5) {
        return false;
    }
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + unsigned(c - '0');
    }
    return value >= 1 && value <= 65535;
}

bool hasSpaceOrControl(std::string_view text) {
    // Bytes are read as unsigned, so bytes 0x80 and above pass while DEL and every byte up to
    // space fail.
    for (unsigned char c : text) {
        if (c <= 0x20 || c == 0x7f) {
            return true;
        }
    }
    return false;
}

} // namespace

bool parseWebSocketUrl(const std::string& url, WebSocketUrl& out) {
    constexpr std::string_view kSecure = "wss://";
    constexpr std::string_view kPlain = "ws://";
    std::string_view rest = url;
    bool secure = false;
    if (rest.starts_with(kSecure)) {
        secure = true;
        rest.remove_prefix(kSecure.size());
    } else if (rest.starts_with(kPlain)) {
        rest.remove_prefix(kPlain.size());
    } else {
        return false;
    }
    if (hasSpaceOrControl(rest)) {
        return false;
    }

    size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    std::string_view path = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);

    std::string_view host = authority;
    std::string_view port = secure ? "443" : "80";
    // The last ':' separates the port, except inside the brackets of an IPv6 literal.
    size_t colon = authority.rfind(':');
    size_t closeBracket = authority.rfind(']');
    // "[::1]:8080" splits at its last colon into "[::1]" and "8080"; in "[::1]" alone the last
    // colon lies before the bracket, so the whole authority is the host and the default port
    // stays.
    if (colon != std::string_view::npos && (closeBracket == std::string_view::npos || colon > closeBracket)) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    // A trailing colon leaves an empty port, which fails here.
    if (host.empty() || !isDecimalPort(port)) {
        return false;
    }

    out.secure = secure;
    out.host = std::string(host);
    out.port = std::string(port);
    out.path = std::string(path);
    return true;
}

std::string hostWithoutBrackets(const std::string& host) {
    // Only a string that both opens with '[' and closes with ']' loses them: "[::1]" gives "::1",
    // and anything else comes back unchanged.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        return host.substr(1, host.size() - 2);
    }
    return host;
}

} // namespace vendrel::platform::desktop
