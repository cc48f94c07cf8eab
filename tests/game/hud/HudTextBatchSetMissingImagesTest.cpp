// Its own executable: the texture loader caches decoded images per process by path, so the
// background images must never have been loaded by another test in this process.

#include "game/hud/HudTextBatchSet.h"

#include "tests/engine/systems/UiTextTestAtlas.h"
#include "tests/engine/systems/hud/HudTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using vendrel::ecs::MeshRenderer;
using vendrel::test::LogCapture;
using vendrel::test::writeSolidPng;
using namespace vendrel::systems;
using namespace vendrel::systems::hud;

constexpr uint32_t kW = 800;
constexpr uint32_t kH = 600;

std::string loaderLine(const char* path) { return std::string("Failed to load texture: ") + path + " ("; }

// A background that does not load is reported by the texture loader alone, once; the HUD adds no line
// of its own and its layers show the fallbacks.
TEST(HudTextBatchSetMissingImages, MissingBackgroundsShowTheFallbacksAndOnlyTheLoaderReportsThem)
{
    vendrel::test::ScopedWorkingDirectory cwd;
    vendrel::test::RecordingUiResources ui;
    const auto mesh = [&](const UITextSystem& layer) -> const MeshRenderer& {
        return ui.registry.getComponent<MeshRenderer>(layer.batchEntity);
    };

    {
        LogCapture log;
        HudTextBatchSet set;
        initHudTextBatchSet(set, ui.registry, &ui.device, vendrel::test::uiFontPath(), ui.normalFallback,
                            ui.roughnessFallback);
        for (const char* path :
             {kHudPanelGrainTexturePath, kHudTravelPatternTexturePath, kHudWorldMapChartTexturePath}) {
            EXPECT_EQ(log.count(loaderLine(path)), 1) << log.all();
        }
        EXPECT_EQ(log.count("HudTextBatchSet"), 0);
        EXPECT_FALSE(set.panelGrainTexture);
        EXPECT_FALSE(set.travelPatternTexture);
        EXPECT_FALSE(set.worldMapChartTexture);
        for (const UITextSystem* layer : {&set.hudLayer, &set.modalLayer, &set.bagTierLayer, &set.worldMapLayer}) {
            ASSERT_NE(layer->batchEntity, 0u);
            EXPECT_EQ(mesh(*layer).material->textures.at("normal"), ui.normalFallback);
            EXPECT_EQ(mesh(*layer).material->textures.at("roughness"), ui.roughnessFallback);
        }
        // The HUD still draws: a rectangle and two glyphs.
        set.hudLayer.drawRect(10.0f, 10.0f, 50.0f, 20.0f, {1.0f, 1.0f, 1.0f}, kW, kH);
        set.hudLayer.drawText("Hi", 10.0f, 60.0f, 20.0f, {1.0f, 1.0f, 1.0f}, kW, kH);
        set.endFrame(ui.registry, &ui.device);
        EXPECT_EQ(mesh(set.hudLayer).indexCount, 3u * 6u);
    }

    // Only the panel grain missing: only its slot falls back.
    writeSolidPng(kHudTravelPatternTexturePath, 2, 2, 20, 40, 60);
    writeSolidPng(kHudWorldMapChartTexturePath, 2, 2, 90, 90, 40);
    LogCapture log;
    HudTextBatchSet set;
    initHudTextBatchSet(set, ui.registry, &ui.device, vendrel::test::uiFontPath(), ui.normalFallback,
                        ui.roughnessFallback);
    EXPECT_EQ(log.count(loaderLine(kHudPanelGrainTexturePath)), 1);
    EXPECT_EQ(log.count("HudTextBatchSet"), 0);
    ASSERT_TRUE(set.travelPatternTexture);
    ASSERT_TRUE(set.worldMapChartTexture);
    EXPECT_EQ(mesh(set.modalLayer).material->textures.at("normal"), ui.normalFallback);
    EXPECT_EQ(mesh(set.modalLayer).material->textures.at("roughness"), set.travelPatternTexture);
    EXPECT_EQ(mesh(set.worldMapLayer).material->textures.at("roughness"), set.worldMapChartTexture);
}

} // namespace
