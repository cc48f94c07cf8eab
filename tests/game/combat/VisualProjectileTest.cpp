/*
 * Tests the visual-only arrow. VisualProjectileSystem moves each arrow by velocity times frame
 * time and trails one glow particle per arrow. Near its target's pick centre the arrow bursts into
 * fire particles with a positional explosion cue, and arrows that leave range, age out or go
 * non-finite are removed. spawnVisualArrow builds the entity for a received shot. The
 * VisualProjectiles fixture seeds rand, shoots arrows into the ArrowFixture registry, and drives
 * the system with separate glow and fire pools. VisualArrowSpawning adds render resources, a game
 * context and a scratch asset directory, into which placeArrowModel writes a one-triangle GLB
 * built in memory.
 */
#include "game/combat/VisualArrowSpawn.h"
#include "game/combat/VisualProjectileSystem.h"

#include "engine/core/AssetManager.h"
#include "engine/systems/ParticleSystem.h"
#include "engine/systems/PickBounds.h"
#include "game/render/GameRenderResources.h"
#include "game/state/GameplayComponents.h"
#include "tests/game/combat/ArrowTestSupport.h"
#include "tests/game/render/ScratchAssetsDirectory.h"
#include "tests/support/LogCapture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace vendrel::test {
namespace {

using quoravel::VisualProjectile;
using systems::ParticleData;
using systems::ParticleSystem;
using systems::combat::VisualProjectileSystem;

// Pushes the low byte first, so the value is stored little-endian whatever the host byte order.
void appendU32(std::vector<char>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

// A one-triangle GLB: three positions along +Y and 16-bit indices.
std::vector<char> oneTriangleGlb()
{
    std::string json =
        R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":42}],)"
        R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":6}],)"
        R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[-0.05,0,0],"max":[0.05,1,0]},)"
        R"({"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"}],)"
        R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],)"
        R"("nodes":[{"mesh":0}],"scenes":[{"nodes":[0]}],"scene":0})";
    // Pads the JSON chunk with spaces to a multiple of four bytes, so the binary chunk after it
    // starts aligned.
    while (json.size() % 4 != 0) {
        json.push_back(' ');
    }
    // Three float positions of three components take 36 bytes and three 16-bit indices take 6,
    // matching the byteOffset 36 and byteLength 6 in the JSON. bin is 44 bytes, two zero bytes
    // past the declared 42, so its length is also a multiple of four.
    const float positions[9] = {-0.05f, 0, 0, 0.05f, 0, 0, 0, 1, 0};
    const uint16_t indices[3] = {0, 1, 2};
    std::vector<char> bin(44, 0);
    std::memcpy(bin.data(), positions, sizeof(positions));
    std::memcpy(bin.data() + 36, indices, sizeof(indices));

    std::vector<char> out;
    appendU32(out, 0x46546C67); // "glTF"
    appendU32(out, 2);
    // The total is the 12-byte file header, then each chunk's 8-byte header and body, JSON first
    // and binary second.
    appendU32(out, static_cast<uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
    appendU32(out, static_cast<uint32_t>(json.size()));
    appendU32(out, 0x4E4F534A); // "JSON"
    out.insert(out.end(), json.begin(), json.end());
    appendU32(out, static_cast<uint32_t>(bin.size()));
    appendU32(out, 0x004E4942); // "BIN\0"
    out.insert(out.end(), bin.begin(), bin.end());
    return out;
}

class VisualProjectiles : public ArrowFixture {
protected:
    void SetUp() override
    {
        ArrowFixture::SetUp();
        // Fixes the std::rand seed so that any rand-driven values repeat from run to run.
        std::srand(1337);
    }

    uint32_t shoot(const core::Vec3& origin, const core::Vec3& velocity, uint32_t target = 0)
    {
        const uint32_t arrow = spawnAt(origin);
        // target defaults to 0, which the tests below use for an arrow with no target.
        registry.addComponent(arrow, VisualProjectile{velocity, origin, target});
        return arrow;
    }

    // Trail particles go to the glow pool and burst flames go to the fire pool.
    void update(float dt) { system.update(registry, dt, glow, fire); }

    core::Vec3 positionOf(uint32_t entity) { return registry.getComponent<ecs::Transform>(entity).position; }

    size_t explosions() const
    {
        size_t n = 0;
        for (const quoravel::sfx::CueRequest& request : cues()) {
            n += request.cue == quoravel::sfx::SfxCue::Explosion ? 1u : 0u;
        }
        return n;
    }

    VisualProjectileSystem system;
    ParticleSystem glow;
    ParticleSystem fire;
};

TEST_F(VisualProjectiles, FlyByVelocityTimesFrameTimeTrailingOneGlowParticleEach)
{
    const uint32_t a = shoot({0, 2, 0}, {30, 0, 0});
    const uint32_t b = shoot({5, 2, 5}, {0, 0, -12});
    update(0.1f);
    // 0.1 s at 30 m/s moves a 3 m along x; b moves 0.1 × -12 = -1.2 m along z, from 5 to 3.8.
    expectVecNear(positionOf(a), {3, 2, 0});
    expectVecNear(positionOf(b), {5, 2, 3.8f});
    ASSERT_EQ(glow.particles.size(), 2u);
    // Each trail particle starts where its arrow is after the move.
    expectVecNear(glow.particles[0].position, {3, 2, 0});
    expectVecNear(glow.particles[1].position, {5, 2, 3.8f});
    EXPECT_TRUE(fire.particles.empty());
    EXPECT_TRUE(cues().empty());
    // Velocity is constant: no gravity on a visual arrow.
    EXPECT_EQ(registry.getComponent<VisualProjectile>(a).velocity, (core::Vec3{30, 0, 0}));
}

TEST_F(VisualProjectiles, AZeroNegativeOrNonFiniteFrameTimeMovesNothing)
{
    const uint32_t arrow = shoot({0, 2, 0}, {30, 0, 0});
    // NaN and both infinities are rejected along with zero and negative times, so the arrow is
    // neither moved nor removed on them.
    for (const float dt : {0.0f, -0.5f, std::nanf(""), INFINITY, -INFINITY}) {
        SCOPED_TRACE(dt);
        update(dt);
        ASSERT_TRUE(registry.isAlive(arrow));
        EXPECT_EQ(positionOf(arrow), (core::Vec3{0, 2, 0}));
    }
    // It still trails while it stands.
    EXPECT_EQ(glow.particles.size(), 5u);
}

TEST_F(VisualProjectiles, AHugeFrameCarriesAnArrowPastItsRangeAndRemovesIt)
{
    const uint32_t target = spawnAt({100, 2, 0});
    const uint32_t arrow = shoot({0, 2, 0}, {30, 0, 0}, target);
    // 1000 s at 30 m/s moves the arrow 30 km in one step, past both the target at 100 m and the 20
    // m range, with no check along the way.
    update(1000.0f);
    EXPECT_FALSE(registry.isAlive(arrow));
    // Jumping over the target is not a hit.
    EXPECT_TRUE(fire.particles.empty());
    EXPECT_EQ(explosions(), 0u);
}

TEST_F(VisualProjectiles, AnArrowWithANonFinitePositionIsRemovedRatherThanFlyingForever)
{
    const uint32_t nanArrow = shoot({0, 2, 0}, {std::nanf(""), 0, 0});
    const uint32_t infArrow = shoot({0, 2, 0}, {INFINITY, 0, 0});
    // Position advances by velocity times dt, so a NaN or infinite velocity gives a non-finite
    // position, and the arrow is removed for it.
    update(0.016f);
    EXPECT_FALSE(registry.isAlive(nanArrow));
    EXPECT_FALSE(registry.isAlive(infArrow));
}

TEST_F(VisualProjectiles, BurstsWithinTwoMetresOfTheTargetButNotAtTwo)
{
    struct Case {
        float gap;
        bool bursts;
    };
    // The arrows stand still, so only distance decides: 1.9 m and 0 m burst and exactly 2.0 m does
    // not, so the test is strictly less than two.
    for (const Case c : {Case{1.9f, true}, Case{2.0f, false}, Case{0.0f, true}}) {
        SCOPED_TRACE(c.gap);
        // The pool and the cue queue are cleared for each case, so the counts refer to that case
        // only.
        fire.particles.clear();
        quoravel::sfx::cueRequests().pending.clear();
        const uint32_t target = spawnAt({10 + c.gap, 2, 0});
        const uint32_t arrow = shoot({10, 2, 0}, {0, 0, 0}, target);
        update(0.016f);
        EXPECT_EQ(!registry.isAlive(arrow), c.bursts);
        EXPECT_EQ(explosions(), c.bursts ? 1u : 0u);
        EXPECT_EQ(fire.particles.size(), c.bursts ? 50u : 0u);
        // A surviving arrow and the target are destroyed so the next case starts with neither.
        if (registry.isAlive(arrow)) {
            registry.destroyEntity(arrow);
        }
        registry.destroyEntity(target);
    }
}

TEST_F(VisualProjectiles, TheBurstIsFiftyFlamesAtThePickCentreWithAPositionalExplosion)
{
    const uint32_t target = spawnAt({10, 0, 0});
    // The pick bounds put the centre 1.5 m above the target's feet.
    registry.addComponent(target, systems::PickBounds{{0, 1.5f, 0}, {0.5f, 1.5f, 0.5f}, 1.5f});
    // 1 m from the pick centre, 1.8 m from the target's feet.
    const uint32_t arrow = shoot({9, 1.5f, 0}, {0, 0, 0}, target);
    update(0.016f);
    EXPECT_FALSE(registry.isAlive(arrow));
    ASSERT_EQ(fire.particles.size(), 50u);
    for (const ParticleData& p : fire.particles) {
        // Every flame starts at the pick centre, not at the arrow or at the target's feet.
        EXPECT_EQ(p.position, (core::Vec3{10, 1.5f, 0}));
        // Horizontal speed lies in [2, 3) and upward speed in [3, 4); the small tolerance absorbs
        // rounding when the horizontal length is rebuilt from x and z.
        const float horizontal = std::sqrt(p.velocity.x * p.velocity.x + p.velocity.z * p.velocity.z);
        EXPECT_GE(horizontal, 2.0f - 1e-4f);
        EXPECT_LT(horizontal, 3.0f);
        EXPECT_GE(p.velocity.y, 3.0f);
        EXPECT_LT(p.velocity.y, 4.0f);
        EXPECT_GE(p.lifetime, 0.5f);
        EXPECT_LT(p.lifetime, 1.0f);
        EXPECT_EQ(p.age, 0.0f);
        EXPECT_EQ(p.startScale, 0.9f);
        EXPECT_EQ(p.endScale, 0.05f);
        EXPECT_EQ(p.gravityScale, 1.0f);
    }
    ASSERT_EQ(cues().size(), 1u);
    EXPECT_EQ(cues()[0].cue, quoravel::sfx::SfxCue::Explosion);
    EXPECT_TRUE(cues()[0].positional);
    EXPECT_EQ(cues()[0].position, (core::Vec3{10, 1.5f, 0}));
}

TEST_F(VisualProjectiles, ABurstFillsTheFirePoolOnlyUpToItsCap)
{
    // Each starting count plus the 50-flame burst reaches past the cap, and the pool must end
    // exactly at kMaxParticles rather than over it.
    for (const size_t before : {size_t{9990}, size_t{9999}, size_t{10000}}) {
        SCOPED_TRACE(before);
        fire.particles.assign(before, ParticleData{});
        const uint32_t target = spawnAt({0, 0, 0});
        // The arrow stands 1 m from the target's transform, so it bursts this frame.
        shoot({0, 0, 1}, {0, 0, 0}, target);
        update(0.016f);
        EXPECT_EQ(fire.particles.size(), systems::kMaxParticles);
        registry.destroyEntity(target);
    }
}

TEST_F(VisualProjectiles, TheGlowTrailStopsAtThePoolCap)
{
    // With the glow pool already full, the trail particle is dropped rather than added.
    glow.particles.assign(systems::kMaxParticles, ParticleData{});
    shoot({0, 2, 0}, {1, 0, 0});
    update(0.016f);
    EXPECT_EQ(glow.particles.size(), systems::kMaxParticles);
}

// Arrows sharing a target burst at its pick centre; an arrow still aimed at a destroyed target does not
// decide for one aimed at the new entity in the same slot, walked after it in the same frame.
TEST_F(VisualProjectiles, ArrowsSharingTargetsBurstAtTheirOwnTargetsCentre)
{
    const uint32_t target = spawnAt({10, 0, 0});
    registry.addComponent(target, systems::PickBounds{{0, 1.5f, 0}, {0.5f, 1.5f, 0.5f}, 1.5f});
    const uint32_t gone = spawnAt({-10, 2, 0});
    const uint32_t near = shoot({9, 1.5f, 0}, {0, 0, 0}, target);
    // far sits 2.5 m from the pick centre, so it stays even though it shares the target with near.
    const uint32_t far = shoot({10, 4, 0}, {0, 0, 0}, target); // 2.5 m above the centre
    const uint32_t orphan = shoot({-10, 2, 0.5f}, {0, 0, 0}, gone);
    // Destroying gone frees its slot, and the next spawn reuses that index, as the assert checks.
    // orphan therefore holds a stale handle to a live index.
    registry.destroyEntity(gone);
    const uint32_t successor = spawnAt({30, 2, 0});
    ASSERT_EQ(ecs::entityIndex(successor), ecs::entityIndex(gone));
    // reaching stands 0.5 m from the successor, which has no pick bounds, so its burst point is
    // the transform position {30, 2, 0}.
    const uint32_t reaching = shoot({30, 2, 0.5f}, {0, 0, 0}, successor);

    update(0.016f);
    EXPECT_FALSE(registry.isAlive(near));
    EXPECT_TRUE(registry.isAlive(far));
    EXPECT_TRUE(registry.isAlive(orphan)); // flies on to its range
    EXPECT_FALSE(registry.isAlive(reaching));
    std::vector<core::Vec3> bursts;
    for (const quoravel::sfx::CueRequest& request : cues()) {
        bursts.push_back(request.position);
    }
    // Cues come out in walk order, and orphan adds none because its stale handle does not resolve
    // to the successor.
    EXPECT_EQ(bursts, (std::vector<core::Vec3>{{10, 1.5f, 0}, {30, 2, 0}}));
}

TEST_F(VisualProjectiles, ReachesATargetThatMovesTowardsIt)
{
    const uint32_t target = spawnAt({15, 2, 0});
    const uint32_t arrow = shoot({0, 2, 0}, {30, 0, 0}, target);
    int frames = 0;
    // The 100-frame cap ends the loop if the arrow never bursts.
    while (registry.isAlive(arrow) && frames < 100) {
        // The target runs at the arrow at 6 m/s; they meet after about 0.4 s.
        registry.getComponent<ecs::Transform>(target).position.x -= 6.0f * 0.05f;
        update(0.05f);
        ++frames;
    }
    EXPECT_FALSE(registry.isAlive(arrow));
    EXPECT_EQ(explosions(), 1u);
    // Gap 15 - 1.8 m per frame: 2.4 m after 7 frames, 0.6 m after 8.
    EXPECT_EQ(frames, 8);
}

TEST_F(VisualProjectiles, WithoutATargetOrWithAGoneOneItFliesToTwentyMetres)
{
    const uint32_t gone = spawnAt({5, 2, 0});
    registry.destroyEntity(gone);
    const uint32_t noTransform = registry.createEntity();
    // 0 is no target, gone is a destroyed handle, and noTransform is alive but has no Transform;
    // all three fall back to the range limit.
    for (const uint32_t target : {0u, gone, noTransform}) {
        SCOPED_TRACE(target);
        const uint32_t arrow = shoot({0, 2, 0}, {30, 0, 0}, target);
        float flown = 0.0f;
        // The two-second cap ends the loop if the arrow is never removed.
        while (registry.isAlive(arrow) && flown < 2.0f) {
            update(1.0f / 60.0f);
            flown += 1.0f / 60.0f;
        }
        EXPECT_FALSE(registry.isAlive(arrow));
        // 20 m at 30 m/s: gone on the first frame past two thirds of a second.
        EXPECT_NEAR(flown, 41.0f / 60.0f, 1e-3f);
    }
    EXPECT_EQ(explosions(), 0u);
    EXPECT_TRUE(fire.particles.empty());
}

TEST_F(VisualProjectiles, ArrowsEndedInOneFrameAreAllRemovedAndTheRestFlyOn)
{
    const uint32_t target = spawnAt({0, 2, 1});
    const uint32_t hitting = shoot({0, 2, 0}, {0, 0, 0}, target);
    // leaving stands at 19.9 m but records its origin at x = 0, so one 3 m step takes it past the
    // 20 m range, measured from that origin.
    const uint32_t leaving = spawnAt({19.9f, 2, 0});
    registry.addComponent(leaving, VisualProjectile{{30, 0, 0}, {0, 2, 0}, 0});
    const uint32_t flying = shoot({0, 2, 0}, {0, 30, 0});
    update(0.1f);
    EXPECT_FALSE(registry.isAlive(hitting));
    EXPECT_FALSE(registry.isAlive(leaving));
    EXPECT_TRUE(registry.isAlive(flying));
    EXPECT_TRUE(registry.isAlive(target));
    // Three arrows give three trail particles, including the two removed this frame.
    EXPECT_EQ(glow.particles.size(), 3u);
}

// However slowly an arrow flies, it goes after five seconds: a shot received with no velocity, or one
// crawling towards a target it never reaches, would otherwise stay for good.
TEST_F(VisualProjectiles, ArrowsThatNeverLeaveTheirRangeGoAfterFiveSeconds)
{
    const uint32_t target = spawnAt({0, 2, 15});
    const uint32_t still = shoot({0, 2, 0}, {0, 0, 0});
    // crawling covers 0.5 m/s × 5 s = 2.5 m, far short of both the target at 15 m and the 20 m
    // range, so only the age limit can remove it.
    const uint32_t crawling = shoot({0, 2, 0}, {0, 0, 0.5f}, target);
    float seconds = 0.0f;
    // Sums of 0.1 drift in floating point, so the loop stops short of five seconds and three more
    // frames carry both arrows past the limit.
    while (seconds < 4.9f) {
        update(0.1f);
        seconds += 0.1f;
    }
    EXPECT_TRUE(registry.isAlive(still));
    EXPECT_TRUE(registry.isAlive(crawling));
    for (int frame = 0; frame < 3; ++frame) {
        update(0.1f);
    }
    EXPECT_FALSE(registry.isAlive(still));
    EXPECT_FALSE(registry.isAlive(crawling));
    EXPECT_TRUE(registry.isAlive(target));
    EXPECT_EQ(explosions(), 0u);
}

// Spawning: the entity made for a received shot.
class VisualArrowSpawning : public VisualProjectiles {
protected:
    void SetUp() override
    {
        VisualProjectiles::SetUp();
        // Sets the white, flat-normal and default-roughness textures before the game context is
        // made from these resources.
        resources.whiteTexture = quoravel::GameRenderResources::createSolidTexture(&device, 255, 255, 255, 255);
        resources.flatNormalTexture = quoravel::GameRenderResources::createSolidTexture(&device, 128, 128, 255, 255);
        resources.defaultRoughnessTexture = quoravel::GameRenderResources::createSolidTexture(&device, 0, 255, 0, 255);
        context = resources.makeGameContext(registry, &device, &assets);
    }

    // The arrows spawned so far, in spawn order.
    std::vector<uint32_t> arrows()
    {
        // The store is null when no VisualProjectile was ever added, and that gives an empty list.
        const auto* store = registry.storeOf<VisualProjectile>();
        return store ? std::vector<uint32_t>(store->entities.begin(), store->entities.end()) : std::vector<uint32_t>{};
    }

    void placeArrowModel()
    {
        const std::vector<char> glb = oneTriangleGlb();
        // Writes the GLB bytes at the model path that spawnVisualArrow loads.
        ASSERT_TRUE(scratch.writeText(quoravel::kVisualArrowModelPath, std::string(glb.begin(), glb.end())));
    }

    ScratchAssetsDirectory scratch;
    core::AssetManager assets{&device};
    quoravel::GameRenderResources resources;
    quoravel::GameContext context;
};

TEST_F(VisualArrowSpawning, ASpawnedArrowHoldsTheRecordFacesItsFlightAndHidesFromTheMap)
{
    placeArrowModel();
    const quoravel::combat::VisualArrowRecord record{{1, 2, 3}, {0, 0, 25}, 77};
    quoravel::spawnVisualArrow(context, record.start, record.velocity, record.targetEntity);
    ASSERT_EQ(arrows().size(), 1u);
    const uint32_t arrow = arrows()[0];
    const VisualProjectile& projectile = registry.getComponent<VisualProjectile>(arrow);
    EXPECT_EQ(projectile.velocity, record.velocity);
    EXPECT_EQ(projectile.origin, record.start);
    EXPECT_EQ(projectile.targetEntity, 77u);
    const ecs::Transform& transform = registry.getComponent<ecs::Transform>(arrow);
    EXPECT_EQ(transform.position, record.start);
    // Flight along +z turns the model's up axis with a +pi/2 rotation about x.
    expectVecNear(transform.rotation, {3.14159265f / 2.0f, 0, 0});
    EXPECT_EQ(transform.scale, (core::Vec3{1, 1, 1}));
    const ecs::MeshRenderer& renderer = registry.getComponent<ecs::MeshRenderer>(arrow);
    EXPECT_TRUE(renderer.vertexBuffer);
    EXPECT_FALSE(renderer.showOnMap);
}

TEST_F(VisualArrowSpawning, TheRotationTurnsTheModelsUpAxisAlongTheFlight)
{
    constexpr float kHalfPi = 1.5707963f;
    struct Case {
        core::Vec3 direction;
        core::Vec3 rotation;
    };
    // Rotation about x tilts the up axis towards z and rotation about z tilts it towards x.
    // {3,4,0} gives -atan2(3, 4) ≈ -0.6435 about z, and a zero direction keeps the identity.
    for (const Case& c : {Case{{0, 1, 0}, {0, 0, 0}}, Case{{1, 0, 0}, {0, 0, -kHalfPi}},
                          // -n.x is -0 here, so atan2 gives -pi rather than pi.
                          Case{{0, -2, 0}, {0, 0, -2 * kHalfPi}}, Case{{0, 0, -1}, {-kHalfPi, 0, 0}},
                          Case{{3, 4, 0}, {0, 0, -0.6435011f}}, Case{{0, 0, 0}, {0, 0, 0}}}) {
        // Packs the direction into one number so the trace names the failing case.
        SCOPED_TRACE(c.direction.x * 100 + c.direction.y * 10 + c.direction.z);
        expectVecNear(quoravel::visualArrowRotation(c.direction), c.rotation, 1e-5f);
    }
}

TEST_F(VisualArrowSpawning, AMissingModelStillSpawnsAnArrowThatFlies)
{
    LogCapture log;
    quoravel::spawnVisualArrow(context, {0, 2, 0}, {30, 0, 0}, 0);
    ASSERT_EQ(arrows().size(), 1u);
    const uint32_t arrow = arrows()[0];
    // Without the model file the renderer has no vertex buffer, yet the arrow still moves like any
    // other.
    EXPECT_FALSE(registry.getComponent<ecs::MeshRenderer>(arrow).vertexBuffer);
    update(0.1f);
    expectVecNear(positionOf(arrow), {3, 2, 0});
}

TEST_F(VisualArrowSpawning, ADamagedShotOrNoRegistrySpawnsNothing)
{
    placeArrowModel();
    const float nan = std::nanf("");
    // One shot has a NaN origin and one an infinite velocity. Each must log a warning and create
    // no entity.
    for (const auto& [origin, velocity] : {std::pair{core::Vec3{nan, 0, 0}, core::Vec3{1, 0, 0}},
                                           std::pair{core::Vec3{0, 0, 0}, core::Vec3{0, INFINITY, 0}}}) {
        LogCapture log;
        const uint32_t entities = registry.aliveCount;
        quoravel::spawnVisualArrow(context, origin, velocity, 0);
        EXPECT_TRUE(log.hasWarn("Visual arrows: "));
        EXPECT_EQ(registry.aliveCount, entities) << "a damaged shot makes no entity";
    }
    EXPECT_TRUE(arrows().empty());

    LogCapture log;
    quoravel::GameContext empty;
    // A default context has no registry, so the call logs an error instead of spawning.
    quoravel::spawnVisualArrow(empty, {0, 0, 0}, {1, 0, 0}, 0);
    EXPECT_TRUE(log.hasError("Visual arrows: "));
}

} // namespace
} // namespace vendrel::test
