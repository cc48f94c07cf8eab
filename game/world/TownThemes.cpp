/*
 * Holds the live theme copy, statically initialised from the coconut grove's constant, and maps a
 * town id to its constant theme through a switch in which each case returns.
 */
#include "game/world/TownThemes.h"

namespace vendrel::quoravel {

namespace config {
constinit TownTheme g_activeTownTheme = kCoconutGroveTownTheme;
} // namespace config

const TownTheme& themeForTown(shared::TownId town)
{
    switch (town) {
    case shared::TownId::CoconutGroveTown:
        return config::kCoconutGroveTownTheme;
    case shared::TownId::WhiteStoneTown:
        return kWhiteStoneTownTheme;
    case shared::TownId::StormTown:
        return kStormTownTheme;
    case shared::TownId::GoldenSandTown:
        return kGoldenSandTownTheme;
    case shared::TownId::MistTown:
        return kMistTownTheme;
    case shared::TownId::BlueDragonContinent:
        return kBlueDragonContinentTheme;
    case shared::TownId::GoldenContinent:
        return kGoldenContinentTheme;
    case shared::TownId::PineForest:
        return kPineForestTheme;
    }
    // Reached only by an id that no case names, such as an integer cast to TownId.
    return config::kCoconutGroveTownTheme;
}

} // namespace vendrel::quoravel
