#include "server/PeerWorldInternal.h"

#include <algorithm>

namespace vendrel::quoravel::peer {

using namespace world;

void PeerWorld::handlePlayerHit(Player& player, const TargetDamage& hit) {
    // Damage between players exists only inside a running duel of the two, in one town; a bot is
    // struck by the same rules.
    Player* target = playerById(hit.target);
    const char* refusal = nullptr;
    if (target == nullptr || target->id == player.id) {
        refusal = "PlayerHit on no other player";
    } else if (!(hit.damage > 0.0f && hit.damage <= kMaxPlayerHitDamage)) {
        refusal = "PlayerHit damage outside (0, 250]";
    } else if (target->town != player.town) {
        refusal = "PlayerHit on a player in another town";
    } else if (player.duel == 0 || player.duel != target->duel) {
        refusal = "PlayerHit outside a duel of the two";
    }
    if (refusal != nullptr) {
        violation(player.conn, msg::PlayerHit, refusal);
        return;
    }
    if (target->conn != 0) {
        send(*target, encodePlayerHit(hit.target, hit.damage));
        return;
    }
    // A bot keeps its own health; at zero it falls as a player does.
    target->state.health = std::max(target->state.health - hit.damage, 0.0f);
    if (target->state.health <= 0.0f) {
        forfeitDuel(*target, false);
    }
}

void PeerWorld::startDuel(Player& first, Player& second) {
    const uint32_t duel = nextDuelId++;
    duelPlayers[duel] = {first.id, second.id};
    for (Player* p : {&first, &second}) {
        p->duel = duel;
        if (p->conn == 0) {
            p->state.health = p->state.maxHealth;
            p->botNextDuelShot = std::max(lastTick, 0.0) + kBotDuelShotSeconds;
        }
    }
    // Whatever else either of them asked or was asked is moot now.
    forgetDuelAsks(first.id);
    forgetDuelAsks(second.id);
    const Bytes started = encodeDuelStarted(duel, first.id, second.id);
    send(first, started);
    send(second, started);
}

void PeerWorld::endDuel(uint32_t duelId, uint32_t winner, uint32_t leaving) {
    auto it = duelPlayers.find(duelId);
    if (it == duelPlayers.end()) {
        return;
    }
    const auto [first, second] = it->second;
    duelPlayers.erase(it);
    const Bytes ended = encodeDuelEnded(duelId, winner);
    for (uint32_t id : {first, second}) {
        Player* p = playerById(id);
        if (p == nullptr) {
            continue;
        }
        p->duel = 0;
        if (p->conn == 0) {
            p->state.health = p->state.maxHealth; // a bot is ready for the next challenger
        }
        if (id != leaving) {
            send(*p, ended);
        }
    }
}

void PeerWorld::forfeitDuel(Player& player, bool leaving) {
    if (player.duel == 0) {
        return;
    }
    auto it = duelPlayers.find(player.duel);
    if (it == duelPlayers.end()) {
        player.duel = 0;
        return;
    }
    const uint32_t winner = it->second.first == player.id ? it->second.second : it->second.first;
    endDuel(player.duel, winner, leaving ? player.id : 0);
}

void PeerWorld::forgetAsks(uint32_t playerId) {
    forgetDuelAsks(playerId);
    forgetTradeAsks(playerId);
}

void PeerWorld::forgetDuelAsks(uint32_t playerId) {
    for (auto it = duelChallenges.begin(); it != duelChallenges.end();) {
        if (it->first != playerId && it->second != playerId) {
            ++it;
            continue;
        }
        // A challenger waits for an answer that now never comes.
        if (it->first == playerId) {
            refuseWaitingChallenger(it->second);
        }
        it = duelChallenges.erase(it);
    }
}

void PeerWorld::refuseWaitingChallenger(uint32_t challengerId) {
    if (Player* challenger = playerById(challengerId); challenger != nullptr && challenger->duel == 0) {
        send(*challenger, encodeDuelAnswerResult(false));
    }
}

const char* PeerWorld::duelRefusal(const Player& player, const Player& other) const {
    if (other.town != player.town) {
        return "the two are in different towns";
    }
    if (player.duel != 0 || other.duel != 0) {
        return "one of the two is in a duel";
    }
    return nullptr;
}

void PeerWorld::handleDuelChallenge(Player& player, const ClientMessage& message) {
    const uint8_t type = message.header.type;
    const uint32_t target = std::get<IdMessage>(message.payload).id;
    Player* other = playerById(target);
    if (target == player.id) {
        violation(player.conn, type, "a challenge to oneself");
        return;
    }
    if (player.duel != 0) {
        // The client offers no challenge while fighting.
        violation(player.conn, type, "a challenge during a duel");
        return;
    }
    if (other == nullptr || duelRefusal(player, *other) != nullptr) {
        send(player, encodeDuelAnswerResult(false));
        return;
    }
    if (other->conn == 0) {
        // A bot accepts at once.
        send(player, encodeDuelAnswerResult(true));
        startDuel(player, *other);
        return;
    }
    // One challenge out per player: a new one withdraws the last. One in per player: the newest stands.
    std::erase_if(duelChallenges, [&](const auto& e) { return e.second == player.id; });
    if (auto earlier = duelChallenges.find(target); earlier != duelChallenges.end()) {
        refuseWaitingChallenger(earlier->second);
    }
    duelChallenges[target] = player.id;
    // The name again, just before the challenge, unless it went moments ago: the client may have let it go.
    sendName(*other, player);
    send(*other, encodeIdMessage(msg::DuelChallengeReceived, player.id));
}

void PeerWorld::handleDuelAnswer(Player& player, const ClientMessage& message) {
    const auto& answer = std::get<IdAnswer>(message.payload);
    auto pending = duelChallenges.find(player.id);
    Player* challenger = playerById(answer.id);
    if (pending == duelChallenges.end() || pending->second != answer.id || challenger == nullptr) {
        // A withdrawn or stale challenge: an acceptance is answered no, so the client stops waiting.
        if (answer.accept != 0 && player.duel == 0) {
            send(player, encodeDuelAnswerResult(false));
        }
        return;
    }
    duelChallenges.erase(pending);
    if (answer.accept == 0) {
        send(*challenger, encodeDuelAnswerResult(false));
        return;
    }
    if (const char* refusal = duelRefusal(*challenger, player)) {
        Logger::log(LogLevel::Info, "quoravel-peer: duel of players " + std::to_string(challenger->id) + " and " +
                                        std::to_string(player.id) + " refused: " + refusal);
        for (Player* p : {challenger, &player}) {
            if (p->duel == 0) {
                send(*p, encodeDuelAnswerResult(false));
            }
        }
        return;
    }
    send(*challenger, encodeDuelAnswerResult(true));
    startDuel(*challenger, player);
}

} // namespace vendrel::quoravel::peer
