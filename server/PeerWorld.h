#pragma once

// The peer's game and login logic, free of any socket: the network layer hands it what arrives and
// carries out what it sends through PeerSink. Runs on one thread.

#include "engine/core/Logger.h"
#include "server/PeerRateLimit.h"
#include "server/PeerWire.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace vendrel::quoravel::peer {

using ConnId = uint64_t;

// WebSocket close codes the peer uses.
inline constexpr uint16_t kCloseProtocolError = 1002;
inline constexpr uint16_t kClosePolicyViolation = 1008;
inline constexpr uint16_t kCloseTryAgainLater = 1013;

class PeerSink {
public:
    virtual ~PeerSink() = default;
    virtual void send(ConnId conn, std::span<const uint8_t> bytes) = 0;
    virtual void close(ConnId conn, uint16_t code) = 0;
    // Runs `work` for the connection away from the thread that drives the world when the sink can, then
    // `done` back on that thread; neither runs when the connection has closed before `work`'s turn.
    // `work` must not touch the world. False, and nothing queued, when too much already waits. The
    // default runs both at once.
    virtual bool offload(ConnId, std::function<void()> work, std::function<void()> done) {
        work();
        done();
        return true;
    }
    // The connection's login to `account` succeeded / it entered the game as a player. The network layer
    // closes a login connection soon after and holds a player's connection to a larger share of its memory.
    virtual void loggedIn(ConnId, const std::string& /*account*/) {}
    // The connection registered a new account, whose login usually follows on it.
    virtual void registered(ConnId) {}
    virtual void entered(ConnId) {}
};

struct PeerOptions {
    uint16_t port = 0;
    // The secret of the run's address, ws://127.0.0.1:<port>/<token>/: only an upgrade request for that
    // path is let in. Empty: PeerServer::start makes one.
    std::string token;
    uint16_t udpPort = 9002;
    bool autoRegister = false;
    int animals = 0; // per town
    int bots = 0;
    std::vector<ServerEntry> servers{{1, "Quoravel", true}};
    // Strength of the stored password hashes.
    int pbkdf2Iterations = 100000;
    // Passwords of open connections waiting for a hashing thread at most (as many as one address may
    // have logging in at once); past it a login or registration is refused at once.
    size_t hashQueueLimit = 256;
    // Keep every received message for the tests (PeerServer::received); off in the executable.
    bool recordReceived = false;
    // Connections in place at most (players, and those past their first message or second); up to
    // doorPlaces more wait at the door for their upgrade or first message, and past both the next one is
    // closed as soon as it is accepted. PeerServer lowers both to fit the file descriptors allowed.
    size_t maxConnections = 512;
    size_t doorPlaces = 512;
    // A client is dropped as a slow reader when this many messages wait for it and its socket has taken
    // no message for slowReaderStall: the queue alone also grows while the peer itself is busy.
    size_t slowReaderLimit = 4096;
    std::chrono::milliseconds slowReaderStall{2000};
    // A connection neither logged in nor entered as a player this long after it was accepted is closed.
    std::chrono::milliseconds loginTimeout{15000};
    // A login connection is closed this long after its server list was sent (the client has what it needs),
    // or loginTimeout after its login when it never asks for the list.
    std::chrono::milliseconds loginLinger{3000};
    // Connections of one source address (every loopback address is one) that have not entered as players;
    // a new one beyond it, or when every place is taken, closes the address's connection least in need
    // (see the peer's order of displacement), or is closed itself when none may go. The places beyond it
    // are kept for players, and players leave kPlacesKeptForLogins of maxConnections to the rest.
    size_t connectionsPerAddress = 256;
    // Replies waiting to be sent, counted as the memory they hold (message, buffer and bookkeeping): all
    // connections together, one player's connection, one connection without a player. A connection past
    // its share is dropped; past the total, the one holding the most is.
    size_t queueBudget = 64 * 1024 * 1024;
    size_t playerQueueShare = 8 * 1024 * 1024;
    size_t loginQueueShare = 4 * 1024;
    // What one player may have relayed to the others: about what a fast typist or the busiest skills
    // send (one message per arrow). The rest is dropped and counted as a violation.
    RateLimit chatLimit{4.0, 12.0};
    RateLimit volleyLimit{250.0, 500.0}; // also the player hits of a duel: one per arrow
    // Everything else the peer relays or answers has its own rate, kept well above what the client
    // sends when played: challenges and trade requests, each of which costs its target a name and a
    // message; the answers and steps of duels and trades; campfire fuel; harvests; pick-ups (a kill
    // leaves up to six drops); the cash shop; and on a login connection the server-list and login requests.
    RateLimit askLimit{1.0, 5.0};
    RateLimit tradeStepLimit{10.0, 30.0};
    RateLimit campfireLimit{4.0, 12.0};
    RateLimit harvestLimit{5.0, 20.0};
    RateLimit pickUpLimit{20.0, 60.0};
    RateLimit shopLimit{2.0, 8.0};
    RateLimit loginLimit{2.0, 8.0};
    // New accounts, by registration or a first login with autoRegister, over the whole peer: each stays
    // in memory for as long as the peer runs. Past it a registration or login is refused as a failed one.
    RateLimit accountLimit{2.0, 300.0};
    // The clock of the relay limits and of the violation log; unset: std::chrono::steady_clock.
    std::function<PeerTime()> clock;
    // Wrong passwords one login connection may send before the peer closes it.
    int maxLoginFailures = 3;
    // Length of one day of the peer's sky, and the time of day it starts at (0..1, 0.5 noon).
    double daySeconds = 720.0;
    float startTimeOfDay = 0.3f;
    // Holds the sky at its start: clear, at startTimeOfDay. For tests that compare screenshots taken
    // minutes apart, which a falling night, rain or a lightning flash would change.
    bool stillSky = false;
    // Seed of the world's random rolls (weather, bots, the animals' wandering); 0 takes one from the
    // operating system.
    uint64_t seed = 0;
};

// Parses the command line (without argv[0]); false with a one-line reason on a bad option.
bool parsePeerOptions(std::span<const std::string> args, PeerOptions& out, std::string& error);
// A token for the peer's address: 16 to 128 characters, each a letter, digit or one of "._~-", so it
// goes into a URL's path as it is.
bool validPeerToken(std::string_view token);
// 32 lowercase hex digits of 128 bits from the operating system's random source; empty when it fails.
std::string randomPeerToken();
// "1:Harbor:1;2:Ridge:0": id, name, online flag per server.
bool parseServerList(std::string_view text, std::vector<ServerEntry>& out);

struct Violation {
    ConnId conn = 0; // 0 for a datagram matching no connection
    uint8_t type = 0;
    std::string what;
};

inline constexpr size_t kTownCount = 8;
inline constexpr double kAnimalRespawnSeconds = 20.0;
// The most one PlayerHit may take, on a player or a bot alike: the strongest arrow of the game (the
// 10-damage bow times the strongest skill's 25).
inline constexpr float kMaxPlayerHitDamage = 250.0f;
// The most a trade offer may count: a bag stack holds no more.
inline constexpr uint32_t kMaxTradeOfferValue = 999999;
// Resource kinds an offer may name (1 coconut .. 11 buffalo meat); kind 0 offers nothing.
inline constexpr uint8_t kMaxTradeOfferKind = 11;
// The newest violations kept for the tests; the rest are only counted.
inline constexpr size_t kViolationsKept = 256;
// Violation lines logged a minute at most; the rest are counted, and the count logged after the minute.
// Each account's player, each account's login connections together, each connection that has not logged
// in, and each source address of datagrams that match no connection has its own budget, so one noisy
// client cannot hide what another does. A ceiling binds the lines of connections that have not logged in
// and of datagrams; another binds the login connections of all accounts together, and a third the
// players of all accounts, so neither connections reopened without end nor the accounts the account rate
// lets in can fill the log, and no login connection spends what a player's lines need. A player's first
// line of each minute is logged whatever its ceiling, so no crowd hides what one player does; beyond the
// ceiling such first lines take at most one a minute for each place the server holds, since a program
// cycling accounts through the places brings a fresh player, and a fresh first line, with each.
inline constexpr uint32_t kViolationLinesPerMinute = 10;
inline constexpr uint32_t kViolationLinesPerMinuteInAll = 60;
inline constexpr uint32_t kAccountViolationLinesPerMinuteInAll = 240;
// Login and registration lines logged a minute at most, for every connection together: a program that
// knows a password, or tries names, logs in as often as it likes. The rest are counted, and the count
// logged after the minute.
inline constexpr uint32_t kAccountLinesPerMinute = 60;
// Lines of players entering and leaving (kicked by a new sign-in, shown as their account) logged a minute
// at most, for all of them together: a program cycling accounts through the places brings them as fast as
// it logs in. The rest are counted, and the count logged after the minute.
inline constexpr uint32_t kPlayerLinesPerMinute = 60;
// Places of maxConnections that players never take: a fresh client can always reach the login.
inline constexpr size_t kPlacesKeptForLogins = 8;
// Source addresses with a budget of their own at most; the ones beyond share one.
inline constexpr size_t kViolationSourcesKept = 64;
// A player's name is sent to the same recipient at most once this long, whatever asks for it.
inline constexpr double kNameResendSeconds = 10.0;
// The longest step one tick takes: after a stall (a suspended peer) the world goes on where it stopped
// instead of jumping.
inline constexpr double kMaxTickStep = 0.5;

// The client's bands of the weather intensity: rain shows above kRainWeather, lightning above kStormWeather.
inline constexpr float kRainWeather = 0.33f;
inline constexpr float kStormWeather = 0.8f;
// The fastest the weather intensity moves, per second: rain comes over a minute and a half, a storm
// builds and clears over more than a minute.
inline constexpr float kWeatherChangePerSecond = 1.0f / 200.0f;

enum class WeatherSpell : uint8_t { Clear, Rain, Storm };

// The peer's sky: one day cycle and weather for the whole world, sent to every player each tick. The
// weather runs in spells of minutes (clear 4 to 10, rain 2 to 5, a storm 2 to 4 inside a rain) and
// eases towards each spell's intensity at kWeatherChangePerSecond.
struct PeerEnvironment {
    float timeOfDay = 0.3f;
    float weather = 0.0f;
    float weatherTarget = 0.0f;
    float lightning = 0.0f;
    WeatherSpell spell = WeatherSpell::Clear;
    float spellLeft = 240.0f;
    float lightningTimer = 4.0f;
};

class PeerWorld {
public:
    PeerWorld(PeerOptions options, PeerSink& sink);

    void opened(ConnId conn);
    void received(ConnId conn, std::span<const uint8_t> bytes);
    void receivedText(ConnId conn);
    // `source` names the sender's address (0 when unknown): violations of datagrams that match no
    // connection are logged within a budget of that address.
    void datagram(std::span<const uint8_t> bytes, uint64_t source = 0);
    // The game connection whose connection value a datagram carries; 0 for none.
    ConnId datagramConnection(std::span<const uint8_t> bytes) const;
    void closed(ConnId conn);
    // One batch tick; `now` is seconds since the peer started.
    void tick(double now);

    // Off in the benchmark's baseline: the tick moves and gathers everything but builds no batch.
    bool encodeBatches = true;

    // The newest kViolationsKept violations, oldest first, and how many there were in all.
    std::vector<Violation> violations() const;
    uint64_t violationCount() const;
    // Whether the connection has logged in, or entered the game as a player.
    bool signedIn(ConnId conn) const;
    uint64_t dropped(DropReason reason) const { return dropCounts[size_t(reason)]; }
    size_t playerCount() const { return players.size(); }
    // Running duels and trades, and challenges and trade requests waiting for an answer: at most one
    // of each per player.
    size_t duelCount() const { return duelPlayers.size(); }
    size_t tradeCount() const { return trades.size(); }
    size_t pendingAskCount() const { return duelChallenges.size() + tradeRequests.size(); }

    // The catalogue of the cash shop.
    static std::span<const Listing> catalogue();

    struct Animal {
        AnimalRecord record;
        uint8_t town = 0;
        float heading = 0;
        bool alive = true;
        double respawnAt = 0;
        bool pinned = false; // stays where a test put it
    };
    const std::vector<Animal>& animals() const { return animalList; }
    // Test hook: moves the animal to `position` (turned to `yaw` when given) and keeps it there from now on;
    // false for an unknown id.
    bool pinAnimal(uint32_t id, Vec3f position, std::optional<float> yaw = std::nullopt);

    // Test hook: the account `username` holds `record` as its saved state, and the record's location (when
    // it has one) as the place its next login starts at, as if the player had reported them. For a name not
    // registered yet they are kept and given to the account when it is created. False, and nothing
    // kept, for a record that fails the checks of a reported one.
    bool presetAccount(const std::string& username, const std::array<uint8_t, kSaveRecordSize>& record);

    // The account's stored password hash check, exposed for the hash test.
    bool checkPassword(const std::string& username, const std::string& password) const;

    const PeerEnvironment& environment() const { return sky; }
    // Whether a listing can be bought now (the lantern of the night market is sold at night only).
    bool listingAvailable(const Listing& listing) const;

private:
    enum class Role : uint8_t { None, Login, Game };
    // The rates a player's messages are held to, one allowance each.
    enum class Relay : uint8_t { Chat, Volley, Hit, Ask, TradeStep, Campfire, Harvest, PickUp, Shop, Count };
    struct Account {
        std::array<uint8_t, 16> salt{};
        std::array<uint8_t, 32> hash{};
        std::array<uint8_t, kSaveRecordSize> record{};
        uint32_t level = 1;
        uint64_t experience = 0;
        uint64_t diamonds = 0;
        SavedLocation location;
    };
    struct Player {
        uint32_t id = 0;
        ConnId conn = 0; // 0 for a bot
        std::string name;
        std::string account;
        uint64_t connectionValue = 0;
        uint8_t town = 5;
        bool hasState = false;
        AvatarRecord state;
        uint32_t lastSequence = 0;
        float botAngle = 0;
        double botNextAction = 0;   // when the bot next chats or shoots near a player
        double botNextDuelShot = 0; // when the bot next shoots its duel opponent
        std::vector<uint32_t> botPickUps; // the drops the bot picks up at botPickUpAt
        double botPickUpAt = 0;
        uint32_t duel = 0;          // the running duel; 0 for none
        uint32_t trade = 0;         // the open trade; 0 for none
        std::array<TokenBucket, size_t(Relay::Count)> relays;
        // When this player's client was last sent each other player's name, by that player's id.
        std::unordered_map<uint32_t, PeerTime> namesSent;
        size_t namesPruneAt = 64; // namesSent is rid of its old entries when it grows to this
    };
    struct Connection {
        Role role = Role::None;
        uint32_t playerId = 0;
        bool closing = false;
        bool hashing = false; // a password is being hashed for this connection
        bool creatingAccount = false; // ... for an account that does not exist yet
        int loginFailures = 0;
        bool loggedIn = false;
        std::string account; // the account of its last successful login
        TokenBucket loginRequests;
    };
    struct HashJob;
    // Readiness and confirmations count only since the last offer change: a change clears all four.
    struct Trade {
        uint32_t a = 0, b = 0;
        bool readyA = false, readyB = false;
        bool confirmedA = false, confirmedB = false;
    };

    void createAccount(const std::string& username, const std::array<uint8_t, 16>& salt,
                       const std::array<uint8_t, 32>& hash);
    void violation(ConnId conn, uint8_t type, std::string what, uint64_t source = 0);
    // The account the connection plays or logged in to, `player` telling which; null when neither.
    const std::string* accountOf(ConnId conn, bool& player) const;
    // The log budget of a connection's account (its player's or its login connections'), of a connection
    // that has not logged in, or of a datagram source when `conn` is 0; `account` is the connection's
    // account, or null.
    LogBudget& violationBudget(ConnId conn, const std::string* account, bool player, uint64_t source);
    // Logs in one line each how many lines of each kind the budgets held back, once a minute at most.
    void reportHeldBackLines(PeerTime now);
    // A login or registration line, within the budget all of them share.
    void logAccount(core::LogLevel level, const std::string& line);
    // A line of a player entering or leaving, within the budget all of them share.
    void logPlayer(const std::string& line);
    // A new session value for the account, which forgets the one its previous login issued.
    uint64_t issueSession(const std::string& account);
    // New accounts' allowance: taken when a hash for one starts, given back when none is made.
    bool reserveNewAccount();
    void returnNewAccount();
    // Whether the player's message of `type` is within its rate (true for a type with none); a
    // violation when not.
    bool relayAllowed(Player& player, uint8_t type);
    // Sends `named`'s name to `recipient` unless it went there less than kNameResendSeconds ago.
    void sendName(Player& recipient, const Player& named);
    // The names of the town's players to `player`, who has just come in, and its name to them.
    void exchangeNames(Player& player);
    PeerTime now() const;
    void drop(ConnId conn, uint8_t type, DropReason reason);
    void handleLogin(ConnId conn, const ClientMessage& message);
    void finishRegister(ConnId conn, const std::string& username, const HashJob& job);
    void finishLogin(ConnId conn, const std::string& username, const HashJob& job);
    void removePlayer(uint32_t id);
    // Players with a connection (bots are not), and the most of them: maxConnections but the places kept
    // for logins.
    size_t playersPlaying() const;
    size_t maxPlayers() const;
    void handlePlayerHit(Player& player, const TargetDamage& hit);
    void advanceEnvironment(float dt);
    void botActions(double now);
    void botShoot(Player& bot, Player& near);
    float random01();
    void handleConnect(ConnId conn, const ConnectRequest& request);
    void handleGame(ConnId conn, Player& player, const ClientMessage& message);
    void applyTransform(Player& player, const PlayerTransform& transform, uint32_t sequence);
    void handleInteraction(Player& player, const ClientMessage& message);
    void handleCashShop(Player& player, const ClientMessage& message);
    void handleAnimalHit(Player& player, const TargetDamage& hit);
    void startDuel(Player& first, Player& second);
    // Ends the duel with `winner` and tells both players, but not `leaving` (gone or going).
    void endDuel(uint32_t duelId, uint32_t winner, uint32_t leaving = 0);
    // Ends the player's duel, if any, with the opponent as the winner.
    void forfeitDuel(Player& player, bool leaving);
    // Cancels the trade and tells both players but `except` (who cancelled it, or is gone).
    void cancelTrade(uint32_t tradeId, uint8_t reason, uint32_t except = 0);
    // Forgets the player's unanswered challenges and requests both ways; a requester waiting on the
    // player is told no.
    void forgetAsks(uint32_t playerId);
    // Drops the challenges the player made or was sent; a challenger still free is told no.
    void forgetDuelAsks(uint32_t playerId);
    void refuseWaitingChallenger(uint32_t challengerId);
    void forgetTradeAsks(uint32_t playerId);
    // Why `player` cannot duel or trade with `other` now; null when it can.
    const char* duelRefusal(const Player& player, const Player& other) const;
    const char* tradeRefusal(const Player& player, const Player& other) const;
    void handleDuelChallenge(Player& player, const ClientMessage& message);
    void handleDuelAnswer(Player& player, const ClientMessage& message);
    void handleTradeRequest(Player& player, const ClientMessage& message);
    void handleTradeAnswer(Player& player, const ClientMessage& message);
    void handleTrade(Player& player, const ClientMessage& message);
    void send(const Player& player, std::span<const uint8_t> bytes);
    void sendToTown(uint8_t town, std::span<const uint8_t> bytes, uint32_t except);
    Player* playerById(uint32_t id);
    void spawnAnimals();
    void spawnBots();
    void moveAnimals(float dt);
    void moveBots(float dt);

    PeerOptions options;
    PeerSink& sink;
    std::unordered_map<ConnId, Connection> connections;
    std::map<uint32_t, Player> players; // by network id
    std::unordered_map<std::string, Account> accounts;
    // Session values issued and not yet taken. A player may sit on the server list as long as it likes,
    // so a value is kept until its ConnectRequest or the account's next login: one per account at most,
    // which the account rate already bounds, and no other value ever pushes it out.
    std::unordered_map<uint64_t, std::string> sessions; // issued session value -> account
    std::unordered_map<std::string, uint64_t> accountSessions; // account -> its one value
    TokenBucket newAccounts;
    uint64_t refusedPlayers = 0;
    uint64_t refusedLogins = 0; // no room for their hash, or no new account allowed yet
    std::unordered_map<std::string, std::array<uint8_t, kSaveRecordSize>> presetRecords; // for accounts to come
    std::vector<Animal> animalList;
    std::map<uint32_t, uint32_t> duelChallenges; // challenged -> challenger
    std::map<uint32_t, uint32_t> tradeRequests;  // asked -> requester
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> duelPlayers;
    std::map<uint32_t, Trade> trades;
    std::array<float, kTownCount> campfireFuel{};
    uint32_t nextPlayerId = 1;
    uint32_t nextDuelId = 1;
    uint32_t nextTradeId = 1;
    uint64_t randomState = 0;
    double lastTick = -1.0;
    std::array<uint64_t, size_t(DropReason::Count)> dropCounts{};

    PeerEnvironment sky;

    mutable std::mutex violationMutex;
    std::deque<Violation> violationList; // the newest kViolationsKept
    uint64_t violationTotal = 0;

    // An account's budget outlives its connections, so logging in anew does not refill it; it goes once
    // its minute has passed.
    std::unordered_map<std::string, LogBudget> accountLogs; // of its player
    std::unordered_map<std::string, LogBudget> loginLogs;   // of its login connections
    std::unordered_map<ConnId, LogBudget> connectionLogs; // connections that have not logged in
    std::unordered_map<uint64_t, LogBudget> sourceLogs;
    LogBudget otherSourcesLog; // sources beyond kViolationSourcesKept, and connections already gone
    LogBudget allViolationsLog; // the ceiling over every budget but the accounts'
    LogBudget loginViolationsLog;  // the ceiling over the budgets of the accounts' login connections
    LogBudget playerViolationsLog; // the ceiling over the budgets of the accounts' players
    LogBudget firstLinesPastCeiling; // players' first lines past their ceiling: one a place a minute
    HeldBackLines violationsNotLogged;
    // World thread only.
    CountedLines accountLines{kAccountLinesPerMinute, "login and registration lines"};
    CountedLines playerLines{kPlayerLinesPerMinute, "lines of players entering and leaving"};

    // Towns whose campfire changed since the last tick: only the newest level goes out.
    std::array<bool, kTownCount> campfireChanged{};
    // Id of the next animal to come back to life: a new one each time, so drop ids never repeat.
    uint32_t nextAnimalId = 0;

    // Reused by every tick.
    std::vector<AvatarRecord> avatarScratch;
    std::vector<AnimalRecord> animalScratch;
    Bytes batchScratch;
};

// 64 bits from the operating system's random source; never 0.
uint64_t osRandom64();

} // namespace vendrel::quoravel::peer
