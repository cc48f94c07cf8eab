/*
 * Caches each key's text as a std::string, one table per language, filling each entry on its first
 * request.
 */
#include "game/hud/HudStrings.h"

#include <array>
#include <optional>

namespace vendrel::systems::hud {

const std::string& hudText(quoravel::i18n::StringKey key)
{
    namespace i18n = quoravel::i18n;
    static const std::string empty;
    // Keys outside the range all share one empty string.
    if (key < 0 || key >= i18n::kStringKeyCount) {
        return empty;
    }
    // Any language value other than Vietnamese reads the English table.
    static std::array<std::array<std::optional<std::string>, i18n::kStringKeyCount>, 2> copies;
    const size_t table = i18n::getLanguage() == i18n::Language::Vietnamese ? 0 : 1;
    std::optional<std::string>& copy = copies[table][static_cast<size_t>(key)];
    // Filled only on the first request in this table. A later language switch reads the other
    // table and leaves this one as it is.
    if (!copy) {
        copy.emplace(i18n::get(key));
    }
    return *copy;
}

} // namespace vendrel::systems::hud
