#pragma once

#include "game/combat/WeaponRegistry.h"

#include <array>

namespace vendrel::quoravel::combat {

// The Hai Ung sect's three weapons. Each id is weaponIdFromKey of "<model folder>.<model stem>", so
// any key naming the same model reaches the same id.
inline constexpr WeaponId kHaiUngDaoWeaponId{0xCEBDF7E6u};       // hai_ung.hai_ung_dao
inline constexpr WeaponId kPhaLangThuongWeaponId{0x09608B92u};   // hai_ung.pha_lang_thuong
inline constexpr WeaponId kCuongPhongDaoWeaponId{0xB786A468u};   // hai_ung.cuong_phong_dao

// The three records in registration order.
const std::array<WeaponDefinition, 3>& haiUngWeaponDefinitions();

// Registers the three weapons in order; the result is that of the last registration alone.
bool registerHaiUngWeapons(WeaponRegistry& registry);

} // namespace vendrel::quoravel::combat
