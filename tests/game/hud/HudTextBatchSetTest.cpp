/*
 * Tests that initHudTextBatchSet builds the HUD's ten layers and six icon sets, and that endFrame
 * uploads them and sortHudTierLayers reorders them. BatchSetFixture gives each test a scoped
 * working directory and recording UI resources. A test writes only the asset files it needs, then
 * calls build, which runs the init; the files must exist by then. It then inspects the
 * MeshRenderer on each layer's batch entity through mesh. Draws recorded on the layers or icons
 * only reach the device when endFrame runs, so upload counts are read from the recording device
 * around that call.
 */
#include "game/hud/HudTextBatchSet.h"

#include "engine/systems/hud/HudIconNames.h"
#include "tests/engine/systems/UiTextTestAtlas.h"
#include "tests/engine/systems/hud/HudTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using vendrel::ecs::MeshRenderer;
using vendrel::rhi::RecordingDevice;
using vendrel::rhi::Texture;
using vendrel::test::LogCapture;
using vendrel::test::writeSolidPng;
using namespace vendrel::systems;
using namespace vendrel::systems::hud;

// Screen size in pixels handed to every drawRect, drawText and drawIcon call below.
constexpr uint32_t kW = 800;
constexpr uint32_t kH = 600;

// Writes a one-triangle OBJ (three vertices, one face) so an icon model exists and loads. It
// creates the parent folders first because the asset tree need not exist yet.
void writeTriangleObj(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path);
    out << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
}

struct BatchSetFixture : ::testing::Test {
    // Writes 2x2 solid PNGs at the three background paths, so the panel grain, travel pattern and
    // world map chart load instead of leaving their slots on the fallbacks.
    void writeBackgrounds()
    {
        writeSolidPng(kHudPanelGrainTexturePath, 2, 2, 200, 180, 150);
        writeSolidPng(kHudTravelPatternTexturePath, 2, 2, 20, 40, 60);
        writeSolidPng(kHudWorldMapChartTexturePath, 2, 2, 90, 90, 40);
    }
    // Runs the init against the fixture's registry and recording device with both fallbacks. The
    // font defaults to the test UI font, and a bad path can be passed to make the bake fail.
    void build(HudTextBatchSet& set, const std::string& font = vendrel::test::uiFontPath())
    {
        initHudTextBatchSet(set, ui.registry, &ui.device, font, ui.normalFallback, ui.roughnessFallback);
    }
    // Returns a reference into the registry, so it reflects later endFrame uploads and sort
    // changes on that entity.
    const MeshRenderer& mesh(const UITextSystem& layer)
    {
        return ui.registry.getComponent<MeshRenderer>(layer.batchEntity);
    }

    // Declared before ui so the working directory exists before the resources are made. Members
    // are destroyed in reverse order, so it also outlives them when they are torn down.
    vendrel::test::ScopedWorkingDirectory cwd;
    vendrel::test::RecordingUiResources ui;
};

TEST_F(BatchSetFixture, TenLayersGetTheirPassSortOrderAndBackgroundSlots)
{
    writeBackgrounds();
    HudTextBatchSet set;
    build(set);
    ASSERT_TRUE(set.panelGrainTexture);
    ASSERT_TRUE(set.travelPatternTexture);
    ASSERT_TRUE(set.worldMapChartTexture);
    EXPECT_NE(set.atlas.find(0x1EC7u), nullptr) << "Vietnamese letters are baked";

    const std::shared_ptr<Texture>& fbN = ui.normalFallback;
    const std::shared_ptr<Texture>& fbR = ui.roughnessFallback;
    struct Case {
        const char* name;
        const UITextSystem& layer;
        bool text;
        int order;
        std::shared_ptr<Texture> normal;
        std::shared_ptr<Texture> roughness;
    };
    // Only worldText is a text layer, and its sort order is not checked. The hud, modal, world map
    // and three tier layers take the panel grain as normal. The world map takes the chart as
    // roughness and the others take the travel pattern. The remaining layers keep both fallbacks.
    const Case cases[] = {
        {"worldText", set.worldTextLayer, true, 0, fbN, fbR},
        {"hud", set.hudLayer, false, 0, set.panelGrainTexture, set.travelPatternTexture},
        {"minimap", set.minimapLayer, false, 1, fbN, fbR},
        {"hotbarBadge", set.hotbarBadgeLayer, false, 11, fbN, fbR},
        {"modal", set.modalLayer, false, 20, set.panelGrainTexture, set.travelPatternTexture},
        {"bagTier", set.bagTierLayer, false, 30, set.panelGrainTexture, set.travelPatternTexture},
        {"shopTier", set.shopTierLayer, false, 30, set.panelGrainTexture, set.travelPatternTexture},
        {"top", set.topLayer, false, 80, fbN, fbR},
        {"worldMap", set.worldMapLayer, false, 22, set.panelGrainTexture, set.worldMapChartTexture},
        {"characterTier", set.characterTierLayer, false, 30, set.panelGrainTexture, set.travelPatternTexture},
    };
    // The set proves the ten layers own ten distinct entities; any shared entity would make the
    // size below 10.
    std::set<uint32_t> entities;
    for (const Case& c : cases) {
        ASSERT_NE(c.layer.batchEntity, 0u) << c.name;
        entities.insert(c.layer.batchEntity);
        const MeshRenderer& m = mesh(c.layer);
        EXPECT_EQ(m.isText, c.text) << c.name;
        // isUi is always the opposite of isText here, so each layer is exactly one of the two
        // kinds.
        EXPECT_EQ(m.isUi, !c.text) << c.name;
        if (!c.text) {
            EXPECT_EQ(m.uiSortOrder, c.order) << c.name;
        }
        ASSERT_TRUE(m.material) << c.name;
        EXPECT_TRUE(m.material->textures.at("diffuse")) << c.name;
        EXPECT_EQ(m.material->textures.at("normal"), c.normal) << c.name;
        EXPECT_EQ(m.material->textures.at("roughness"), c.roughness) << c.name;
    }
    EXPECT_EQ(entities.size(), 10u);
    // Every layer and icon set shares the one glyph atlas texture.
    EXPECT_EQ(mesh(set.hudLayer).material->textures.at("diffuse"),
              mesh(set.worldTextLayer).material->textures.at("diffuse"));
}

// Only three icon PNGs exist: a HUD icon, an item icon and the first skill icon. The hud, modal
// and top sets load all three names. The three tier sets load only item icons, so each holds one
// batch.
TEST_F(BatchSetFixture, SixIconSetsLoadTheirNamesAtTheirSortOrders)
{
    writeSolidPng("assets/textures/icons/character.png", 2, 2, 1, 2, 3); // a HUD icon
    writeSolidPng("assets/textures/icons/item_book.png", 2, 2, 1, 2, 3); // an item icon
    writeSolidPng("assets/textures/icons/" + kSkillIconNames.front() + ".png", 2, 2, 1, 2, 3);
    HudTextBatchSet set;
    build(set);

    struct Case {
        const char* name;
        IconSpriteSet& icons;
        int order;
        bool allNames;
    };
    const Case cases[] = {
        {"hud", set.hudIcons, 10, true},          {"modal", set.modalIcons, 21, true},
        {"top", set.topIcons, 90, true},          {"bagTier", set.bagTierIcons, 30, false},
        {"shopTier", set.shopTierIcons, 30, false}, {"characterTier", set.characterTierIcons, 30, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.icons.registry, &ui.registry) << c.name;
        EXPECT_EQ(c.icons.device, &ui.device) << c.name;
        const size_t expected = c.allNames ? 3u : 1u;
        ASSERT_EQ(c.icons.batches.size(), expected) << c.name;
        EXPECT_EQ(c.icons.batches.count("item_book"), 1u) << c.name;
        EXPECT_EQ(c.icons.batches.count("character"), c.allNames ? 1u : 0u) << c.name;
        EXPECT_EQ(c.icons.batches.count(kSkillIconNames.front()), c.allNames ? 1u : 0u) << c.name;
        const MeshRenderer& m = mesh(c.icons.batches.at("item_book"));
        EXPECT_EQ(m.uiSortOrder, c.order) << c.name;
        // The icon batches use the same glyph atlas diffuse as the hud layer.
        EXPECT_EQ(m.material->textures.at("diffuse"), mesh(set.hudLayer).material->textures.at("diffuse"));
    }
}

// Only fire and chest have model files, so the renderer keeps two icons. The mission_book model it
// also looks for is missing and logs an error naming its path.
TEST_F(BatchSetFixture, IconMeshesThatLoadAreRegisteredWithTheIconRenderer)
{
    writeTriangleObj("assets/models/icons/fire.obj");
    writeTriangleObj("assets/models/icons/chest.obj");
    LogCapture log;
    HudTextBatchSet set;
    build(set);
    ASSERT_TRUE(set.iconRenderer);
    EXPECT_EQ(set.iconRenderer->icons.size(), 2u);
    EXPECT_TRUE(set.iconRenderer->getIconTexture("fire"));
    EXPECT_TRUE(set.iconRenderer->getIconTexture("chest"));
    EXPECT_FALSE(set.iconRenderer->getIconTexture("mission_book"));
    EXPECT_TRUE(log.hasError("assets/models/icons/mission_book.obj")) << log.all();

    // A second build replaces the renderer.
    const vendrel::renderer::IconRenderer* first = set.iconRenderer.get();
    // Building the same set again makes a new IconRenderer. It still holds two icons, so nothing
    // is carried over or doubled.
    build(set);
    EXPECT_NE(set.iconRenderer.get(), first);
    EXPECT_EQ(set.iconRenderer->icons.size(), 2u);
}

// With a font path that does not exist, the atlas stays 0 wide and every layer still gets a batch
// entity, but with a null diffuse. drawText then emits no vertices.
TEST_F(BatchSetFixture, FailedFontBakeLeavesLayersWithoutGlyphsButAlive)
{
    writeBackgrounds();
    LogCapture log;
    HudTextBatchSet set;
    const std::string missing = (cwd.root / "no-such-font.ttf").string();
    build(set, missing);
    EXPECT_TRUE(log.hasError("UITextSystem: failed to bake " + missing));
    EXPECT_EQ(set.atlas.bakedData().width, 0u);
    for (const UITextSystem* layer : {&set.worldTextLayer, &set.hudLayer, &set.topLayer}) {
        ASSERT_NE(layer->batchEntity, 0u);
        EXPECT_FALSE(mesh(*layer).material->textures.at("diffuse"));
    }
    set.hudLayer.drawText("Hi", 10.0f, 60.0f, 20.0f, {1.0f, 1.0f, 1.0f}, kW, kH);
    EXPECT_TRUE(set.hudLayer.vertices.empty());
}

// Three buffers get geometry: two layers and the bag tier's item_book batch. endFrame therefore
// issues exactly three updateBuffer calls, and each rectangle or icon is one quad of six indices.
TEST_F(BatchSetFixture, EndFrameUploadsLayersAndIconsAndAnEmptyFrameDrawsNothing)
{
    writeSolidPng("assets/textures/icons/item_book.png", 2, 2, 1, 2, 3);
    HudTextBatchSet set;
    build(set);
    set.topLayer.drawRect(0.0f, 0.0f, 10.0f, 10.0f, {1.0f, 0.0f, 0.0f}, kW, kH);
    set.worldTextLayer.drawRect(0.0f, 0.0f, 10.0f, 10.0f, {1.0f, 0.0f, 0.0f}, kW, kH);
    set.bagTierIcons.drawIcon("item_book", 20.0f, 20.0f, 16.0f, kW, kH, false, 1.0f);
    const size_t uploadsBefore = ui.device.callsStartingWith("updateBuffer").size();
    set.endFrame(ui.registry, &ui.device);
    EXPECT_EQ(ui.device.callsStartingWith("updateBuffer").size() - uploadsBefore, 3u);
    EXPECT_EQ(mesh(set.topLayer).indexCount, 6u);
    EXPECT_EQ(mesh(set.worldTextLayer).indexCount, 6u);
    EXPECT_EQ(mesh(set.bagTierIcons.batches.at("item_book")).indexCount, 6u);

    // Next frame: everything emptied and nothing drawn.
    for (UITextSystem* layer : {&set.topLayer, &set.worldTextLayer, &set.bagTierIcons.batches.at("item_book")}) {
        // With every vertex list empty, the second endFrame uploads nothing but still zeroes each
        // index count, so the first frame's geometry is not drawn again.
        layer->vertices.clear();
    }
    const size_t uploadsAfterFirst = ui.device.callsStartingWith("updateBuffer").size();
    set.endFrame(ui.registry, &ui.device);
    EXPECT_EQ(ui.device.callsStartingWith("updateBuffer").size(), uploadsAfterFirst);
    for (const UITextSystem* layer : {&set.worldTextLayer, &set.hudLayer, &set.minimapLayer, &set.hotbarBadgeLayer,
                                      &set.modalLayer, &set.bagTierLayer, &set.shopTierLayer, &set.topLayer,
                                      &set.worldMapLayer, &set.characterTierLayer}) {
        EXPECT_EQ(mesh(*layer).indexCount, 0u);
    }
    EXPECT_EQ(mesh(set.bagTierIcons.batches.at("item_book")).indexCount, 0u);
}

TEST_F(BatchSetFixture, EndFrameBeforeInitDoesNothing)
{
    HudTextBatchSet set;
    // Without an init, endFrame makes no buffer upload at all.
    set.endFrame(ui.registry, &ui.device);
    EXPECT_TRUE(ui.device.callsStartingWith("updateBuffer").empty());
}

TEST_F(BatchSetFixture, TiersFollowTheOpenModalOrder)
{
    writeSolidPng("assets/textures/icons/item_book.png", 2, 2, 1, 2, 3);
    HudTextBatchSet set;
    build(set);
    struct Case {
        std::vector<int> order;
        int bag, shop, character;             // layer orders the entities hold afterwards
        int bagIcons, shopIcons, characterIcons; // icons: one above their layer once sorted, 30 before
    };
    // Cases run in sequence: a tier left out of the list keeps its earlier order.
    const Case cases[] = {
        {{15, 16}, 40, 30, 30, 41, 30, 31},
        {{0, 16}, 40, 30, 30, 41, 30, 31},
        {{18, 3, 15, 16}, 60, 30, 50, 61, 31, 51},
        {{}, 60, 30, 50, 61, 31, 51},
        {{16, 15}, 30, 30, 40, 31, 31, 41},
    };
    for (const Case& c : cases) {
        // The cases share one set. A tier left out of the list keeps on its entity the order an
        // earlier case gave it, while the returned record for that tier reads 30, as the
        // empty-list case checks.
        const HudModalTiers records = sortHudTierLayers(set, ui.registry, c.order);
        // Each tier layer is paired with its icon set so that both sort orders are checked in one
        // loop.
        const std::pair<const UITextSystem*, IconSpriteSet*> tiers[] = {{&set.bagTierLayer, &set.bagTierIcons},
                                                                        {&set.shopTierLayer, &set.shopTierIcons},
                                                                        {&set.characterTierLayer,
                                                                         &set.characterTierIcons}};
        const int expected[] = {c.bag, c.shop, c.character};
        const int expectedIcons[] = {c.bagIcons, c.shopIcons, c.characterIcons};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(mesh(*tiers[i].first).uiSortOrder, expected[i]) << i;
            EXPECT_EQ(mesh(tiers[i].second->batches.at("item_book")).uiSortOrder, expectedIcons[i]) << i;
        }
        if (c.order.empty()) {
            EXPECT_EQ(records.bag.layerOrder, 30u) << "this frame's record of an unlisted tier";
        }
    }
    // The other layers keep their orders.
    EXPECT_EQ(mesh(set.modalLayer).uiSortOrder, 20);
    EXPECT_EQ(mesh(set.worldMapLayer).uiSortOrder, 22);
}

} // namespace
