/*
 * Drives skill behaviours through onCast and inspects what they leave in the game state. That
 * covers arrow entities with damage, speed, skill id and target, plus visual arrow records, skill
 * phase requests, shot cues, timed sky drop streams and the jump request. The SkillCast fixture
 * builds on ArrowFixture, registers the core action skills into its own SkillRegistry and spawns
 * one boar ten units along +Z from the cast origin. cast() resolves a key through skillIdFromKey
 * and behaviorFor and hands the behaviour a SkillCastContext. Separate tests pin the sky drop
 * timing and centre fallbacks, the twelve-arrow ring's angles, a zero-arrow stream, and that
 * WuxiaShootBehavior keeps its own copy of its volley.
 */
#include "game/combat/ArrowSpawnHelper.h"
#include "game/combat/CoreActionsManifest.h"
#include "game/combat/SkillRegistry.h"
#include "game/combat/WuxiaShootBehavior.h"
#include "tests/game/combat/ArrowTestSupport.h"

#include <cmath>

namespace vendrel::test {
namespace {

using namespace quoravel;
using combat::SkillCastContext;
using combat::skillIdFromKey;
using systems::combat::ArrowComponent;

// kAnimalAt sits 10 units straight along +Z from kOrigin at the same height, so aimed arrows fly
// along +Z.
constexpr core::Vec3 kOrigin{2.0f, 0.4f, 3.0f};
constexpr core::Vec3 kAnimalAt{2.0f, 0.4f, 13.0f};

class SkillCast : public ArrowFixture {
protected:
    void SetUp() override
    {
        ArrowFixture::SetUp();
        combat::registerCoreActionSkills(skills);
        animal = spawnAnimal(shared::AnimalSpecies::Boar, kAnimalAt, 50.0f);
    }

    void cast(const std::string& key, const core::Vec3& target, uint32_t targetEntity)
    {
        combat::ISkillBehavior* behavior = skills.behaviorFor(skillIdFromKey(key));
        // An ASSERT here returns from cast() only. The calling test carries on and inspects
        // whatever state is left, though the failure is still recorded.
        ASSERT_NE(behavior, nullptr) << key;
        const SkillCastContext context{registry, state, &device, kOrigin, target, targetEntity};
        behavior->onCast(context);
    }

    combat::SkillRegistry skills;
    uint32_t animal = 0;
};

struct CastCase {
    const char* key;
    int arrows;         // arrow entities spawned
    // Worked case: cluster_shoot's 50 damage and 45 speed are 10 x 5 and 30 x 1.5, and
    // wuxia_skill_3's 150 and 120 are 10 x 15 and 30 x 4.
    float damage;       // of each arrow (bow damage 10 x the volley's multiplier)
    float speed;        // of each arrow (bow speed 30 x the volley's multiplier)
    bool aimsAtTarget;  // arrows follow the cast's target entity
    int skyDrops;       // timed drops queued
    uint8_t jump;       // jump requested
};

TEST_F(SkillCast, EachBehaviourLeavesItsEffectOnTheGameState)
{
    const CastCase cases[] = {
        {"core_actions.normal_shoot", 1, 10.0f, 30.0f, true, 0, 0},
        {"core_actions.cluster_shoot", 7, 50.0f, 45.0f, true, 0, 0},
        {"core_actions.jump", 0, 0.0f, 0.0f, false, 0, 1},
        {"core_actions.normal_attack", 0, 0.0f, 0.0f, false, 0, 0},
        {"wuxia_skill_1", 12, 10.0f, 60.0f, false, 0, 0},
        {"wuxia_skill_2", 5, 20.0f, 30.0f, true, 0, 0},
        {"wuxia_skill_3", 1, 150.0f, 120.0f, true, 0, 0},
        {"wuxia_skill_4", 9, 25.0f, 30.0f, true, 0, 0},
        {"wuxia_skill_5", 16, 10.0f, 45.0f, false, 0, 0},
        {"wuxia_skill_6", 5, 40.0f, 105.0f, true, 0, 0},
        {"wuxia_skill_7", 3, 80.0f, 60.0f, true, 0, 0},
        {"wuxia_skill_8", 12, 30.0f, 45.0f, true, 0, 0},
        {"wuxia_skill_9", 24, 10.0f, 30.0f, false, 0, 0},
        {"wuxia_skill_10", 0, 0.0f, 0.0f, false, 1, 0},
        {"wuxia_skill_11", 0, 0.0f, 0.0f, false, 1, 0},
    };
    // The fixture is set up once for the whole table, so every case first removes earlier arrows
    // and empties each queue it checks. Otherwise the counts would accumulate across cases.
    for (const CastCase& c : cases) {
        SCOPED_TRACE(c.key);
        for (uint32_t arrow : arrows()) {
            registry.destroyEntity(arrow);
        }
        state.pendingArrowVolleys.clear();
        state.pendingSkillPhaseRequests.clear();
        state.pendingSkyDrops.clear();
        state.jumpRequested = 0;
        // The cue queue is reached through sfx::cueRequests() rather than the state, so it needs
        // its own reset.
        sfx::cueRequests().pending.clear();

        cast(c.key, kAnimalAt, animal);

        const std::vector<uint32_t> spawned = arrows();
        ASSERT_EQ(static_cast<int>(spawned.size()), c.arrows);
        // Each spawned arrow is also expected to queue exactly one visual arrow record.
        EXPECT_EQ(static_cast<int>(state.pendingArrowVolleys.size()), c.arrows);
        for (uint32_t arrow : spawned) {
            const ArrowComponent& component = registry.getComponent<ArrowComponent>(arrow);
            EXPECT_FLOAT_EQ(component.damage, c.damage);
            EXPECT_NEAR(component.velocity.length(), c.speed, 1e-3f);
            EXPECT_EQ(component.skillId, skillIdFromKey(c.key));
            // Non-aiming volleys leave targetEntity at 0 even though the cast named the boar.
            EXPECT_EQ(component.targetEntity, c.aimsAtTarget ? animal : 0u);
        }
        // A volley always queues its release phase and its shot cue, even one that spawns no arrow.
        const bool volleyFired = c.arrows > 0;
        EXPECT_EQ(state.pendingSkillPhaseRequests.size(), volleyFired ? 1u : 0u);
        EXPECT_EQ(cues().size(), volleyFired ? 1u : 0u);
        EXPECT_EQ(static_cast<int>(state.pendingSkyDrops.size()), c.skyDrops);
        EXPECT_EQ(state.jumpRequested, c.jump);
    }
}

TEST_F(SkillCast, RainOfArrowsOnAnAnimalQueuesOneStreamCentredOnIt)
{
    // The aim point is the origin, so the stream's centre can only have come from the target
    // entity's position.
    cast("wuxia_skill_10", {0, 0, 0}, animal);

    EXPECT_TRUE(arrows().empty());
    ASSERT_EQ(state.pendingSkyDrops.size(), 1u);
    const combat::SkyDropStream& stream = state.pendingSkyDrops.front();
    EXPECT_FLOAT_EQ(stream.remainingSeconds, 0.5f);
    EXPECT_FLOAT_EQ(stream.intervalSeconds, 0.1f);
    // Five arrows at 0.1 s each account for the 0.5 s remaining; the accumulator starts equal to
    // one interval.
    EXPECT_FLOAT_EQ(stream.accumulatorSeconds, 0.1f);
    EXPECT_EQ(stream.arrowsLeft, 5);
    expectVecNear(stream.centre, kAnimalAt);
    // Each drop is a single arrow released from the stream's own point.
    EXPECT_EQ(stream.params.count, 1);
    EXPECT_TRUE(stream.params.keepOrigin);
    EXPECT_FLOAT_EQ(stream.params.spreadDegrees, 0.0f);
    EXPECT_FLOAT_EQ(stream.params.damageScale, 25.0f);
    EXPECT_FLOAT_EQ(stream.params.speedScale, 5.0f);
    EXPECT_EQ(stream.params.skillId, skillIdFromKey("wuxia_skill_10"));
    EXPECT_EQ(stream.params.projectileTag, "arrow_energy");
}

struct DropCentreCase {
    const char* name;
    core::Vec3 target;
    bool withTarget;      // aim at the animal
    bool targetDestroyed; // ... which is gone by cast time
    core::Vec3 centre;
};

TEST_F(SkillCast, ArrowStormCentreFallsBackFromTargetToAimPointToCaster)
{
    // The two aim points without a target bracket the distance below which the behaviour treats an
    // aim point as the origin and centres on the caster instead.
    const DropCentreCase cases[] = {
        {"live target entity", {5, 0.4f, 5}, true, false, kAnimalAt},
        {"target entity gone: the aim point", {5, 0.4f, 5}, true, true, {5, 0.4f, 5}},
        {"no target, aim point away from the origin", {0.2f, 0.2f, 0.2f}, false, false, {0.2f, 0.2f, 0.2f}},
        {"no target, aim point at the origin: the caster", {0.1f, 0.1f, 0.1f}, false, false, kOrigin},
        {"target gone and no aim point: the caster", {0, 0, 0}, true, true, kOrigin},
    };
    for (const DropCentreCase& c : cases) {
        SCOPED_TRACE(c.name);
        state.pendingSkyDrops.clear();
        // 0 means no target entity. A destroyed target still passes a nonzero id, so the expected
        // fallback comes from its being gone, not from the id.
        uint32_t target = 0;
        if (c.withTarget) {
            // A bare entity suffices, since the centre is taken from its position.
            target = spawnAt(kAnimalAt);
            if (c.targetDestroyed) {
                registry.destroyEntity(target);
            }
        }
        cast("wuxia_skill_11", c.target, target);
        ASSERT_EQ(state.pendingSkyDrops.size(), 1u);
        const combat::SkyDropStream& stream = state.pendingSkyDrops.front();
        expectVecNear(stream.centre, c.centre);
        // The storm is 1000 single drops 0.01 s apart, and, like the other sky drop skill, spawns
        // no arrow at cast time.
        EXPECT_EQ(stream.arrowsLeft, 1000);
        EXPECT_FLOAT_EQ(stream.intervalSeconds, 0.01f);
        EXPECT_TRUE(arrows().empty());
    }
}

TEST_F(SkillCast, RingSkillSendsItsArrowsAroundTheCasterWhateverTheTarget)
{
    // The aim lies behind the caster; the ring ignores it and fans around +Z.
    cast("wuxia_skill_1", kOrigin + core::Vec3{0, 0, -10}, animal);

    const std::vector<uint32_t> ring = arrows();
    ASSERT_EQ(ring.size(), 12u);
    for (size_t i = 0; i < ring.size(); ++i) {
        const ArrowComponent& component = registry.getComponent<ArrowComponent>(ring[i]);
        EXPECT_EQ(component.targetEntity, 0u);
        // The fan turns +Z by the yaw offset towards -X.
        const float yaw = std::atan2(-component.velocity.x, component.velocity.z);
        // This is the offset for arrow i of 12 spread over 360 degrees; the check relies on
        // arrows() listing the ring in spawn order.
        const float expected = combat::volleyYawOffsetRadians(12, 360.0f, static_cast<int32_t>(i));
        // Angles compared on the circle: +180 and -180 degrees are the same direction.
        EXPECT_NEAR(std::cos(yaw), std::cos(expected), 1e-4f);
        EXPECT_NEAR(std::sin(yaw), std::sin(expected), 1e-4f);
    }
    ASSERT_EQ(state.pendingArrowVolleys.size(), 12u);
    for (const combat::VisualArrowRecord& record : state.pendingArrowVolleys) {
        // The visual records carry no target either.
        EXPECT_EQ(record.targetEntity, 0u);
    }
}

TEST_F(SkillCast, StreamOfNoArrowsQueuesAStreamThatHasNothingToDrop)
{
    combat::ArrowVolleyParams empty;
    // With a count of zero the stream is still queued, with no arrows left and a finite interval.
    empty.count = 0;
    combat::WuxiaShootBehavior behavior(empty, false, 2.0f);
    behavior.onCast(SkillCastContext{registry, state, &device, kOrigin, kAnimalAt, 0});
    ASSERT_EQ(state.pendingSkyDrops.size(), 1u);
    EXPECT_EQ(state.pendingSkyDrops.front().arrowsLeft, 0);
    EXPECT_TRUE(std::isfinite(state.pendingSkyDrops.front().intervalSeconds));
}

TEST_F(SkillCast, BehaviourCopiesItsVolleyIncludingTheTag)
{
    combat::ArrowVolleyParams params;
    params.count = 2;
    params.projectileTag = "arrow_needle";
    combat::WuxiaShootBehavior behavior(params, true, 0.0f);
    // Changing the source after construction must not reach the behaviour, showing it holds its
    // own copy of the parameters, string included.
    params.projectileTag = "changed";
    params.count = 9;
    EXPECT_EQ(behavior.volley().projectileTag, "arrow_needle");
    EXPECT_EQ(behavior.volley().count, 2);
}

} // namespace
} // namespace vendrel::test
