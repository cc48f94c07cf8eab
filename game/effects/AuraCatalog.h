#pragma once

// The looks a player aura can take: ring textures, spark textures and tint colours, all under
// "assets/textures/particles/". An equipped aura is three indices into these tables.

#include "engine/core/Math.h"

#include <array>
#include <string>

namespace vendrel::quoravel {

struct AuraCatalog {
    static constexpr std::array<const char*, 6> kRingTextureFileNames{
        "aura_mystic.png", "aura_fire.png", "aura_runic.png",
        "aura_void.png",   "aura_nature.png", "player_aura_ring.png"};
    static constexpr std::array<const char*, 6> kSparkTextureFileNames{
        "spark_star.png",  "spark_nova.png",    "spark_dot.png",
        "spark_cross.png", "spark_diamond.png", "player_aura_spark.png"};
    static constexpr std::array<core::Vec3, 8> kColors{{{1.0f, 0.2f, 0.2f},
                                                        {0.2f, 1.0f, 0.2f},
                                                        {0.2f, 0.2f, 1.0f},
                                                        {1.0f, 1.0f, 0.2f},
                                                        {1.0f, 0.2f, 1.0f},
                                                        {0.2f, 1.0f, 1.0f},
                                                        {1.0f, 0.6f, 0.2f},
                                                        {0.6f, 0.2f, 1.0f}}};

    // The file name without its ".png" ending, for the debug panel; a name that is only ".png", or
    // does not end with it, comes back unchanged; null gives "".
    static std::string displayNameFromFileName(const char* fileName);
};

} // namespace vendrel::quoravel
