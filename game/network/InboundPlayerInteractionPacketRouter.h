#pragma once

// The receive side of duels, trades and the cash shop: moves the duel and trade state machines of
// GameplayState as the server's messages arrive, inside the receive callback, and hands the cash shop's
// three replies to its CashShopSystem.
//
// Duel (playerInteractionState): 0 -(challenge received)-> 1 -(answer declined)-> 0;
//   0 or 1 -(started, naming the own player)-> 2 -(ended, for the own duel)-> 0.
// Trade (tradeState): 0 -(request received)-> 1 -(answer accepted)-> 2 -(own ready, set locally)-> 3
//   -(partner ready)-> 4 -(completed)-> 0; 3 or 4 -(partner offer)-> 2; any -(cancelled)-> 0;
//   1 -(answer declined)-> 0.
//
// Messages shorter than their layout, results for another duel or trade id (or for none while none
// is open) and duel starts that do not name the own player change nothing. A network id that names
// no shown remote player gives entity 0; the state still changes. A challenge or request keeps the
// sender's name as well, since its avatar may only show after the message.

#include "game/network/CashShopSystem.h"
#include "game/network/NetworkConnectionState.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::quoravel::network {

class RemoteAvatarSnapshotSystem;

class InboundPlayerInteractionPacketRouter {
public:
    // All three outlive the router; the avatars name the local entity of a remote player's network id.
    InboundPlayerInteractionPacketRouter(GameplayState& state, const NetworkConnectionState& connection,
                                         const RemoteAvatarSnapshotSystem& avatars)
        : state(state), connection(connection), avatars(avatars), cashShop(state) {}

    // Applies one received message when it is a duel, trade or cash-shop message the client reads and
    // returns true (also when its rules ignore it); returns false for every other type.
    bool route(const uint8_t* data, size_t size);

    // A remote player's name by network id, known from the server's names whether or not the player is
    // shown yet; empty when unknown. Unset, every name is empty.
    using PlayerNameLookup = std::function<std::string(uint32_t networkId)>;
    PlayerNameLookup playerNameOf;

private:
    void onDuelChallengeReceived(const uint8_t* data);
    void onDuelAnswerResult(const uint8_t* data);
    void onDuelStarted(const uint8_t* data);
    void onDuelEnded(const uint8_t* data);
    void onTradeRequestReceived(const uint8_t* data);
    void onTradeAnswerResult(const uint8_t* data);
    void onTradePartnerOffer(const uint8_t* data);
    void onTradePartnerReady(const uint8_t* data);
    void onTradeCompleted(const uint8_t* data);
    void onTradeCancelled(const uint8_t* data);

    uint32_t entityFor(uint32_t networkId) const;
    bool isOwnId(uint32_t networkId) const;
    bool isOpenTrade(uint32_t tradeId) const;

    GameplayState& state;
    const NetworkConnectionState& connection;
    const RemoteAvatarSnapshotSystem& avatars;
    CashShopSystem cashShop;
};

} // namespace vendrel::quoravel::network
