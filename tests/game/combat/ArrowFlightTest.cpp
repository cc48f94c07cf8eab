/*
 * Exercises arrow flight and what follows from it. ArrowSystem moves arrow entities each frame and
 * decides when they end, and ArrowHitResolver turns an ending or a hit into damage, floating
 * numbers, sound cues, skill phase requests, player hits and kill rewards queued on the game
 * state. The flight tests fire arrows as entities carrying an ArrowComponent and run updates,
 * while the direct-hit and kill-reward groups call the resolver directly. Expected values are
 * traced from positions, velocities, frame times, tiers and seeds, so a change to a range, radius,
 * rounding rule or ordering fails a named case.
 */
#include "engine/systems/PickBounds.h"
#include "game/combat/ArrowHitResolver.h"
#include "game/combat/ArrowSystem.h"
#include "tests/game/combat/ArrowTestSupport.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace vendrel::test {
namespace {

using namespace quoravel;
using shared::AnimalSpecies;
using systems::combat::ArrowComponent;
using systems::combat::ArrowHitResolver;
using systems::combat::ArrowSystem;

// Every arrow fired here carries this skill id, so each burst's skill phase request can be checked
// against it.
constexpr combat::SkillId kClusterShoot = combat::skillIdFromKey("core_actions.cluster_shoot");

class ArrowFlight : public ArrowFixture {
protected:
    // An arrow is an entity placed at start with an ArrowComponent. Origin is set to start because
    // the range check measures from it. A target of 0 makes a free arrow, whose ending causes an
    // area hit rather than a hit on one entity.
    uint32_t fire(const core::Vec3& start, const core::Vec3& velocity, uint32_t target = 0, float damage = 10.0f)
    {
        const uint32_t arrow = spawnAt(start);
        ArrowComponent component;
        component.targetEntity = target;
        component.velocity = velocity;
        component.damage = damage;
        component.origin = start;
        component.skillId = kClusterShoot;
        registry.addComponent(arrow, component);
        return arrow;
    }

    // Counts the queued cue requests that match one cue kind, so a test can check how many of a
    // sound were asked for.
    size_t count(sfx::SfxCue cue) const
    {
        size_t n = 0;
        for (const sfx::CueRequest& request : cues()) {
            n += request.cue == cue ? 1u : 0u;
        }
        return n;
    }

    // ArrowSystem is built on this vector. It empties the vector and then fills it with the arrows
    // it ended during the update, which the tests read afterwards.
    std::vector<uint32_t> arrowsToDestroy;
    ArrowSystem arrowSystem{arrowsToDestroy};
};

TEST_F(ArrowFlight, ArrowsFlyStraightByVelocityTimesFrameTimeAndTimeScale)
{
    const uint32_t arrow = fire({0, 5, 0}, {30, 0, 0});
    arrowSystem.update(registry, 1.0f / 60.0f, state);
    // 30 m/s for 1/60 s is 0.5 m along x; y and z stay put.
    expectVecNear(registry.getComponent<ecs::Transform>(arrow).position, {0.5f, 5, 0});

    state.arrowTimeScale = 0.5f;
    // The time scale multiplies the step: 30 x 0.2 x 0.5 = 3 m, taking the arrow from 0.5 to 3.5.
    arrowSystem.update(registry, 0.2f, state);
    expectVecNear(registry.getComponent<ecs::Transform>(arrow).position, {3.5f, 5, 0});
    // Velocity never changes: no gravity.
    EXPECT_EQ(registry.getComponent<ArrowComponent>(arrow).velocity, (core::Vec3{30, 0, 0}));
}

TEST_F(ArrowFlight, AZeroOrBadFrameTimeMovesNothingAndEndsNothing)
{
    const uint32_t arrow = fire({0, 5, 0}, {30, 0, 0});
    // Each of zero, NaN, negative and infinite frame time leaves the arrow alive where it was.
    // None of them queues a cue.
    for (const float dt : {0.0f, std::nanf(""), -0.1f, INFINITY}) {
        SCOPED_TRACE(dt);
        arrowSystem.update(registry, dt, state);
        ASSERT_TRUE(registry.isAlive(arrow));
        EXPECT_EQ(registry.getComponent<ecs::Transform>(arrow).position, (core::Vec3{0, 5, 0}));
    }
    EXPECT_TRUE(cues().empty());
}

TEST_F(ArrowFlight, AHugeFrameCarriesAFreeArrowOutOfRangeWhereItBursts)
{
    const uint32_t far = spawnAnimal(AnimalSpecies::Rabbit, {1002, 5, 0}, 50.0f);
    const uint32_t passed = spawnAnimal(AnimalSpecies::Rabbit, {10, 5, 0}, 50.0f);
    const uint32_t arrow = fire({0, 5, 0}, {100, 0, 0});
    // 100 m/s for 10 s puts the arrow 1000 m out in a single step. The path between is not swept,
    // so the rabbit at x 10 is never checked. The rabbit 2 m from the end lies inside the burst
    // and loses the 10 damage, which adds a second request at its position.
    arrowSystem.update(registry, 10.0f, state);
    EXPECT_FALSE(registry.isAlive(arrow));
    // The burst happens where the arrow ended, 1000 m out; what it flew past is untouched.
    ASSERT_EQ(state.pendingSkillPhaseRequests.size(), 2u);
    EXPECT_EQ(state.pendingSkillPhaseRequests[0].position, (core::Vec3{1000, 5, 0}));
    EXPECT_EQ(state.pendingSkillPhaseRequests[1].position, (core::Vec3{1002, 5, 0}));
    EXPECT_EQ(registry.getComponent<ecs::Health>(far).current, 40.0f);
    EXPECT_EQ(registry.getComponent<ecs::Health>(passed).current, 50.0f);
}

// One single-update case: where the arrow starts, how fast it goes, the frame time, and whether
// that update should end it.
struct EndCase {
    const char* name;
    core::Vec3 start;
    core::Vec3 velocity;
    float dt;
    bool ends;
};

TEST_F(ArrowFlight, FreeArrowsEndOnTheGroundAtTheirRangeOrOutOfBoundsWithABurst)
{
    // Traced one update each: 0.5 - 10 x 0.05 = 0 reaches the ground, while 0.1 - 0.001 stays
    // above it. 30 x 0.7 = 21 m passes the 20 m range, but exactly 20 m does not. 49.9 + 0.5 =
    // 50.4 is above 50, -5 - 0.05 is below -5, and 199.9 + 0.5 = 200.4 leaves the square.
    const EndCase cases[] = {
        {"lands while falling", {0, 0.5f, 0}, {0, -10, 0}, 0.05f, true},
        {"skims the ground without falling", {0, 0.1f, 0}, {10, -0.1f, 0}, 0.01f, false},
        {"beyond 20 m of its origin", {0, 5, 0}, {0, 0, 30}, 0.7f, true},
        {"exactly 20 m away keeps flying", {0, 5, 0}, {0, 0, 20}, 1.0f, false},
        {"above 50 m", {0, 49.9f, 0}, {0, 10, 0}, 0.05f, true},
        {"below -5 m while rising", {0, -5.0f, 0}, {0, -0.05f, 0}, 1.0f, true},
        {"outside the 200 m square", {199.9f, 5, 0}, {10, 0, 0}, 0.05f, true},
    };
    for (const EndCase& endCase : cases) {
        SCOPED_TRACE(endCase.name);
        state.pendingSkillPhaseRequests.clear();
        sfx::cueRequests().pending.clear();
        const uint32_t arrow = fire(endCase.start, endCase.velocity);
        arrowsToDestroy = {12345}; // last frame's list is emptied first
        arrowSystem.update(registry, endCase.dt, state);
        EXPECT_EQ(registry.isAlive(arrow), !endCase.ends);
        EXPECT_EQ(arrowsToDestroy, endCase.ends ? std::vector<uint32_t>{arrow} : std::vector<uint32_t>{})
            << "the owner's list names the arrows ended this frame";
        EXPECT_EQ(state.pendingSkillPhaseRequests.size(), endCase.ends ? 1u : 0u);
        EXPECT_EQ(count(sfx::SfxCue::ArrowHit), endCase.ends ? 1u : 0u);
        if (endCase.ends) {
            // Each free-arrow ending queues phase 3 of the arrow's own skill, plus a positional
            // ArrowHit cue.
            EXPECT_EQ(state.pendingSkillPhaseRequests[0].phase, 3);
            EXPECT_EQ(state.pendingSkillPhaseRequests[0].skillId, kClusterShoot);
            EXPECT_TRUE(cues()[0].positional);
        } else {
            // A surviving arrow is removed so the next case sees only its own arrow.
            registry.destroyEntity(arrow);
        }
    }
}

TEST_F(ArrowFlight, AFreeArrowLandingDamagesEveryAnimalWithinFourMetres)
{
    const uint32_t inside = spawnAnimal(AnimalSpecies::Cow, {3, 0.4f, 0}, 100.0f);
    const uint32_t edge = spawnAnimal(AnimalSpecies::Rooster, {0, 0, 4}, 100.0f);
    const uint32_t outside = spawnAnimal(AnimalSpecies::Cow, {4.5f, 0.4f, 0}, 100.0f);
    fire({0, 0.5f, 0}, {0, -10, 0}, 0, 12.9f);
    // The arrow lands at the origin. The first cow is about 3.03 m away and the rooster exactly 4
    // m, so the radius is inclusive; the cow at 4.5 m is outside it.
    arrowSystem.update(registry, 0.05f, state);

    // Every animal in range takes the full 12.9, with no falloff by distance.
    EXPECT_FLOAT_EQ(registry.getComponent<ecs::Health>(inside).current, 100.0f - 12.9f);
    EXPECT_FLOAT_EQ(registry.getComponent<ecs::Health>(edge).current, 100.0f - 12.9f);
    EXPECT_EQ(registry.getComponent<ecs::Health>(outside).current, 100.0f);
    // Species order first: the rooster's hit is queued before the cow's.
    ASSERT_EQ(state.pendingAnimalHits.size(), 2u);
    EXPECT_EQ(state.pendingAnimalHits[0].entity, edge);
    EXPECT_EQ(state.pendingAnimalHits[1].entity, inside);
    EXPECT_EQ(state.pendingAnimalHits[0].damage, 12.9f);
    ASSERT_EQ(state.floatingTexts.size(), 2u);
    // The shown number is the damage truncated, so 12.9 shows as -12.
    EXPECT_EQ(state.floatingTexts[0].text, "-12");
    EXPECT_EQ(count(sfx::SfxCue::MonsterHurt), 2u);
}

TEST_F(ArrowFlight, ATargetedArrowHitsOnlyWithinTwoMetresOfThePickCentre)
{
    const uint32_t target = spawnAnimal(AnimalSpecies::Boar, {10, 0, 0}, 100.0f);
    // The pick bounds raise the aim point 1 m above the target's position, to (10, 1, 0), right on
    // the arrow's line.
    registry.addComponent(target, systems::PickBounds{{0, 1, 0}, {0.5f, 1, 0.5f}, 1.0f});
    // The bystander lies 0.5 m from the arrow's line but is not its target, so the arrow flies
    // past it without effect.
    const uint32_t bystander = spawnAnimal(AnimalSpecies::Boar, {7.5f, 1, 0}, 100.0f);
    const uint32_t arrow = fire({0, 1, 0}, {30, 0, 0}, target);

    int frames = 0;
    while (registry.isAlive(arrow) && frames < 60) {
        arrowSystem.update(registry, 1.0f / 60.0f, state);
        ++frames;
    }
    // Frame 16 reaches x = 8.0, the first point closer than 2 m to the pick centre (10, 1, 0).
    EXPECT_EQ(frames, 17);
    EXPECT_FLOAT_EQ(registry.getComponent<ecs::Health>(target).current, 90.0f);
    EXPECT_EQ(registry.getComponent<ecs::Health>(bystander).current, 100.0f);
    ASSERT_EQ(state.pendingSkillPhaseRequests.size(), 1u);
    // The impact request is placed at the pick centre.
    EXPECT_EQ(state.pendingSkillPhaseRequests[0].position, (core::Vec3{10, 1, 0}));
    // The damage number rises from the target's position, not its pick centre.
    ASSERT_EQ(state.floatingTexts.size(), 1u);
    EXPECT_EQ(state.floatingTexts[0].position, (core::Vec3{10, 2, 0}));
}

TEST_F(ArrowFlight, AFastArrowCanPassItsTargetAndVanishSilentlyAtItsRange)
{
    // 3.33 m per frame: the arrow is never within 2 m of a centre 1.5 m beside its line at x = 5.
    const uint32_t target = spawnAnimal(AnimalSpecies::Cow, {5, 1, 1.5f}, 100.0f);
    const uint32_t arrow = fire({0, 1, 0}, {200, 0, 0}, target);
    // At 200 m/s the arrow passes the 20 m range within the ten frames allowed. A targeted arrow
    // ending there is removed with no impact, no cue and no damage.
    for (int frame = 0; frame < 10 && registry.isAlive(arrow); ++frame) {
        arrowSystem.update(registry, 1.0f / 60.0f, state);
    }
    EXPECT_FALSE(registry.isAlive(arrow));
    EXPECT_EQ(registry.getComponent<ecs::Health>(target).current, 100.0f);
    EXPECT_TRUE(state.pendingSkillPhaseRequests.empty());
    EXPECT_TRUE(cues().empty());
}

TEST_F(ArrowFlight, ATargetDestroyedInFlightTakesItsArrowWithoutEffect)
{
    const uint32_t target = spawnAnimal(AnimalSpecies::Cow, {10, 1, 0}, 100.0f);
    const uint32_t arrow = fire({0, 1, 0}, {30, 0, 0}, target);
    registry.destroyEntity(target);
    // An arrow whose target is already gone ends on this update without queuing an impact or an
    // animal hit.
    arrowSystem.update(registry, 1.0f / 60.0f, state);
    EXPECT_FALSE(registry.isAlive(arrow));
    EXPECT_TRUE(state.pendingSkillPhaseRequests.empty());
    EXPECT_TRUE(state.pendingAnimalHits.empty());
}

// Several arrows share each target; aim points follow a target that moved between frames, and an arrow
// whose target was destroyed does not decide for an arrow at the new entity in the same slot.
TEST_F(ArrowFlight, ArrowsSharingTargetsHitTheCurrentPickCentreOfTheirOwnTarget)
{
    const uint32_t scaled = spawnAnimal(AnimalSpecies::Boar, {10, 0, 0}, 100.0f);
    registry.getComponent<ecs::Transform>(scaled).scale = {2, 2, 2};
    registry.addComponent(scaled, systems::PickBounds{{0, 1, 0}, {0.5f, 1, 0.5f}, 1.0f}); // centre (10, 2, 0)
    const uint32_t bare = spawnAnimal(AnimalSpecies::Cow, {-10, 1, 0}, 100.0f);           // centre: its feet
    // A zero frame time: nothing moves, every arrow is tested where it stands.
    const uint32_t passing = fire({12.5f, 2, 0}, {1, 0, 0}, scaled);
    const uint32_t atTwoMetres = fire({10, 0, 0}, {1, 0, 0}, scaled);
    fire({10, 2, 1.9f}, {1, 0, 0}, scaled);
    fire({10, 0.5f, 0}, {1, 0, 0}, scaled);
    fire({-10, 1, 1.5f}, {1, 0, 0}, bare);
    const uint32_t aboveBare = fire({-10, 3.5f, 0}, {1, 0, 0}, bare);

    arrowSystem.update(registry, 0.0f, state);
    EXPECT_EQ(arrows(), (std::vector<uint32_t>{passing, atTwoMetres, aboveBare}));
    // Two hits of 10 leave the boar at 80, and one hit leaves the cow at 90.
    EXPECT_FLOAT_EQ(registry.getComponent<ecs::Health>(scaled).current, 80.0f);
    EXPECT_FLOAT_EQ(registry.getComponent<ecs::Health>(bare).current, 90.0f);

    registry.getComponent<ecs::Transform>(scaled).position.x = 12.0f; // centre (12, 2, 0)
    registry.destroyEntity(bare);
    const uint32_t successor = spawnAnimal(AnimalSpecies::Cow, {30, 1, 0}, 100.0f);
    ASSERT_EQ(ecs::entityIndex(successor), ecs::entityIndex(bare));
    // After the move, passing is 0.5 m from (12, 2, 0) and hits, while atTwoMetres is about 2.83 m
    // away and stays. aboveBare still holds the destroyed handle, so it ends without effect even
    // though a live entity now shares that slot.
    fire({30, 1, 0.5f}, {1, 0, 0}, successor); // walked after the arrow still aimed at the old handle

    arrowSystem.update(registry, 0.0f, state);
    EXPECT_EQ(arrows(), (std::vector<uint32_t>{atTwoMetres}));
    EXPECT_FLOAT_EQ(registry.getComponent<ecs::Health>(scaled).current, 70.0f);
    EXPECT_FLOAT_EQ(registry.getComponent<ecs::Health>(successor).current, 90.0f);
    std::vector<core::Vec3> impacts;
    for (const auto& request : state.pendingSkillPhaseRequests) {
        impacts.push_back(request.position);
    }
    // Impacts come in firing order within each update: two boar hits and the cow from the first
    // update, then the moved boar and the successor from the second. aboveBare adds none.
    EXPECT_EQ(impacts, (std::vector<core::Vec3>{{10, 2, 0}, {10, 2, 0}, {-10, 1, 0}, {12, 2, 0}, {30, 1, 0}}));
}

TEST_F(ArrowFlight, ATargetedArrowLandingOnlyShowsTheImpact)
{
    const uint32_t target = spawnAnimal(AnimalSpecies::Cow, {50, 1, 0}, 100.0f);
    const uint32_t nearby = spawnAnimal(AnimalSpecies::Cow, {0, 0.4f, 0}, 100.0f);
    // The arrow lands while its target is 50 m away. The landing still queues one impact, but a
    // targeted arrow does no area damage, so the cow beside it is untouched.
    fire({0, 0.5f, 0}, {0, -10, 0}, target);
    arrowSystem.update(registry, 0.05f, state);
    EXPECT_EQ(state.pendingSkillPhaseRequests.size(), 1u);
    EXPECT_EQ(registry.getComponent<ecs::Health>(nearby).current, 100.0f);
    EXPECT_TRUE(state.pendingAnimalHits.empty());
}

// --- direct hits -------------------------------------------------------------------------------------

using DirectHit = ArrowFlight;

TEST_F(DirectHit, DamageNumbersTruncateTowardsZero)
{
    struct NumberCase {
        float damage;
        const char* text;
    };
    // 0.5 shows as -0: the sign is written in front of the truncated number, even when that number
    // is zero.
    for (const NumberCase& numberCase : {NumberCase{12.9f, "-12"}, NumberCase{0.5f, "-0"}, NumberCase{30.0f, "-30"}}) {
        SCOPED_TRACE(numberCase.text);
        state.floatingTexts.clear();
        const uint32_t animal = spawnAnimal(AnimalSpecies::Buffalo, {1, 0, 2}, 100.0f);
        ArrowHitResolver::resolveDirectHit(registry, state, animal, {1, 0, 2}, numberCase.damage, kClusterShoot);
        EXPECT_FLOAT_EQ(registry.getComponent<ecs::Health>(animal).current, 100.0f - numberCase.damage);
        ASSERT_EQ(state.floatingTexts.size(), 1u);
        const FloatingText& text = state.floatingTexts[0];
        EXPECT_EQ(text.text, numberCase.text);
        // The number rises from 2 m above the hit position, which for this animal is also its own
        // position.
        EXPECT_EQ(text.position, (core::Vec3{1, 2, 2}));
        EXPECT_EQ(text.color, config::kHpDamageTextColor);
        EXPECT_EQ(text.life, 2.0f);
        EXPECT_EQ(text.anchorEntity, 0u);
        EXPECT_EQ(text.initialLife, 0.0f);
        EXPECT_EQ(text.size, 24.0f);
        EXPECT_EQ(text.riseSpeed, 1.0f);
        EXPECT_EQ(text.maxRise, 1000.0f);
    }
}

TEST_F(DirectHit, AnAnimalAlreadyDownOnlyGetsTheImpact)
{
    const uint32_t animal = spawnAnimal(AnimalSpecies::Rabbit, {0, 0, 0}, 5.0f);
    // The first hit of 10 kills the rabbit, which has 5 health. Its texts and gold are recorded
    // and its cues and skill requests are cleared, so the checks below see only what the second
    // hit adds.
    ArrowHitResolver::resolveDirectHit(registry, state, animal, {0, 0, 0}, 10.0f, kClusterShoot);
    const size_t texts = state.floatingTexts.size();
    const uint64_t gold = state.gold;
    sfx::cueRequests().pending.clear();
    state.pendingSkillPhaseRequests.clear();

    ArrowHitResolver::resolveDirectHit(registry, state, animal, {0, 0, 0}, 10.0f, kClusterShoot);
    // A hit on an animal already down adds no animal hit, text, gold or kill, but it still queues
    // the impact and the ArrowHit cue.
    EXPECT_EQ(state.pendingAnimalHits.size(), 1u);
    EXPECT_EQ(state.floatingTexts.size(), texts);
    EXPECT_EQ(state.gold, gold);
    EXPECT_EQ(state.killsThisFrame, 1);
    EXPECT_EQ(state.pendingSkillPhaseRequests.size(), 1u);
    ASSERT_EQ(cues().size(), 1u);
    EXPECT_EQ(cues()[0].cue, sfx::SfxCue::ArrowHit);
}

TEST_F(DirectHit, PlayersTakeDamageOnlyOnTheServerAndOnlyTheDuelOpponentIsQueued)
{
    const uint32_t opponent = spawnAt({2, 0, 0});
    const uint32_t stranger = spawnAt({4, 0, 0});
    // Only the opponent gets Health; both entities are named as remote players.
    registry.addComponent(opponent, ecs::Health{100, 100});
    state.remotePlayerNames[opponent] = "Lan";
    state.remotePlayerNames[stranger] = "Minh";
    state.duelOpponent = opponent;

    ArrowHitResolver::resolveDirectHit(registry, state, opponent, {2, 0, 0}, 15.0f, kClusterShoot);
    EXPECT_TRUE(state.pendingPlayerHits.empty()); // no duel under way

    state.playerInteractionState = 2;
    // In state 2 the opponent's hit is queued with the full 15 and the stranger's is not. Local
    // Health stays at 100, because the damage is left to the queued hit.
    ArrowHitResolver::resolveDirectHit(registry, state, opponent, {2, 0, 0}, 15.0f, kClusterShoot);
    ArrowHitResolver::resolveDirectHit(registry, state, stranger, {4, 0, 0}, 15.0f, kClusterShoot);
    ASSERT_EQ(state.pendingPlayerHits.size(), 1u);
    EXPECT_EQ(state.pendingPlayerHits[0].entity, opponent);
    EXPECT_EQ(state.pendingPlayerHits[0].damage, 15.0f);
    EXPECT_EQ(registry.getComponent<ecs::Health>(opponent).current, 100.0f);
    EXPECT_TRUE(state.floatingTexts.empty());
    EXPECT_TRUE(state.pendingAnimalHits.empty());
    // Each of the three calls queued an impact, whether a duel was under way or not.
    EXPECT_EQ(state.pendingSkillPhaseRequests.size(), 3u);
}

TEST_F(DirectHit, AnAreaHitReachesTheDuelOpponentDuringADuel)
{
    const uint32_t opponent = spawnAt({1, 0, 1});
    state.remotePlayerNames[opponent] = "Lan";
    state.duelOpponent = opponent;
    // The opponent is about 1.41 m from the centre, inside the 4 m radius. Outside state 2, the
    // area hit still passes it over.
    ArrowHitResolver::resolveAreaHit(registry, state, {0, 0, 0}, 4.0f, 8.0f, kClusterShoot);
    EXPECT_TRUE(state.pendingPlayerHits.empty());
    state.playerInteractionState = 2;
    ArrowHitResolver::resolveAreaHit(registry, state, {0, 0, 0}, 4.0f, 8.0f, kClusterShoot);
    ASSERT_EQ(state.pendingPlayerHits.size(), 1u);
    EXPECT_EQ(state.pendingPlayerHits[0].entity, opponent);
}

// --- kill rewards --------------------------------------------------------------------------------

using KillReward = ArrowFlight;

TEST_F(KillReward, ACowOfTierThreeGivesThirtyTwoExperienceAndALevel)
{
    // A 25 hit on a cow with 10 health kills it and gives 32 experience. 30 + 32 = 62 passes the
    // threshold of 40, leaving 22 and raising the next threshold by 5, to 45.
    const uint32_t cow = spawnAnimal(AnimalSpecies::Cow, {5, 0.4f, 5}, 10.0f);
    state.animalLootIdentities[cow] = AnimalLootIdentity{3, 777};
    state.animalIdsByEntity[cow] = 12;
    state.playerExperience = 30.0f;
    state.experienceToNextLevel = 40.0f;
    state.playerLevel = 4;

    ArrowHitResolver::resolveDirectHit(registry, state, cow, {5, 0.4f, 5}, 25.0f, kClusterShoot);

    EXPECT_EQ(state.playerLevel, 5);
    EXPECT_EQ(state.levelUpsThisFrame, 1);
    EXPECT_FLOAT_EQ(state.playerExperience, 22.0f);
    EXPECT_FLOAT_EQ(state.experienceToNextLevel, 45.0f);
    EXPECT_EQ(state.killsThisFrame, 1);
    // Each kill sets its species' bit in the mask; the cow is bit 3.
    EXPECT_EQ(state.killedSpeciesThisFrame, 1u << 3);
    EXPECT_EQ(state.gold, 112u); // rolled from tier 3, seed 777

    ASSERT_EQ(state.floatingTexts.size(), 3u);
    EXPECT_EQ(state.floatingTexts[0].text, "-25");
    EXPECT_EQ(state.floatingTexts[1].text, "+32 EXP");
    EXPECT_EQ(state.floatingTexts[1].color, config::kExpGainTextColor);
    // The texts stack above the hit's height of 0.4: the damage at +2, experience at +2.4 and gold
    // at +2.8.
    expectVecNear(state.floatingTexts[1].position, {5, 2.8f, 5});
    EXPECT_EQ(state.floatingTexts[2].text, "+112 gold");
    EXPECT_EQ(state.floatingTexts[2].color, config::kGoldGainTextColor);
    expectVecNear(state.floatingTexts[2].position, {5, 3.2f, 5});

    std::vector<sfx::SfxCue> order;
    for (const sfx::CueRequest& request : cues()) order.push_back(request.cue);
    // Cues follow the order of events: impact, hurt, level-up, then coin.
    EXPECT_EQ(order, (std::vector<sfx::SfxCue>{sfx::SfxCue::ArrowHit, sfx::SfxCue::MonsterHurt, sfx::SfxCue::LevelUp,
                                               sfx::SfxCue::Coin}));
    // The level-up cue is not positional, unlike the impact cues.
    EXPECT_FALSE(cues()[2].positional);

    // Meat first (drop id = network id x 8), then the four equipment drops with ids 97..100.
    ASSERT_EQ(state.pendingLootDrops.size(), 5u);
    const LootDropRequest& meat = state.pendingLootDrops[0];
    EXPECT_EQ(meat.kind, shared::ResourceKind::CowMeat);
    EXPECT_EQ(meat.amount, 1);
    EXPECT_STREQ(meat.modelPath, "assets/models/meat/raw_meat.glb");
    EXPECT_EQ(meat.species, AnimalSpecies::Cow);
    EXPECT_EQ(meat.dropId, 96u);
    EXPECT_FALSE(meat.isEquipment);
    EXPECT_EQ(meat.position, (core::Vec3{5, 0.4f, 5}));
    const uint8_t kinds[] = {0, 1, 3, 0};
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const LootDropRequest& drop = state.pendingLootDrops[1 + k];
        EXPECT_TRUE(drop.isEquipment);
        EXPECT_EQ(drop.kind, shared::ResourceKind::None);
        EXPECT_EQ(drop.modelPath, nullptr);
        // Equipment drop ids continue straight after the meat's 96, one per drop.
        EXPECT_EQ(drop.dropId, 97u + k);
        EXPECT_EQ(drop.loot.kind, kinds[k]);
        EXPECT_EQ(drop.loot.tier, 3);
    }
}

TEST_F(KillReward, ExperienceRoundsHalfAwayFromZeroAndEverySpeciesDropsItsMeat)
{
    struct SpeciesCase {
        AnimalSpecies species;
        uint8_t tier;
        const char* experience;
        shared::ResourceKind meat;
        const char* model;
    };
    // Experience depends on species and tier. The two small species have their own meat models,
    // and the other three share the raw meat model.
    const SpeciesCase cases[] = {
        {AnimalSpecies::Rooster, 1, "+3 EXP", shared::ResourceKind::ChickenMeat, "assets/models/meat/chicken_meat.glb"},
        {AnimalSpecies::Rabbit, 0, "+3 EXP", shared::ResourceKind::RabbitMeat, "assets/models/meat/rabbit_meat.glb"},
        {AnimalSpecies::Boar, 2, "+13 EXP", shared::ResourceKind::BoarMeat, "assets/models/meat/raw_meat.glb"},
        {AnimalSpecies::Buffalo, 4, "+96 EXP", shared::ResourceKind::BuffaloMeat, "assets/models/meat/raw_meat.glb"},
        {AnimalSpecies::Cow, 9, "+8 EXP", shared::ResourceKind::CowMeat, "assets/models/meat/raw_meat.glb"},
    };
    for (const SpeciesCase& speciesCase : cases) {
        SCOPED_TRACE(speciesCase.experience);
        state.floatingTexts.clear();
        state.pendingLootDrops.clear();
        // A high threshold keeps any case from levelling up.
        state.experienceToNextLevel = 1000.0f;
        const uint32_t animal = spawnAnimal(speciesCase.species, {0, 0, 0}, 1.0f);
        state.animalLootIdentities[animal] = AnimalLootIdentity{speciesCase.tier, 1};
        ArrowHitResolver::grantOptimisticKillReward(state, animal, {0, 0, 0});
        ASSERT_GE(state.floatingTexts.size(), 1u);
        EXPECT_EQ(state.floatingTexts[0].text, speciesCase.experience);
        ASSERT_GE(state.pendingLootDrops.size(), 1u);
        EXPECT_EQ(state.pendingLootDrops[0].kind, speciesCase.meat);
        EXPECT_STREQ(state.pendingLootDrops[0].modelPath, speciesCase.model);
    }
}

TEST_F(KillReward, AnUnknownAnimalCountsAsATierZeroBoarWithLocalDrops)
{
    const uint32_t stranger = spawnAt({0, 0, 0});
    // With no species and no loot identity, the entity counts as a boar of tier 0: boar bit 2, 5
    // experience and boar meat. Every drop id is 0, since no network id is mapped.
    ArrowHitResolver::grantOptimisticKillReward(state, stranger, {0, 0, 0});
    EXPECT_EQ(state.killedSpeciesThisFrame, 1u << 2);
    EXPECT_FLOAT_EQ(state.playerExperience, 5.0f);
    ASSERT_GE(state.pendingLootDrops.size(), 1u);
    EXPECT_EQ(state.pendingLootDrops[0].kind, shared::ResourceKind::BoarMeat);
    for (const LootDropRequest& drop : state.pendingLootDrops) {
        EXPECT_EQ(drop.dropId, 0u);
    }
}

TEST_F(KillReward, EquipmentDropsSitEvenlyOnACircleStartingAtTheSeedsAngle)
{
    // Boar, tier 2, seed 90: three drops, at 90, 210 and 330 degrees.
    const uint32_t boar = spawnAnimal(AnimalSpecies::Boar, {10, 0.4f, -3}, 1.0f);
    state.animalLootIdentities[boar] = AnimalLootIdentity{2, 90};
    ArrowHitResolver::grantOptimisticKillReward(state, boar, {10, 0.4f, -3});
    ASSERT_EQ(state.pendingLootDrops.size(), 4u);
    const float degrees[] = {90.0f, 210.0f, 330.0f};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const float a = degrees[k] * 3.14159265f / 180.0f;
        // The drops sit 1.6 m from the kill, at its height and 120 degrees apart, starting from 90
        // degrees.
        expectVecNear(state.pendingLootDrops[1 + k].position, {10 + 1.6f * std::cos(a), 0.4f, -3 + 1.6f * std::sin(a)});
    }
}

TEST_F(KillReward, ABadLevelThresholdGrantsNoLevelsInsteadOfLoopingForever)
{
    state.experienceToNextLevel = 0.0f;
    const uint32_t animal = spawnAnimal(AnimalSpecies::Buffalo, {0, 0, 0}, 1.0f);
    // A threshold of 0 grants no level at all. The 12 experience of a buffalo with no loot
    // identity is kept whole and the level stays at 1.
    ArrowHitResolver::grantOptimisticKillReward(state, animal, {0, 0, 0});
    EXPECT_EQ(state.playerLevel, 1);
    EXPECT_FLOAT_EQ(state.playerExperience, 12.0f);
}

TEST_F(KillReward, SeveralLevelsCanComeFromOneKill)
{
    state.experienceToNextLevel = 10.0f;
    const uint32_t animal = spawnAnimal(AnimalSpecies::Buffalo, {0, 0, 0}, 1.0f);
    state.animalLootIdentities[animal] = AnimalLootIdentity{4, 3};
    ArrowHitResolver::grantOptimisticKillReward(state, animal, {0, 0, 0});
    // 96 experience: thresholds 10, 15, 20, 25 use up 70 and leave 26 towards 30.
    EXPECT_EQ(state.playerLevel, 5);
    EXPECT_EQ(state.levelUpsThisFrame, 4);
    EXPECT_FLOAT_EQ(state.playerExperience, 26.0f);
    EXPECT_FLOAT_EQ(state.experienceToNextLevel, 30.0f);
}

} // namespace
} // namespace vendrel::test
