/*
 * Bots are players with no connection (conn 0) that walk a fixed circle near the default town's
 * spawn point and act on their own timers. spawnBots adds them and places them at once through
 * moveBots. Each tick moveBots moves them and botActions runs their timed behaviour. A bot first
 * hands in any loot it is owed. Inside a duel it only shoots its opponent. Otherwise, every 10 to
 * 25 seconds, if a connected player is within 40 m, it either chats or calls botShoot. botShoot
 * kills the nearest animal, or misses near the player, and queues the kill's drop ids for a later
 * pick-up.
 */
#include "server/PeerWorldInternal.h"

#include <algorithm>
#include <cmath>

namespace vendrel::quoravel::peer {

using namespace world;

namespace {

constexpr float kBotRadius = 6.0f;
constexpr float kBotAngularSpeed = 0.5f; // radians per second

constexpr float kBotNoticeRange = 40.0f;  // a bot acts only with a player this close
constexpr float kBotAnimalRange = 20.0f;  // and shoots animals this close to itself
constexpr float kBotArrowSpeed = 30.0f;
constexpr float kBotDuelDamage = 12.0f;
constexpr double kBotPickUpSeconds = 4.0;
constexpr std::array<const char*, 6> kBotLines = {
    "Fine weather for a hunt.",
    "Has anyone seen the Elder today?",
    "The campfire needs more wood.",
    "Boars by the river, watch out.",
    "Selling feathered arrows, cheap!",
    "Anyone up for a duel?",
};

} // namespace

void PeerWorld::spawnBots() {
    for (int i = 0; i < options.bots; ++i) {
        Player bot;
        bot.id = nextPlayerId++;
        bot.name = "Wanderer " + std::to_string(i + 1);
        bot.town = kDefaultTown;
        bot.hasState = true;
        // Bots are spaced evenly round the circle: with 4 bots the angles are 0, π/2, π and 3π/2.
        // With no bots the loop never runs, so there is no division by zero.
        bot.botAngle = 6.2831853f * float(i) / float(options.bots);
        bot.state.id = bot.id;
        bot.state.animationState = 1;
        bot.state.health = kBotHealth;
        bot.state.maxHealth = kBotHealth;
        // The first actions are staggered: the first bot acts at 5 s, the second at 7 s, and so
        // on.
        bot.botNextAction = 5.0 + 2.0 * double(i);
        players.emplace(bot.id, std::move(bot));
    }
    // A zero step places every new bot on its circle before the first tick.
    moveBots(0.0f);
}

void PeerWorld::moveBots(float dt) {
    const float cx = kTownSpawn[kDefaultTown].first;
    const float cz = kTownSpawn[kDefaultTown].second;
    for (auto& [id, bot] : players) {
        if (bot.conn != 0) {
            continue;
        }
        // fmod keeps the angle below 2π. A 0.1 s step adds 0.05 rad.
        bot.botAngle = std::fmod(bot.botAngle + kBotAngularSpeed * dt, 6.2831853f);
        // The circle's centre is 8 m off the spawn point on both axes, and its radius is 6 m.
        bot.state.position = Vec3f{cx + 8.0f + kBotRadius * std::cos(bot.botAngle), kGroundHeight,
                                   cz + 8.0f + kBotRadius * std::sin(bot.botAngle)};
        bot.state.yaw = -bot.botAngle; // facing along the circle
    }
}

void PeerWorld::botShoot(Player& bot, Player& near) {
    const Vec3f& target = near.state.position;
    const Vec3f& self = bot.state.position;
    Animal* prey = nullptr;
    float best = kBotAnimalRange;
    for (Animal& animal : animalList) {
        if (!animal.alive || animal.pinned || animal.town != bot.town) {
            continue;
        }
        // Distance is measured on the ground plane only. Only an animal strictly closer than 20 m
        // and nearer than any found so far is kept.
        const float d = std::hypot(animal.record.position.x - self.x, animal.record.position.z - self.z);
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
        // With no prey, targetKind and targetId are left at their defaults, so the arrow is aimed
        // 2.5 m from the player in a random direction.
        const float angle = 6.2831853f * random01(); // lands a few steps from the player
        aim = Vec3f{target.x + 2.5f * std::cos(angle), kAnimalHeight, target.z + 2.5f * std::sin(angle)};
    }
    const Vec3f d{aim.x - volley.origin.x, aim.y - volley.origin.y, aim.z - volley.origin.z};
    // The floor of 0.01 keeps the division finite when the aim coincides with the arrow's origin.
    const float length = std::max(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 0.01f);
    // The direction is normalised and then scaled: d = (3, 0, 4) has length 5, which gives a
    // velocity of (18, 0, 24).
    volley.velocity = Vec3f{d.x / length * kBotArrowSpeed, d.y / length * kBotArrowSpeed, d.z / length * kBotArrowSpeed};
    sendToTown(bot.town, encodeArrowVolley(volley), bot.id);
    if (prey == nullptr) {
        return;
    }
    // A bot's shot kills outright, whatever health the animal has left.
    prey->record.health = 0.0f;
    prey->alive = false;
    prey->respawnAt = std::max(lastTick, 0.0) + kAnimalRespawnSeconds;
    sendToTown(prey->town, encodeAnimalDied(prey->record, bot.id), 0);
    // Its loot, which every client drops under the same ids, is picked up a little later, all of it.
    const std::vector<uint32_t> drops = killDropIds(prey->record);
    // Each kill resets the pick-up time, so drops from an earlier kill wait for the later timer.
    bot.botPickUps.insert(bot.botPickUps.end(), drops.begin(), drops.end());
    bot.botPickUpAt = std::max(lastTick, 0.0) + kBotPickUpSeconds;
}

void PeerWorld::botActions(double now) {
    for (auto& [id, bot] : players) {
        if (bot.conn != 0) {
            continue;
        }
        if (!bot.botPickUps.empty() && now >= bot.botPickUpAt) {
            for (uint32_t drop : bot.botPickUps) {
                sendToTown(bot.town, encodeDropPickUp(drop), bot.id);
            }
            bot.botPickUps.clear();
        }
        // While its duel is running, a bot does nothing else; the continue below skips chat and
        // hunting.
        if (auto duel = duelPlayers.find(bot.duel); duel != duelPlayers.end()) {
            if (now >= bot.botNextDuelShot) {
                bot.botNextDuelShot = now + kBotDuelShotSeconds;
                Player* opponent =
                    playerById(duel->second.first == bot.id ? duel->second.second : duel->second.first);
                // An opponent in another town, or one without state, gets no shot, but the timer
                // has still advanced.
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
        // The next action is scheduled before looking for a player, so a bot with nobody near
        // waits a whole interval.
        bot.botNextAction = now + 10.0 + 15.0 * double(random01());
        Player* near = nullptr;
        float best = kBotNoticeRange;
        for (auto& [otherId, other] : players) {
            // Only connected players in the bot's town with a state count; other bots are ignored.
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
            // The modulo keeps the index within range even if the product rounds up to the table
            // size.
            const char* line = kBotLines[size_t(random01() * float(kBotLines.size())) % kBotLines.size()];
            sendToTown(bot.town, encodeChat(0, bot.name, line), bot.id);
        } else {
            botShoot(bot, *near);
        }
    }
}

} // namespace vendrel::quoravel::peer
