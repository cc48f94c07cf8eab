/*
 * Keeps weapon definitions in a map keyed by their numeric id. Registration copies the record and
 * refuses id 0 or a repeat, so the first record of an id stays; find returns a pointer into the
 * map, or null.
 */
#include "game/combat/WeaponRegistry.h"

namespace vendrel::quoravel::combat {

bool WeaponRegistry::registerWeapon(const WeaponDefinition& definition)
{
    const uint32_t id = static_cast<uint32_t>(definition.id);
    // Refused without a line; the result tells the caller.
    if (id == 0 || weapons.contains(id)) {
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
