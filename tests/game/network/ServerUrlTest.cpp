/*
 * Checks which address chooseServerUrl settles on for an environment value. It returns the default
 * when the value is unset or empty, accepts any well-formed wss address, allows ws only to a
 * loopback host, and refuses everything else. Each refusal must log exactly one error naming the
 * variable, and the rejected address must stay out of the log.
 */
#include "game/network/ServerUrl.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vendrel::quoravel::network {
namespace {

struct UrlCase {
    const char* label;
    const char* env;
    bool ok;
    std::string url; // the chosen address when ok
};

TEST(ServerUrl, ChoosesTheAddressOrRefusesWithOneErrorNamingTheVariable) {
    const std::string def(kDefaultServerUrl);
    // Lookalikes such as 127.0.0.1.example.org, evil-localhost or a userinfo prefix are refused
    // under ws, so the host has to match loopback as a whole.
    const UrlCase cases[] = {
        {"unset", nullptr, true, def},
        {"empty", "", true, def},
        {"wss to a remote host", "wss://play.example.org/", true, "wss://play.example.org/"},
        {"wss with port and path", "wss://10.1.2.3:8443/game", true, "wss://10.1.2.3:8443/game"},
        {"ws to 127.0.0.1", "ws://127.0.0.1:40123/", true, "ws://127.0.0.1:40123/"},
        {"ws to elsewhere in 127/8", "ws://127.200.1.9:80/", true, "ws://127.200.1.9:80/"},
        {"ws to localhost", "ws://localhost:9000/", true, "ws://localhost:9000/"},
        {"ws to ::1", "ws://[::1]:9000/", true, "ws://[::1]:9000/"},
        {"ws to long-form ::1", "ws://[0:0:0:0:0:0:0:1]:9000/", true, "ws://[0:0:0:0:0:0:0:1]:9000/"},
        {"ws to a LAN address", "ws://192.168.1.20:9000/", false, ""},
        {"ws to a remote name", "ws://play.example.org/", false, ""},
        {"ws to 128.0.0.1", "ws://128.0.0.1/", false, ""},
        {"ws to a name starting like loopback", "ws://127.0.0.1.example.org/", false, ""},
        {"ws to a name ending in localhost", "ws://evil-localhost/", false, ""},
        {"ws with userinfo before loopback", "ws://x@127.0.0.1/", false, ""},
        {"ws to ::2", "ws://[::2]:9000/", false, ""},
        {"ws to 0.0.0.0", "ws://0.0.0.0:9000/", false, ""},
        {"http scheme", "http://127.0.0.1/", false, ""},
        {"no host", "wss://", false, ""},
        {"bad port", "wss://example.org:99999/", false, ""},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.label);
        test::LogCapture log;
        ServerUrlChoice choice = chooseServerUrl(c.env);
        EXPECT_EQ(choice.ok, c.ok);
        EXPECT_EQ(choice.url, c.url);
        if (c.ok) {
            EXPECT_EQ(log.count("[ERROR]"), 0);
        } else {
            EXPECT_EQ(log.count("[ERROR]"), 1);
            EXPECT_TRUE(log.hasError("ServerUrl: QUORAVEL_SERVER_URL"));
            // The refused address itself stays out of the log.
            if (std::string(c.env).size() > 8) {
                EXPECT_FALSE(log.has(c.env));
            }
        }
    }
}

TEST(ServerUrl, ReadsTheEnvironmentVariable) {
    ::setenv("QUORAVEL_SERVER_URL", "ws://127.0.0.1:5555/", 1);
    EXPECT_EQ(chooseServerUrl().url, "ws://127.0.0.1:5555/");
    ::setenv("QUORAVEL_SERVER_URL", "ws://203.0.113.5:5555/", 1);
    test::LogCapture log;
    // A ws address outside loopback is refused the same way whether it comes from the environment
    // or is passed in.
    EXPECT_FALSE(chooseServerUrl().ok);
    EXPECT_TRUE(log.hasError("QUORAVEL_SERVER_URL"));
    ::unsetenv("QUORAVEL_SERVER_URL");
    EXPECT_EQ(chooseServerUrl().url, std::string(kDefaultServerUrl));
}

} // namespace
} // namespace vendrel::quoravel::network
