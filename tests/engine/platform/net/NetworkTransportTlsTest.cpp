#include "engine/platform/NetworkTransport.h"
#include "tests/engine/platform/net/TransportTestSupport.h"
#include "tests/engine/platform/net/WebSocketTestPeer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vendrel::test {
namespace {

namespace fs = std::filesystem;

// A test CA with certificates it signed for localhost (and 127.0.0.1) and for another host, and a
// self-signed localhost certificate; made with the openssl command for this run only.
class NetworkTransportTlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/vendrel-net-tls-XXXXXX";
        // mkdtemp rewrites the XXXXXX in place, so pattern then holds the created directory's
        // name.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        // P-256 keys without a passphrase (-nodes), so the peer loads them with no prompt.
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        const std::string quiet = " >/dev/null 2>&1";
        {
            // These extension files give the CA-signed certificates their host names and mark them
            // as non-CA server certificates.
            std::ofstream(dir / "localhost.ext") << "basicConstraints=CA:FALSE\n"
                                                    "subjectAltName=DNS:localhost,IP:127.0.0.1\n"
                                                    "extendedKeyUsage=serverAuth\n";
            std::ofstream(dir / "other.ext") << "basicConstraints=CA:FALSE\n"
                                                "subjectAltName=DNS:other.test\n"
                                                "extendedKeyUsage=serverAuth\n";
        }
        std::string d = dir.string() + "/";
        // First the CA, self-signed and allowed to sign certificates, then the self-signed
        // localhost certificate that no trusted chain backs.
        std::vector<std::string> commands = {
            "openssl req -x509" + ec + " -days 2 -subj /CN=VendrelTestCA -keyout " + d + "ca.key -out " + d +
                "ca.pem -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign",
            "openssl req -x509" + ec + " -days 2 -subj /CN=localhost -keyout " + d + "self.key -out " + d +
                "self.pem -addext subjectAltName=DNS:localhost,IP:127.0.0.1",
        };
        // For each name: a key and signing request, then the CA signs it with the matching .ext
        // file; -CAcreateserial writes a serial file on first use.
        for (const char* name : {"localhost", "other"}) {
            std::string n = d + name;
            commands.push_back("openssl req" + ec + " -subj /CN=" + name + " -keyout " + n + ".key -out " + n +
                               ".csr");
            commands.push_back("openssl x509 -req -days 2 -in " + n + ".csr -CA " + d + "ca.pem -CAkey " + d +
                               "ca.key -CAcreateserial -extfile " + n + ".ext -out " + n + ".pem");
        }
        for (const std::string& command : commands) {
            // Output is discarded, so a failure reports only the command that failed.
            ASSERT_EQ(std::system((command + quiet).c_str()), 0) << command;
        }
        // Set before any connection thread exists; the client's system store reads it.
        ::setenv("SSL_CERT_FILE", (dir / "ca.pem").c_str(), 1);
    }

    static void TearDownTestSuite() {
        ::unsetenv("SSL_CERT_FILE");
        // The error_code overload reports removal failures into ignored instead of throwing.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    static PeerTlsFiles files(const std::string& name) {
        return {(dir / (name + ".pem")).string(), (dir / (name + ".key")).string()};
    }

    // static inline lets every test in the suite share one path without an out-of-class
    // definition.
    static inline fs::path dir;
};

TEST_F(NetworkTransportTlsTest, OnlyAChainToTheTrustedCaForTheRightHostConnects) {
    struct Case {
        const char* certificate;
        const char* host;
        bool connects;
    };
    const Case cases[] = {
        {"localhost", "localhost", true},
        {"localhost", "127.0.0.1", true},
        {"self", "localhost", false},
        {"other", "localhost", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.certificate) + " at " + c.host);
        WebSocketTestPeer peer(files(c.certificate));
        ASSERT_TRUE(peer.listening());
        TransportEvents events;
        TransportPtr transport = makeRecordingTransport(events);
        transport->connect("wss://" + std::string(c.host) + ":" + std::to_string(peer.port()) + "/secure");
        if (c.connects) {
            ASSERT_TRUE(peer.acceptRequest());
            EXPECT_EQ(peer.request().target, "/secure");
            ASSERT_TRUE(peer.completeUpgrade());
            ASSERT_TRUE(pollUntil(*transport, [&] { return transport->isConnected(); }));
            const Bytes up = patternBytes(33, 1);
            sendReliable(*transport, up);
            PeerMessage message = peer.receive();
            EXPECT_EQ(message.kind, PeerMessage::Kind::Binary);
            EXPECT_EQ(message.bytes, up);
            const Bytes down = patternBytes(20000, 2);
            ASSERT_TRUE(peer.sendBinary(down));
            ASSERT_TRUE(pollUntil(*transport, [&] { return events.messages.size() == 1; }));
            EXPECT_EQ(events.messages[0], down);
            // Resetting closes normally with code 1000 over TLS as well.
            transport.reset();
            EXPECT_EQ(peer.receive().closeCode, 1000);
        } else {
            EXPECT_FALSE(peer.acceptRequest());  // the client aborts the TLS handshake
            EXPECT_TRUE(pollUntil(*transport, [&] { return events.count("disconnected") == 1; }));
            EXPECT_EQ(events.count("connected"), 0);
        }
    }
}

} // namespace
} // namespace vendrel::test
