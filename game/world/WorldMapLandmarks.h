#pragma once

// The towns as the world map and the minimap show them: one landmark per town, named by the same
// slug as its theme.

#include "game/i18n/I18n.h"
#include "game/world/TownId.h"

#include <cstdint>

namespace vendrel::quoravel::worldmap {

enum class WorldMapLandmarkKind : uint32_t {
    Town = 0,
    Continent = 1,
    Forest = 3,
};

struct WorldMapLandmark {
    const char* slug = nullptr;
    i18n::StringKey nameKey{};
    WorldMapLandmarkKind kind = WorldMapLandmarkKind::Town;
    float mapU = 0.0f; // position on the world map image, 0..1
    float mapV = 0.0f;
    shared::TownId townId = shared::TownId::BlueDragonContinent;
    uint8_t travelEnabled = 0; // travel is offered only when set and the town is not the current one
};

inline constexpr WorldMapLandmark kWorldMapLandmarks[] = {
    {"tran_rang_dua", i18n::StringKey{355}, WorldMapLandmarkKind::Town, 0.545f, 0.515f,
     shared::TownId::CoconutGroveTown, 1},
    {"tran_da_trang", i18n::StringKey{356}, WorldMapLandmarkKind::Town, 0.505f, 0.79f, shared::TownId::WhiteStoneTown,
     1},
    {"tran_phong_ba", i18n::StringKey{357}, WorldMapLandmarkKind::Town, 0.215f, 0.285f, shared::TownId::StormTown, 1},
    {"tran_cat_vang", i18n::StringKey{358}, WorldMapLandmarkKind::Town, 0.68f, 0.235f, shared::TownId::GoldenSandTown,
     1},
    {"tran_suong_mu", i18n::StringKey{359}, WorldMapLandmarkKind::Town, 0.835f, 0.735f, shared::TownId::MistTown, 1},
    {"luc_dia_rong_xanh", i18n::StringKey{360}, WorldMapLandmarkKind::Continent, 0.225f, 0.665f,
     shared::TownId::BlueDragonContinent, 1},
    {"luc_dia_hoang_kim", i18n::StringKey{361}, WorldMapLandmarkKind::Continent, 0.445f, 0.265f,
     shared::TownId::GoldenContinent, 1},
    {"rung_thong", i18n::StringKey{362}, WorldMapLandmarkKind::Forest, 0.775f, 0.465f, shared::TownId::PineForest, 1},
};

} // namespace vendrel::quoravel::worldmap
