#include "game/combat/WeaponRegistry.h"

#include "engine/core/Logger.h"

#include <cstdio>
#include <string>

namespace vendrel::quoravel::combat {

bool WeaponRegistry::registerWeapon(const WeaponDefinition& definition)
{
    const uint32_t id = static_cast<uint32_t>(definition.id);
    if (id == 0 || weapons.contains(id)) {
        char idText[16];
        std::snprintf(idText, sizeof idText, "0x%08X", id);
        core::Logger::log(core::LogLevel::Warn, std::string("WeaponRegistry: refused weapon with id ") + idText +
                                                    (id == 0 ? " (0 names no weapon)" : " (already registered)"));
        return false;
    }
    weapons.emplace(id, definition);
    return true;
}

const WeaponDefinition* WeaponRegistry::find(WeaponId id) const
{
    const auto entry = weapons.find(static_cast<uint32_t>(id));
    return entry != weapons.end() ? &entry->second : nullptr;
}

std::size_t WeaponRegistry::registeredWeaponCount() const
{
    return weapons.size();
}

void WeaponRegistry::clearAllForTesting()
{
    weapons.clear();
}

} // namespace vendrel::quoravel::combat
