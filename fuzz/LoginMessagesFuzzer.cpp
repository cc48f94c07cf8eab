// Every message the login connection receives, through the entry point the transport's onMessage
// calls, with the three reply callbacks connected.

#include "fuzz/FuzzSupport.h"
#include "game/auth/LiveAuthNetworkClient.h"

using namespace vendrel;
using namespace vendrel::quoravel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auth::LiveAuthNetworkClient client("ws://127.0.0.1:1/login");
    size_t replies = 0;
    client.onRegisterResponse = [&](bool, uint64_t, shared::AuthErrorCode) { ++replies; };
    client.onLoginResponse = [&](bool, uint64_t, uint64_t, const shared::SavedLoginLocation&, shared::AuthErrorCode) {
        ++replies;
    };
    client.onServerListResponse = [&](const std::vector<auth::AuthServerListing>& servers) {
        replies += servers.size();
    };
    for (const fuzz::FuzzMessage& message : fuzz::splitMessages(data, size)) {
        client.handleBinaryMessage(message.bytes.data(), message.bytes.size());
    }
    return 0;
}
