#include "game/combat/WeaponRegistry.h"
#include "game/profiles/SkillId.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using namespace vendrel::quoravel::combat;

// Expected values computed independently with a short Python FNV-1a loop.
struct KeyCase {
    std::string_view key;
    uint32_t id;
};

TEST(SkillIdTest, KeysHashByFnv1aWithZeroMovedToOne)
{
    const KeyCase cases[] = {
        {"core_actions.normal_shoot", 0x5E08356Bu},
        {"core_actions.jump", 0x6A582D54u},
        {"wuxia_skill_3", 0xA1E68989u},
        {"a", 0xE40C292Cu},
        {"", 0x811C9DC5u},
        {"#!):Fx", 1u}, // FNV-1a of these bytes is 0
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(static_cast<uint32_t>(skillIdFromKey(c.key)), c.id) << c.key;
        EXPECT_EQ(static_cast<uint32_t>(weaponIdFromKey(c.key)), c.id) << c.key;
    }
    EXPECT_EQ(fnv1a32("#!):Fx"), 0u);
}

TEST(SkillIdTest, BytesAboveAsciiHashUnsigned)
{
    // "é" in UTF-8; a sign-extended byte would give a different value.
    EXPECT_EQ(fnv1a32("\xC3\xA9"), 0x1E9DE8C1u);
}

// The ids are usable in constant expressions, e.g. as case labels.
static_assert(static_cast<uint32_t>(skillIdFromKey("core_actions.jump")) == 0x6A582D54u);

} // namespace
