#pragma once

// What the files of PeerWorld share: the world's fixed numbers and a few helpers. Included by those
// files only.

#include "server/PeerWorld.h"

#include "engine/core/Logger.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vendrel::quoravel::peer::world {

using core::Logger;
using core::LogLevel;

inline constexpr uint8_t kWrongUsernameOrPassword = 1;
inline constexpr uint8_t kUsernameTaken = 2;
inline constexpr uint8_t kDefaultTown = 5;
inline constexpr uint8_t kTradeCancelledByPartner = 1;
inline constexpr uint8_t kTradePartnerLeft = 2;
inline constexpr uint8_t kTradePlayersApart = 3; // one of the two went to another town
inline constexpr float kGroundHeight = 1.4f;
inline constexpr float kAnimalHeight = 0.4f;
inline constexpr float kBotHealth = 100.0f;
inline constexpr double kBotDuelShotSeconds = 2.0;
inline constexpr const char* kBotTradeRefusal = "I have nothing to trade, friend.";

// The player spawn point (x, z) of each town.
inline constexpr std::array<std::pair<float, float>, kTownCount> kTownSpawn = {{
    {25.0f, 3.0f},
    {-26.207497f, 27.01385f},
    {-73.32972f, 46.19939f},
    {-28.931772f, 59.41853f},
    {-25.674227f, 26.470428f},
    {-89.19596f, -94.19596f},
    {-91.087906f, 54.545048f},
    {0.0f, 0.0f},
}};

// The drop ids every client gives the loot of a kill of `animal`: its meat, then each item it rolls.
std::vector<uint32_t> killDropIds(const AnimalRecord& animal);

} // namespace vendrel::quoravel::peer::world
