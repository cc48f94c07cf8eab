/*
 * Builds a random explorer display name from a localized title and a number, both drawn without
 * bias from a Mersenne Twister engine.
 */
#include "game/network/ExplorerName.h"

#include "game/i18n/I18n.h"

#include <array>

namespace vendrel::quoravel::network {
namespace {

// "Brave", "Mysterious", "Daring", "Swift", "Resilient", "Bold", "Silent", "Radiant".
constexpr std::array<int32_t, 8> kExplorerTitleKeys = {305, 306, 307, 308, 309, 310, 311, 312};
constexpr int32_t kExplorerNameKey = 304;

} // namespace

uint32_t drawBelow(std::mt19937& engine, uint32_t bound) {
    // Example: for bound 999, 2^32 mod 999 is 562, so any x whose low word is below 562 is
    // redrawn. For bound 8 the threshold is 0 and nothing is rejected.
    const uint32_t threshold = uint32_t((uint64_t(1) << 32) % bound);
    for (;;) {
        const uint64_t product = uint64_t(uint32_t(engine())) * bound;
        if (uint32_t(product) >= threshold) {
            return uint32_t(product >> 32);
        }
    }
}

std::string generateExplorerName(std::mt19937& engine) {
    const uint32_t title = drawBelow(engine, uint32_t(kExplorerTitleKeys.size()));
    // drawBelow gives 0 to 998; adding 1 makes 1 to 999.
    const uint32_t number = drawBelow(engine, 999) + 1;
    return i18n::format(i18n::StringKey{kExplorerNameKey},
                        {i18n::get(i18n::StringKey{kExplorerTitleKeys[title]}), std::to_string(number)});
}

std::string generateRandomExplorerName() {
    std::random_device device("default");
    std::mt19937 engine(device());
    return generateExplorerName(engine);
}

} // namespace vendrel::quoravel::network
