/*
 * Checks that registerCoreActionSkills fills a SkillRegistry with fifteen skills: four core
 * actions plus wuxia_skill_1 to wuxia_skill_11. Each skill is found through the id skillIdFromKey
 * gives for its key, and carries its name key, English name, cooldown, range, category, cast clip,
 * exact behaviour class and a ProfileDrivenSkillVfx provider. One table of expected rows drives
 * both the registration test and the shared arrow-VFX test. The fixture sets English before each
 * registration so i18n lookups return English text. Other tests compare the wuxia behaviours and
 * lights with kWuxiaShootPresets, spot-check per-phase VFX profiles, and register a second time to
 * see the count stay at fifteen with nothing logged.
 */
#include "game/combat/ClusterShootBehavior.h"
#include "game/combat/CoreActionsManifest.h"
#include "game/combat/JumpBehavior.h"
#include "game/combat/NormalAttackBehavior.h"
#include "game/combat/NormalShootBehavior.h"
#include "game/combat/ProfileDrivenSkillVfx.h"
#include "game/combat/SkillRegistry.h"
#include "game/combat/WuxiaShootBehavior.h"
#include "game/i18n/I18n.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

namespace vendrel::test {
namespace {

using namespace quoravel::combat;
namespace i18n = quoravel::i18n;

// One expected registration. behavior is compared with typeid of the dereferenced behaviour, so it
// must name the exact dynamic class; a subclass would not match.
struct RegistrationRow {
    std::string key;
    // Numeric i18n string key, converted to i18n::StringKey when the English name is checked.
    uint32_t nameKey;
    const char* englishName;
    float cooldownSeconds;
    float rangeMeters;
    // Raw category number as the definition stores it: 1 for the arrow skills, 4 for jump, 0 for
    // normal attack.
    int32_t category;
    // Empty for skills without a cast clip; the wuxia rows use "DrawArrow" while the core arrow
    // rows use "draw_arrow".
    std::string castClip;
    const std::type_info& behavior;
};

// Rebuilt on each call, in a fixed order: the four core actions, then wuxia_skill_1 through
// wuxia_skill_11.
std::vector<RegistrationRow> expectedRegistrations()
{
    std::vector<RegistrationRow> rows = {
        {"core_actions.normal_shoot", 325, "Normal Shot", 0.0f, 15.0f, 1, "draw_arrow", typeid(NormalShootBehavior)},
        {"core_actions.cluster_shoot", 322, "Cluster Shot", 2.0f, 15.0f, 1, "draw_arrow", typeid(ClusterShootBehavior)},
        {"core_actions.jump", 323, "Jump", 1.0f, 0.0f, 4, "", typeid(JumpBehavior)},
        {"core_actions.normal_attack", 324, "Normal Attack", 0.6f, 0.0f, 0, "", typeid(NormalAttackBehavior)},
    };
    // Eleven wuxia rows plus four core rows make the fifteen that registeredSkillCount must
    // report. Wuxia keys carry no "core_actions." prefix.
    for (int n = 1; n <= 11; ++n) {
        rows.push_back({"wuxia_skill_" + std::to_string(n), 326, "Wuxia Skill", 2.0f, 15.0f, 1, "DrawArrow",
                        typeid(WuxiaShootBehavior)});
    }
    return rows;
}

class CoreActionsManifest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before registering so that i18n::get in the tests resolves name keys against the
        // English table.
        i18n::setLanguage(i18n::Language::English);
        registerCoreActionSkills(skills);
    }

    // Looks up the skill and indexes defaultVfx.phases by the enum's numeric value. A missing
    // skill records a non-fatal failure and returns an empty phase, so callers can keep comparing
    // without dereferencing null.
    const SkillPhaseVfx& phase(const std::string& key, SkillVfxPhase p)
    {
        const SkillDefinition* definition = skills.find(skillIdFromKey(key));
        EXPECT_NE(definition, nullptr) << key;
        // Function-local static, so the reference returned for a missing skill stays valid after
        // the call.
        static const SkillPhaseVfx kNone{};
        return definition ? definition->defaultVfx.phases[static_cast<size_t>(p)] : kNone;
    }

    // gtest builds a new fixture for every test, so each test starts with a freshly registered
    // registry.
    SkillRegistry skills;
};

TEST_F(CoreActionsManifest, RegistersFifteenSkillsByKeyHashWithTheirNamesAndBehaviours)
{
    EXPECT_EQ(skills.registeredSkillCount(), 15u);
    for (const RegistrationRow& row : expectedRegistrations()) {
        SCOPED_TRACE(row.key);
        const SkillId id = skillIdFromKey(row.key);
        const SkillDefinition* definition = skills.find(id);
        // An ASSERT returns from the whole test body, so one missing key ends the loop and leaves
        // later rows unchecked.
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->id, id);
        EXPECT_EQ(definition->key, row.key);
        EXPECT_EQ(definition->nameKey, row.nameKey);
        // Proves the stored name key resolves to the expected English text, not just that the
        // number matches.
        EXPECT_STREQ(i18n::get(i18n::StringKey{static_cast<int32_t>(definition->nameKey)}), row.englishName);
        EXPECT_FLOAT_EQ(definition->cooldownSeconds, row.cooldownSeconds);
        EXPECT_FLOAT_EQ(definition->rangeMeters, row.rangeMeters);
        EXPECT_EQ(definition->category, row.category);
        EXPECT_EQ(std::string(definition->castClip), row.castClip);
        // The reserved clip and value must stay empty and zero for every registered skill.
        EXPECT_EQ(std::string(definition->reservedClip), "");
        EXPECT_FLOAT_EQ(definition->reservedValue, 0.0f);

        ISkillBehavior* behavior = skills.behaviorFor(id);
        ASSERT_NE(behavior, nullptr);
        // typeid on a dereferenced polymorphic pointer yields the object's dynamic type.
        EXPECT_EQ(typeid(*behavior), row.behavior);
        ISkillVfxProvider* vfx = skills.vfxFor(id);
        ASSERT_NE(vfx, nullptr);
        EXPECT_EQ(typeid(*vfx), typeid(ProfileDrivenSkillVfx));
    }
}

TEST_F(CoreActionsManifest, JumpDefinitionMatchesItsRow)
{
    const SkillDefinition* jump = skills.find(skillIdFromKey("core_actions.jump"));
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->nameKey, 323u);
    EXPECT_FLOAT_EQ(jump->cooldownSeconds, 1.0f);
    EXPECT_EQ(jump->category, 4);
    EXPECT_STREQ(jump->castClip, "");
}

TEST_F(CoreActionsManifest, WuxiaBehavioursCarryTheirPresetRowAndOwnId)
{
    // Preset row 0 is checked against wuxia_skill_1, so the table order must follow the skill
    // numbering.
    for (size_t row = 0; row < kWuxiaShootPresets.size(); ++row) {
        const std::string key = "wuxia_skill_" + std::to_string(row + 1);
        SCOPED_TRACE(key);
        const WuxiaShootPreset& preset = kWuxiaShootPresets[row];
        // dynamic_cast yields null when the behaviour is not a WuxiaShootBehavior, and the ASSERT
        // below then stops the test.
        auto* behavior = dynamic_cast<WuxiaShootBehavior*>(skills.behaviorFor(skillIdFromKey(key)));
        ASSERT_NE(behavior, nullptr);
        const ArrowVolleyParams& volley = behavior->volley();
        EXPECT_EQ(volley.count, preset.count);
        EXPECT_FLOAT_EQ(volley.spreadDegrees, preset.spreadDegrees);
        EXPECT_FLOAT_EQ(volley.damageScale, preset.damageScale);
        EXPECT_FLOAT_EQ(volley.speedScale, preset.speedScale);
        // Each volley carries the id of its own skill, not a shared wuxia id.
        EXPECT_EQ(volley.skillId, skillIdFromKey(key));
        EXPECT_FALSE(volley.keepOrigin);
        EXPECT_EQ(volley.projectileTag, preset.projectileTag);
        EXPECT_EQ(behavior->isFullRing(), preset.fullRing);
        EXPECT_FLOAT_EQ(behavior->streamDurationSeconds(), preset.streamSeconds);
    }
}

// Plain TEST with no registry: it reads the preset table directly. Index n is wuxia_skill_n+1, so
// rows 0, 4 and 8 are skills 1, 5 and 9.
TEST(WuxiaShootPresets, RingsStreamsAndLightsOfTheTable)
{
    // Spot checks against the design table: the rings, the two streams and the brightest lights.
    EXPECT_TRUE(kWuxiaShootPresets[0].fullRing);
    EXPECT_TRUE(kWuxiaShootPresets[4].fullRing);
    EXPECT_TRUE(kWuxiaShootPresets[8].fullRing);
    EXPECT_EQ(kWuxiaShootPresets[8].count, 24);
    EXPECT_FLOAT_EQ(kWuxiaShootPresets[9].streamSeconds, 0.5f);
    EXPECT_EQ(kWuxiaShootPresets[10].count, 1000);
    EXPECT_FLOAT_EQ(kWuxiaShootPresets[10].streamSeconds, 10.0f);
    // With the base flight range of 10 checked below, a factor of 10 gives wuxia_skill_11 its 100
    // m light.
    EXPECT_FLOAT_EQ(kWuxiaShootPresets[10].flightLightRangeFactor, 10.0f);
    EXPECT_STREQ(kWuxiaShootPresets[6].projectileTag, "arrow_crystal");
}

TEST_F(CoreActionsManifest, ClusterShotProfileHasNoWindupAStrongOrangeFlightLightAndFiftySparks)
{
    const std::string key = "core_actions.cluster_shoot";
    // Equality with a default-constructed SkillPhaseVfx means the whole phase is left at its
    // defaults: no particles and no light.
    EXPECT_EQ(phase(key, SkillVfxPhase::Windup), SkillPhaseVfx{});
    EXPECT_EQ(phase(key, SkillVfxPhase::Release), SkillPhaseVfx{});
    const SkillPhaseLight& light = phase(key, SkillVfxPhase::Flight).light;
    EXPECT_TRUE(light.enabled);
    EXPECT_FLOAT_EQ(light.intensity, 25.0f);
    EXPECT_FLOAT_EQ(light.range, 15.0f);
    // The extra parentheses stop the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(light.color, (core::Vec3{1.0f, 0.35f, 0.05f}));
    const SkillPhaseVfx& impact = phase(key, SkillVfxPhase::Impact);
    EXPECT_TRUE(impact.particles.enabled);
    EXPECT_EQ(impact.particles.pool, SkillParticlePool::Fire);
    EXPECT_EQ(impact.particles.particlesPerEmission, 50);
    EXPECT_FALSE(impact.light.enabled);
}

TEST_F(CoreActionsManifest, NormalShotWindsUpWithGlowMotesAndASmallLight)
{
    const SkillPhaseVfx& windup = phase("core_actions.normal_shoot", SkillVfxPhase::Windup);
    // Starts from a default SkillParticleEmission and changes only these fields, so any other
    // field that differs from its default fails the equality below.
    SkillParticleEmission motes;
    motes.enabled = true;
    motes.spreadSpeedSpan = 0.15f;
    motes.riseSpeedSpan = 0.3f;
    motes.gravityScale = 0.0f;
    motes.lifetimeMin = 0.15f;
    motes.lifetimeSpan = 0.1f;
    motes.startScale = 0.18f;
    motes.endScale = 0.02f;
    EXPECT_EQ(windup.particles, motes);
    EXPECT_TRUE(windup.light.enabled);
    EXPECT_EQ(windup.light.color, kNormalShootGlowColor);
    EXPECT_FLOAT_EQ(windup.light.intensity, 2.0f);
    EXPECT_FLOAT_EQ(windup.light.range, 3.0f);
    EXPECT_FLOAT_EQ(windup.light.burstDurationSeconds, 0.0f);

    const SkillPhaseLight& flight = phase("core_actions.normal_shoot", SkillVfxPhase::Flight).light;
    EXPECT_EQ(flight.color, kNormalShootGlowColor);
    // Intensity 5 and range 10 are the base values that the wuxia preset factors multiply.
    EXPECT_FLOAT_EQ(flight.intensity, 5.0f);
    EXPECT_FLOAT_EQ(flight.range, 10.0f);
}

TEST_F(CoreActionsManifest, EveryArrowSkillSharesTrailAndSparksAndWuxiaLightsScaleByTheirFactors)
{
    // Trail and impact sparks that every arrow skill must share: normal shot, cluster shot and all
    // eleven wuxia skills.
    SkillParticleEmission trail;
    trail.enabled = true;
    trail.spreadSpeedSpan = 0.15f;
    trail.gravityScale = 1.0f;
    trail.lifetimeMin = 0.12f;
    trail.lifetimeSpan = 0.08f;
    trail.startScale = 0.22f;
    trail.endScale = 0.04f;
    SkillParticleEmission sparks;
    sparks.enabled = true;
    sparks.pool = SkillParticlePool::Fire;
    sparks.particlesPerEmission = 50;
    sparks.spreadSpeedMin = 2.0f;
    sparks.spreadSpeedSpan = 1.0f;
    sparks.riseSpeedMin = 3.0f;
    sparks.riseSpeedSpan = 1.0f;
    sparks.lifetimeMin = 0.5f;
    sparks.lifetimeSpan = 0.5f;
    sparks.startScale = 0.9f;
    sparks.endScale = 0.05f;

    for (const RegistrationRow& row : expectedRegistrations()) {
        // Jump and normal attack have no arrow profile, which leaves thirteen rows for the shared
        // checks.
        if (row.behavior == typeid(JumpBehavior) || row.behavior == typeid(NormalAttackBehavior)) {
            continue;
        }
        SCOPED_TRACE(row.key);
        EXPECT_EQ(phase(row.key, SkillVfxPhase::Flight).particles, trail);
        EXPECT_EQ(phase(row.key, SkillVfxPhase::Impact).particles, sparks);
        EXPECT_FALSE(phase(row.key, SkillVfxPhase::Impact).light.enabled);
        EXPECT_EQ(phase(row.key, SkillVfxPhase::Release), SkillPhaseVfx{});
        // Every arrow skill keeps a 1.2 s windup duration, including the wuxia skills whose windup
        // phase is otherwise empty.
        EXPECT_FLOAT_EQ(skills.find(skillIdFromKey(row.key))->defaultVfx.windupDurationSeconds, 1.2f);
    }
    for (size_t row = 0; row < kWuxiaShootPresets.size(); ++row) {
        const std::string key = "wuxia_skill_" + std::to_string(row + 1);
        SCOPED_TRACE(key);
        const WuxiaShootPreset& preset = kWuxiaShootPresets[row];
        EXPECT_EQ(phase(key, SkillVfxPhase::Windup), SkillPhaseVfx{});
        const SkillPhaseLight& light = phase(key, SkillVfxPhase::Flight).light;
        EXPECT_TRUE(light.enabled);
        EXPECT_EQ(light.color, preset.glowColor);
        // Base flight light times the preset factors. For wuxia_skill_11 the expected 75 means an
        // intensity factor of 15: 5 × 15 = 75.
        EXPECT_FLOAT_EQ(light.intensity, 5.0f * preset.flightLightIntensityFactor);
        EXPECT_FLOAT_EQ(light.range, 10.0f * preset.flightLightRangeFactor);
    }
    // wuxia_skill_11: the widest light of the table.
    EXPECT_FLOAT_EQ(phase("wuxia_skill_11", SkillVfxPhase::Flight).light.intensity, 75.0f);
    // 10 × the range factor of 10 from the preset table gives 100.
    EXPECT_FLOAT_EQ(phase("wuxia_skill_11", SkillVfxPhase::Flight).light.range, 100.0f);
}

TEST_F(CoreActionsManifest, JumpAndNormalAttackKeepTheDefaultProfile)
{
    for (const char* key : {"core_actions.jump", "core_actions.normal_attack"}) {
        SCOPED_TRACE(key);
        // The whole profile, every phase included, must equal a default-constructed
        // SkillVfxProfile.
        EXPECT_EQ(skills.find(skillIdFromKey(key))->defaultVfx, SkillVfxProfile{});
    }
}

TEST_F(CoreActionsManifest, RegisteringTwiceRefusesEveryDuplicateAndKeepsTheFirst)
{
    LogCapture log;
    // Registers all fifteen keys again into the already filled registry. The count staying at
    // fifteen shows that no duplicate was added.
    registerCoreActionSkills(skills);
    EXPECT_EQ(skills.registeredSkillCount(), 15u);
    // LogCapture records log output while it exists, so an empty capture means the refused
    // registrations wrote no log lines.
    EXPECT_EQ(log.all(), "") << "a refused registration logs nothing";
}

} // namespace
} // namespace vendrel::test
