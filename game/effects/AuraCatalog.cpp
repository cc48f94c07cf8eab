/*
 * Turns an aura texture file name into its label by dropping a trailing ".png".
 */
#include "game/effects/AuraCatalog.h"

#include <string_view>

namespace vendrel::quoravel {

std::string AuraCatalog::displayNameFromFileName(const char* fileName)
{
    if (fileName == nullptr) {
        return {};
    }
    constexpr std::string_view kSuffix = ".png";
    const std::string_view name = fileName;
    // The strict size test keeps a bare ".png" whole instead of giving an empty name.
    if (name.size() > kSuffix.size() && name.ends_with(kSuffix)) {
        return std::string(name.substr(0, name.size() - kSuffix.size()));
    }
    return std::string(name);
}

} // namespace vendrel::quoravel
