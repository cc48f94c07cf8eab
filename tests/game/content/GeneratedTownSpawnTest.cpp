// Every town spawned through the game's own town spawn with the generated content of this build: no
// file is missing and nothing fails to load, and the characters get their bodies.
#include "game/world/TownLifecycleCoordinator.h"

#include "engine/ecs/Components.h"
#include "game/world/TownTeardown.h"
#include "game/world/TownThemes.h"
#include "tests/game/spawn/SpawnTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace vendrel::quoravel {
namespace {

class GeneratedTownSpawnTest : public test::SpawnFixture {
protected:
    GeneratedTownSpawnTest()
    {
        // The scratch working directory sees this build's generated assets.
        const char* assets = std::getenv("VENDREL_ASSETS_DIR");
        EXPECT_NE(assets, nullptr);
        std::error_code error;
        std::filesystem::create_directory_symlink(assets != nullptr ? assets : "", "assets", error);
        EXPECT_FALSE(error) << error.message();
    }
};

TEST_F(GeneratedTownSpawnTest, EveryTownSpawnsWithoutAMissingOrBrokenFile)
{
    for (uint8_t town = 0; town <= uint8_t(shared::TownId::PineForest); ++town) {
        const TownTheme& theme = themeForTown(shared::TownId(town));
        SCOPED_TRACE(theme.slug);
        vendrel::test::LogCapture log;
        uint32_t cameraEntity = 0;
        uint32_t skyEntity = 0;
        TownLifecycleCoordinator::spawnTown(context, state, resources, nullptr, cameraEntity, skyEntity, theme);

        EXPECT_FALSE(log.hasWarn("")) << log.err();
        EXPECT_FALSE(log.hasError("")) << log.err();
        EXPECT_TRUE(registry.hasComponent<ecs::Transform>(state.playerEntity));
        EXPECT_TRUE(registry.hasComponent<ecs::SkinnedMesh>(state.playerEntity));
        EXPECT_TRUE(registry.hasComponent<ecs::SkinnedMesh>(state.bossEntity));
        TownTeardown::destroyTown(registry, state, cameraEntity, skyEntity);
    }
}

} // namespace
} // namespace vendrel::quoravel
