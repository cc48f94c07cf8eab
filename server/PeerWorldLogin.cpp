/*
 * Answers login, registration and server-list requests, and keeps the stored accounts. handleLogin
 * checks rate and order, builds a shared HashJob with the account's stored salt or a fresh one,
 * and hands PBKDF2 hashing to sink.offload. The completion then calls finishRegister or
 * finishLogin, which create the account or compare hashes in constant time. The connection's
 * hashing and creatingAccount flags, set before the offload and cleared in the completion or in
 * closed(), decide who gives back a new-account reservation, so it is returned once. Preset save
 * records wait in presetRecords until createAccount makes their account.
 */
#include "server/PeerWorldInternal.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
#include <memory>

namespace vendrel::quoravel::peer {

using namespace world;

namespace {

// Derives a 32-byte PBKDF2-HMAC-SHA256 key from the password and 16-byte salt; OpenSSL reports
// success as 1, and anything else is logged and turned into false.
bool hashPassword(const std::string& password, const std::array<uint8_t, 16>& salt, int iterations,
                  std::array<uint8_t, 32>& out) {
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt.data(), int(salt.size()), iterations,
                          EVP_sha256(), int(out.size()), out.data()) != 1) {
        Logger::log(LogLevel::Error, "quoravel-peer: password hashing failed");
        return false;
    }
    return true;
}

// Fills the salt from two 64-bit OS random values copied into its two halves, in host byte order.
std::array<uint8_t, 16> newSalt() {
    std::array<uint8_t, 16> salt{};
    const uint64_t a = osRandom64();
    const uint64_t b = osRandom64();
    std::memcpy(salt.data(), &a, 8);
    std::memcpy(salt.data() + 8, &b, 8);
    return salt;
}

} // namespace

// One password to hash away from the network thread, and its result.
struct PeerWorld::HashJob {
    std::string password;
    // For a login, the salt stored with the account; for an account being made, a new one from
    // newSalt.
    std::array<uint8_t, 16> salt{};
    // Written by the offloaded hashing and read only by the completion.
    std::array<uint8_t, 32> hash{};
    int iterations = 0;
    // Stays false in a default HashJob, so a login handed one without hashing is refused by
    // finishLogin.
    bool ok = false;
    bool creating = false; // a new account (registration or the first login with --auto-register)
};

void PeerWorld::handleLogin(ConnId conn, const ClientMessage& message) {
    Connection& connection = connections.at(conn);
    // Each is answered on this connection: a flood of them is dropped here, before its replies pile up.
    if (!connection.loginRequests.take(options.loginLimit, now())) {
        violation(conn, message.header.type, "login requests faster than a player signs in, dropped");
        return;
    }
    // Answered without any account or hashing, but only after passing the same rate limit.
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
    // Shared because both the hashing lambda and the completion lambda hold it, and either may
    // outlive this call.
    auto job = std::make_shared<HashJob>();
    job->iterations = options.pbkdf2Iterations;
    std::string username;
    if (message.header.type == msg::RegisterRequest) {
        const auto& request = std::get<RegisterRequest>(message.payload);
        username = request.username;
        // An empty name or password is answered with the same kUsernameTaken code as a name
        // already in use.
        if (request.username.empty() || request.password.empty() || accounts.count(request.username) != 0) {
            logAccount(LogLevel::Info,
                       "quoravel-peer: registration refused for \"" + escapeForLog(request.username) + "\"");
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
        // The stored salt makes the fresh hash comparable with the stored one.
        if (account != accounts.end()) {
            job->salt = account->second.salt;
        } else if (options.autoRegister && !request.username.empty() && !request.password.empty()) {
            job->salt = newSalt();
            job->creating = true;
        } else {
            // An unknown name without auto-register gets no hashing: a default job fails in
            // finishLogin and counts as a failed login like a wrong password.
            HashJob refused;
            finishLogin(conn, username, refused);
            return;
        }
    }
    const bool registering = message.header.type == msg::RegisterRequest;
    // Refused like a failed attempt, without counting against the connection: the peer is busy, the
    // client may try again.
    auto refuse = [&](const char* why) {
        // Logs only when the count is a power of two: counts 1, 2, 4 and 8 log, while at 6, 6 & 5
        // is 4 and nothing is written.
        if (const uint64_t refused = ++refusedLogins; (refused & (refused - 1)) == 0) {
            Logger::log(LogLevel::Warn, "quoravel-peer: " + std::string(why) + "; a login or registration refused (" +
                                            std::to_string(refused) + " so far)");
        }
        // The refusal is shaped like the reply to the request that was made.
        const Bytes reply = registering ? encodeRegisterResponse(false, 0, kWrongUsernameOrPassword)
                                        : encodeLoginResponse(false, 0, 0, kWrongUsernameOrPassword, SavedLocation{});
        sink.send(conn, reply);
    };
    // Spent only by an account that is made: a hash that is forgotten with its connection, refused, or
    // that makes no account gives it back.
    if (job->creating && !reserveNewAccount()) {
        refuse("new accounts faster than their rate");
        return;
    }
    // Set before offloading so that closed() sees a pending account creation and returns its
    // reservation if the client leaves mid-hash.
    connection.hashing = true;
    connection.creatingAccount = job->creating;
    const bool queued =
        sink.offload(conn, [job] { job->ok = hashPassword(job->password, job->salt, job->iterations, job->hash); },
                     [this, conn, username, job, registering] {
                         // Looked up again: the connection may have closed while hashing, and
                         // closed() has then already returned any reservation.
                         auto it = connections.find(conn);
                         if (it == connections.end()) {
                             return; // the client left while its password was hashed
                         }
                         it->second.hashing = false;
                         it->second.creatingAccount = false;
                         // Neither finish method makes an account when the hash failed or the name
                         // was taken meanwhile, so the reservation goes back here.
                         if (job->creating && (!job->ok || accounts.count(username) != 0)) {
                             returnNewAccount();
                         }
                         if (registering) {
                             finishRegister(conn, username, *job);
                         } else {
                             finishLogin(conn, username, *job);
                         }
                     });
    // The offload was refused: flags are cleared and the reservation returned, and the refusal
    // does not add to loginFailures.
    if (!queued) {
        Connection& refused = connections.at(conn);
        refused.hashing = false;
        refused.creatingAccount = false;
        if (job->creating) {
            returnNewAccount();
        }
        refuse("too many passwords waiting to be hashed");
    }
}

void PeerWorld::finishRegister(ConnId conn, const std::string& username, const HashJob& job) {
    // Another connection may have taken the name while this password was hashed.
    if (!job.ok || accounts.count(username) != 0) {
        logAccount(LogLevel::Info, "quoravel-peer: registration refused for \"" + escapeForLog(username) + "\"");
        const Bytes reply = encodeRegisterResponse(false, 0, job.ok ? kUsernameTaken : kWrongUsernameOrPassword);
        sink.send(conn, reply);
        return;
    }
    createAccount(username, job.salt, job.hash);
    logAccount(LogLevel::Info, "quoravel-peer: registered \"" + escapeForLog(username) + "\"");
    const Bytes reply = encodeRegisterResponse(true, 0, 0);
    sink.send(conn, reply);
    sink.registered(conn);
}

void PeerWorld::finishLogin(ConnId conn, const std::string& username, const HashJob& job) {
    bool ok = false;
    auto account = accounts.find(username);
    // Auto-registration: made only if no account appeared for the name while hashing.
    if (job.ok && job.creating && account == accounts.end()) {
        createAccount(username, job.salt, job.hash);
        account = accounts.find(username);
        logAccount(LogLevel::Info, "quoravel-peer: registered \"" + escapeForLog(username) + "\" at its first login");
        ok = true;
    } else if (job.ok && account != accounts.end() && account->second.salt == job.salt) {
        // CRYPTO_memcmp takes the same time wherever the 32 bytes differ.
        ok = CRYPTO_memcmp(job.hash.data(), account->second.hash.data(), job.hash.size()) == 0;
    }
    Connection& connection = connections.at(conn);
    if (!ok) {
        logAccount(LogLevel::Info, "quoravel-peer: login refused for \"" + escapeForLog(username) + "\"");
        const Bytes reply = encodeLoginResponse(false, 0, 0, kWrongUsernameOrPassword, SavedLocation{});
        sink.send(conn, reply);
        // With maxLoginFailures 3, the third refusal closes the connection; closing stops a second
        // close request.
        if (++connection.loginFailures >= options.maxLoginFailures && !connection.closing) {
            logAccount(LogLevel::Warn, "quoravel-peer: connection " + std::to_string(conn) + " closed after " +
                                           std::to_string(connection.loginFailures) + " failed logins");
            connection.closing = true;
            sink.close(conn, kClosePolicyViolation);
        }
        return;
    }
    const uint64_t session = issueSession(username);
    connection.loggedIn = true;
    connection.account = username;
    logAccount(LogLevel::Info, "quoravel-peer: \"" + escapeForLog(username) + "\" logged in");
    const Bytes reply = encodeLoginResponse(true, osRandom64(), session, 0, account->second.location);
    sink.send(conn, reply);
    sink.loggedIn(conn, username);
}

void PeerWorld::createAccount(const std::string& username, const std::array<uint8_t, 16>& salt,
                              const std::array<uint8_t, 32>& hash) {
    // operator[] inserts the account; callers first check that the name is free.
    Account& account = accounts[username];
    account.salt = salt;
    account.hash = hash;
    if (auto preset = presetRecords.find(username); preset != presetRecords.end()) {
        // Copied before erase, which would leave the reference dangling; presetAccount then finds
        // the new account and applies the copy.
        const std::array<uint8_t, kSaveRecordSize> record = preset->second;
        presetRecords.erase(preset);
        presetAccount(username, record); // the account exists now: applied at once
    }
}

// Refuses only a record that fails checkSaveRecord. For an unknown name the record waits in
// presetRecords, replacing any earlier one, and otherwise replaces the account's record. The
// location changes only when hasPosition is 1.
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

// Hashes on the calling thread with the stored salt; an unknown name is false without any hashing.
bool PeerWorld::checkPassword(const std::string& username, const std::string& password) const {
    auto it = accounts.find(username);
    if (it == accounts.end()) {
        return false;
    }
    std::array<uint8_t, 32> hash{};
    return hashPassword(password, it->second.salt, options.pbkdf2Iterations, hash) &&
           CRYPTO_memcmp(hash.data(), it->second.hash.data(), hash.size()) == 0;
}

} // namespace vendrel::quoravel::peer
