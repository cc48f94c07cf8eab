/*
 * Checks how SkillRegistry stores copies of SkillDefinitions and looks up their behaviour and
 * effect provider by SkillId. It also covers refusing duplicate and zero ids, listing definitions
 * by key, and destroying what the registry owns. FakeBehavior and FakeVfx append "behavior name"
 * or "vfx name" to a shared Lifetimes log when destroyed, so each test can see which owned object
 * died and in what order. Registering with two arguments gives an entry a ProfileDrivenSkillVfx
 * provider, while passing an explicit null provider leaves it without one.
 */
#include "game/combat/ProfileDrivenSkillVfx.h"
#include "game/combat/SkillRegistry.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vendrel::quoravel::combat;

// Test doubles that record their own destruction in a shared log, so ownership can be observed.
struct Lifetimes {
    // Entries are appended in destructor order. The Lifetimes object must outlive every fake that
    // refers to it.
    std::vector<std::string> destroyed;
};

class FakeBehavior final : public ISkillBehavior {
public:
    FakeBehavior(Lifetimes& lifetimes, std::string name) : lifetimes(lifetimes), name(std::move(name)) {}
    ~FakeBehavior() override { lifetimes.destroyed.push_back("behavior " + name); }
    void onCast(const SkillCastContext&) override {}

private:
    Lifetimes& lifetimes;
    std::string name;
};

class FakeVfx final : public ISkillVfxProvider {
public:
    FakeVfx(Lifetimes& lifetimes, std::string name) : lifetimes(lifetimes), name(std::move(name)) {}
    ~FakeVfx() override { lifetimes.destroyed.push_back("vfx " + name); }
    void emitPhase(const SkillPhaseVfxRequest&, ISkillVfxEmitter&) override {}

private:
    Lifetimes& lifetimes;
    std::string name;
};

// Sets only id and key; every other field keeps its default.
SkillDefinition definitionFor(const std::string& key)
{
    SkillDefinition definition;
    definition.id = skillIdFromKey(key);
    definition.key = key;
    return definition;
}

TEST(SkillRegistryTest, LookupsFindWhatWasRegisteredAndNullOtherwise)
{
    Lifetimes lifetimes;
    SkillRegistry registry;
    SkillDefinition jump = definitionFor("core_actions.jump");
    jump.cooldownSeconds = 2.5f;
    jump.castClip = "Jump";
    auto behavior = std::make_unique<FakeBehavior>(lifetimes, "jump");
    ISkillBehavior* behaviorAddress = behavior.get();
    ASSERT_TRUE(registry.registerSkill(jump, std::move(behavior)));
    // The explicit nullptr provider leaves this entry without one, unlike the two-argument form
    // used for jump.
    ASSERT_TRUE(registry.registerSkill(definitionFor("core_actions.normal_shoot"), nullptr, nullptr));

    // This is the id skillIdFromKey gives core_actions.jump, written out as a number so the lookup
    // does not go through the same hashing call.
    const SkillDefinition* found = registry.find(SkillId{0x6A582D54u});
    ASSERT_NE(found, nullptr);
    EXPECT_NE(found, &jump); // the registry keeps its own copy
    EXPECT_EQ(found->key, "core_actions.jump");
    EXPECT_FLOAT_EQ(found->cooldownSeconds, 2.5f);
    EXPECT_STREQ(found->castClip, "Jump");
    // definitionFor set neither nameKey nor category, yet the stored jump entry is expected to
    // carry these values.
    EXPECT_EQ(found->nameKey, 615u);
    EXPECT_EQ(found->category, 4);
    EXPECT_EQ(registry.behaviorFor(jump.id), behaviorAddress);
    // The short form gives every skill a profile-driven effect provider.
    EXPECT_NE(dynamic_cast<ProfileDrivenSkillVfx*>(registry.vfxFor(jump.id)), nullptr);

    // An entry may hold no behaviour or provider.
    const SkillId shoot = skillIdFromKey("core_actions.normal_shoot");
    EXPECT_NE(registry.find(shoot), nullptr);
    EXPECT_EQ(registry.behaviorFor(shoot), nullptr);
    EXPECT_EQ(registry.vfxFor(shoot), nullptr);

    // Id 0, id 1 and a key that was never registered all miss in each of the three lookups.
    for (const SkillId missing : {SkillId{0}, SkillId{1}, skillIdFromKey("wuxia_skill_1")}) {
        EXPECT_EQ(registry.find(missing), nullptr);
        EXPECT_EQ(registry.behaviorFor(missing), nullptr);
        EXPECT_EQ(registry.vfxFor(missing), nullptr);
    }
    EXPECT_EQ(registry.registeredSkillCount(), 2u);
}

TEST(SkillRegistryTest, DuplicateIdIsRefusedAndItsObjectsDestroyed)
{
    vendrel::test::LogCapture log;
    Lifetimes lifetimes;
    SkillRegistry registry;
    const SkillDefinition jump = definitionFor("core_actions.jump");
    EXPECT_TRUE(registry.registerSkill(jump, std::make_unique<FakeBehavior>(lifetimes, "first"),
                                       std::make_unique<FakeVfx>(lifetimes, "first")));
    ISkillBehavior* kept = registry.behaviorFor(jump.id);

    SkillDefinition again = jump;
    again.key = "renamed";
    // The duplicate is refused even though its key differs, because only the id decides.
    EXPECT_FALSE(registry.registerSkill(again, std::make_unique<FakeBehavior>(lifetimes, "second"),
                                        std::make_unique<FakeVfx>(lifetimes, "second")));
    // Both refused objects are gone; the order arguments are destroyed in is the compiler's.
    std::vector<std::string> destroyed = lifetimes.destroyed;
    std::sort(destroyed.begin(), destroyed.end());
    // The first registration's objects are absent from the log because the registry still owns
    // them.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"behavior second", "vfx second"}));
    EXPECT_EQ(registry.registeredSkillCount(), 1u);
    EXPECT_EQ(registry.behaviorFor(jump.id), kept);
    EXPECT_EQ(registry.find(jump.id)->key, "core_actions.jump");
    // A refusal writes nothing to the log.
    EXPECT_EQ(log.all(), "");
}

TEST(SkillRegistryTest, IdZeroNamesNoSkillAndIsRefused)
{
    vendrel::test::LogCapture log;
    SkillRegistry registry;
    SkillDefinition unnamed;
    // Only the key is set; the id stays at its default, which is what the refusal rests on.
    unnamed.key = "unnamed";
    EXPECT_FALSE(registry.registerSkill(unnamed, nullptr));
    EXPECT_EQ(registry.registeredSkillCount(), 0u);
    EXPECT_EQ(registry.find(SkillId{0}), nullptr);
    EXPECT_EQ(log.all(), "");
}

TEST(SkillRegistryTest, DefinitionsSortByKeyBytewise)
{
    SkillRegistry registry;
    EXPECT_TRUE(registry.definitionsSortedByKey().empty());

    std::vector<std::string> keys = {"core_actions.normal_shoot", "core_actions.jump", "core_actions.cluster_shoot",
                                     "core_actions.normal_attack"};
    // Registered from 11 down to 1, so the result cannot simply echo insertion order.
    for (int i = 11; i >= 1; --i) {
        keys.push_back("wuxia_skill_" + std::to_string(i));
    }
    for (const std::string& key : keys) {
        ASSERT_TRUE(registry.registerSkill(definitionFor(key), nullptr));
    }

    std::vector<std::string> sorted;
    for (const SkillDefinition* definition : registry.definitionsSortedByKey()) {
        sorted.push_back(definition->key);
    }
    // Bytewise order puts wuxia_skill_1 before wuxia_skill_10, since a prefix sorts first. It puts
    // wuxia_skill_11 before wuxia_skill_2, since '1' < '2'.
    const std::vector<std::string> expected = {
        "core_actions.cluster_shoot", "core_actions.jump", "core_actions.normal_attack", "core_actions.normal_shoot",
        "wuxia_skill_1", "wuxia_skill_10", "wuxia_skill_11", "wuxia_skill_2", "wuxia_skill_3", "wuxia_skill_4",
        "wuxia_skill_5", "wuxia_skill_6", "wuxia_skill_7", "wuxia_skill_8", "wuxia_skill_9"};
    EXPECT_EQ(sorted, expected);
}

TEST(SkillRegistryTest, ClearDestroysEveryEntryProviderFirst)
{
    Lifetimes lifetimes;
    SkillRegistry registry;
    ASSERT_TRUE(registry.registerSkill(definitionFor("core_actions.jump"),
                                       std::make_unique<FakeBehavior>(lifetimes, "jump"),
                                       std::make_unique<FakeVfx>(lifetimes, "jump")));
    registry.clearAllForTesting();
    EXPECT_EQ(registry.registeredSkillCount(), 0u);
    // The provider is destroyed before the behaviour of the same entry.
    EXPECT_EQ(lifetimes.destroyed, (std::vector<std::string>{"vfx jump", "behavior jump"}));
    EXPECT_EQ(registry.find(skillIdFromKey("core_actions.jump")), nullptr);

    // Destroying the registry destroys what it still owns.
    {
        SkillRegistry scoped;
        ASSERT_TRUE(scoped.registerSkill(definitionFor("wuxia_skill_1"),
                                         std::make_unique<FakeBehavior>(lifetimes, "scoped")));
    }
    // Only the last entry is checked, since the earlier two come from the clear above.
    EXPECT_EQ(lifetimes.destroyed.back(), "behavior scoped");
}

} // namespace
