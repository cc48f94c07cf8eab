/*
 * Runs the peer's shared world. It takes connection events and frames through opened, received and
 * datagram. Each connection gets a login or game role from its first frame; every frame is then
 * decoded and routed to the login, connect or game handlers. Players live in a map keyed by their
 * assigned id and are found from connections, from datagrams by connection value, and by town;
 * replies and relays go out through sink. Every rejected input goes through violation, which
 * counts it, keeps the newest few, and logs it under per-account, per-connection or per-source
 * budgets with shared ceilings, guarded by violationMutex. tick advances animals, bots and the
 * sky, flushes campfire changes, and sends each connected player its town's avatars, animals and
 * sky.
 */
#include "server/PeerWorldInternal.h"

#include <algorithm>
#include <utility>

namespace vendrel::quoravel::peer {

using namespace world;

// A zero seed in the options means the random state comes from osRandom64. The allowance for
// players' first lines past the ceiling is maxConnections per minute, clamped to fit a u32.
PeerWorld::PeerWorld(PeerOptions options, PeerSink& sink)
    : options(std::move(options)), sink(sink),
      randomState(this->options.seed != 0 ? this->options.seed : osRandom64()),
      otherSourcesLog(kViolationLinesPerMinute, std::chrono::minutes(1)),
      allViolationsLog(kViolationLinesPerMinuteInAll, std::chrono::minutes(1)),
      loginViolationsLog(kAccountViolationLinesPerMinuteInAll, std::chrono::minutes(1)),
      playerViolationsLog(kAccountViolationLinesPerMinuteInAll, std::chrono::minutes(1)),
      firstLinesPastCeiling(uint32_t(std::min<size_t>(this->options.maxConnections, UINT32_MAX)),
                            std::chrono::minutes(1)) {
    // An out-of-range start time is clamped into 0..1 rather than refused.
    sky.timeOfDay = std::clamp(this->options.startTimeOfDay, 0.0f, 1.0f);
    spawnAnimals();
    spawnBots();
}

std::vector<Violation> PeerWorld::violations() const {
    std::lock_guard lock(violationMutex);
    // Copies under the lock, so the caller gets a snapshot while violation keeps appending.
    return {violationList.begin(), violationList.end()};
}

uint64_t PeerWorld::violationCount() const {
    std::lock_guard lock(violationMutex);
    return violationTotal;
}

bool PeerWorld::signedIn(ConnId conn) const {
    auto it = connections.find(conn);
    // Both a login connection that signed in and a game connection with an assigned player count.
    return it != connections.end() && (it->second.loggedIn || it->second.playerId != 0);
}

// Prefers the account of the connection's live player, then its login account, else null; player
// tells which one was found. The pointer points into the maps and is valid only until they change.
const std::string* PeerWorld::accountOf(ConnId conn, bool& player) const {
    auto it = connections.find(conn);
    player = false;
    if (it == connections.end()) {
        return nullptr;
    }
    if (auto found = players.find(it->second.playerId); it->second.playerId != 0 && found != players.end()) {
        player = true;
        return &found->second.account;
    }
    return it->second.loggedIn ? &it->second.account : nullptr;
}

PeerTime PeerWorld::now() const {
    // A clock given in the options takes precedence, so every log budget and rate limit follows
    // it.
    return options.clock ? options.clock() : std::chrono::steady_clock::now();
}

void PeerWorld::logAccount(LogLevel level, const std::string& line) {
    accountLines.log(level, line, now());
}

void PeerWorld::logPlayer(const std::string& line) {
    playerLines.log(LogLevel::Info, line, now());
}

// Reports the held-back counts of the account and player logs. Then, under the lock, it drops idle
// per-source, per-account and per-login budgets, so those maps shrink when traffic stops. Finally
// it warns once with the number of violations left unlogged.
void PeerWorld::reportHeldBackLines(PeerTime now) {
    for (CountedLines* lines : {&accountLines, &playerLines}) {
        lines->reportHeldBack(LogLevel::Info, now);
    }
    std::lock_guard lock(violationMutex);
    for (auto it = sourceLogs.begin(); it != sourceLogs.end();) {
        it = it->second.idle(now) ? sourceLogs.erase(it) : std::next(it);
    }
    for (auto* logs : {&accountLogs, &loginLogs}) {
        for (auto it = logs->begin(); it != logs->end();) {
            it = it->second.idle(now) ? logs->erase(it) : std::next(it);
        }
    }
    if (const uint64_t heldBack = violationsNotLogged.take(now); heldBack != 0) {
        Logger::log(LogLevel::Warn, "quoravel-peer: " + std::to_string(heldBack) +
                                        " more protocol violations were not logged (" + std::to_string(violationTotal) +
                                        " so far)");
    }
}

// Keeps one live session per account: the account's previous value is erased from sessions first,
// so the older value stops resolving. Values are drawn again until unused, so no two accounts
// share one.
uint64_t PeerWorld::issueSession(const std::string& account) {
    if (auto previous = accountSessions.find(account); previous != accountSessions.end()) {
        sessions.erase(previous->second);
    }
    uint64_t value = osRandom64();
    while (sessions.count(value) != 0) {
        value = osRandom64();
    }
    sessions.emplace(value, account);
    accountSessions[account] = value;
    return value;
}

// Takes one unit from the new-account limit; false means the limit allows no more right now.
bool PeerWorld::reserveNewAccount() {
    return newAccounts.take(options.accountLimit, now());
}

// Gives one unit back to the same limit that reserveNewAccount takes from.
void PeerWorld::returnNewAccount() {
    newAccounts.giveBack(options.accountLimit);
}

// Picks whose allowance a violation spends, in this order: the account (players and logins kept
// apart), then an open connection, then the datagram source. Connection ids no longer open, and
// sources beyond kViolationSourcesKept, share otherSourcesLog, so unknown senders cannot grow the
// maps without bound.
LogBudget& PeerWorld::violationBudget(ConnId conn, const std::string* account, bool player, uint64_t source) {
    const LogBudget fresh(kViolationLinesPerMinute, std::chrono::minutes(1));
    if (account != nullptr) {
        return (player ? accountLogs : loginLogs).try_emplace(*account, fresh).first->second;
    }
    if (conn != 0) {
        // Only an open connection gets one: its budget goes when it closes.
        return connections.count(conn) != 0 ? connectionLogs.try_emplace(conn, fresh).first->second : otherSourcesLog;
    }
    if (auto it = sourceLogs.find(source); it != sourceLogs.end()) {
        return it->second;
    }
    return sourceLogs.size() < kViolationSourcesKept ? sourceLogs.try_emplace(source, fresh).first->second
                                                      : otherSourcesLog;
}

void PeerWorld::violation(ConnId conn, uint8_t type, std::string what, uint64_t source) {
    const PeerTime at = now();
    std::lock_guard lock(violationMutex);
    // A connection that logged in or plays has paid with a password, so churning junk without one
    // cannot hide what a player does wrong; its account pays for all its login connections, and apart
    // for its player, so reopening them buys no more lines and logins cannot spend a player's.
    bool player = false;
    // accountOf reads connections and players while violationMutex is held; the pointer is used
    // only within this call.
    const std::string* account = conn != 0 ? accountOf(conn, player) : nullptr;
    LogBudget& budget = violationBudget(conn, account, player, source);
    LogBudget& ceiling = account == nullptr ? allViolationsLog : player ? playerViolationsLog : loginViolationsLog;
    // Every violation is counted, whether or not a line is logged.
    ++violationTotal;
    // The ceiling is asked only for a line its own budget lets through: a noisy client spends its own. A
    // player's first line of each minute passes it too, so no crowd of players hides what one does. Such a
    // line does not say that more are held back while other players' first lines still pass.
    bool logged = false;
    bool last = false;
    if (budget.admit(at)) {
        if (ceiling.admit(at)) {
            logged = true;
            // last marks the line that uses up either allowance, telling readers that this
            // minute's further lines are only counted.
            last = budget.spent() || ceiling.spent();
        } else if (player && budget.first() && firstLinesPastCeiling.admit(at)) {
            logged = true;
            last = budget.spent() || firstLinesPastCeiling.spent();
        }
    }
    if (logged) {
        Logger::log(LogLevel::Warn, "quoravel-peer: protocol violation on connection " + std::to_string(conn) +
                                        ", message type " + std::to_string(type) + ": " + what +
                                        (last ? " (more this minute are counted, not logged)" : ""));
    } else {
        violationsNotLogged.add(at);
    }
    // A client sending junk forever must not grow the peer: only the newest few are kept.
    if (violationList.size() == kViolationsKept) {
        violationList.pop_front();
    }
    violationList.push_back(Violation{conn, type, std::move(what)});
}

void PeerWorld::drop(ConnId conn, uint8_t type, DropReason reason) {
    // The drop is tallied under its reason before it is logged like any other violation.
    ++dropCounts[size_t(reason)];
    violation(conn, type, "dropped: " + std::string(dropReasonName(reason)));
}

void PeerWorld::opened(ConnId conn) {
    // Assignment rather than emplace, so a reused connection id starts over with a fresh
    // Connection and no role.
    connections[conn] = Connection{};
}

void PeerWorld::receivedText(ConnId conn) {
    violation(conn, 0, "a text message");
}

void PeerWorld::received(ConnId conn, std::span<const uint8_t> bytes) {
    auto it = connections.find(conn);
    // A connection marked closing gets no further handling.
    if (it == connections.end() || it->second.closing) {
        return;
    }
    Connection& connection = it->second;
    // An empty frame gets type 0, which is also ConnectRequest's number; the emptiness checks
    // below keep it from choosing the game role.
    const uint8_t type = bytes.empty() ? 0 : bytes[0];
    // The first frame fixes the role for good: login types make a login connection, ConnectRequest
    // makes a game one, and anything else closes the connection with a protocol error.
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
    // Decoding comes after the role is chosen, so a first frame of the right type but the wrong
    // size still sets the role before it is dropped.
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
        // A non-zero login header is only logged; the request is still handled.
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
    // Until a player is assigned, the assigned id is 0, so a ConnectRequest must carry sender 0 to
    // pass unlogged. A mismatch is logged but the message is not dropped.
    if (message.header.senderId != assigned) {
        violation(conn, type, "sender id is not the assigned id");
    }
    // Only PlayerTransform may carry a sequence, which is passed on to applyTransform.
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
    // Refused both before a player is assigned and when the assigned id is no longer in players.
    if (assigned == 0 || player == players.end()) {
        violation(conn, type, "a game message before the ConnectRequest was answered");
        return;
    }
    handleGame(conn, player->second, message);
}

// Datagrams carry no connection, so drops and stray types are charged to source. Only
// PlayerTransform is accepted, and it is matched to a player by its connection value with a linear
// scan over players.
void PeerWorld::datagram(std::span<const uint8_t> bytes, uint64_t source) {
    ClientMessage message;
    const DropReason reason = decodeClientMessage(bytes, message);
    const uint8_t type = bytes.empty() ? 0 : bytes[0];
    if (reason != DropReason::None) {
        ++dropCounts[size_t(reason)];
        violation(0, type, "dropped: " + std::string(dropReasonName(reason)), source);
        return;
    }
    if (type != msg::PlayerTransform) {
        violation(0, type, "a datagram other than PlayerTransform", source);
        return;
    }
    const auto& transform = std::get<PlayerTransform>(message.payload);
    for (auto& [id, player] : players) {
        if (player.conn != 0 && player.connectionValue == transform.connectionValue) {
            // A wrong sender id is logged on the matched player's connection, but the transform is
            // still applied.
            if (message.header.senderId != id) {
                violation(player.conn, type, "sender id is not the assigned id");
            }
            applyTransform(player, transform, message.header.sequence);
            return;
        }
    }
    violation(0, type, "a datagram matching no connection", source);
}

// A check that skips full decoding: only a 46-byte frame that starts with the PlayerTransform type
// is looked up, by the connection value at offset 9. 0 means no match.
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
    // A player without a connection gets nothing.
    if (player.conn != 0) {
        sink.send(player.conn, bytes);
    }
}

// Reaches every player in the town except the one whose id equals except.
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

// Maps a message type to a per-player bucket and to the options limit it draws from, through a
// pointer to a PeerOptions member. PlayerHit uses volleyLimit but its own Hit bucket, so hits and
// volleys are metered apart. Unlisted types, such as PlayerTransform, AnimalHit and TravelRequest,
// are never metered.
bool PeerWorld::relayAllowed(Player& player, uint8_t type) {
    struct Rate {
        Relay relay;
        RateLimit PeerOptions::*limit;
        const char* excess;
    };
    Rate rate{};
    switch (type) {
    case msg::ChatMessage: rate = {Relay::Chat, &PeerOptions::chatLimit, "chat faster than a player types"}; break;
    case msg::ArrowVolleyEvent:
        rate = {Relay::Volley, &PeerOptions::volleyLimit, "volleys faster than a player shoots"};
        break;
    case msg::PlayerHit: rate = {Relay::Hit, &PeerOptions::volleyLimit, "hits faster than a player shoots"}; break;
    case msg::DuelChallenge:
    case msg::TradeRequest:
        rate = {Relay::Ask, &PeerOptions::askLimit, "challenges and trade requests faster than a player asks"};
        break;
    case msg::DuelAnswer:
    case msg::TradeAnswer:
    case msg::TradeOfferUpdate:
    case msg::TradeReady:
    case msg::TradeConfirm:
    case msg::TradeCancel:
        rate = {Relay::TradeStep, &PeerOptions::tradeStepLimit, "duel and trade answers faster than a player clicks"};
        break;
    case msg::CampfireFuelAdded:
        rate = {Relay::Campfire, &PeerOptions::campfireLimit, "campfire fuel faster than a player feeds it"};
        break;
    case msg::ResourceNodeHarvested:
        rate = {Relay::Harvest, &PeerOptions::harvestLimit, "harvests faster than a player gathers"};
        break;
    case msg::DropPickUp:
        rate = {Relay::PickUp, &PeerOptions::pickUpLimit, "pick-ups faster than a player collects"};
        break;
    case msg::CashShopCatalogRequest:
    case msg::CashShopPurchase:
    case msg::CashShopTopUp:
        rate = {Relay::Shop, &PeerOptions::shopLimit, "cash shop requests faster than a player shops"};
        break;
    default: return true;
    }
    if (player.relays[size_t(rate.relay)].take(options.*rate.limit, now())) {
        return true;
    }
    // An over-limit message is logged and dropped; the connection stays open.
    violation(player.conn, type, std::string(rate.excess) + ", dropped");
    return false;
}

void PeerWorld::sendName(Player& recipient, const Player& named) {
    if (recipient.conn == 0) {
        return;
    }
    const PeerTime at = now();
    // Suppresses resending the same name to the same recipient within kNameResendSeconds.
    const std::chrono::duration<double> moments(kNameResendSeconds);
    // Prunes only when the map reaches namesPruneAt, then sets the next threshold to twice the
    // survivors, at least 64: 40 survivors give 80 and 10 give 64, so pruning work stays
    // proportional to growth.
    if (recipient.namesSent.size() >= recipient.namesPruneAt) {
        // Only the recent ones matter.
        std::erase_if(recipient.namesSent, [&](const auto& entry) { return at - entry.second >= moments; });
        recipient.namesPruneAt = std::max<size_t>(64, 2 * recipient.namesSent.size());
    }
    auto [it, fresh] = recipient.namesSent.try_emplace(named.id, at);
    if (!fresh && at - it->second < moments) {
        return;
    }
    // The time is refreshed only when the name actually goes out.
    it->second = at;
    send(recipient, encodePlayerName(named.id, named.name));
}

// Sends names in both directions between the player and each other player in the same town, each
// subject to the resend window.
void PeerWorld::exchangeNames(Player& player) {
    for (auto& [id, other] : players) {
        if (id != player.id && other.town == player.town) {
            sendName(player, other);
            sendName(other, player);
        }
    }
}

void PeerWorld::handleGame(ConnId, Player& player, const ClientMessage& message) {
    // A flood must be stopped at its sender: relayed or answered, it would become a backlog of the
    // others or of its own connection.
    if (!relayAllowed(player, message.header.type)) {
        return;
    }
    switch (message.header.type) {
    case msg::PlayerTransform:
        applyTransform(player, std::get<PlayerTransform>(message.payload), message.header.sequence);
        return;
    case msg::ChatMessage: {
        // Relayed to the others only, under the sender's account name.
        const auto& chat = std::get<Chat>(message.payload);
        // Built once with the server's copy of the player's name, not the sender field the client
        // wrote, and sent to every other player in every town.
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
        // Zero and negative fuel are ignored, and each town's total is capped at 1.0e6.
        if (fuel > 0.0f) {
            campfireFuel[player.town] = std::min(campfireFuel[player.town] + fuel, 1.0e6f);
            campfireChanged[player.town] = true; // goes out with the tick: each level supersedes the last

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
        // Travelling to the current town changes nothing.
        if (town != player.town) {
            // Duels and trades are fought and struck in one town: leaving it gives them up.
            forfeitDuel(player, false);
            if (player.trade != 0) {
                cancelTrade(player.trade, kTradePlayersApart);
            }
            forgetAsks(player.id);
            // The town changes only after the old town's duel, trade and asks are given up.
            player.town = town;
            // The newcomer learns this town's fire and people, and they learn its name.
            send(player, encodeCampfireSync(campfireFuel[town]));
            exchangeNames(player);
        }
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
        // A save without a position keeps the account's previous location.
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
    // Any other type reaching here is ignored.
    default:
        return;
    }
}

// Xorshift with shifts 13, 7 and 17; the state modulo 100000, scaled, gives 0..0.99999. A state of
// zero would stay zero.
float PeerWorld::random01() {
    randomState ^= randomState << 13;
    randomState ^= randomState >> 7;
    randomState ^= randomState << 17;
    return float(randomState % 100000) / 100000.0f;
}

void PeerWorld::tick(double now) {
    reportHeldBackLines(this->now());
    // The first tick moves nothing. Later steps are clamped to 0..kMaxTickStep, so a stalled or
    // backwards clock cannot jump the world; now 10.0 after 9.95 gives dt 0.05.
    const float dt = lastTick < 0.0 ? 0.0f : float(std::clamp(now - lastTick, 0.0, kMaxTickStep));
    lastTick = now;
    moveAnimals(dt);
    moveBots(dt);
    advanceEnvironment(dt);
    botActions(now);
    for (uint8_t town = 0; town < kTownCount; ++town) {
        // A changed fire is sent once per tick however often it was fed, and its flag is cleared
        // as it is read.
        if (std::exchange(campfireChanged[town], false)) {
            sendToTown(town, encodeCampfireSync(campfireFuel[town]), 0);
        }
    }

    // The sky message is the same for every player, so it is encoded once into a fixed 21-byte
    // array.
    std::array<uint8_t, 21> skyMessage{};
    {
        const Bytes encoded = encodeEnvironmentSync(sky.timeOfDay, sky.weather, sky.lightning);
        std::copy(encoded.begin(), encoded.end(), skyMessage.begin());
    }
    for (const auto& [id, player] : players) {
        if (player.conn == 0) {
            continue;
        }
        // The scratch vectors are reused across players and ticks. Each gathers only the other
        // players in this player's town that have reported a state, and the living animals there.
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
        // With encodeBatches off, the lists are still gathered but nothing is sent, not even the
        // sky.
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
