/*
 * Runs a connection's life after login: handleConnect turns a session value into a player,
 * closed() undoes a connection, and removePlayer and applyTransform keep each player's state.
 * handleConnect keeps one player per account, kicking an older one through removePlayer. It also
 * stops new players at maxPlayers so some connections stay free for logins. closed() and the kick
 * both rely on a connection's playerId, which is zeroed on a kicked connection so its player is
 * not removed twice.
 */
#include "server/PeerWorldInternal.h"

#include <algorithm>
#include <utility>

namespace vendrel::quoravel::peer {

using namespace world;

// Ignores an unknown connection; the player id is read before the entry is erased.
void PeerWorld::closed(ConnId conn) {
    auto it = connections.find(conn);
    if (it == connections.end()) {
        return;
    }
    const uint32_t id = it->second.playerId;
    // The pending completion will find no connection and return early, so this is the only place
    // its reservation comes back.
    if (it->second.hashing && it->second.creatingAccount) {
        returnNewAccount(); // its hash is never answered: no account is made
    }
    connections.erase(it);
    {
        // connectionLogs is guarded by violationMutex, unlike connections.
        std::lock_guard lock(violationMutex);
        connectionLogs.erase(conn);
    }
    if (id != 0) {
        removePlayer(id);
    }
}

size_t PeerWorld::playersPlaying() const {
    // Players whose conn is 0 stay in players but take no place.
    return size_t(std::count_if(players.begin(), players.end(), [](const auto& entry) { return entry.second.conn != 0; }));
}

size_t PeerWorld::maxPlayers() const {
    const size_t places = options.maxConnections;
    // Above twice the kept places, the kept places are subtracted; otherwise half the connections,
    // at least 1, so 1 or 0 connections still allow 1 player.
    return places > 2 * kPlacesKeptForLogins ? places - kPlacesKeptForLogins : std::max<size_t>(places / 2, 1);
}

// An unknown id is ignored. The duel and trade are settled while the player is still in players,
// and other players' namesSent lose the id.
void PeerWorld::removePlayer(uint32_t id) {
    auto player = players.find(id);
    if (player == players.end()) {
        return;
    }
    // Whoever stays is told, or its client would wait on a duel or a trade that no longer exists.
    forfeitDuel(player->second, true);
    if (player->second.trade != 0) {
        cancelTrade(player->second.trade, kTradePartnerLeft, id);
    }
    forgetAsks(id);
    logPlayer("quoravel-peer: player " + std::to_string(id) + " left");
    players.erase(player);
    for (auto& [otherId, other] : players) {
        other.namesSent.erase(id);
    }
}

void PeerWorld::handleConnect(ConnId conn, const ConnectRequest& request) {
    auto session = sessions.find(request.sessionValue);
    // A session value works once: a used or invented one closes the connection.
    if (session == sessions.end()) {
        violation(conn, msg::ConnectRequest, "unknown or used session value");
        connections[conn].closing = true;
        sink.close(conn, kClosePolicyViolation);
        return;
    }
    const std::string accountName = session->second;
    // Worked out before the capacity check, so signing in again with an account already playing
    // passes even when full, as it frees a place.
    const bool replacing = std::any_of(players.begin(), players.end(), [&](const auto& entry) {
        return entry.second.conn != 0 && entry.second.account == accountName;
    });
    if (!replacing && playersPlaying() >= maxPlayers()) {
        // Players are never displaced, so the last places stay for clients still logging in.
        if (const uint64_t refused = ++refusedPlayers; (refused & (refused - 1)) == 0) {
            Logger::log(LogLevel::Warn, "quoravel-peer: " + std::to_string(playersPlaying()) +
                                            " players, the most allowed; a ConnectRequest refused (" +
                                            std::to_string(refused) + " so far)");
        }
        connections[conn].closing = true;
        sink.close(conn, kCloseTryAgainLater);
        return;
    }
    // Erased only after the capacity check, so a client told to try again later keeps its session
    // value.
    sessions.erase(session); // one game connection per login
    accountSessions.erase(accountName);
    const Account& account = accounts.at(accountName);

    // The same account playing elsewhere is told so and leaves: one player per account.
    auto previous = std::find_if(players.begin(), players.end(), [&](const auto& entry) {
        return entry.second.conn != 0 && entry.second.account == accountName;
    });
    // The old connection's playerId is zeroed so its later closed() does not remove the player
    // this code removes right away.
    if (previous != players.end()) {
        const uint32_t oldId = previous->first;
        const ConnId old = previous->second.conn;
        logPlayer("quoravel-peer: \"" + escapeForLog(accountName) + "\" signed in again, player " +
                  std::to_string(oldId) + " kicked");
        sink.send(old, encodeSessionKicked());
        if (auto oldConnection = connections.find(old); oldConnection != connections.end()) {
            oldConnection->second.closing = true;
            oldConnection->second.playerId = 0;
        }
        sink.close(old, 1000);
        removePlayer(oldId);
    }

    Player player;
    // Ids only increase, so a departed id is not given to a new player.
    player.id = nextPlayerId++;
    player.conn = conn;
    // Shown to others and used in chat: the account, whatever name the client asked for.
    player.name = accountName;
    player.account = accountName;
    player.connectionValue = osRandom64();
    // A saved town out of range puts the player in kDefaultTown.
    player.town = account.location.town < kTownCount ? account.location.town : kDefaultTown;
    player.state.id = player.id;
    connections[conn].playerId = player.id;
    sink.entered(conn);
    logPlayer("quoravel-peer: player " + std::to_string(player.id) + " \"" + escapeForLog(player.name) +
              "\" entered town " + std::to_string(player.town));
    if (request.name != accountName) {
        logPlayer("quoravel-peer: player " + std::to_string(player.id) + " asked to be shown as \"" +
                  escapeForLog(request.name) + "\"; shown as its account");
    }

    sink.send(conn, encodeConnectResponse(player.id, player.connectionValue));
    sink.send(conn, encodeSaveStateSync(account.record));
    sink.send(conn, encodeLevelSync(account.level, account.experience));
    // Names go both ways with every player present; the new player is not in players yet, so it
    // gets no name of its own.
    for (auto& [id, other] : players) {
        sendName(player, other);
        sendName(other, player);
    }
    sink.send(conn, encodeCampfireSync(campfireFuel[player.town]));
    sink.send(conn, encodeEnvironmentSync(sky.timeOfDay, sky.weather, sky.lightning));
    // Inserted last; player is moved here, so every use of it comes before this.
    players.emplace(player.id, std::move(player));
}

// Sequences must rise strictly: after 7, a second 7 is refused and 8 accepted, and 0 is refused
// even as the first. A refused update changes nothing.
void PeerWorld::applyTransform(Player& player, const PlayerTransform& transform, uint32_t sequence) {
    if (sequence == 0) {
        violation(player.conn, msg::PlayerTransform, "sequence 0");
        return;
    }
    if (sequence <= player.lastSequence) {
        violation(player.conn, msg::PlayerTransform, "sequence not increasing");
        return;
    }
    if (transform.connectionValue != player.connectionValue) {
        violation(player.conn, msg::PlayerTransform, "connection value does not match");
        return;
    }
    player.lastSequence = sequence;
    player.hasState = true;
    player.state.position = transform.position;
    player.state.yaw = transform.yaw;
    player.state.animationState = transform.animationState;
    player.state.health = transform.health;
    player.state.maxHealth = transform.maxHealth;
    if (transform.health <= 0.0f) {
        forfeitDuel(player, false); // a duel ends when one of its players falls
    }
}

} // namespace vendrel::quoravel::peer
