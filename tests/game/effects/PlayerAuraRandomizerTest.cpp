/*
 * Tests AuraCatalog's display names and PlayerAuraRandomizer. The randomizer builds particle
 * materials from textures in the particle texture folder and equips a player aura as a ring entity
 * and a spark entity in the ECS registry. It records the ring, spark and colour indices in
 * GameplayState. The fixture wires a GameContext to a recording device, an asset manager and a
 * registry, and places one small test image under every ring and spark texture name. Equipping
 * replaces earlier aura entities and refuses out-of-range choices, and a reroll takes its three
 * indices from the seeded effect generator.
 */
#include "game/effects/PlayerAuraRandomizer.h"

#include "engine/systems/EffectRandom.h"

#include "engine/core/AssetManager.h"
#include "engine/ecs/Components.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "game/effects/AuraCatalog.h"
#include "tests/game/render/ScratchAssetsDirectory.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vendrel::quoravel {
namespace {

TEST(AuraCatalogTest, DisplayNameDropsOnlyAPngEnding)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Only a ".png" ending after a non-empty stem is removed; ".png" alone, other extensions and a
    // bare "png" come back unchanged, and a null name gives "".
    const Case cases[] = {{"aura_fire.png", "aura_fire"},
                          {"player_aura_ring.png", "player_aura_ring"},
                          {".png", ".png"},
                          {"a.png", "a"},
                          {"spark.jpg", "spark.jpg"},
                          {"png", "png"},
                          {"", ""},
                          {nullptr, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(AuraCatalog::displayNameFromFileName(c.in), c.out) << (c.in ? c.in : "null");
    }
}

// Every test places all twelve textures (the decoded-image cache outlives a test).
class PlayerAuraRandomizerTest : public ::testing::Test {
protected:
    PlayerAuraRandomizerTest()
    {
        // Both component types are registered here so the equip calls can attach them to the aura
        // entities.
        registry.registerComponent<ecs::Transform>();
        registry.registerComponent<ecs::MeshRenderer>();
        for (const char* name : AuraCatalog::kRingTextureFileNames) {
            // Every ring and spark name receives the same 3x2 RGBA test image.
            scratch.placeTestData("textures/rgba8_3x2.png", std::string(kParticleTextureFolder) + name);
        }
        for (const char* name : AuraCatalog::kSparkTextureFileNames) {
            scratch.placeTestData("textures/rgba8_3x2.png", std::string(kParticleTextureFolder) + name);
        }
        context.registry = &registry;
        context.device = &device;
        context.assets = &assets;
        // 1x1 textures for the context's normal and roughness fallbacks, which aura materials are
        // expected to use.
        context.flatNormalTexture.reset(device.createTexture(1, 1, rhi::Format::RGBA8, rhi::TextureUsage::Sampled, 1));
        context.defaultRoughnessTexture.reset(
            device.createTexture(1, 1, rhi::Format::RGBA8, rhi::TextureUsage::Sampled, 1));
    }

    // Loads through the same asset manager the randomizer uses, so pointer equality shows that a
    // material shares the cached texture.
    std::shared_ptr<rhi::Texture> particleTexture(const char* name)
    {
        return assets.getTexture(std::string(kParticleTextureFolder) + name);
    }

    // Members are built in declaration order, so device exists before assets takes its address.
    test::ScratchAssetsDirectory scratch;
    rhi::RecordingDevice device;
    core::AssetManager assets{&device};
    ecs::Registry registry;
    GameContext context;
    GameplayState state;
    systems::PlayerAuraSystem aura;
};

TEST_F(PlayerAuraRandomizerTest, MaterialTakesParticleTextureAndContextFallbacks)
{
    const auto material = PlayerAuraRandomizer::makeAuraParticleMaterial(context, "spark_nova.png");
    ASSERT_TRUE(material);
    ASSERT_TRUE(particleTexture("spark_nova.png"));
    EXPECT_EQ(material->textures.at("diffuse"), particleTexture("spark_nova.png"));
    EXPECT_EQ(material->textures.at("normal"), context.flatNormalTexture);
    EXPECT_EQ(material->textures.at("roughness"), context.defaultRoughnessTexture);
    // Each call builds a new material object even though its textures are shared.
    EXPECT_NE(PlayerAuraRandomizer::makeAuraParticleMaterial(context, "spark_nova.png"), material);
}

TEST_F(PlayerAuraRandomizerTest, DefaultEquipBuildsGreenNatureAuraAndRecordsIt)
{
    ASSERT_TRUE(PlayerAuraRandomizer::equipDefault(context, registry, aura, state));
    // The default choice is ring 4, spark 4 and colour 1.
    EXPECT_EQ(state.auraRingIndex, 4);
    EXPECT_EQ(state.auraSparkIndex, 4);
    EXPECT_EQ(state.auraColorIndex, 1);
    ASSERT_TRUE(registry.isAlive(aura.ringEntity));
    ASSERT_TRUE(registry.isAlive(aura.sparks.entity));
    const auto& ring = registry.getComponent<ecs::MeshRenderer>(aura.ringEntity);
    const auto& sparks = registry.getComponent<ecs::MeshRenderer>(aura.sparks.entity);
    // Ring index 4 maps to aura_nature.png and spark index 4 to spark_diamond.png.
    EXPECT_EQ(ring.material->textures.at("diffuse"), particleTexture("aura_nature.png"));
    EXPECT_EQ(sparks.material->textures.at("diffuse"), particleTexture("spark_diamond.png"));
}

TEST_F(PlayerAuraRandomizerTest, ReEquipReplacesEntitiesWithoutLeaking)
{
    ASSERT_TRUE(PlayerAuraRandomizer::equipDefault(context, registry, aura, state));
    const ecs::Entity firstRing = aura.ringEntity;
    const ecs::Entity firstSparks = aura.sparks.entity;
    // Fifty particles left on the sparks should be dropped by the re-equip.
    aura.sparks.particles.resize(50);
    const size_t liveBefore = registry.storeOf<ecs::MeshRenderer>()->components.size();

    ASSERT_TRUE(PlayerAuraRandomizer::equip(context, registry, aura, state, 1, 2, 7));
    EXPECT_FALSE(registry.isAlive(firstRing));
    EXPECT_FALSE(registry.isAlive(firstSparks));
    EXPECT_TRUE(registry.isAlive(aura.ringEntity));
    EXPECT_TRUE(registry.isAlive(aura.sparks.entity));
    EXPECT_TRUE(aura.sparks.particles.empty());
    // The MeshRenderer count is unchanged: the two old renderers were removed as the two new ones
    // were added.
    EXPECT_EQ(registry.storeOf<ecs::MeshRenderer>()->components.size(), liveBefore);
    EXPECT_EQ(state.auraRingIndex, 1);
    EXPECT_EQ(state.auraSparkIndex, 2);
    EXPECT_EQ(state.auraColorIndex, 7);

    // Handles destroyed elsewhere (a town teardown) are not destroyed twice.
    registry.destroyEntity(aura.ringEntity);
    test::LogCapture log;
    ASSERT_TRUE(PlayerAuraRandomizer::equipDefault(context, registry, aura, state));
    // Equipping over a handle that was already destroyed raises no stale-handle error.
    EXPECT_FALSE(log.hasError("stale handle"));
}

TEST_F(PlayerAuraRandomizerTest, OutOfRangeChoiceIsRefusedAndAuraKept)
{
    ASSERT_TRUE(PlayerAuraRandomizer::equipDefault(context, registry, aura, state));
    const ecs::Entity ring = aura.ringEntity;
    // Rings and sparks accept 0..5 and colours 0..7; each row puts exactly one index just outside
    // its range.
    const int bad[][3] = {{6, 0, 0}, {0, 6, 0}, {0, 0, 8}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    for (const auto& choice : bad) {
        test::LogCapture log;
        EXPECT_FALSE(PlayerAuraRandomizer::equip(context, registry, aura, state, choice[0], choice[1], choice[2]));
        EXPECT_TRUE(log.hasError("PlayerAuraRandomizer: aura choice out of range"));
        // A refused choice leaves the default aura's entities and recorded indices untouched.
        EXPECT_EQ(aura.ringEntity, ring);
        EXPECT_EQ(state.auraRingIndex, 4);
    }
}

TEST_F(PlayerAuraRandomizerTest, RerollOnlyWhenRequestedWithSeededDraws)
{
    // Without the request flag nothing is rerolled, and -1 means no aura has been recorded yet.
    EXPECT_FALSE(PlayerAuraRandomizer::rerollWhenRequested(context, registry, aura, state));
    EXPECT_EQ(state.auraRingIndex, -1);

    // The effect generator seeded with 1337 draws 4404, 25954, 17763: ring r3 % 6 = 3, spark
    // r2 % 6 = 4, colour r1 % 8 = 4.
    systems::seedEffectRandom(1337);
    state.auraRerollRequested = 1;
    EXPECT_TRUE(PlayerAuraRandomizer::rerollWhenRequested(context, registry, aura, state));
    // The request flag is consumed by the reroll.
    EXPECT_EQ(state.auraRerollRequested, 0);
    EXPECT_EQ(state.auraRingIndex, 3);
    EXPECT_EQ(state.auraSparkIndex, 4);
    EXPECT_EQ(state.auraColorIndex, 4);
}

} // namespace
} // namespace vendrel::quoravel
