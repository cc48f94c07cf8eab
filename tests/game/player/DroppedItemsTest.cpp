/*
 * Tests the frame step that turns queued loot drop requests into spinning item entities with glow
 * and sound, along with the ambient riverbank and campfire sparkles drawn in the same call. The
 * fixture narrows the global town theme and restores it afterwards. It also zeroes both glow
 * tunings, so only a test that sets one sees sparkles, and empties the global cue queue. Each
 * frame passes the ambient and loot particle systems separately, so each pool can be counted on
 * its own.
 */
#include "game/player/DroppedItems.h"

#include "engine/ecs/Components.h"
#include "engine/systems/EffectRandom.h"
#include "engine/systems/ParticleSystem.h"
#include "game/render/GameContext.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayState.h"
#include "game/state/RegisterGameplayComponents.h"
#include "game/world/TownThemes.h"

#include <gtest/gtest.h>

#include <memory>

namespace vendrel::quoravel {
namespace {

using core::Vec3;

// No device and no asset manager: every model is missing, so every drop gets the default renderer.
struct DroppedItemsTest : ::testing::Test {
    DroppedItemsTest()
    {
        // The theme is a global shared by every test, so all of it is saved here and put back in
        // the destructor.
        savedTheme = config::g_activeTownTheme;
        config::g_activeTownTheme.halfExtentX = 40.0f;
        config::g_activeTownTheme.halfExtentZ = 30.0f;
        registerGameplayComponents(registry);
        context.registry = &registry;
        state = std::make_unique<GameplayState>();
        state->riverbankGlowTuning.particlesPerFrame = 0.0f;
        state->campfireGlowTuning.particlesPerFrame = 0.0f;
        // The cue queue outlives the fixture, so leftovers from another test would throw off the
        // cue count.
        sfx::cueRequests().pending.clear();
    }
    ~DroppedItemsTest() override { config::g_activeTownTheme = savedTheme; }

    void frame(float dt = 1.0f / 60.0f) { updateDroppedItemsAndGlow(context, *state, ambient, loot, dt); }

    TownTheme savedTheme;
    ecs::Registry registry;
    GameContext context;
    std::unique_ptr<GameplayState> state;
    systems::ParticleSystem ambient;
    systems::ParticleSystem loot;
};

TEST(LootDropModelTest, ModelPathByRequest)
{
    struct Case {
        const char* name;
        LootDropRequest request;
        const char* model;
    };
    LootDropRequest bow;
    bow.isEquipment = true;
    bow.loot.kind = 1;
    bow.loot.tier = 4;
    // Copied from the bow, so the explicit path is the only difference.
    LootDropRequest explicitEquipment = bow;
    explicitEquipment.modelPath = "assets/models/custom.glb";
    LootDropRequest wood;
    wood.kind = shared::ResourceKind::Wood;
    LootDropRequest cow;
    cow.kind = shared::ResourceKind::CowMeat;
    LootDropRequest rabbit;
    rabbit.kind = shared::ResourceKind::RabbitMeat;
    LootDropRequest none;
    // Equipment kind 1 at tier 4 maps to the gold bow; a request with no path, no equipment and no
    // kind falls back to the pouch.
    const Case cases[] = {
        {"gold bow", bow, "assets/models/loot_drops/equip_bow_gold.glb"},
        {"explicit path wins over equipment", explicitEquipment, "assets/models/custom.glb"},
        {"wood", wood, "assets/models/loot_drops/res_wood.glb"},
        {"cow meat", cow, "assets/models/meat/raw_meat.glb"},
        {"rabbit meat", rabbit, "assets/models/meat/rabbit_meat.glb"},
        {"no kind", none, "assets/models/loot_drops/loot_pouch.glb"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lootDropModelPath(c.request), c.model) << c.name;
    }
}

TEST_F(DroppedItemsTest, MissingModelStillSpawnsSevenPointNineUpAndRecordsTheItem)
{
    LootDropRequest request;
    request.kind = shared::ResourceKind::Shell;
    request.amount = 3;
    request.position = {5.0f, 0.4f, -2.0f};
    request.dropId = 41;
    state->pendingLootDrops.push_back(request);
    // The requested height of 0.4 is not used: the item appears at y 7.9 with scale 5.
    frame();
    EXPECT_TRUE(state->pendingLootDrops.empty());
    ASSERT_EQ(state->lootDropEntities.size(), 1u);
    const uint32_t item = state->lootDropEntities[0];
    const ecs::Transform& t = registry.getComponent<ecs::Transform>(item);
    EXPECT_FLOAT_EQ(t.position.x, 5.0f);
    EXPECT_FLOAT_EQ(t.position.y, 7.9f);
    EXPECT_FLOAT_EQ(t.scale.x, 5.0f);
    EXPECT_FALSE(registry.getComponent<ecs::MeshRenderer>(item).showOnMap);
    // The record is keyed by the spawned entity and keeps the request's amount and drop id.
    const DroppedResourceItem& record = state->droppedItems.at(item);
    EXPECT_EQ(record.amount, 3);
    EXPECT_EQ(record.dropId, 41u);
    EXPECT_EQ(loot.particles.size(), 1u); // its own glow, this frame already
}

TEST_F(DroppedItemsTest, DropInsideAColliderIsPushedOutAndItsCuePlaysAtTheRequestedPoint)
{
    Collider post;
    post.center = {10.0f, 0.0f, 0.0f};
    post.radius = 2.0f;
    state->colliders.push_back(post);
    LootDropRequest request;
    // The drop starts 1 unit inside the radius-2 post centered at x 10.
    request.position = {11.0f, 0.4f, 0.0f};
    state->pendingLootDrops.push_back(request);
    frame();
    const ecs::Transform& t = registry.getComponent<ecs::Transform>(state->lootDropEntities[0]);
    // The item ends at x 12.5, 2.5 from the center and so outside the radius; only the item moves,
    // and the cue below keeps the requested x of 11.
    EXPECT_FLOAT_EQ(t.position.x, 12.5f);
    const auto& cues = sfx::cueRequests().pending;
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].cue, sfx::SfxCue::LootDrop);
    EXPECT_TRUE(cues[0].positional);
    EXPECT_FLOAT_EQ(cues[0].position.x, 11.0f);
}

TEST_F(DroppedItemsTest, ItemsSpinAndGlowBurstsAreSpentOnce)
{
    // A default request, so the item exists before the bursts are queued.
    state->pendingLootDrops.push_back({});
    frame();
    state->glowBurstRequests = {{1, 1, 1}, {2, 2, 2}};
    const size_t before = loot.particles.size();
    frame(0.5f);
    EXPECT_TRUE(state->glowBurstRequests.empty());
    // The second frame adds the item's own glow plus the burst particles, hence more than one new
    // particle.
    EXPECT_GT(loot.particles.size(), before + 1);
    // Rotation builds up at 0.9 per second over both frames: 0.9 × (1/60 + 0.5) ≈ 0.465.
    EXPECT_NEAR(registry.getComponent<ecs::Transform>(state->lootDropEntities[0]).rotation.y,
                0.9f * (1.0f / 60.0f + 0.5f), 1e-5f);
}

TEST_F(DroppedItemsTest, FullAmbientPoolStillDrawsEverySparklesNumbers)
{
    state->riverbankGlowTuning.particlesPerFrame = 0.5f; // ten sparkles a frame
    // Fills the ambient pool to the given size, reseeds the effect random source and runs one
    // frame. It returns the number of sparkles added and the next random value, and that value
    // shows how many draws the frame used.
    const auto drawsAfterFrame = [&](size_t poolSize) {
        ambient.particles.assign(poolSize, systems::ParticleData{});
        systems::seedEffectRandom(99);
        frame();
        const int next = systems::effectRand();
        return std::make_pair(ambient.particles.size() - poolSize, next);
    };
    const auto [addedRoomy, nextRoomy] = drawsAfterFrame(0);
    // A pool of kMaxParticles has no room, so no sparkle is added, yet the draws still happen.
    const auto [addedFull, nextFull] = drawsAfterFrame(systems::kMaxParticles);
    EXPECT_EQ(addedRoomy, 10u);
    EXPECT_EQ(addedFull, 0u);
    // Full: the count, angle and two jitters per sparkle (1 + 3 x 10); roomy adds three more each.
    systems::seedEffectRandom(99);
    for (int i = 0; i < 31; ++i) {
        systems::effectRand();
    }
    // Replaying 31 draws from the same seed reaches the value the full-pool frame left next, so a
    // full pool skips only the work that follows the draws.
    EXPECT_EQ(nextFull, systems::effectRand());
    EXPECT_NE(nextRoomy, nextFull);
}

TEST_F(DroppedItemsTest, CampfireGlowOnlyWithACampfireEntity)
{
    state->campfireGlowTuning.particlesPerFrame = 3.0f;
    config::g_activeTownTheme.campfirePosition = {3.0f, 0.0f, 3.0f};
    frame();
    // A campfire position in the theme alone gives no glow.
    EXPECT_TRUE(ambient.particles.empty());
    state->campfireEntity = registry.createEntity();
    frame();
    // Once a campfire entity exists, 3 particles per frame gives exactly 3; the riverbank tuning
    // stays at 0.
    EXPECT_EQ(ambient.particles.size(), 3u);
}

} // namespace
} // namespace vendrel::quoravel
