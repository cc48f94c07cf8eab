#include "server/PeerWorldInternal.h"

namespace vendrel::quoravel::peer {

using namespace world;

void PeerWorld::cancelTrade(uint32_t tradeId, uint8_t reason, uint32_t except) {
    auto it = trades.find(tradeId);
    if (it == trades.end()) {
        return;
    }
    const Trade trade = it->second;
    trades.erase(it);
    const Bytes cancelled = encodeTradeCancelled(tradeId, reason);
    for (uint32_t id : {trade.a, trade.b}) {
        if (Player* p = playerById(id)) {
            p->trade = 0;
            if (id != except) {
                send(*p, cancelled);
            }
        }
    }
}

void PeerWorld::forgetTradeAsks(uint32_t playerId) {
    for (auto it = tradeRequests.begin(); it != tradeRequests.end();) {
        if (it->first != playerId && it->second != playerId) {
            ++it;
            continue;
        }
        // A requester waits for an answer that now never comes.
        if (it->first == playerId) {
            if (Player* requester = playerById(it->second); requester != nullptr && requester->trade == 0) {
                send(*requester, encodeTradeAnswerResult(0, playerId, false));
            }
        }
        it = tradeRequests.erase(it);
    }
}

const char* PeerWorld::tradeRefusal(const Player& player, const Player& other) const {
    if (other.conn == 0) {
        return "bots do not trade";
    }
    if (other.town != player.town) {
        return "the two are in different towns";
    }
    if (player.trade != 0 || other.trade != 0) {
        return "one of the two is trading";
    }
    return nullptr;
}

void PeerWorld::handleTradeRequest(Player& player, const ClientMessage& message) {
    const uint8_t type = message.header.type;
    const uint32_t target = std::get<IdMessage>(message.payload).id;
    Player* other = playerById(target);
    if (target == player.id) {
        violation(player.conn, type, "a trade request to oneself");
        return;
    }
    if (player.trade != 0) {
        violation(player.conn, type, "a trade request during a trade");
        return;
    }
    if (other == nullptr || tradeRefusal(player, *other) != nullptr) {
        send(player, encodeTradeAnswerResult(0, target, false));
        if (other != nullptr && other->conn == 0 && other->town == player.town) {
            // A bot declines in words too, or the asker would not know why.
            send(player, encodeChat(0, other->name, kBotTradeRefusal));
        }
        return;
    }
    for (auto it = tradeRequests.begin(); it != tradeRequests.end();) {
        if (it->second == player.id) {
            it = tradeRequests.erase(it); // this player's last request, withdrawn
        } else if (it->first == target) {
            // The asked player sees only the newest request; the one it replaces is answered no.
            if (Player* earlier = playerById(it->second); earlier != nullptr && earlier->trade == 0) {
                send(*earlier, encodeTradeAnswerResult(0, target, false));
            }
            it = tradeRequests.erase(it);
        } else {
            ++it;
        }
    }
    tradeRequests[target] = player.id;
    sendName(*other, player);
    send(*other, encodeIdMessage(msg::TradeRequestReceived, player.id));
}

void PeerWorld::handleTradeAnswer(Player& player, const ClientMessage& message) {
    const auto& answer = std::get<IdAnswer>(message.payload);
    auto pending = tradeRequests.find(player.id);
    Player* requester = playerById(answer.id);
    if (pending == tradeRequests.end() || pending->second != answer.id || requester == nullptr) {
        if (answer.accept != 0 && player.trade == 0) {
            send(player, encodeTradeAnswerResult(0, answer.id, false));
        }
        return;
    }
    tradeRequests.erase(pending);
    if (answer.accept == 0) {
        send(*requester, encodeTradeAnswerResult(0, player.id, false));
        return;
    }
    if (const char* refusal = tradeRefusal(*requester, player)) {
        Logger::log(LogLevel::Info, "quoravel-peer: trade of players " + std::to_string(requester->id) + " and " +
                                        std::to_string(player.id) + " refused: " + refusal);
        if (player.trade == 0) {
            send(player, encodeTradeAnswerResult(0, requester->id, false));
        }
        if (requester->trade == 0) {
            send(*requester, encodeTradeAnswerResult(0, player.id, false));
        }
        return;
    }
    // Both trading first, as a duel's players are: the requests either of them made or got are moot
    // now, and one that crossed this one is not answered no to its maker, who trades already.
    const uint32_t trade = nextTradeId++;
    trades[trade] = Trade{requester->id, player.id};
    requester->trade = trade;
    player.trade = trade;
    forgetTradeAsks(requester->id);
    forgetTradeAsks(player.id);
    send(*requester, encodeTradeAnswerResult(trade, player.id, true));
    send(player, encodeTradeAnswerResult(trade, requester->id, true));
}

void PeerWorld::handleTrade(Player& player, const ClientMessage& message) {
    const uint8_t type = message.header.type;
    const uint32_t tradeId = type == msg::TradeOfferUpdate ? std::get<TradeOffer>(message.payload).tradeId
                                                           : std::get<IdMessage>(message.payload).id;
    auto it = trades.find(tradeId);
    if (it == trades.end() || player.trade != tradeId) {
        return; // a trade that has just ended; the client learns it from the message on its way
    }
    Trade& trade = it->second;
    const bool isA = trade.a == player.id;
    Player* partner = playerById(isA ? trade.b : trade.a);
    switch (type) {
    case msg::TradeOfferUpdate: {
        const auto& offer = std::get<TradeOffer>(message.payload);
        // A stack of one resource of the bag, or nothing.
        if (offer.kind > kMaxTradeOfferKind || offer.value > kMaxTradeOfferValue ||
            (offer.kind == 0 && offer.value != 0)) {
            violation(player.conn, type, "a trade offer of " + std::to_string(offer.value) + " of kind " +
                                             std::to_string(offer.kind) + " is no bag stack");
            return;
        }
        // Whatever either side readied or confirmed was for the offers before this one.
        trade.readyA = trade.readyB = trade.confirmedA = trade.confirmedB = false;
        if (partner) {
            send(*partner, encodeTradePartnerOffer(tradeId, offer.kind, offer.value));
        }
        return;
    }
    case msg::TradeReady:
        (isA ? trade.readyA : trade.readyB) = true;
        if (partner) {
            send(*partner, encodeIdMessage(msg::TradePartnerReady, tradeId));
        }
        return;
    case msg::TradeConfirm: {
        // A confirmation counts only while both sides stand ready on the current offers: one sent before
        // the last change arrives while a side is unready and is dropped.
        if (!trade.readyA || !trade.readyB) {
            return;
        }
        (isA ? trade.confirmedA : trade.confirmedB) = true;
        if (trade.confirmedA && trade.confirmedB) {
            const Bytes done = encodeIdMessage(msg::TradeCompleted, tradeId);
            send(player, done);
            player.trade = 0;
            if (partner) {
                send(*partner, done);
                partner->trade = 0;
            }
            trades.erase(it);
        }
        return;
    }
    default:
        cancelTrade(tradeId, kTradeCancelledByPartner, player.id);
        return;
    }
}

} // namespace vendrel::quoravel::peer
