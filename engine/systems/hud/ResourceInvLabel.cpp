#include "engine/systems/hud/ResourceInvLabel.h"

#include "game/i18n/I18n.h"

#include <array>

namespace vendrel::systems::hud {

std::string resourceInvLabelKey(quoravel::shared::ResourceKind kind)
{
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

} // namespace vendrel::systems::hud
