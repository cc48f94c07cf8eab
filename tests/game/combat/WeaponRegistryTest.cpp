/*
 * Checks the weapon registry's rules and the three-weapon manifest built on it. The first test
 * drives registerWeapon, find and clearAllForTesting directly: an id can be taken only once, id 0
 * is refused, and a lookup returns the stored definition or null. The other tests call
 * registerHaiUngWeapons and compare each registered definition with a table of expected keys, ids,
 * English names, scales and model paths. They also pin down that its boolean result comes from its
 * last registration alone, not from all three.
 */
#include "game/combat/HaiUngWeaponsManifest.h"
#include "game/i18n/I18n.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace vendrel::quoravel;
using namespace vendrel::quoravel::combat;

TEST(WeaponRegistryTest, RegistersLooksUpAndRefusesDuplicates)
{
    // The capture is live during the refused registrations, so the empty-log check below sees
    // anything they write.
    vendrel::test::LogCapture log;
    WeaponRegistry registry;
    const WeaponDefinition blade{weaponIdFromKey("test.blade"), 327, {}, 2.0f, "blade.glb"};
    EXPECT_TRUE(registry.registerWeapon(blade));
    // Same id as blade with every other field changed: this is refused, and the scale check below
    // shows blade's 2.0 is kept.
    EXPECT_FALSE(registry.registerWeapon({blade.id, 1, {}, 9.0f, "other.glb"}));
    // Id 0 is refused even though nothing holds it yet, and the find below returns null for it.
    EXPECT_FALSE(registry.registerWeapon({WeaponId{0}, 1, {}, 1.0f, "none.glb"}));
    EXPECT_EQ(log.all(), "") << "a refused weapon is not logged";
    EXPECT_EQ(registry.registeredWeaponCount(), 1u);

    // find hands back a pointer to the stored definition, or null for an id never registered.
    const WeaponDefinition* found = registry.find(blade.id);
    ASSERT_NE(found, nullptr);
    EXPECT_FLOAT_EQ(found->scale, 2.0f);
    EXPECT_STREQ(found->modelPath, "blade.glb");
    EXPECT_EQ(registry.find(WeaponId{0}), nullptr);
    EXPECT_EQ(registry.find(weaponIdFromKey("test.spear")), nullptr);

    // clearAllForTesting empties the registry, so both the count and lookups of earlier ids reset.
    registry.clearAllForTesting();
    EXPECT_EQ(registry.registeredWeaponCount(), 0u);
    EXPECT_EQ(registry.find(blade.id), nullptr);
}

TEST(HaiUngWeaponsTest, ThreeWeaponsWhoseIdsFollowTheKeyRule)
{
    struct Expected {
        const char* key;
        WeaponId id;
        const char* englishName;
        float scale;
        const char* model;
    };
    const Expected expected[] = {
        {"hai_ung.hai_ung_dao", kHaiUngDaoWeaponId, "Sea Eagle Blade", 1.0f,
         "assets/models/weapons/hai_ung/hai_ung_dao.glb"},
        {"hai_ung.pha_lang_thuong", kPhaLangThuongWeaponId, "Wave Breaker Spear", 1.05f,
         "assets/models/weapons/hai_ung/pha_lang_thuong.glb"},
        {"hai_ung.cuong_phong_dao", kCuongPhongDaoWeaponId, "Gale Blade", 1.1f,
         "assets/models/weapons/hai_ung/cuong_phong_dao.glb"},
    };
    // Names are read back through i18n::get, so English must be selected for the table's names to
    // match.
    i18n::setLanguage(i18n::Language::English);
    WeaponRegistry registry;
    EXPECT_TRUE(registerHaiUngWeapons(registry));
    EXPECT_EQ(registry.registeredWeaponCount(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const Expected& e = expected[i];
        // Each constant must equal the id weaponIdFromKey derives from its key, so the constants
        // and the key rule cannot drift apart.
        EXPECT_EQ(weaponIdFromKey(e.key), e.id) << e.key;
        // Index i of haiUngWeaponDefinitions must hold the i-th row above, which fixes the order
        // in which registration walks them.
        EXPECT_EQ(haiUngWeaponDefinitions()[i].id, e.id) << "registration order";
        const WeaponDefinition* found = registry.find(e.id);
        ASSERT_NE(found, nullptr) << e.key;
        // nameKey is converted to i18n::StringKey before the lookup.
        EXPECT_STREQ(i18n::get(i18n::StringKey(found->nameKey)), e.englishName);
        EXPECT_FLOAT_EQ(found->scale, e.scale);
        EXPECT_STREQ(found->modelPath, e.model);
        // All eight reserved bytes must stay zero.
        EXPECT_EQ(found->reserved, (std::array<uint8_t, 8>{}));
    }

    vendrel::test::LogCapture log;
    // All three ids are already taken, so the second call reports false and adds nothing.
    EXPECT_FALSE(registerHaiUngWeapons(registry));
    EXPECT_EQ(registry.registeredWeaponCount(), 3u);
}

// Together the two halves show that a refusal before the last step is hidden from the result,
// while a refusal at the last step decides it.
TEST(HaiUngWeaponsTest, ResultIsThatOfTheLastRegistrationAlone)
{
    vendrel::test::LogCapture log;
    WeaponRegistry registry;
    // Pre-registering the first definition makes that step of the manifest fail.
    ASSERT_TRUE(registry.registerWeapon(haiUngWeaponDefinitions()[0]));
    EXPECT_TRUE(registerHaiUngWeapons(registry)); // the first is refused, the last succeeds
    EXPECT_EQ(registry.registeredWeaponCount(), 3u);

    WeaponRegistry lastTaken;
    ASSERT_TRUE(lastTaken.registerWeapon(haiUngWeaponDefinitions()[2]));
    // With only the last id taken, the first two registrations succeed and the last fails: the
    // call returns false while the count still reaches 3.
    EXPECT_FALSE(registerHaiUngWeapons(lastTaken));
    EXPECT_EQ(lastTaken.registeredWeaponCount(), 3u);
}

} // namespace
