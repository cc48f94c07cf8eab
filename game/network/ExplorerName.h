#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace vendrel::quoravel::network {

// A uniform draw from 0 to bound - 1 (bound above 0) taking 32-bit outputs of the engine: the product
// x * bound is split into its high word (the draw) and low word; a low word below 2^32 mod bound would
// favour some draws, so such an x is rejected and another one taken.
uint32_t drawBelow(std::mt19937& engine, uint32_t bound);

// "Explorer {adjective} #{1 to 999}" in the current UI language, the adjective one of the eight
// explorer titles. Draws the title first, then the number.
std::string generateExplorerName(std::mt19937& engine);

// The same from an engine seeded once by the system's random device.
std::string generateRandomExplorerName();

} // namespace vendrel::quoravel::network
