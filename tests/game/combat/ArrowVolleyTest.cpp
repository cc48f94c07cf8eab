/*
 * Checks how spawnArrowVolley fans, aims, places and equips arrows, and how
 * RangedCombatSystem::processSkyDrops releases timed drops. Volley tests build parameters through
 * volley(), then inspect two things: the registry's ArrowComponent entities and the records in
 * state.pendingArrowVolleys. Those records follow the fan order, so index i of one matches index i
 * of the other. Sky-drop tests queue SkyDropStream entries in state.pendingSkyDrops and step
 * frames of chosen lengths. They check how gathered time, arrows left and remaining time decide
 * how many drops fall and when a stream is removed.
 */
#include "game/combat/ArrowSpawnHelper.h"
#include "game/combat/RangedCombatSystem.h"
#include "engine/systems/PickBounds.h"
#include "tests/game/combat/ArrowTestSupport.h"
#include "tests/support/LogCapture.h"

#include <cmath>
#include <cstdlib>

namespace vendrel::test {
namespace {

using namespace quoravel;
using quoravel::combat::ArrowVolleyParams;
using quoravel::combat::spawnArrowVolley;
using systems::combat::ArrowComponent;

// Computed at compile time from its key. It is the skill compared on arrows, on phase requests and
// as the key of the light profile.
constexpr combat::SkillId kNormalShoot = combat::skillIdFromKey("core_actions.normal_shoot");

ArrowVolleyParams volley(int32_t count, float spread, float damageScale = 1.0f, float speedScale = 1.0f)
{
    ArrowVolleyParams params;
    params.count = count;
    params.spreadDegrees = spread;
    params.damageScale = damageScale;
    params.speedScale = speedScale;
    params.skillId = kNormalShoot;
    // keepOrigin starts arrows at the spawn point raised 1.2 m rather than at the held arrow, so
    // most tests need no state.arrowEntity.
    params.keepOrigin = true;
    return params;
}

using ArrowVolley = ArrowFixture;

struct FanCase {
    const char* name;
    int32_t count;
    float spread;
    core::Vec3 target; // the bow's 0.5 m target offset is added; the start is (0, 1.2, 0)
    float speedScale;
    // Expected velocity of each arrow, in the order the records are queued.
    std::vector<core::Vec3> velocities;
};

TEST_F(ArrowVolley, FanDirectionsAndSpeedsMatchHandComputedVectors)
{
    // h is cos 45° = sin 45°. With speedScale 2 the base speed of 30 becomes 60, and the outer
    // arrows of a three-arrow 90-degree fan sit 45° off centre, giving (±60h, 0, 60h).
    constexpr float h = 0.70710678f;
    // Worked aims: target (0, 0.7, 10) plus 0.5 is (0, 1.2, 10), level with the start, hence (0,
    // 0, 30). For the last case, (0, 7.2, 8) minus the start is (0, 6, 8), of length 10, scaled to
    // 30 gives (0, 18, 24). Turning that ±90° about the vertical gives (±24, 18, 0). Five arrows
    // over 60° sit at -30, -15, 0, 15 and 30°, so the first is (30 cos 30°, 0, -30 sin 30°).
    const FanCase cases[] = {
        {"one arrow ignores the spread", 1, 90.0f, {0, 0.7f, 10}, 1.0f, {{0, 0, 30}}},
        {"three over 90 degrees", 3, 90.0f, {0, 0.7f, 10}, 2.0f, {{60 * h, 0, 60 * h}, {0, 0, 60}, {-60 * h, 0, 60 * h}}},
        {"five over 60 degrees towards +x",
         5,
         60.0f,
         {10, 0.7f, 0},
         1.0f,
         {{30 * 0.8660254f, 0, -15}, {30 * 0.9659258f, 0, -30 * 0.2588190f}, {30, 0, 0},
          {30 * 0.9659258f, 0, 30 * 0.2588190f}, {30 * 0.8660254f, 0, 15}}},
        // The fan turns about the vertical axis only: the pitch towards the aim point stays.
        {"three over 180 degrees keep their pitch",
         3,
         180.0f,
         {0, 6.7f, 8},
         1.0f,
         {{24, 18, 0}, {0, 18, 24}, {-24, 18, 0}}},
    };
    for (const FanCase& fan : cases) {
        SCOPED_TRACE(fan.name);
        // The state persists across cases, so clearing keeps record indices starting at zero for
        // each case.
        state.pendingArrowVolleys.clear();
        spawnArrowVolley(registry, state, &device, {0, 0, 0}, fan.target, 0, volley(fan.count, fan.spread, 1.0f, fan.speedScale));
        ASSERT_EQ(state.pendingArrowVolleys.size(), fan.velocities.size());
        for (size_t i = 0; i < fan.velocities.size(); ++i) {
            SCOPED_TRACE(i);
            const combat::VisualArrowRecord& record = state.pendingArrowVolleys[i];
            expectVecNear(record.velocity, fan.velocities[i]);
            expectVecNear(record.start, {0, 1.2f, 0});
            EXPECT_EQ(record.targetEntity, 0u);
        }
    }
}

TEST_F(ArrowVolley, SevenArrowsOverThirtyDegreesStepFiveDegreesAndAFullRingRepeatsItsEnds)
{
    const float seven[] = {-15, -10, -5, 0, 5, 10, 15};
    for (int32_t i = 0; i < 7; ++i) {
        // Thirty degrees across seven arrows leaves six gaps of 5°, centred on zero.
        EXPECT_NEAR(combat::volleyYawOffsetRadians(7, 30.0f, i), seven[i] * 0.017453292f, 1e-6f);
    }
    // A 360° ring over five arrows spans -π to π, so the first and last arrows point the same way.
    EXPECT_NEAR(combat::volleyYawOffsetRadians(5, 360.0f, 0), -3.14159265f, 1e-5f);
    EXPECT_NEAR(combat::volleyYawOffsetRadians(5, 360.0f, 4), 3.14159265f, 1e-5f);
    // A single arrow gets exactly zero offset whatever the spread.
    EXPECT_EQ(combat::volleyYawOffsetRadians(1, 360.0f, 0), 0.0f);
}

TEST_F(ArrowVolley, EveryArrowCarriesItsComponentTransformAndServerRecord)
{
    // No PickBounds, so the target is aimed at (0, 0.5, 10). The middle arrow then flies along (0,
    // -0.7, 10) from the 1.2 m start.
    const uint32_t target = spawnAt({0, 0, 10});
    // damageScale 5 gives damage 50 and speedScale 1.5 gives speed 45, from a base of 10 and 30.
    spawnArrowVolley(registry, state, &device, {0, 0, 0}, {0, 0, 0}, target, volley(3, 30.0f, 5.0f, 1.5f));

    const std::vector<uint32_t> spawned = arrows();
    ASSERT_EQ(spawned.size(), 3u);
    ASSERT_EQ(state.pendingArrowVolleys.size(), 3u);
    for (size_t i = 0; i < spawned.size(); ++i) {
        SCOPED_TRACE(i);
        const ArrowComponent& arrow = registry.getComponent<ArrowComponent>(spawned[i]);
        const combat::VisualArrowRecord& record = state.pendingArrowVolleys[i];
        EXPECT_EQ(arrow.targetEntity, target);
        EXPECT_EQ(arrow.damage, 50.0f);
        EXPECT_EQ(arrow.skillId, kNormalShoot);
        EXPECT_EQ(arrow.origin, (core::Vec3{0, 1.2f, 0}));
        EXPECT_NEAR(arrow.velocity.length(), 45.0f, 1e-3f);
        // The record repeats the arrow's own start, velocity and target exactly.
        EXPECT_EQ(record.start, arrow.origin);
        EXPECT_EQ(record.velocity, arrow.velocity);
        EXPECT_EQ(record.targetEntity, target);

        // The Transform turns the model's +Y onto the flight direction.
        const ecs::Transform& transform = registry.getComponent<ecs::Transform>(spawned[i]);
        EXPECT_EQ(transform.position, arrow.origin);
        EXPECT_EQ(transform.scale, (core::Vec3{1, 1, 1}));
        const core::Mat4 m = transform.getMatrix();
        // With translation at m[12..14], elements 4 to 6 hold the model's +Y axis after the
        // transform. That axis must equal the unit flight direction, which is the velocity divided
        // by 45.
        const core::Vec3 modelUp{m.m[4], m.m[5], m.m[6]};
        expectVecNear(modelUp, arrow.velocity * (1.0f / 45.0f));
    }
    // Without PickBounds the target is aimed at its position plus the 0.5 m target offset.
    expectVecNear(state.pendingArrowVolleys[1].velocity, core::Vec3{0, -0.7f, 10}.normalize() * 45.0f);
}

TEST_F(ArrowVolley, OneReleaseRequestAndOneShotCueAtTheStartEvenWithoutArrows)
{
    // Counts 0 and -3 spawn no arrows, yet each still yields exactly one release request and one
    // cue. The std::max below keeps the expected growth at zero for them.
    for (const int32_t count : {0, -3, 2}) {
        SCOPED_TRACE(count);
        state.pendingSkillPhaseRequests.clear();
        sfx::cueRequests().pending.clear();
        const size_t before = arrows().size();
        spawnArrowVolley(registry, state, &device, {1, 0, 2}, {1, 0, 12}, 0, volley(count, 10.0f));

        EXPECT_EQ(arrows().size(), before + static_cast<size_t>(std::max(count, 0)));
        ASSERT_EQ(state.pendingSkillPhaseRequests.size(), 1u);
        EXPECT_EQ(state.pendingSkillPhaseRequests[0].skillId, kNormalShoot);
        EXPECT_EQ(state.pendingSkillPhaseRequests[0].phase, 1);
        // The bow start is the spawn point raised 1.2 m, so (1, 0, 2) becomes (1, 1.2, 2) for both
        // the request and the cue.
        EXPECT_EQ(state.pendingSkillPhaseRequests[0].position, (core::Vec3{1, 1.2f, 2}));
        ASSERT_EQ(cues().size(), 1u);
        EXPECT_EQ(cues()[0].cue, sfx::SfxCue::BowShoot);
        EXPECT_TRUE(cues()[0].positional);
        EXPECT_EQ(cues()[0].position, (core::Vec3{1, 1.2f, 2}));
    }
}

TEST_F(ArrowVolley, TheHeldArrowIsTheStartUnlessTheVolleyKeepsItsOrigin)
{
    // The held arrow's single instance has its translation at m[12..14], placing it at (3, 4, 5).
    state.arrowEntity = registry.createEntity();
    ecs::MeshRenderer held;
    core::Mat4 hand;
    hand.m[12] = 3;
    hand.m[13] = 4;
    hand.m[14] = 5;
    held.instanceTransforms.push_back(hand);
    registry.addComponent(state.arrowEntity, held);

    ArrowVolleyParams params = volley(1, 0.0f);
    params.keepOrigin = false;
    // Starts from the held arrow. Target (3, 3.5, 15) plus 0.5 is (3, 4, 15), exactly 10 m along
    // +z from (3, 4, 5), hence velocity (0, 0, 30).
    spawnArrowVolley(registry, state, &device, {0, 0, 0}, {3, 3.5f, 15}, 0, params);
    params.keepOrigin = true;
    spawnArrowVolley(registry, state, &device, {0, 0, 0}, {3, 3.5f, 15}, 0, params);
    // An arrow hidden in the hand (no instance) falls back to the spawn point too.
    registry.getComponent<ecs::MeshRenderer>(state.arrowEntity).instanceTransforms.clear();
    params.keepOrigin = false;
    spawnArrowVolley(registry, state, &device, {0, 0, 0}, {3, 3.5f, 15}, 0, params);

    ASSERT_EQ(state.pendingArrowVolleys.size(), 3u);
    EXPECT_EQ(state.pendingArrowVolleys[0].start, (core::Vec3{3, 4, 5}));
    expectVecNear(state.pendingArrowVolleys[0].velocity, {0, 0, 30});
    EXPECT_EQ(state.pendingArrowVolleys[1].start, (core::Vec3{0, 1.2f, 0}));
    EXPECT_EQ(state.pendingArrowVolleys[2].start, (core::Vec3{0, 1.2f, 0}));
}

TEST_F(ArrowVolley, ATargetWithPickBoundsIsAimedAtItsBoxCentreWithoutTheTargetOffset)
{
    const uint32_t target = registry.createEntity();
    ecs::Transform transform;
    transform.position = {0, 0, 10};
    // With scale 2 the box centre lands at (0, 1.2, 10), level with the start.
    transform.scale = {2, 2, 2};
    registry.addComponent(target, transform);
    registry.addComponent(target, systems::PickBounds{{0, 0.6f, 0}, {0.5f, 0.6f, 0.5f}, 0.6f});

    // The point (50, 0, 0) is not used because the target entity has a Transform.
    spawnArrowVolley(registry, state, &device, {0, 0, 0}, {50, 0, 0}, target, volley(1, 0.0f));
    ASSERT_EQ(state.pendingArrowVolleys.size(), 1u);
    // Aim (0, 1.2, 10) from (0, 1.2, 0): level flight.
    expectVecNear(state.pendingArrowVolleys[0].velocity, {0, 0, 30});

    // A target without a Transform is aimed at through the target point.
    const uint32_t ghost = registry.createEntity();
    // The point plus 0.5 is (0, 1.2, -10), level with the start, so the arrow flies at 30 along
    // -z.
    spawnArrowVolley(registry, state, &device, {0, 0, 0}, {0, 0.7f, -10}, ghost, volley(1, 0.0f));
    expectVecNear(state.pendingArrowVolleys[1].velocity, {0, 0, -30});
    EXPECT_EQ(state.pendingArrowVolleys[1].targetEntity, ghost);
}

TEST_F(ArrowVolley, AimingAtTheStartLeavesTheArrowsAlmostWithoutSpeed)
{
    // The point plus 0.5 is (0, 1.2, 0), the start itself. Only a near-zero, finite velocity is
    // required, with no NaN from normalising a zero vector.
    spawnArrowVolley(registry, state, &device, {0, 0, 0}, {0, 0.7f, 0}, 0, volley(1, 0.0f));
    ASSERT_EQ(state.pendingArrowVolleys.size(), 1u);
    EXPECT_LT(state.pendingArrowVolleys[0].velocity.length(), 1e-3f);
    EXPECT_TRUE(std::isfinite(state.pendingArrowVolleys[0].velocity.x));
}

TEST_F(ArrowVolley, ArrowsCopyTheTaggedModelOrTheHeldArrowsWithTheirOwnUniformBuffer)
{
    // Each template has one instance and its own 16-byte uniform buffer. A spawned copy must keep
    // the index count but have no instances and a different, larger buffer.
    auto makeTemplate = [&](uint32_t indexCount) {
        const uint32_t entity = registry.createEntity();
        ecs::MeshRenderer mesh;
        mesh.indexCount = indexCount;
        mesh.instanceTransforms.push_back(core::Mat4{});
        mesh.uniformBuffer.reset(device.createBuffer(16, rhi::BufferUsage::Uniform));
        registry.addComponent(entity, mesh);
        return entity;
    };
    state.arrowEntity = makeTemplate(111);
    state.customArrowMeshEntities["arrow_energy"] = makeTemplate(222);

    struct TagCase {
        const char* tag;
        uint32_t indexCount;
    };
    // Unknown and empty tags both fall back to state.arrowEntity's model.
    for (const TagCase& tagCase : {TagCase{"arrow_energy", 222}, TagCase{"arrow_unknown", 111}, TagCase{"", 111}}) {
        SCOPED_TRACE(tagCase.tag);
        ArrowVolleyParams params = volley(1, 0.0f);
        params.projectileTag = tagCase.tag;
        spawnArrowVolley(registry, state, &device, {0, 0, 0}, {0, 0, 10}, 0, params);
        const uint32_t arrow = arrows().back();
        ASSERT_TRUE(registry.hasComponent<ecs::MeshRenderer>(arrow));
        const ecs::MeshRenderer& mesh = registry.getComponent<ecs::MeshRenderer>(arrow);
        EXPECT_EQ(mesh.indexCount, tagCase.indexCount);
        EXPECT_TRUE(mesh.instanceTransforms.empty());
        EXPECT_FALSE(mesh.showOnMap);
        const auto* uniform = dynamic_cast<const rhi::RecordingBuffer*>(mesh.uniformBuffer.get());
        ASSERT_NE(uniform, nullptr);
        // The size differs from the template's 16 bytes, so the arrow was given a buffer of its
        // own.
        EXPECT_EQ(uniform->size, 62496u);
        EXPECT_EQ(uniform->usage, rhi::BufferUsage::Uniform);
    }
}

TEST_F(ArrowVolley, WithoutAModelOrADeviceArrowsStillFly)
{
    // No state.arrowEntity is set yet, so these two arrows get an ArrowComponent but no
    // MeshRenderer.
    spawnArrowVolley(registry, state, &device, {0, 0, 0}, {0, 0, 10}, 0, volley(2, 10.0f));
    for (const uint32_t arrow : arrows()) {
        EXPECT_FALSE(registry.hasComponent<ecs::MeshRenderer>(arrow));
        EXPECT_TRUE(registry.hasComponent<ArrowComponent>(arrow));
    }

    state.arrowEntity = registry.createEntity();
    registry.addComponent(state.arrowEntity, ecs::MeshRenderer{});
    LogCapture log;
    // Even with a model template present, a null device adds no MeshRenderer and logs nothing.
    spawnArrowVolley(registry, state, nullptr, {0, 0, 0}, {0, 0, 10}, 0, volley(1, 0.0f));
    EXPECT_FALSE(registry.hasComponent<ecs::MeshRenderer>(arrows().back()));
    EXPECT_EQ(log.all(), "") << "a volley reports nothing";
    // The two earlier arrows plus this one.
    EXPECT_EQ(arrows().size(), 3u);
}

TEST_F(ArrowVolley, TheSkillsFlightLightRidesOnEveryArrow)
{
    combat::SkillVfxProfile profile;
    // Phase slot 2 holds the light that is copied onto each flying arrow. Profiles are keyed by
    // the skill id cast to uint32.
    combat::SkillPhaseLight& light = profile.phases[2].light;
    light.enabled = true;
    light.color = {0.2f, 0.4f, 1.0f};
    light.intensity = 3.0f;
    light.range = 7.0f;
    state.profiles.skillVfx[static_cast<uint32_t>(kNormalShoot)] = profile;

    spawnArrowVolley(registry, state, &device, {0, 0, 0}, {0, 0, 10}, 0, volley(2, 10.0f));
    ASSERT_EQ(arrows().size(), 2u);
    for (const uint32_t arrow : arrows()) {
        ASSERT_TRUE(registry.hasComponent<ecs::Light>(arrow));
        const ecs::Light& added = registry.getComponent<ecs::Light>(arrow);
        EXPECT_EQ(added.color, light.color);
        EXPECT_EQ(added.intensity, 3.0f);
        EXPECT_EQ(added.type, 1u);
        EXPECT_EQ(added.range, 7.0f);
    }

    // A skill whose flight light is off sends its arrows out dark.
    light.enabled = false;
    // A separate skill key, so the dark profile is looked up for this volley only.
    constexpr combat::SkillId kDark = combat::skillIdFromKey("wuxia_skill_3");
    state.profiles.skillVfx[static_cast<uint32_t>(kDark)] = profile;
    ArrowVolleyParams dark = volley(1, 0.0f);
    dark.skillId = kDark;
    spawnArrowVolley(registry, state, &device, {0, 0, 0}, {0, 0, 10}, 0, dark);
    ASSERT_EQ(arrows().size(), 3u);
    EXPECT_FALSE(registry.hasComponent<ecs::Light>(arrows().back()));
}

// --- timed arrow drops ---------------------------------------------------------------------------

using SkyDrops = ArrowFixture;

// Each drop fires a one-arrow volley. The accumulator is time already gathered toward the next
// interval.
combat::SkyDropStream stream(float remaining, float interval, float accumulator, int32_t arrowsLeft,
                             core::Vec3 centre = {})
{
    combat::SkyDropStream out;
    out.remainingSeconds = remaining;
    out.intervalSeconds = interval;
    out.accumulatorSeconds = accumulator;
    out.arrowsLeft = arrowsLeft;
    out.params = volley(1, 0.0f);
    out.centre = centre;
    return out;
}

TEST_F(SkyDrops, EachDropFallsStraightDownFromAboveAScatteredPoint)
{
    state.pendingSkyDrops.push_back(stream(0.5f, 0.1f, 0.1f, 5, {10, 0.4f, -20}));
    // Reads the two values the system will draw, then reseeds so processSkyDrops draws the same
    // pair. The first draw offsets z and the second offsets x, each within ±5 m of the centre.
    std::srand(77);
    const float r1 = static_cast<float>(std::rand());
    const float r2 = static_cast<float>(std::rand());
    std::srand(77);

    // The gathered 0.1 s already equals the interval, so even a 16 ms frame drops one arrow, and
    // arrowsLeft goes from 5 to 4. The start height is the centre's 0.4 plus 15 plus 1.2, which is
    // 16.6.
    systems::combat::RangedCombatSystem::processSkyDrops(registry, 0.016f, state, &device);

    ASSERT_EQ(state.pendingArrowVolleys.size(), 1u);
    // glibc's rand() reaches RAND_MAX = 2^31 - 1, not 32767: fractions are taken of RAND_MAX.
    const float oz = -20 + (r1 / static_cast<float>(RAND_MAX) - 0.5f) * 10.0f;
    const float ox = 10 + (r2 / static_cast<float>(RAND_MAX) - 0.5f) * 10.0f;
    // keepOrigin: 15 m above the centre plus the bow's 1.2 m spawn offset.
    expectVecNear(state.pendingArrowVolleys[0].start, {ox, 16.6f, oz});
    EXPECT_LE(std::fabs(state.pendingArrowVolleys[0].start.x - 10), 5.0f);
    EXPECT_LE(std::fabs(state.pendingArrowVolleys[0].start.z + 20), 5.0f);
    // Straight down at the base speed of 30.
    expectVecNear(state.pendingArrowVolleys[0].velocity, {0, -30, 0});
    ASSERT_EQ(state.pendingSkyDrops.size(), 1u);
    EXPECT_EQ(state.pendingSkyDrops[0].arrowsLeft, 4);
}

TEST_F(SkyDrops, DropsFallPerWholeIntervalGatheredAndStreamsEndInOrder)
{
    // Needs 25 ms per drop and has ten drops.
    state.pendingSkyDrops.push_back(stream(1.0f, 0.025f, 0.0f, 10));
    // Lives 50 ms but needs a whole second per drop, so it never drops.
    state.pendingSkyDrops.push_back(stream(0.05f, 1.0f, 0.0f, 3, {1, 0, 0}));
    // A 10 ms interval and one arrow, so the first 10 ms frame empties it.
    state.pendingSkyDrops.push_back(stream(1.0f, 0.01f, 0.0f, 1, {2, 0, 0}));

    using systems::combat::RangedCombatSystem;
    RangedCombatSystem::processSkyDrops(registry, 0.010f, state, &device);
    // Only the third stream's interval has passed: its last arrow fell and it ended.
    EXPECT_EQ(arrows().size(), 1u);
    ASSERT_EQ(state.pendingSkyDrops.size(), 2u);

    // Here the second stream's 40 ms left runs out, and it is removed. The first stream gathers 70
    // ms, drops twice and keeps 20 ms, leaving 8 arrows.
    RangedCombatSystem::processSkyDrops(registry, 0.060f, state, &device);
    // 70 ms gathered: two whole 25 ms intervals. The second stream ran out of time without a drop.
    EXPECT_EQ(arrows().size(), 3u);
    ASSERT_EQ(state.pendingSkyDrops.size(), 1u);
    EXPECT_EQ(state.pendingSkyDrops[0].arrowsLeft, 8);
    EXPECT_NEAR(state.pendingSkyDrops[0].accumulatorSeconds, 0.02f, 1e-5f);
}

TEST_F(SkyDrops, AHugeFrameFiresEveryArrowLeftOnceAndABadFrameTimeChangesNothing)
{
    state.pendingSkyDrops.push_back(stream(0.5f, 0.1f, 0.1f, 5));
    using systems::combat::RangedCombatSystem;
    // NaN, negative and infinite frame times leave the remaining time at 0.5. The first call still
    // releases the drop already gathered.
    for (const float bad : {std::nanf(""), -1.0f, INFINITY}) {
        RangedCombatSystem::processSkyDrops(registry, bad, state, &device);
    }
    // The stored interval was gathered already: one drop, nothing more.
    EXPECT_EQ(arrows().size(), 1u);
    ASSERT_EQ(state.pendingSkyDrops.size(), 1u);
    EXPECT_EQ(state.pendingSkyDrops[0].remainingSeconds, 0.5f);

    // A 100 s frame fires only the four arrows left, once each, for five in total, and the emptied
    // stream is removed.
    RangedCombatSystem::processSkyDrops(registry, 100.0f, state, &device);
    EXPECT_EQ(arrows().size(), 5u);
    EXPECT_TRUE(state.pendingSkyDrops.empty());
}

} // namespace
} // namespace vendrel::test
