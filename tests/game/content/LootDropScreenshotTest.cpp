// Dropped items around the player in the default town, rendered on the Vulkan device (lavapipe under the
// test's own Xvfb) the way a playing frame renders them: the items, their light pillars, their glow and
// the hover highlight over one of them, through the town's colour grade and bloom. A gather beside fifty
// drops must end. The frames are kept under build-tests/screenshots/ with and without the drops, with the
// lower half's brightness and the CPU time of a frame printed for both.
#include "engine/core/AssetManager.h"
#include "engine/ecs/Components.h"
#include "engine/platform/InputState.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/systems/ParticleSystem.h"
#include "game/camera/GameplayCamera.h"
#include "game/camera/OrbitCameraTuning.h"
#include "game/combat/DroppedItemLightPillars.h"
#include "game/player/DroppedItems.h"
#include "game/player/HoverSystem.h"
#include "game/player/PlayerControllerSystem.h"
#include "game/render/GameRenderResources.h"
#include "game/spawn/SunAndCamera.h"
#include "game/state/GameConfigColors.h"
#include "game/state/GameplayState.h"
#include "game/state/RegisterGameplayComponents.h"
#include "game/world/TownLifecycleCoordinator.h"
#include "game/world/TownTeardown.h"
#include "game/world/TownThemes.h"
#include "tests/game/content/TownRenderSuite.h"
#include "tests/game/render/ScratchAssetsDirectory.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace vendrel::quoravel {
namespace {

constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 720;
constexpr float kFrameSeconds = 1.0f / 15.0f; // the longest step a playing frame takes
constexpr int kDropCount = 50;

struct LowerHalf {
    double meanGrey = 0.0;
    double whiteShare = 0.0; // pixels at 235 or more in all three channels
};

class LootDropScreenshotTest : public test::TownRenderSuite<kWidth, kHeight> {
protected:
    void SetUp() override
    {
        TownRenderSuite::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        const char* root = std::getenv("VENDREL_SCREENSHOT_DIR");
        ASSERT_NE(root, nullptr);
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::path(root) / (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::create_directories(folder);
    }

    void frame() override
    {
        rhi::Texture* swapchain = device->acquireNextSwapchainTexture();
        renderer->render(*registry, swapchain, kWidth, kHeight, kFrameSeconds, 0.5f, 0.0f, 0.0f);
    }

    // Renders a few frames and keeps the last as <name>.png; returns its lower half's statistics.
    LowerHalf capture(const std::string& name)
    {
        for (int i = 0; i < 3; ++i) {
            frame();
        }
        std::vector<uint8_t> rgb;
        EXPECT_TRUE(window->readRegion(0, 0, kWidth, kHeight, rgb));
        LowerHalf lower;
        if (rgb.size() != size_t(kWidth) * kHeight * 3) {
            return lower;
        }
        stbi_write_png((folder / (name + ".png")).string().c_str(), kWidth, kHeight, 3, rgb.data(), kWidth * 3);
        double sum = 0.0;
        size_t white = 0;
        const size_t start = size_t(kWidth) * (kHeight / 2) * 3; // rows run top first
        for (size_t i = start; i < rgb.size(); i += 3) {
            sum += 0.299 * rgb[i] + 0.587 * rgb[i + 1] + 0.114 * rgb[i + 2];
            white += rgb[i] >= 235 && rgb[i + 1] >= 235 && rgb[i + 2] >= 235 ? 1 : 0;
        }
        const double count = double(rgb.size() - start) / 3.0;
        lower.meanGrey = sum / count;
        lower.whiteShare = double(white) / count;
        return lower;
    }

    std::filesystem::path folder;
};

// Fifty drops of kills around the player: meat and equipment of every kind and tier, 1.5 to 6 m out.
void queueDropsAroundThePlayer(GameplayState& state, const core::Vec3& player)
{
    for (int i = 0; i < kDropCount; ++i) {
        const float angle = 2.39996f * float(i); // the golden angle spreads them evenly
        const float radius = 1.5f + 4.5f * std::sqrt(float(i) / float(kDropCount - 1));
        LootDropRequest drop;
        drop.position = {player.x + radius * std::cos(angle), 0.0f, player.z + radius * std::sin(angle)};
        drop.amount = 1;
        drop.dropId = 100u + uint32_t(i);
        if (i % 5 == 0) {
            drop.kind = shared::ResourceKind::BoarMeat;
            drop.species = shared::AnimalSpecies::Boar;
        } else {
            drop.isEquipment = true;
            drop.loot.kind = uint8_t(i % 6);
            drop.loot.tier = uint8_t(i % 5);
            drop.loot.statSeed = uint32_t(i) * 2654435761u;
        }
        state.pendingLootDrops.push_back(drop);
    }
}

TEST_F(LootDropScreenshotTest, FiftyDropsAroundThePlayerRenderAndAGatherBesideThemEnds)
{
    vendrel::test::ScratchAssetsDirectory scratch;
    std::error_code error;
    std::filesystem::create_directory_symlink(assetsDir, "assets", error);
    ASSERT_FALSE(error) << error.message();

    core::AssetManager assets(device);
    GameRenderResources resources;
    GameContext context = newScene(assets, resources);
    vendrel::test::LogCapture log;

    GameplayState state;
    uint32_t camera = 0, sky = 0;
    TownLifecycleCoordinator::spawnTown(context, state, resources, renderer.get(), camera, sky,
                                        themeForTown(shared::TownId::BlueDragonContinent));
    ASSERT_TRUE(registry->hasComponent<ecs::Transform>(state.playerEntity));
    for (int i = 0; i < 60; ++i) {
        updateOrbitCamera(*registry, camera, {}, state, tuning::g_activeOrbitCameraTuning);
    }
    systems::updateSunTransform(*registry);
    const core::Vec3 eye = registry->getComponent<ecs::Transform>(camera).position;
    registry->getComponent<ecs::Transform>(sky).position = eye;

    // What the systems bootstrap makes for dropped items and the hover highlight.
    systems::DroppedItemLightPillarSystem pillars;
    ASSERT_NE(pillars.createPillarEntity(*registry, context), 0u);
    systems::ParticleSystem ambientGlow;
    systems::ParticleSystem lootGlow;
    ambientGlow.entity = systems::createParticleBatchMeshOwner(*registry, device, context.defaultMaterial,
                                                               config::kAmbientGlowColor, true);
    lootGlow.entity = systems::createParticleBatchMeshOwner(*registry, device, context.defaultMaterial,
                                                            config::kItemGlowColor, true);
    systems::HoverSystem hover;
    hover.effect.init(*registry, device, context.defaultMaterial,
                      systems::hover::makeHoverParticleMaterial(context, "aura_mystic.png"),
                      systems::hover::makeHoverParticleMaterial(context, "spark_star.png"));
    platform::InputState pointer;
    pointer.mouseX = kWidth / 2.0f;
    pointer.mouseY = kHeight * 0.62f; // just below the player, over the drops

    // The gameplay steps that move the drops' effects, at the slowest playing frame's step.
    const auto play = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            updateDroppedItemsAndGlow(context, state, ambientGlow, lootGlow, kFrameSeconds);
            pillars.update(*registry, state, kFrameSeconds);
            ambientGlow.update(*registry, kFrameSeconds, eye);
            lootGlow.update(*registry, kFrameSeconds, eye);
            hover.update(*registry, kFrameSeconds, pointer, kWidth, kHeight, camera, state);
            frame();
        }
    };

    play(4);
    const LowerHalf without = capture("blue_dragon_continent_no_drops");
    const double bareFrame = cpuSecondsPerFrame(4);
    queueDropsAroundThePlayer(state, registry->getComponent<ecs::Transform>(state.playerEntity).position);
    play(8);
    ASSERT_EQ(state.lootDropEntities.size(), size_t(kDropCount));
    EXPECT_EQ(registry->getComponent<ecs::MeshRenderer>(pillars.pillarEntity).instanceTransforms.size(),
              size_t(kDropCount))
        << "a pillar over every drop";
    const LowerHalf hovered = capture("blue_dragon_continent_50_drops_one_hovered");
    pointer.mouseY = 5.0f; // over the sky: nothing hovered, the highlight fades out
    play(12);
    const LowerHalf unhovered = capture("blue_dragon_continent_50_drops");
    const double dropsFrame = cpuSecondsPerFrame(4);
    std::printf("CPU seconds a frame: %.3f without drops, %.3f with %d\n", bareFrame, dropsFrame, kDropCount);
    std::printf("lower half: no drops grey %.1f white %.2f%%; %d drops grey %.1f white %.2f%%; one of them hovered "
                "grey %.1f white %.2f%%\n",
                without.meanGrey, 100.0 * without.whiteShare, kDropCount, unhovered.meanGrey,
                100.0 * unhovered.whiteShare, hovered.meanGrey, 100.0 * hovered.whiteShare);
    EXPECT_FALSE(log.hasError("Vulkan validation")) << log.err();

    // The player gathers the drop nearest to it, standing among the others: 2 s of game time.
    const core::Vec3 at = registry->getComponent<ecs::Transform>(state.playerEntity).position;
    uint32_t nearest = 0;
    float nearestDistance = 1e9f;
    for (const uint32_t item : state.lootDropEntities) {
        const core::Vec3 p = registry->getComponent<ecs::Transform>(item).position;
        const float d = std::hypot(p.x - at.x, p.z - at.z);
        if (d < nearestDistance) {
            nearest = item;
            nearestDistance = d;
        }
    }
    ASSERT_NE(nearest, 0u);
    state.targetEntity = nearest;
    systems::PlayerControllerSystem controller;
    const platform::InputState noKeys;
    int frames = 0;
    while (state.targetEntity != 0 && frames < 200) {
        controller.update(*registry, kFrameSeconds, noKeys, state.playerEntity, camera, state);
        play(1);
        ++frames;
    }
    std::printf("gather beside the drops ended after %d frames of %.3f s\n", frames, kFrameSeconds);
    EXPECT_EQ(state.targetEntity, 0u);
    EXPECT_EQ(std::count(state.lootDropEntities.begin(), state.lootDropEntities.end(), nearest), 0);
    EXPECT_LE(frames, int(std::ceil((systems::kGatherSeconds + 2.0f) / kFrameSeconds)))
        << "walk up and 2 s of gathering";

    TownTeardown::destroyTown(*registry, state, camera, sky);
    frame();
}

} // namespace
} // namespace vendrel::quoravel
