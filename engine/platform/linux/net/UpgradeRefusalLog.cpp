#include "engine/platform/linux/net/UpgradeRefusalLog.h"

#include "engine/core/Logger.h"

#include <map>
#include <mutex>
#include <string>

namespace vendrel::platform::desktop {

namespace {

// A program talks to a handful of addresses; past this many the oldest-keyed refusal is forgotten and
// would be logged once more.
constexpr size_t kRememberedAddresses = 32;

std::string schemeHostPort(const WebSocketUrl& url) {
    return (url.secure ? "wss://" : "ws://") + url.host + ":" + url.port;
}

struct RefusedAddresses {
    std::mutex mutex;
    std::map<std::string, unsigned> lastStatus;  // whole address (path included) -> status last logged
};

RefusedAddresses& refusedAddresses() {
    static RefusedAddresses addresses;
    return addresses;
}

} // namespace

void logUpgradeRefusal(const WebSocketUrl& url, unsigned status) {
    const std::string key = schemeHostPort(url) + url.path;
    {
        RefusedAddresses& refused = refusedAddresses();
        std::lock_guard lock(refused.mutex);
        auto found = refused.lastStatus.find(key);
        if (found != refused.lastStatus.end() && found->second == status) {
            return;
        }
        if (found == refused.lastStatus.end() && refused.lastStatus.size() >= kRememberedAddresses) {
            refused.lastStatus.erase(refused.lastStatus.begin());
        }
        refused.lastStatus[key] = status;
    }
    // A server that lets in only its own secret address answers 403 to any other.
    const std::string why = status == 403 ? ": the address or its token is wrong" : "";
    core::Logger::log(core::LogLevel::Error, "Network: the server at " + schemeHostPort(url) +
                                                 " refused the connection (HTTP " + std::to_string(status) + why +
                                                 "); the same answer to a retry is not logged");
}

void forgetUpgradeRefusal(const WebSocketUrl& url) {
    const std::string key = schemeHostPort(url) + url.path;
    RefusedAddresses& refused = refusedAddresses();
    std::lock_guard lock(refused.mutex);
    refused.lastStatus.erase(key);
}

} // namespace vendrel::platform::desktop
