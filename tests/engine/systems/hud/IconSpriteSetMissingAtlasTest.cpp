// Its own program: decoded images stay cached for the process, so the missing atlas must be the
// first and only attempt to load it.

#include "engine/systems/hud/IconSpriteSet.h"

#include "tests/engine/systems/hud/HudTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace vendrel::systems::hud;

TEST(IconSpriteSetMissingAtlas, CellNamesDrawNothingAndOwnImagesStillDraw)
{
    vendrel::test::ScopedWorkingDirectory cwd;
    vendrel::test::writeSolidPng("assets/textures/icons/loot_pouch.png", 2, 2, 1, 2, 3);
    vendrel::test::RecordingUiResources ui;
    vendrel::test::LogCapture log;

    IconSpriteSet set;
    set.init(ui.registry, &ui.device, vendrel::core::FontAtlas{}, ui.glyphTexture, ui.normalFallback,
             ui.roughnessFallback, {"loot_pouch"}, 0);

    EXPECT_TRUE(log.hasError("assets/textures/icons/item_icon_atlas.png"));
    EXPECT_FALSE(set.itemAtlasTexture);
    EXPECT_EQ(set.itemAtlasBatch.batchEntity, 0u);

    set.drawIcon("raw_meat", 10.0f, 10.0f, 8.0f, 640, 480, false, 1.0f);
    set.drawIcon("loot_pouch", 10.0f, 10.0f, 8.0f, 640, 480, false, 1.0f);
    EXPECT_TRUE(set.itemAtlasBatch.vertices.empty());
    EXPECT_EQ(vendrel::test::quadCount(set.batches.at("loot_pouch").vertices), 1u);
    set.setAllIconsUiSortOrder(3); // no atlas layer to reach; must not touch entity 0
}

} // namespace
