/*
 * Table tests for parseWebSocketUrl and hostWithoutBrackets. Accepted URLs must split into scheme,
 * host, port and path; rejected ones must return false and leave the output untouched.
 */
#include "engine/platform/linux/net/WebSocketUrl.h"

#include <gtest/gtest.h>

namespace vendrel::platform::desktop {
namespace {

struct UrlCase {
    const char* url;
    bool secure;
    const char* host;
    const char* port;
    const char* path;
};

TEST(WebSocketUrl, ParsesSchemeHostPortAndPath) {
    // Covers default ports (80 for ws, 443 for wss), a missing path becoming "/", a query string
    // kept in the path, bracketed IPv6 hosts that keep their brackets, and the port bounds 1 and
    // 65535.
    const UrlCase cases[] = {
        {"ws://localhost:8080/game", false, "localhost", "8080", "/game"},
        {"wss://host.test", true, "host.test", "443", "/"},
        {"ws://h/p?q=1", false, "h", "80", "/p?q=1"},
        {"ws://h", false, "h", "80", "/"},
        {"ws://[::1]:9000/", false, "[::1]", "9000", "/"},
        {"wss://[::1]/a", true, "[::1]", "443", "/a"},
        {"ws://h:1/x/y", false, "h", "1", "/x/y"},
        {"wss://h:65535", true, "h", "65535", "/"},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.url);
        WebSocketUrl out;
        ASSERT_TRUE(parseWebSocketUrl(c.url, out));
        EXPECT_EQ(out.secure, c.secure);
        EXPECT_EQ(out.host, c.host);
        EXPECT_EQ(out.port, c.port);
        EXPECT_EQ(out.path, c.path);
    }
}

TEST(WebSocketUrl, RefusesOtherSchemesMissingHostsBadPortsAndControlCharacters) {
    // Rejected inputs: other or upper-case schemes, a single slash, empty input or host, an empty,
    // zero, out-of-range, signed or non-digit port, and spaces or CR/LF anywhere.
    const char* cases[] = {
        "http://h", "WS://h", "wss:/h", "", "ws://", "ws:///x", "ws://:80/x",
        "ws://h:", "ws://h:0/", "ws://h:65536/", "ws://h:99999999999/", "ws://h:8o/", "ws://h:-1/",
        "ws://h:+80/", "ws://h:80 /", "ws://h/a b", "ws://h/\r\nX-Injected: 1", "ws://[::1]:x/",
    };
    for (const char* url : cases) {
        SCOPED_TRACE(url);
        WebSocketUrl out;
        // A sentinel host shows that a failed parse leaves the output as it was.
        out.host = "untouched";
        EXPECT_FALSE(parseWebSocketUrl(url, out));
        EXPECT_EQ(out.host, "untouched");
    }
}

TEST(WebSocketUrl, HostWithoutBracketsStripsOnlyIpv6Brackets) {
    EXPECT_EQ(hostWithoutBrackets("[::1]"), "::1");
    EXPECT_EQ(hostWithoutBrackets("localhost"), "localhost");
    // A lone opening bracket is not a bracketed host, so it comes back unchanged.
    EXPECT_EQ(hostWithoutBrackets("["), "[");
}

} // namespace
} // namespace vendrel::platform::desktop
