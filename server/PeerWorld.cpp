#include "server/PeerWorld.h"

#include "engine/core/Logger.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/random.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace vendrel::quoravel::peer {

namespace {

using core::Logger;
using core::LogLevel;

constexpr uint8_t kWrongUsernameOrPassword = 1;
constexpr uint8_t kUsernameTaken = 2;
constexpr uint8_t kDefaultTown = 5;
constexpr uint8_t kTradeCancelledByPartner = 1;
constexpr uint8_t kTradePartnerLeft = 2;
constexpr uint8_t kTradePlayersApart = 3; // one of the two went to another town
constexpr float kGroundHeight = 1.4f;
constexpr float kAnimalHeight = 0.4f;
constexpr float kAnimalSpeed = 0.4f; // metres per second
constexpr float kAnimalRange = 30.0f;
constexpr float kBotRadius = 6.0f;
constexpr float kBotAngularSpeed = 0.5f; // radians per second
constexpr float kBotHealth = 100.0f;

// The player spawn point (x, z) of each town.
constexpr std::array<std::pair<float, float>, kTownCount> kTownSpawn = {{
    {25.0f, 3.0f},
    {-26.207497f, 27.01385f},
    {-73.32972f, 46.19939f},
    {-28.931772f, 59.41853f},
    {-25.674227f, 26.470428f},
    {-89.19596f, -94.19596f},
    {-91.087906f, 54.545048f},
    {0.0f, 0.0f},
}};

// 32 listings, the most one catalogue message holds: Costumes and VIP Packs fill a second page of nine
// cards; bows and arrows are utilities, so only VIP Packs show a duration.
constexpr uint32_t kNightLantern = 132;
const std::vector<Listing> kCatalogue = {
    {101, 0, 0, 50, 0, 0, "Traveller's Hat"},
    {102, 0, 1, 120, 0, 0, "Azure Cape"},
    {103, 0, 2, 300, 0, 0, "Jade Pendant"},
    {104, 0, 0, 40, 0, 0, "Straw Sandals"},
    {105, 0, 1, 110, 0, 0, "Crimson Sash"},
    {106, 0, 2, 280, 0, 0, "Scholar's Robe"},
    {107, 0, 1, 150, 0, 0, "Falconer's Gloves"},
    {108, 0, 3, 650, 0, 0, "Lotus Hairpin"},
    {109, 0, 3, 720, 0, 0, "Ironwood Mask"},
    {110, 0, 4, 1500, 0, 0, "Phoenix Mantle"},
    {111, 1, 1, 180, 0, 0, "Ember Trail"},
    {112, 1, 2, 320, 0, 0, "Frost Aura"},
    {113, 1, 2, 340, 0, 0, "Petal Drift"},
    {114, 1, 4, 1200, 0, 0, "Thunder Step"},
    {115, 2, 0, 60, 0, 0, "Wooden Chest"},
    {116, 2, 1, 150, 0, 30, "Bronze Chest"},
    {117, 2, 2, 400, 0, 15, "Silver Chest"},
    {118, 2, 3, 900, 0, 8, "Golden Chest"},
    {119, 3, 0, 90, 7, 0, "Wayfarer's Pass"},
    {120, 3, 1, 300, 30, 0, "Wayfarer's Pass"},
    {121, 3, 0, 120, 7, 0, "Merchant's Favour"},
    {122, 3, 1, 400, 30, 0, "Merchant's Favour"},
    {123, 3, 1, 150, 7, 0, "Hunter's Pact"},
    {124, 3, 2, 480, 30, 0, "Hunter's Pact"},
    {125, 3, 2, 500, 30, 0, "Elder's Blessing"},
    {126, 3, 3, 1300, 90, 0, "Elder's Blessing"},
    {127, 3, 3, 1400, 90, 0, "Guild Patron"},
    {128, 3, 4, 4000, 365, 0, "Founder's Seal"},
    {129, 4, 0, 30, 0, 0, "Bundle of Arrows"},
    {130, 4, 1, 90, 0, 0, "Feathered Arrows"},
    {131, 4, 2, 250, 0, 0, "Dragon Bow"},
    {kNightLantern, 4, 1, 80, 0, 0, "Night Market Lantern"},
};

constexpr float kBotNoticeRange = 40.0f;  // a bot acts only with a player this close
constexpr float kBotAnimalRange = 20.0f;  // and shoots animals this close to that player
constexpr float kBotArrowSpeed = 30.0f;
constexpr float kBotDuelDamage = 12.0f;
constexpr double kBotDuelShotSeconds = 2.0;
constexpr double kBotPickUpSeconds = 4.0;
constexpr std::array<const char*, 6> kBotLines = {
    "Fine weather for a hunt.",
    "Has anyone seen the Elder today?",
    "The campfire needs more wood.",
    "Boars by the river, watch out.",
    "Selling feathered arrows, cheap!",
    "Anyone up for a duel?",
};

bool hashPassword(const std::string& password, const std::array<uint8_t, 16>& salt, int iterations,
                  std::array<uint8_t, 32>& out) {
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt.data(), int(salt.size()), iterations,
                          EVP_sha256(), int(out.size()), out.data()) != 1) {
        Logger::log(LogLevel::Error, "quoravel-peer: password hashing failed");
        return false;
    }
    return true;
}

std::array<uint8_t, 16> newSalt() {
    std::array<uint8_t, 16> salt{};
    const uint64_t a = osRandom64();
    const uint64_t b = osRandom64();
    std::memcpy(salt.data(), &a, 8);
    std::memcpy(salt.data() + 8, &b, 8);
    return salt;
}

float tierHealth(uint8_t tier) {
    return 40.0f + 30.0f * float(tier);
}

} // namespace

uint64_t osRandom64() {
    uint64_t value = 0;
    while (value == 0) {
        if (getrandom(&value, sizeof value, 0) != ssize_t(sizeof value)) {
            value = 0;
        }
    }
    return value;
}

bool parseServerList(std::string_view text, std::vector<ServerEntry>& out) {
    std::vector<ServerEntry> list;
    while (!text.empty()) {
        const size_t end = text.find(';');
        std::string_view item = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const size_t a = item.find(':');
        const size_t b = item.rfind(':');
        if (a == std::string_view::npos || a == b) {
            return false;
        }
        ServerEntry entry;
        std::string_view id = item.substr(0, a);
        if (std::from_chars(id.data(), id.data() + id.size(), entry.id).ptr != id.data() + id.size() || id.empty()) {
            return false;
        }
        entry.name = std::string(item.substr(a + 1, b - a - 1));
        std::string_view flag = item.substr(b + 1);
        if (flag != "0" && flag != "1") {
            return false;
        }
        entry.online = flag == "1";
        list.push_back(std::move(entry));
    }
    if (list.empty() || list.size() > kServerListEntries) {
        return false;
    }
    out = std::move(list);
    return true;
}

bool parsePeerOptions(std::span<const std::string> args, PeerOptions& out, std::string& error) {
    PeerOptions options;
    auto number = [&](size_t& i, long min, long max, long& value) {
        if (i + 1 >= args.size()) {
            error = args[i] + " needs a value";
            return false;
        }
        const std::string& text = args[++i];
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
            error = args[i - 1] + " takes a number from " + std::to_string(min) + " to " + std::to_string(max);
            return false;
        }
        return true;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        long value = 0;
        if (args[i] == "--port") {
            if (!number(i, 0, 65535, value)) {
                return false;
            }
            options.port = uint16_t(value);
        } else if (args[i] == "--animals") {
            if (!number(i, 0, 200, value)) {
                return false;
            }
            options.animals = int(value);
        } else if (args[i] == "--bots") {
            if (!number(i, 0, 200, value)) {
                return false;
            }
            options.bots = int(value);
        } else if (args[i] == "--udp-port") {
            if (!number(i, 0, 65535, value)) {
                return false;
            }
            options.udpPort = uint16_t(value);
        } else if (args[i] == "--max-connections") {
            if (!number(i, 1, 65536, value)) {
                return false;
            }
            options.maxConnections = size_t(value);
        } else if (args[i] == "--day-minutes") {
            if (!number(i, 1, 1440, value)) {
                return false;
            }
            options.daySeconds = 60.0 * double(value);
        } else if (args[i] == "--login-seconds") {
            if (!number(i, 1, 86400, value)) {
                return false;
            }
            options.loginTimeout = std::chrono::seconds(value);
        } else if (args[i] == "--auto-register") {
            options.autoRegister = true;
        } else if (args[i] == "--servers") {
            if (i + 1 >= args.size() || !parseServerList(args[i + 1], options.servers)) {
                error = "--servers takes \"id:name:online;...\" with 1 to 8 servers";
                return false;
            }
            ++i;
        } else {
            error = "unknown option " + args[i];
            return false;
        }
    }
    out = std::move(options);
    return true;
}

std::span<const Listing> PeerWorld::catalogue() {
    return kCatalogue;
}

PeerWorld::PeerWorld(PeerOptions options, PeerSink& sink)
    : options(std::move(options)), sink(sink),
      randomState(this->options.seed != 0 ? this->options.seed : osRandom64()),
      violationLog(kViolationLinesPerMinute, std::chrono::minutes(1)) {
    sky.timeOfDay = std::clamp(this->options.startTimeOfDay, 0.0f, 1.0f);
    spawnAnimals();
    for (int i = 0; i < this->options.bots; ++i) {
        Player bot;
        bot.id = nextPlayerId++;
        bot.name = "Wanderer " + std::to_string(i + 1);
        bot.town = kDefaultTown;
        bot.hasState = true;
        bot.botAngle = 6.2831853f * float(i) / float(this->options.bots);
        bot.state.id = bot.id;
        bot.state.animationState = 1;
        bot.state.health = kBotHealth;
        bot.state.maxHealth = kBotHealth;
        bot.botNextAction = 5.0 + 2.0 * double(i);
        players.emplace(bot.id, std::move(bot));
    }
    moveBots(0.0f);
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

void PeerWorld::closed(ConnId conn) {
    auto it = connections.find(conn);
    if (it == connections.end()) {
        return;
    }
    const uint32_t id = it->second.playerId;
    connections.erase(it);
    if (id != 0) {
        removePlayer(id);
    }
}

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
    Logger::log(LogLevel::Info, "quoravel-peer: player " + std::to_string(id) + " left");
    players.erase(player);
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

// One password to hash away from the network thread, and its result.
struct PeerWorld::HashJob {
    std::string password;
    std::array<uint8_t, 16> salt{};
    std::array<uint8_t, 32> hash{};
    int iterations = 0;
    bool ok = false;
    bool creating = false; // a new account (registration or the first login with --auto-register)
};

void PeerWorld::handleLogin(ConnId conn, const ClientMessage& message) {
    Connection& connection = connections.at(conn);
    if (message.header.type == msg::ServerListRequest) {
        const Bytes reply = encodeServerList(options.servers);
        sink.send(conn, reply);
        return;
    }
    // One password check at a time per connection: a client pipelining requests cannot queue hashing.
    if (connection.hashing) {
        violation(conn, message.header.type, "a login request while the previous one is being checked");
        return;
    }
    auto job = std::make_shared<HashJob>();
    job->iterations = options.pbkdf2Iterations;
    std::string username;
    if (message.header.type == msg::RegisterRequest) {
        const auto& request = std::get<RegisterRequest>(message.payload);
        username = request.username;
        if (request.username.empty() || request.password.empty() || accounts.count(request.username) != 0) {
            Logger::log(LogLevel::Info, "quoravel-peer: registration refused for \"" +
                                            escapeForLog(request.username) + "\"");
            const Bytes reply = encodeRegisterResponse(false, 0, kUsernameTaken);
            sink.send(conn, reply);
            return;
        }
        job->password = request.password;
        job->salt = newSalt();
        job->creating = true;
    } else {
        const auto& request = std::get<LoginRequest>(message.payload);
        username = request.username;
        job->password = request.password;
        auto account = accounts.find(request.username);
        if (account != accounts.end()) {
            job->salt = account->second.salt;
        } else if (options.autoRegister && !request.username.empty() && !request.password.empty()) {
            job->salt = newSalt();
            job->creating = true;
        } else {
            HashJob refused;
            finishLogin(conn, username, refused);
            return;
        }
    }
    connection.hashing = true;
    const bool registering = message.header.type == msg::RegisterRequest;
    sink.offload([job] { job->ok = hashPassword(job->password, job->salt, job->iterations, job->hash); },
                 [this, conn, username, job, registering] {
                     auto it = connections.find(conn);
                     if (it == connections.end()) {
                         return; // the client left while its password was hashed
                     }
                     it->second.hashing = false;
                     if (registering) {
                         finishRegister(conn, username, *job);
                     } else {
                         finishLogin(conn, username, *job);
                     }
                 });
}

void PeerWorld::finishRegister(ConnId conn, const std::string& username, const HashJob& job) {
    // Another connection may have taken the name while this password was hashed.
    if (!job.ok || accounts.count(username) != 0) {
        Logger::log(LogLevel::Info, "quoravel-peer: registration refused for \"" + escapeForLog(username) + "\"");
        const Bytes reply = encodeRegisterResponse(false, 0, job.ok ? kUsernameTaken : kWrongUsernameOrPassword);
        sink.send(conn, reply);
        return;
    }
    createAccount(username, job.salt, job.hash);
    Logger::log(LogLevel::Info, "quoravel-peer: registered \"" + escapeForLog(username) + "\"");
    const Bytes reply = encodeRegisterResponse(true, 0, 0);
    sink.send(conn, reply);
}

void PeerWorld::finishLogin(ConnId conn, const std::string& username, const HashJob& job) {
    bool ok = false;
    auto account = accounts.find(username);
    if (job.ok && job.creating && account == accounts.end()) {
        createAccount(username, job.salt, job.hash);
        account = accounts.find(username);
        Logger::log(LogLevel::Info, "quoravel-peer: registered \"" + escapeForLog(username) + "\" at its first login");
        ok = true;
    } else if (job.ok && account != accounts.end() && account->second.salt == job.salt) {
        ok = CRYPTO_memcmp(job.hash.data(), account->second.hash.data(), job.hash.size()) == 0;
    }
    Connection& connection = connections.at(conn);
    if (!ok) {
        Logger::log(LogLevel::Info, "quoravel-peer: login refused for \"" + escapeForLog(username) + "\"");
        const Bytes reply = encodeLoginResponse(false, 0, 0, kWrongUsernameOrPassword, SavedLocation{});
        sink.send(conn, reply);
        if (++connection.loginFailures >= options.maxLoginFailures && !connection.closing) {
            Logger::log(LogLevel::Warn, "quoravel-peer: connection " + std::to_string(conn) + " closed after " +
                                            std::to_string(connection.loginFailures) + " failed logins");
            connection.closing = true;
            sink.close(conn, kClosePolicyViolation);
        }
        return;
    }
    uint64_t session = osRandom64();
    while (sessions.count(session) != 0) {
        session = osRandom64();
    }
    sessions.emplace(session, username);
    connection.loggedIn = true;
    Logger::log(LogLevel::Info, "quoravel-peer: \"" + escapeForLog(username) + "\" logged in");
    const Bytes reply = encodeLoginResponse(true, osRandom64(), session, 0, account->second.location);
    sink.send(conn, reply);
}

void PeerWorld::createAccount(const std::string& username, const std::array<uint8_t, 16>& salt,
                              const std::array<uint8_t, 32>& hash) {
    Account& account = accounts[username];
    account.salt = salt;
    account.hash = hash;
    if (auto preset = presetRecords.find(username); preset != presetRecords.end()) {
        const std::array<uint8_t, kSaveRecordSize> record = preset->second;
        presetRecords.erase(preset);
        presetAccount(username, record); // the account exists now: applied at once
    }
}

bool PeerWorld::presetAccount(const std::string& username, const std::array<uint8_t, kSaveRecordSize>& record) {
    SavedLocation location;
    if (checkSaveRecord(record.data(), location) != DropReason::None) {
        Logger::log(LogLevel::Warn, "quoravel-peer: preset record for \"" + escapeForLog(username) + "\" refused");
        return false;
    }
    auto account = accounts.find(username);
    if (account == accounts.end()) {
        presetRecords[username] = record;
        return true;
    }
    account->second.record = record;
    if (location.hasPosition == 1) {
        account->second.location = location;
    }
    return true;
}

bool PeerWorld::checkPassword(const std::string& username, const std::string& password) const {
    auto it = accounts.find(username);
    if (it == accounts.end()) {
        return false;
    }
    std::array<uint8_t, 32> hash{};
    return hashPassword(password, it->second.salt, options.pbkdf2Iterations, hash) &&
           CRYPTO_memcmp(hash.data(), it->second.hash.data(), hash.size()) == 0;
}

void PeerWorld::handleConnect(ConnId conn, const ConnectRequest& request) {
    auto session = sessions.find(request.sessionValue);
    if (session == sessions.end()) {
        violation(conn, msg::ConnectRequest, "unknown or used session value");
        connections[conn].closing = true;
        sink.close(conn, kClosePolicyViolation);
        return;
    }
    const std::string accountName = session->second;
    sessions.erase(session); // one game connection per login
    const Account& account = accounts.at(accountName);

    // The same account playing elsewhere is told so and leaves: one player per account.
    auto previous = std::find_if(players.begin(), players.end(), [&](const auto& entry) {
        return entry.second.conn != 0 && entry.second.account == accountName;
    });
    if (previous != players.end()) {
        const uint32_t oldId = previous->first;
        const ConnId old = previous->second.conn;
        Logger::log(LogLevel::Info, "quoravel-peer: \"" + escapeForLog(accountName) + "\" signed in again, player " +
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
    player.id = nextPlayerId++;
    player.conn = conn;
    // Shown to others and used in chat: the account, whatever name the client asked for.
    player.name = accountName;
    player.account = accountName;
    player.connectionValue = osRandom64();
    player.town = account.location.town < kTownCount ? account.location.town : kDefaultTown;
    player.state.id = player.id;
    connections[conn].playerId = player.id;
    Logger::log(LogLevel::Info, "quoravel-peer: player " + std::to_string(player.id) + " \"" +
                                    escapeForLog(player.name) + "\" entered town " + std::to_string(player.town));
    if (request.name != accountName) {
        Logger::log(LogLevel::Info, "quoravel-peer: player " + std::to_string(player.id) + " asked to be shown as \"" +
                                        escapeForLog(request.name) + "\"; shown as its account");
    }

    sink.send(conn, encodeConnectResponse(player.id, player.connectionValue));
    sink.send(conn, encodeSaveStateSync(account.record));
    sink.send(conn, encodeLevelSync(account.level, account.experience));
    const Bytes ownName = encodePlayerName(player.id, player.name);
    for (const auto& [id, other] : players) {
        sink.send(conn, encodePlayerName(id, other.name));
        if (other.conn != 0) {
            sink.send(other.conn, ownName);
        }
    }
    sink.send(conn, encodeCampfireSync(campfireFuel[player.town]));
    sink.send(conn, encodeEnvironmentSync(sky.timeOfDay, sky.weather, sky.lightning));
    players.emplace(player.id, std::move(player));
}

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

void PeerWorld::handleCashShop(Player& player, const ClientMessage& message) {
    Account& account = accounts.at(player.account);
    if (message.header.type == msg::CashShopCatalogRequest) {
        send(player, encodeCashShopCatalog(account.diamonds, kCatalogue));
        return;
    }
    const uint32_t value = std::get<IdMessage>(message.payload).id;
    if (message.header.type == msg::CashShopTopUp) {
        account.diamonds = std::min<uint64_t>(account.diamonds + value, 999999999999ull);
        send(player, encodeCashShopBalance(account.diamonds));
        return;
    }
    auto listing = std::find_if(kCatalogue.begin(), kCatalogue.end(),
                                [value](const Listing& l) { return l.listingId == value; });
    if (listing == kCatalogue.end()) {
        send(player, encodeCashShopPurchaseResult(2, account.diamonds, 0, ""));
        return;
    }
    if (!listingAvailable(*listing)) {
        send(player, encodeCashShopPurchaseResult(3, account.diamonds, 0, ""));
        return;
    }
    if (account.diamonds < listing->priceDiamonds) {
        send(player, encodeCashShopPurchaseResult(1, account.diamonds, 0, ""));
        return;
    }
    account.diamonds -= listing->priceDiamonds;
    const uint8_t kind = listing->category == 2 ? 1 : 0; // chests are opened
    send(player, encodeCashShopPurchaseResult(0, account.diamonds, kind, listing->name));
}

bool PeerWorld::listingAvailable(const Listing& listing) const {
    if (listing.listingId == kNightLantern) {
        return sky.timeOfDay < 0.25f || sky.timeOfDay > 0.75f;
    }
    return true;
}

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

const char* PeerWorld::duelRefusal(const Player& player, const Player& other) const {
    if (other.town != player.town) {
        return "the two are in different towns";
    }
    if (player.duel != 0 || other.duel != 0) {
        return "one of the two is in a duel";
    }
    return nullptr;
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

void PeerWorld::handleInteraction(Player& player, const ClientMessage& message) {
    const uint8_t type = message.header.type;
    switch (type) {
    case msg::DuelChallenge: {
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
        // The name again, just before the challenge: the client may have let it go since the connect.
        send(*other, encodePlayerName(player.id, player.name));
        send(*other, encodeIdMessage(msg::DuelChallengeReceived, player.id));
        return;
    }
    case msg::TradeRequest: {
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
        send(*other, encodePlayerName(player.id, player.name));
        send(*other, encodeIdMessage(msg::TradeRequestReceived, player.id));
        return;
    }
    case msg::DuelAnswer: {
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
        return;
    }
    case msg::TradeAnswer: {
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
        // Requests either of them made or got are moot now.
        forgetTradeAsks(requester->id);
        forgetTradeAsks(player.id);
        const uint32_t trade = nextTradeId++;
        trades[trade] = Trade{requester->id, player.id};
        requester->trade = trade;
        player.trade = trade;
        send(*requester, encodeTradeAnswerResult(trade, player.id, true));
        send(player, encodeTradeAnswerResult(trade, requester->id, true));
        return;
    }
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

void PeerWorld::handleAnimalHit(Player& player, const TargetDamage& hit) {
    if (hit.damage <= 0.0f) {
        return;
    }
    for (Animal& animal : animalList) {
        if (animal.record.id != hit.target) {
            continue;
        }
        if (!animal.alive || animal.town != player.town) {
            return;
        }
        animal.record.health -= hit.damage;
        if (animal.record.health > 0.0f) {
            return;
        }
        animal.record.health = 0.0f;
        animal.alive = false;
        animal.respawnAt = std::max(lastTick, 0.0) + kAnimalRespawnSeconds;
        sendToTown(animal.town, encodeAnimalDied(animal.record, player.id), 0);
        return;
    }
}

void PeerWorld::spawnAnimals() {
    for (uint8_t town = 0; town < kTownCount; ++town) {
        for (int i = 0; i < options.animals; ++i) {
            Animal animal;
            animal.town = town;
            animal.record.id = uint32_t(town) * 1000 + uint32_t(i) + 1;
            animal.record.species = uint8_t(i % 5);
            animal.record.tier = uint8_t((i / 5) % 5);
            animal.record.maxHealth = tierHealth(animal.record.tier);
            animal.record.health = animal.record.maxHealth;
            animal.record.lootSeed = uint32_t(osRandom64());
            const float angle = 2.39996f * float(i); // spread around the spawn point
            const float radius = 10.0f + float(i % 4) * 4.0f;
            animal.record.position = Vec3f{kTownSpawn[town].first + radius * std::cos(angle), kAnimalHeight,
                                           kTownSpawn[town].second + radius * std::sin(angle)};
            animal.heading = angle;
            animal.record.yaw = angle;
            animalList.push_back(animal);
        }
    }
}

bool PeerWorld::pinAnimal(uint32_t id, Vec3f position, std::optional<float> yaw) {
    for (Animal& animal : animalList) {
        if (animal.record.id == id) {
            animal.record.position = position;
            if (yaw) {
                animal.record.yaw = *yaw;
            }
            animal.pinned = true;
            return true;
        }
    }
    return false;
}

void PeerWorld::moveAnimals(float dt) {
    for (Animal& animal : animalList) {
        if (!animal.alive) {
            if (lastTick >= animal.respawnAt) {
                animal.alive = true;
                animal.record.health = animal.record.maxHealth;
                animal.record.lootSeed = uint32_t(osRandom64());
            }
            continue;
        }
        if (animal.pinned) {
            continue;
        }
        // A slow turn now and then; back towards the spawn point when too far.
        randomState ^= randomState << 13;
        randomState ^= randomState >> 7;
        randomState ^= randomState << 17;
        animal.heading += (float(randomState % 1000) / 1000.0f - 0.5f) * 0.4f;
        const float cx = kTownSpawn[animal.town].first;
        const float cz = kTownSpawn[animal.town].second;
        float& x = animal.record.position.x;
        float& z = animal.record.position.z;
        if (std::hypot(x - cx, z - cz) > kAnimalRange) {
            animal.heading = std::atan2(cz - z, cx - x);
        }
        x += std::cos(animal.heading) * kAnimalSpeed * dt;
        z += std::sin(animal.heading) * kAnimalSpeed * dt;
        animal.record.yaw = std::atan2(std::cos(animal.heading), std::sin(animal.heading));
    }
}

void PeerWorld::moveBots(float dt) {
    const float cx = kTownSpawn[kDefaultTown].first;
    const float cz = kTownSpawn[kDefaultTown].second;
    for (auto& [id, bot] : players) {
        if (bot.conn != 0) {
            continue;
        }
        bot.botAngle = std::fmod(bot.botAngle + kBotAngularSpeed * dt, 6.2831853f);
        bot.state.position = Vec3f{cx + 8.0f + kBotRadius * std::cos(bot.botAngle), kGroundHeight,
                                   cz + 8.0f + kBotRadius * std::sin(bot.botAngle)};
        bot.state.yaw = -bot.botAngle; // facing along the circle
    }
}

float PeerWorld::random01() {
    randomState ^= randomState << 13;
    randomState ^= randomState >> 7;
    randomState ^= randomState << 17;
    return float(randomState % 100000) / 100000.0f;
}

void PeerWorld::advanceEnvironment(float dt) {
    if (options.stillSky) {
        return;
    }
    // The clients stop their own sky once the peer speaks, so the day is long and every change gradual.
    sky.timeOfDay = float(std::fmod(double(sky.timeOfDay) + double(dt) / options.daySeconds, 1.0));
    sky.spellLeft -= dt;
    if (sky.spellLeft <= 0.0f) {
        // Rain comes out of a clear sky and a storm out of rain, each clearing the way it came.
        const float roll = random01();
        switch (sky.spell) {
        case WeatherSpell::Clear: sky.spell = roll < 0.6f ? WeatherSpell::Rain : WeatherSpell::Clear; break;
        case WeatherSpell::Rain: sky.spell = roll < 0.35f ? WeatherSpell::Storm : WeatherSpell::Clear; break;
        case WeatherSpell::Storm: sky.spell = WeatherSpell::Rain; break;
        }
        const float r = random01();
        switch (sky.spell) {
        case WeatherSpell::Clear:
            sky.spellLeft = 240.0f + 360.0f * r;
            sky.weatherTarget = 0.05f + 0.2f * random01();
            break;
        case WeatherSpell::Rain:
            sky.spellLeft = 120.0f + 180.0f * r;
            sky.weatherTarget = 0.42f + 0.18f * random01();
            break;
        case WeatherSpell::Storm:
            sky.spellLeft = 120.0f + 120.0f * r;
            sky.weatherTarget = 0.95f;
            break;
        }
    }
    // Eased at a fixed pace, never a jump: a spell's change takes a minute or two to show.
    const float step = kWeatherChangePerSecond * dt;
    sky.weather = std::clamp(sky.weather + std::clamp(sky.weatherTarget - sky.weather, -step, step), 0.0f, 1.0f);
    sky.lightning = std::max(sky.lightning - 4.0f * dt, 0.0f);
    if (sky.weather > kStormWeather) {
        sky.lightningTimer -= dt;
        if (sky.lightningTimer <= 0.0f) {
            sky.lightning = 1.0f;
            sky.lightningTimer = 8.0f + 12.0f * random01();
        }
    } else {
        sky.lightningTimer = 4.0f;
    }
}

void PeerWorld::botShoot(Player& bot, Player& near) {
    const Vec3f& target = near.state.position;
    Animal* prey = nullptr;
    float best = kBotAnimalRange;
    for (Animal& animal : animalList) {
        if (!animal.alive || animal.pinned || animal.town != bot.town) {
            continue;
        }
        const float d = std::hypot(animal.record.position.x - target.x, animal.record.position.z - target.z);
        if (d < best) {
            best = d;
            prey = &animal;
        }
    }
    ArrowVolley volley;
    volley.origin = Vec3f{bot.state.position.x, bot.state.position.y + 1.2f, bot.state.position.z};
    Vec3f aim;
    if (prey != nullptr) {
        aim = prey->record.position;
        volley.targetKind = 2;
        volley.targetId = prey->record.id;
    } else {
        const float angle = 6.2831853f * random01(); // lands a few steps from the player
        aim = Vec3f{target.x + 2.5f * std::cos(angle), kAnimalHeight, target.z + 2.5f * std::sin(angle)};
    }
    const Vec3f d{aim.x - volley.origin.x, aim.y - volley.origin.y, aim.z - volley.origin.z};
    const float length = std::max(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 0.01f);
    volley.velocity = Vec3f{d.x / length * kBotArrowSpeed, d.y / length * kBotArrowSpeed, d.z / length * kBotArrowSpeed};
    sendToTown(bot.town, encodeArrowVolley(volley), bot.id);
    if (prey == nullptr) {
        return;
    }
    prey->record.health = 0.0f;
    prey->alive = false;
    prey->respawnAt = std::max(lastTick, 0.0) + kAnimalRespawnSeconds;
    sendToTown(prey->town, encodeAnimalDied(prey->record, bot.id), 0);
    // The kill's meat, which every client drops under the animal's first drop id, is picked up later.
    bot.botPickUp = prey->record.id * 8;
    bot.botPickUpAt = std::max(lastTick, 0.0) + kBotPickUpSeconds;
}

void PeerWorld::botActions(double now) {
    for (auto& [id, bot] : players) {
        if (bot.conn != 0) {
            continue;
        }
        if (bot.botPickUp != 0 && now >= bot.botPickUpAt) {
            sendToTown(bot.town, encodeDropPickUp(bot.botPickUp), bot.id);
            bot.botPickUp = 0;
        }
        if (auto duel = duelPlayers.find(bot.duel); duel != duelPlayers.end()) {
            if (now >= bot.botNextDuelShot) {
                bot.botNextDuelShot = now + kBotDuelShotSeconds;
                Player* opponent =
                    playerById(duel->second.first == bot.id ? duel->second.second : duel->second.first);
                if (opponent != nullptr && opponent->town == bot.town && opponent->hasState) {
                    ArrowVolley volley;
                    volley.origin = Vec3f{bot.state.position.x, bot.state.position.y + 1.2f, bot.state.position.z};
                    const Vec3f& p = opponent->state.position;
                    const Vec3f d{p.x - volley.origin.x, p.y + 1.0f - volley.origin.y, p.z - volley.origin.z};
                    const float length = std::max(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 0.01f);
                    volley.velocity = Vec3f{d.x / length * kBotArrowSpeed, d.y / length * kBotArrowSpeed,
                                            d.z / length * kBotArrowSpeed};
                    volley.targetKind = 1;
                    volley.targetId = opponent->id;
                    sendToTown(bot.town, encodeArrowVolley(volley), bot.id);
                    send(*opponent, encodePlayerHit(opponent->id, kBotDuelDamage));
                }
            }
            continue;
        }
        if (now < bot.botNextAction) {
            continue;
        }
        bot.botNextAction = now + 10.0 + 15.0 * double(random01());
        Player* near = nullptr;
        float best = kBotNoticeRange;
        for (auto& [otherId, other] : players) {
            if (other.conn == 0 || !other.hasState || other.town != bot.town) {
                continue;
            }
            const float d = std::hypot(other.state.position.x - bot.state.position.x,
                                       other.state.position.z - bot.state.position.z);
            if (d < best) {
                best = d;
                near = &other;
            }
        }
        if (near == nullptr) {
            continue;
        }
        if (random01() < 0.4f) {
            const char* line = kBotLines[size_t(random01() * float(kBotLines.size())) % kBotLines.size()];
            sendToTown(bot.town, encodeChat(0, bot.name, line), bot.id);
        } else {
            botShoot(bot, *near);
        }
    }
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
