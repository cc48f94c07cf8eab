#pragma once

// The cash shop's side of the game connection. The server owns the catalogue, the Diamond balance and
// every purchase; the panels set request latches in GameplayState, the game-connection update sends
// them, and the three replies below are applied inside the receive callback. Game thread only.

#include "engine/platform/NetworkTransport.h"
#include "game/network/GameMessages.h"
#include "game/network/NetworkConnectionState.h"

#include <cstddef>
#include <cstdint>

namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::quoravel::network {

inline constexpr size_t kCashShopCatalogRequestSize = 9;
inline constexpr size_t kCashShopPurchaseSize = 13;
inline constexpr size_t kCashShopTopUpSize = 13;
inline constexpr size_t kCashShopListingRecordSize = 86;
inline constexpr size_t kCashShopListingNameSize = 64;
inline constexpr uint32_t kCashShopMaxListings = 32;

// The panels' time-outs, from the steady-clock times they store.
inline constexpr double kCashShopCatalogTimeoutSeconds = 6.0;
inline constexpr double kCashShopPurchaseTimeoutSeconds = 8.0;

MessageBytes<kCashShopCatalogRequestSize> buildCashShopCatalogRequest(uint32_t senderId);
MessageBytes<kCashShopPurchaseSize> buildCashShopPurchase(uint32_t senderId, uint32_t listingId);
MessageBytes<kCashShopTopUpSize> buildCashShopTopUp(uint32_t senderId, uint32_t amount);

class CashShopSystem {
public:
    // `state` outlives the system.
    explicit CashShopSystem(GameplayState& state) : state(state) {}

    // CashShopCatalog, at least 2773 bytes: the balance, then the first min(count, 32) listings replace
    // the list whole; the catalogue is marked received even when it is empty.
    void handleCatalogResult(const uint8_t* data, size_t size);

    // CashShopPurchaseResult, at least 99 bytes: ends the pending purchase and shows the outcome as a
    // notice with its sound; the balance changes only on success. Also applied after the time-out.
    void handlePurchaseResult(const uint8_t* data, size_t size);

    // CashShopBalance, at least 17 bytes.
    void handleBalance(const uint8_t* data, size_t size);

private:
    GameplayState& state;
};

// Inside the game-connection update, in this order: the catalogue request, the purchase of
// cashShopPurchaseListingId (then zeroed; the purchase stays pending), the top-up. Each latch is
// cleared once sent, so any number of clicks within a frame sends one message.
void sendCashShopRequests(platform::NetworkTransport& transport, const NetworkConnectionState& connection,
                          GameplayState& state);

// What the status view shows while the shop has no listings to browse.
enum class CashShopLoadPhase : uint8_t { Loading = 0, Failed = 1, Browsing = 2 };

// Loading until 6 s after the last catalogue request, then Failed; Browsing once a catalogue arrived.
CashShopLoadPhase cashShopLoadPhase(const GameplayState& state, double nowSeconds);

// Abandons a purchase still pending 8 s after it was confirmed: clears the pending flag and shows the
// "did not respond" error notice with its sound. Returns whether it did.
bool expireCashShopPurchase(GameplayState& state, double nowSeconds);

} // namespace vendrel::quoravel::network
