/*
 * Keeps the three weapon records in a function-local static that is built on the first call and
 * returned by reference. The records are fed to the registry one by one, and each call overwrites
 * the previous result.
 */
#include "game/combat/HaiUngWeaponsManifest.h"

namespace vendrel::quoravel::combat {

const std::array<WeaponDefinition, 3>& haiUngWeaponDefinitions()
{
    static const std::array<WeaponDefinition, 3> kDefinitions = {{
        {kHaiUngDaoWeaponId, 328, {}, 1.0f, "assets/models/weapons/hai_ung/hai_ung_dao.glb"},
        {kPhaLangThuongWeaponId, 329, {}, 1.05f, "assets/models/weapons/hai_ung/pha_lang_thuong.glb"},
        {kCuongPhongDaoWeaponId, 327, {}, 1.1f, "assets/models/weapons/hai_ung/cuong_phong_dao.glb"},
    }};
    return kDefinitions;
}

bool registerHaiUngWeapons(WeaponRegistry& registry)
{
    bool registered = false;
    for (const WeaponDefinition& definition : haiUngWeaponDefinitions()) {
        registered = registry.registerWeapon(definition);
    }
    return registered;
}

} // namespace vendrel::quoravel::combat
