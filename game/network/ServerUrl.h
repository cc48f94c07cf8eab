#pragma once

#include <string>
#include <string_view>

namespace vendrel::quoravel::network {

// The built-in server of both the login and the game connection.
inline constexpr std::string_view kDefaultServerUrl = "wss://auth.quoravel.invalid";

// The environment variable that replaces kDefaultServerUrl for both connections.
inline constexpr const char* kServerUrlVariable = "QUORAVEL_SERVER_URL";

// The address both connections use. `ok` false means: do not connect (the caller stays on the login
// screen); `url` is then empty.
struct ServerUrlChoice {
    std::string url;
    bool ok = false;
};

// Null or empty: the default. A "wss://" address to any host is used as given. A "ws://" address is used
// only when its host is "localhost" or a loopback address (127.0.0.0/8, ::1), since passwords travel inside
// the messages. Anything else is refused with one ERROR line naming the variable; the address itself is
// not logged.
ServerUrlChoice chooseServerUrl(const char* envValue);

// chooseServerUrl of the QUORAVEL_SERVER_URL environment variable.
ServerUrlChoice chooseServerUrl();

// True for "localhost" and literal loopback addresses, with or without the brackets of an IPv6 literal.
bool isLoopbackHost(std::string_view host);

} // namespace vendrel::quoravel::network
