#include "server/PeerWorldInternal.h"

#include <algorithm>
#include <utility>

namespace vendrel::quoravel::peer {

using namespace world;

PeerWorld::PeerWorld(PeerOptions options, PeerSink& sink)
    : options(std::move(options)), sink(sink),
      randomState(this->options.seed != 0 ? this->options.seed : osRandom64()),
      violationLog(kViolationLinesPerMinute, std::chrono::minutes(1)) {
    sky.timeOfDay = std::clamp(this->options.startTimeOfDay, 0.0f, 1.0f);
    spawnAnimals();
    spawnBots();
}

std::vector<Violation> PeerWorld::violations() const {
    std::lock_guard lock(violationMutex);
    return {violationList.begin(), violationList.end()};
}

uint64_t PeerWorld::violationCount() const {
    std::lock_guard lock(violationMutex);
    return violationTotal;
}

bool PeerWorld::signedIn(ConnId conn) const {
    auto it = connections.find(conn);
    return it != connections.end() && (it->second.loggedIn || it->second.playerId != 0);
}

PeerTime PeerWorld::now() const {
    return options.clock ? options.clock() : std::chrono::steady_clock::now();
}

void PeerWorld::reportHeldBackViolations(PeerTime now) {
    std::lock_guard lock(violationMutex);
    if (const uint64_t held = violationLog.takeHeldBack(now)) {
        Logger::log(LogLevel::Warn, "quoravel-peer: " + std::to_string(held) +
                                        " more protocol violations were not logged (" +
                                        std::to_string(violationTotal) + " so far)");
    }
}

void PeerWorld::violation(ConnId conn, uint8_t type, std::string what) {
    const PeerTime at = now();
    reportHeldBackViolations(at);
    std::lock_guard lock(violationMutex);
    ++violationTotal;
    if (violationLog.admit(at)) {
        Logger::log(LogLevel::Warn, "quoravel-peer: protocol violation on connection " + std::to_string(conn) +
                                        ", message type " + std::to_string(type) + ": " + what +
                                        (violationLog.spent() ? " (more this minute are counted, not logged)" : ""));
    }
    // A client sending junk forever must not grow the peer: only the newest few are kept.
    if (violationList.size() == kViolationsKept) {
        violationList.pop_front();
    }
    violationList.push_back(Violation{conn, type, std::move(what)});
}

void PeerWorld::drop(ConnId conn, uint8_t type, DropReason reason) {
    ++dropCounts[size_t(reason)];
    violation(conn, type, "dropped: " + std::string(dropReasonName(reason)));
}

void PeerWorld::opened(ConnId conn) {
    connections[conn] = Connection{};
}

void PeerWorld::receivedText(ConnId conn) {
    violation(conn, 0, "a text message");
}

void PeerWorld::received(ConnId conn, std::span<const uint8_t> bytes) {
    auto it = connections.find(conn);
    if (it == connections.end() || it->second.closing) {
        return;
    }
    Connection& connection = it->second;
    const uint8_t type = bytes.empty() ? 0 : bytes[0];
    if (connection.role == Role::None) {
        if (!bytes.empty() && isLoginRequestType(type)) {
            connection.role = Role::Login;
        } else if (!bytes.empty() && type == msg::ConnectRequest) {
            connection.role = Role::Game;
        } else {
            violation(conn, type, "first message is neither a login request nor a ConnectRequest");
            connection.closing = true;
            sink.close(conn, kCloseProtocolError);
            return;
        }
    }

    ClientMessage message;
    const DropReason reason = decodeClientMessage(bytes, message);
    if (reason != DropReason::None) {
        drop(conn, type, reason);
        return;
    }

    if (connection.role == Role::Login) {
        if (!isLoginRequestType(type)) {
            violation(conn, type, "a game message on the login connection");
            return;
        }
        if (message.header.senderId != 0 || message.header.sequence != 0) {
            violation(conn, type, "login header is not zero");
        }
        handleLogin(conn, message);
        return;
    }

    // The game connection.
    if (isLoginRequestType(type)) {
        violation(conn, type, "a login message on the game connection");
        return;
    }
    const uint32_t assigned = connection.playerId;
    if (message.header.senderId != assigned) {
        violation(conn, type, "sender id is not the assigned id");
    }
    if (type != msg::PlayerTransform && message.header.sequence != 0) {
        violation(conn, type, "sequence is not 0");
    }
    if (type == msg::ConnectRequest) {
        if (assigned != 0) {
            violation(conn, type, "a second ConnectRequest");
            return;
        }
        handleConnect(conn, std::get<ConnectRequest>(message.payload));
        return;
    }
    auto player = players.find(assigned);
    if (assigned == 0 || player == players.end()) {
        violation(conn, type, "a game message before the ConnectRequest was answered");
        return;
    }
    handleGame(conn, player->second, message);
}

void PeerWorld::datagram(std::span<const uint8_t> bytes) {
    ClientMessage message;
    const DropReason reason = decodeClientMessage(bytes, message);
    const uint8_t type = bytes.empty() ? 0 : bytes[0];
    if (reason != DropReason::None) {
        drop(0, type, reason);
        return;
    }
    if (type != msg::PlayerTransform) {
        violation(0, type, "a datagram other than PlayerTransform");
        return;
    }
    const auto& transform = std::get<PlayerTransform>(message.payload);
    for (auto& [id, player] : players) {
        if (player.conn != 0 && player.connectionValue == transform.connectionValue) {
            if (message.header.senderId != id) {
                violation(player.conn, type, "sender id is not the assigned id");
            }
            applyTransform(player, transform, message.header.sequence);
            return;
        }
    }
    violation(0, type, "a datagram matching no connection");
}

ConnId PeerWorld::datagramConnection(std::span<const uint8_t> bytes) const {
    if (bytes.size() != clientMessageSize(msg::PlayerTransform) || bytes[0] != msg::PlayerTransform) {
        return 0;
    }
    const uint64_t value = readU64(bytes.data() + 9);
    for (const auto& [id, player] : players) {
        if (player.conn != 0 && player.connectionValue == value) {
            return player.conn;
        }
    }
    return 0;
}

void PeerWorld::send(const Player& player, std::span<const uint8_t> bytes) {
    if (player.conn != 0) {
        sink.send(player.conn, bytes);
    }
}

void PeerWorld::sendToTown(uint8_t town, std::span<const uint8_t> bytes, uint32_t except) {
    for (const auto& [id, player] : players) {
        if (id != except && player.town == town) {
            send(player, bytes);
        }
    }
}

PeerWorld::Player* PeerWorld::playerById(uint32_t id) {
    auto it = players.find(id);
    return it == players.end() ? nullptr : &it->second;
}

bool PeerWorld::relayAllowed(Player& player, uint8_t type) {
    const bool chat = type == msg::ChatMessage;
    if ((chat ? player.chatRelay : player.volleyRelay).take(chat ? options.chatLimit : options.volleyLimit, now())) {
        return true;
    }
    violation(player.conn, type,
              chat ? "chat faster than a player types, dropped" : "volleys faster than a player shoots, dropped");
    return false;
}

void PeerWorld::handleGame(ConnId, Player& player, const ClientMessage& message) {
    // A flood must be stopped at its sender: relayed, it would become every other player's backlog.
    if ((message.header.type == msg::ChatMessage || message.header.type == msg::ArrowVolleyEvent) &&
        !relayAllowed(player, message.header.type)) {
        return;
    }
    switch (message.header.type) {
    case msg::PlayerTransform:
        applyTransform(player, std::get<PlayerTransform>(message.payload), message.header.sequence);
        return;
    case msg::ChatMessage: {
        // Relayed to the others only, under the sender's account name.
        const auto& chat = std::get<Chat>(message.payload);
        const Bytes relay = encodeChat(chat.channel, player.name, chat.text);
        for (const auto& [id, other] : players) {
            if (id != player.id) {
                send(other, relay);
            }
        }
        return;
    }
    case msg::PlayerHit:
        handlePlayerHit(player, std::get<TargetDamage>(message.payload));
        return;
    case msg::AnimalHit:
        handleAnimalHit(player, std::get<TargetDamage>(message.payload));
        return;
    case msg::ArrowVolleyEvent:
        sendToTown(player.town, encodeArrowVolley(std::get<ArrowVolley>(message.payload)), player.id);
        return;
    case msg::CampfireFuelAdded: {
        const float fuel = std::get<CampfireFuel>(message.payload).fuel;
        if (fuel > 0.0f) {
            campfireFuel[player.town] = std::min(campfireFuel[player.town] + fuel, 1.0e6f);
            sendToTown(player.town, encodeCampfireSync(campfireFuel[player.town]), 0);
        }
        return;
    }
    case msg::ResourceNodeHarvested: {
        const auto& harvest = std::get<Harvest>(message.payload);
        sendToTown(player.town, encodeHarvest(harvest.nodeKind, harvest.node), player.id);
        return;
    }
    case msg::DropPickUp:
        sendToTown(player.town, encodeDropPickUp(std::get<IdMessage>(message.payload).id), player.id);
        return;
    case msg::TravelRequest: {
        const uint8_t town = std::get<Travel>(message.payload).town;
        if (town != player.town) {
            // Duels and trades are fought and struck in one town: leaving it gives them up.
            forfeitDuel(player, false);
            if (player.trade != 0) {
                cancelTrade(player.trade, kTradePlayersApart);
            }
            forgetAsks(player.id);
        }
        player.town = town;
        return;
    }
    case msg::LevelReport: {
        Account& account = accounts.at(player.account);
        account.level = std::get<LevelReport>(message.payload).level;
        account.experience = std::get<LevelReport>(message.payload).experience;
        return;
    }
    case msg::CharacterSaveStateReport: {
        const auto& report = std::get<SaveStateReport>(message.payload);
        Account& account = accounts.at(player.account);
        account.record = report.record;
        if (report.location.hasPosition == 1) {
            account.location = report.location;
        }
        return;
    }
    case msg::CashShopCatalogRequest:
    case msg::CashShopPurchase:
    case msg::CashShopTopUp:
        handleCashShop(player, message);
        return;
    default:
        handleInteraction(player, message);
        return;
    }
}

void PeerWorld::handleInteraction(Player& player, const ClientMessage& message) {
    switch (message.header.type) {
    case msg::DuelChallenge:
        handleDuelChallenge(player, message);
        return;
    case msg::TradeRequest:
        handleTradeRequest(player, message);
        return;
    case msg::DuelAnswer:
        handleDuelAnswer(player, message);
        return;
    case msg::TradeAnswer:
        handleTradeAnswer(player, message);
        return;
    case msg::TradeOfferUpdate:
    case msg::TradeReady:
    case msg::TradeConfirm:
    case msg::TradeCancel:
        handleTrade(player, message);
        return;
    default:
        return;
    }
}

float PeerWorld::random01() {
    randomState ^= randomState << 13;
    randomState ^= randomState >> 7;
    randomState ^= randomState << 17;
    return float(randomState % 100000) / 100000.0f;
}

void PeerWorld::tick(double now) {
    reportHeldBackViolations(this->now());
    const float dt = lastTick < 0.0 ? 0.0f : float(now - lastTick);
    lastTick = now;
    moveAnimals(dt);
    moveBots(dt);
    advanceEnvironment(dt);
    botActions(now);

    std::array<uint8_t, 21> skyMessage{};
    {
        const Bytes encoded = encodeEnvironmentSync(sky.timeOfDay, sky.weather, sky.lightning);
        std::copy(encoded.begin(), encoded.end(), skyMessage.begin());
    }
    for (const auto& [id, player] : players) {
        if (player.conn == 0) {
            continue;
        }
        avatarScratch.clear();
        for (const auto& [otherId, other] : players) {
            if (otherId != id && other.hasState && other.town == player.town) {
                avatarScratch.push_back(other.state);
            }
        }
        animalScratch.clear();
        for (const Animal& animal : animalList) {
            if (animal.alive && animal.town == player.town) {
                animalScratch.push_back(animal.record);
            }
        }
        if (!encodeBatches) {
            continue;
        }
        encodeAvatarBatch(batchScratch, float(now), avatarScratch);
        sink.send(player.conn, batchScratch);
        encodeAnimalBatch(batchScratch, float(now), animalScratch);
        sink.send(player.conn, batchScratch);
        sink.send(player.conn, skyMessage);
    }
}

} // namespace vendrel::quoravel::peer
