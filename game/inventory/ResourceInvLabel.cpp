/*
 * Maps resource kinds 1 to 11 to their translated inventory label and to their icon name. The
 * label comes from a fixed table of string keys and the icon from a switch. Kinds outside the
 * range fall back to an empty label or the pouch icon.
 */
#include "game/inventory/ResourceInvLabel.h"

#include "game/i18n/I18n.h"

#include <array>

namespace vendrel::systems::hud {

std::string resourceInvLabelKey(quoravel::shared::ResourceKind kind)
{
    // Copies the table-based text into a string, so an out-of-range kind gives an empty string
    // here too.
    return resourceInvLabelText(kind);
}

const char* resourceInvLabelText(quoravel::shared::ResourceKind kind)
{
    // String keys of kinds 1..11: the six gatherables, then the five meats.
    static constexpr std::array<int, 11> kKeys{11, 12, 13, 14, 15, 16, 72, 73, 74, 125, 126};
    const auto index = static_cast<size_t>(kind);
    if (index < 1 || index > kKeys.size()) {
        return "";
    }
    return quoravel::i18n::get(quoravel::i18n::StringKey{kKeys[index - 1]});
}

const char* resourceKindIconName(int32_t kind)
{
    switch (kind) {
    case 1: return "res_coconut";
    case 2: return "res_wood";
    case 3: return "res_shell";
    case 4: return "res_stone";
    case 5: return "res_trunk";
    case 6: return "res_leaf";
    case 7: return "chicken_meat";
    case 8: return "rabbit_meat";
    case 9:
    case 10:
    case 11: return "raw_meat";
    default: return "loot_pouch";
    }
}

} // namespace vendrel::systems::hud
