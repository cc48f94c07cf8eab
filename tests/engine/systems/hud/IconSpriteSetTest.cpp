/*
 * Tests IconSpriteSet in a temporary working directory filled with small solid PNGs, using
 * recording UI resources, and also checks the atlas cell-name map and the HUD icon name lists.
 * Each fixture writes its images before init runs, because init is the step that loads them. Init
 * makes one UI mesh layer per loaded image plus one for the item atlas, and drawIcon appends a
 * quad to the matching layer's vertices. The tests cover the choice between an icon's own image
 * and its atlas cell, the cell UV corners, the draws that add nothing, sort order, per-set
 * textures against a per-device atlas, and repeated names.
 */
#include "engine/systems/hud/IconSpriteSet.h"

#include "engine/systems/hud/HudIconNames.h"
#include "engine/systems/hud/ItemIconAtlas.h"
#include "tests/engine/systems/hud/HudTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using vendrel::core::Vertex;
using vendrel::ecs::MeshRenderer;
using vendrel::test::LogCapture;
using vendrel::test::quadCount;
using vendrel::test::writeSolidPng;
using namespace vendrel::systems;
using namespace vendrel::systems::hud;

// Screen size passed to drawIcon; the pixelX and pixelY helpers convert vertex positions back to
// pixels using the same size.
constexpr uint32_t kW = 800;
constexpr uint32_t kH = 600;

// Icons "fire" and "chest" have images; "guild" and "equip_bow_blue" do not (the latter is an atlas
// cell); "equip_sword_gold" has an image of its own besides its atlas cell.
struct IconSetFixture : ::testing::Test {
    // The cwd member is constructed before this body runs, so these files land in the temporary
    // directory that init later reads from.
    IconSetFixture()
    {
        writeSolidPng("assets/textures/icons/fire.png", 2, 2, 255, 0, 0);
        writeSolidPng("assets/textures/icons/chest.png", 2, 2, 0, 255, 0);
        writeSolidPng("assets/textures/icons/equip_sword_gold.png", 2, 2, 0, 0, 255);
        // The atlas cases below step u by 0.125 and v by 0.2, which gives eight columns by five
        // rows, the 40 cells of the map.
        writeSolidPng(kItemIconAtlasPath, 16, 10, 9, 9, 9);
    }

    // Wraps IconSpriteSet::init with the fixture's device, an empty FontAtlas and the fallback
    // textures; order becomes the UI sort order of every layer the set creates.
    void init(IconSpriteSet& set, const std::vector<std::string>& names, int order = 4)
    {
        set.init(ui.registry, &ui.device, vendrel::core::FontAtlas{}, ui.glyphTexture, ui.normalFallback,
                 ui.roughnessFallback, names, order);
    }

    // Declared before ui, so ui and its entities are destroyed before the working directory is
    // restored.
    vendrel::test::ScopedWorkingDirectory cwd;
    vendrel::test::RecordingUiResources ui;
};

TEST(ItemIconAtlas, CellNamesMapToTheirIndices)
{
    const auto& map = itemIconAtlasCellIndexByName();
    // The loop checks that each listed name maps to its own position, so no two names share an
    // index and none is overwritten.
    ASSERT_EQ(map.size(), 40u);
    for (uint32_t i = 0; i < kItemIconAtlasCellCount; ++i) {
        EXPECT_EQ(map.at(std::string(kItemIconAtlasCellNames[i])), i);
    }
    EXPECT_EQ(map.at("equip_sword_gold"), 26u);
    EXPECT_EQ(map.at("loot_pouch"), 30u);
    EXPECT_EQ(map.at("raw_meat"), 39u);
    // Names that only have their own sprite, such as fire, have no cell.
    EXPECT_EQ(map.count("fire"), 0u);
}

TEST(ItemIconAtlas, IconNameListsAreJoinedInOrder)
{
    EXPECT_EQ(kHudIconNamesWithObjMesh.size(), 5u);
    EXPECT_EQ(kHudIconNamesSpriteOnly.size(), 17u);
    // 5 mesh icons plus 17 sprite-only icons make 22, mesh icons first, so index 5 is the first
    // sprite-only name.
    ASSERT_EQ(kHudIconNames.size(), 22u);
    EXPECT_EQ(kHudIconNames.front(), "mission_book");
    EXPECT_EQ(kHudIconNames[5], "character");
    EXPECT_EQ(kHudIconNames.back(), "menu_settings");
    EXPECT_EQ(kItemIconNames.size(), 19u);
    EXPECT_EQ(kSkillIconNames.size(), 13u);
    EXPECT_EQ(concatenateIconNameLists({"a"}, {"b", "c"}), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(IconSetFixture, LoadedImagesGetOneUiLayerEachAndMissingOnesAreLoggedAndLeftOut)
{
    LogCapture log;
    IconSpriteSet set;
    // Sort order 6 is given here and checked on each layer below.
    init(set, {"fire", "guild", "chest"}, 6);

    // The missing image is only logged; guild gets no texture and no layer, so the two counts
    // below are 2, not 3.
    EXPECT_TRUE(log.hasError("assets/textures/icons/guild.png"));
    EXPECT_EQ(set.textures.size(), 2u);
    ASSERT_EQ(set.batches.size(), 2u);
    EXPECT_EQ(set.batches.count("guild"), 0u);
    for (const char* name : {"fire", "chest"}) {
        const UITextSystem& layer = set.batches.at(name);
        ASSERT_NE(layer.batchEntity, 0u) << name;
        const MeshRenderer& mesh = ui.registry.getComponent<MeshRenderer>(layer.batchEntity);
        EXPECT_TRUE(mesh.isUi);
        EXPECT_FALSE(mesh.isText);
        EXPECT_EQ(mesh.uiSortOrder, 6);
        // The icon texture is bound under the roughness slot, and the shared glyph texture fills
        // the diffuse slot.
        EXPECT_EQ(mesh.material->textures.at("roughness"), set.textures.at(name)) << name;
        EXPECT_EQ(mesh.material->textures.at("diffuse"), ui.glyphTexture);
    }
    // The atlas is loaded even though none of the requested names is an atlas cell.
    ASSERT_TRUE(set.itemAtlasTexture);
    EXPECT_NE(set.itemAtlasBatch.batchEntity, 0u);
}

TEST_F(IconSetFixture, OwnImageDrawsWholeTextureCentredOnThePoint)
{
    IconSpriteSet set;
    init(set, {"fire"});
    // A 40 pixel icon centred at (100, 50) spans 80 to 120 in x and 30 to 70 in y; with a last
    // argument of 0.75 the depth checked below is 0.25.
    set.drawIcon("fire", 100.0f, 50.0f, 40.0f, kW, kH, false, 0.75f);

    const std::vector<Vertex>& v = set.batches.at("fire").vertices;
    ASSERT_EQ(quadCount(v), 1u);
    EXPECT_TRUE(set.itemAtlasBatch.vertices.empty());
    EXPECT_FLOAT_EQ(vendrel::test::pixelX(v[0], kW), 80.0f);
    EXPECT_FLOAT_EQ(vendrel::test::pixelY(v[0], kH), 30.0f);
    EXPECT_FLOAT_EQ(vendrel::test::pixelX(v[2], kW), 120.0f);
    EXPECT_FLOAT_EQ(vendrel::test::pixelY(v[2], kH), 70.0f);
    EXPECT_FLOAT_EQ(v[0].position.z, 0.25f);
    EXPECT_FLOAT_EQ(v[0].color.x, 1.0f);
    // Flipped: the top corners sample v = 1.
    EXPECT_FLOAT_EQ(v[0].normal.x, 0.0f);
    EXPECT_FLOAT_EQ(v[0].normal.y, 1.0f);
    EXPECT_FLOAT_EQ(v[2].normal.x, 1.0f);
    EXPECT_FLOAT_EQ(v[2].normal.y, 0.0f);
}

struct AtlasCellCase {
    const char* name;
    float u0, u1, vTop, vBottom;
};

TEST_F(IconSetFixture, AtlasCellsDrawTheirRegionWithTheTopRowAtTheTop)
{
    // Cell index i sits in column i % 8 and row i / 8, so u0 = column / 8 and vTop = 1 - row / 5.
    // For example, equip_sword_gold is index 26, which is column 2 and row 3, giving u0 = 0.25 and
    // vTop = 0.4.
    const AtlasCellCase cases[] = {
        {"equip_bow_blue", 0.0f, 0.125f, 1.0f, 0.8f},
        {"equip_sword_white", 0.625f, 0.75f, 0.4f, 0.2f},
        {"raw_meat", 0.875f, 1.0f, 0.2f, 0.0f},
        {"res_leaf", 0.0f, 0.125f, 0.2f, 0.0f},
    };
    IconSpriteSet set;
    init(set, {"fire"});
    for (const AtlasCellCase& c : cases) {
        // drawIcon appends, so clearing makes each case check only its own quad.
        set.itemAtlasBatch.vertices.clear();
        set.drawIcon(c.name, 10.0f, 10.0f, 8.0f, kW, kH, true, 1.0f);
        const std::vector<Vertex>& v = set.itemAtlasBatch.vertices;
        ASSERT_EQ(quadCount(v), 1u) << c.name;
        // Corners: top-left, top-right, bottom-right, bottom-left.
        EXPECT_FLOAT_EQ(v[0].normal.x, c.u0) << c.name;
        EXPECT_FLOAT_EQ(v[1].normal.x, c.u1) << c.name;
        EXPECT_FLOAT_EQ(v[0].normal.y, c.vTop) << c.name;
        EXPECT_FLOAT_EQ(v[1].normal.y, c.vTop) << c.name;
        // The bottom v is built from steps of 0.2, which need not be exact in float, so a
        // tolerance is used here.
        EXPECT_NEAR(v[2].normal.y, c.vBottom, 1e-6f) << c.name;
        EXPECT_NEAR(v[3].normal.y, c.vBottom, 1e-6f) << c.name;
    }
}

TEST_F(IconSetFixture, AtlasCellWithOwnImageUsesTheImageWhenLoadedAndTheCellOtherwise)
{
    IconSpriteSet withImage;
    // When the name was loaded as an image, that image's layer wins over its atlas cell.
    init(withImage, {"equip_sword_gold"});
    withImage.drawIcon("equip_sword_gold", 10.0f, 10.0f, 8.0f, kW, kH, false, 1.0f);
    EXPECT_EQ(quadCount(withImage.batches.at("equip_sword_gold").vertices), 1u);
    EXPECT_TRUE(withImage.itemAtlasBatch.vertices.empty());

    IconSpriteSet cellOnly;
    // With no images requested, the same name falls back to cell 26 of the atlas.
    init(cellOnly, {});
    cellOnly.drawIcon("equip_sword_gold", 10.0f, 10.0f, 8.0f, kW, kH, false, 1.0f);
    const std::vector<Vertex>& v = cellOnly.itemAtlasBatch.vertices;
    ASSERT_EQ(quadCount(v), 1u);
    EXPECT_FLOAT_EQ(v[0].normal.x, 0.25f);
    EXPECT_FLOAT_EQ(v[1].normal.x, 0.375f);
    EXPECT_FLOAT_EQ(v[0].normal.y, 0.4f);
    EXPECT_NEAR(v[3].normal.y, 0.2f, 1e-6f);
}

// Four draws that append nothing: a name whose image failed, an unknown name, a zero screen width,
// and an atlas cell with a zero screen height.
TEST_F(IconSetFixture, UnknownNamesZeroScreensAndMissingImagesAppendNothing)
{
    LogCapture log;
    IconSpriteSet set;
    init(set, {"fire", "guild"});
    set.drawIcon("guild", 10.0f, 10.0f, 8.0f, kW, kH, false, 1.0f);
    set.drawIcon("no_such_icon", 10.0f, 10.0f, 8.0f, kW, kH, false, 1.0f);
    set.drawIcon("fire", 10.0f, 10.0f, 8.0f, 0, kH, false, 1.0f);
    set.drawIcon("raw_meat", 10.0f, 10.0f, 8.0f, kW, 0, false, 1.0f);
    EXPECT_TRUE(set.batches.at("fire").vertices.empty());
    EXPECT_TRUE(set.itemAtlasBatch.vertices.empty());
}

// Every set makes its own sprite textures (the image is decoded once, uploaded per set); only the item
// atlas is shared between the sets of one device.
TEST_F(IconSetFixture, EachSetLoadsItsOwnSpritesAndSharesTheAtlas)
{
    LogCapture log;
    // Counts load log lines for fire; two sets should give two loads, one upload per set.
    const auto fireLoads = [&log] { return log.count("Loaded texture: assets/textures/icons/fire.png"); };
    IconSpriteSet first;
    IconSpriteSet second;
    init(first, {"fire", "chest"});
    init(second, {"chest", "fire"});
    ASSERT_TRUE(first.itemAtlasTexture);
    EXPECT_EQ(first.itemAtlasTexture, second.itemAtlasTexture);
    // The shared atlas is looked up by device pointer, so both sets on ui.device get the same
    // texture.
    EXPECT_EQ(sharedItemIconAtlasTexture(&ui.device), first.itemAtlasTexture);
    for (const char* name : {"fire", "chest"}) {
        ASSERT_TRUE(first.textures.at(name)) << name;
        ASSERT_TRUE(second.textures.at(name)) << name;
        EXPECT_NE(first.textures.at(name), second.textures.at(name)) << name;
        EXPECT_NE(first.batches.at(name).batchEntity, second.batches.at(name).batchEntity) << name;
        EXPECT_EQ(ui.registry.getComponent<MeshRenderer>(second.batches.at(name).batchEntity)
                      .material->textures.at("roughness"),
                  second.textures.at(name))
            << name;
    }
    EXPECT_EQ(fireLoads(), 2);

    // Another device never receives this device's atlas.
    vendrel::rhi::RecordingDevice other;
    // A different device gets its own non-null atlas texture rather than the first device's.
    const std::shared_ptr<vendrel::rhi::Texture> foreign = sharedItemIconAtlasTexture(&other);
    ASSERT_TRUE(foreign);
    EXPECT_NE(foreign, first.itemAtlasTexture);
}

TEST_F(IconSetFixture, SortOrderReachesEveryLayerAndNothingHappensBeforeInit)
{
    IconSpriteSet never;
    // Before init there are no layers, so neither call may touch the registry or add vertices.
    never.setAllIconsUiSortOrder(9);
    never.drawIcon("raw_meat", 10.0f, 10.0f, 8.0f, kW, kH, false, 1.0f);
    EXPECT_TRUE(never.itemAtlasBatch.vertices.empty());

    IconSpriteSet set;
    init(set, {"fire", "chest"}, 2);
    set.setAllIconsUiSortOrder(11);
    for (const char* name : {"fire", "chest"}) {
        EXPECT_EQ(ui.registry.getComponent<MeshRenderer>(set.batches.at(name).batchEntity).uiSortOrder, 11);
    }
    // The atlas layer is reached too, not just the per-icon layers.
    EXPECT_EQ(ui.registry.getComponent<MeshRenderer>(set.itemAtlasBatch.batchEntity).uiSortOrder, 11);
}

// A repeated name loads its image again: the later texture takes the name's entry, while the name keeps
// the one layer made for its first texture.
TEST_F(IconSetFixture, RepeatedNameKeepsItsFirstLayerAndTheLaterTexture)
{
    IconSpriteSet set;
    // Counting alive entities before init isolates the entities that init itself creates.
    const size_t entitiesBefore = ui.registry.aliveCount;
    init(set, {"fire", "chest", "fire"});
    EXPECT_EQ(set.batches.size(), 2u);
    EXPECT_EQ(set.textures.size(), 2u);
    // One layer per icon, one for the atlas.
    EXPECT_EQ(ui.registry.aliveCount - entitiesBefore, 3u);

    const MeshRenderer& fire = ui.registry.getComponent<MeshRenderer>(set.batches.at("fire").batchEntity);
    // The layer's material keeps the texture that was bound when the layer was made for the first
    // fire.
    const std::shared_ptr<vendrel::rhi::Texture> layerTexture = fire.material->textures.at("roughness");
    ASSERT_TRUE(layerTexture);
    ASSERT_TRUE(set.textures.at("fire"));
    EXPECT_NE(set.textures.at("fire"), layerTexture) << "the entry still holds the first texture";
    EXPECT_NE(set.textures.at("fire"), set.textures.at("chest"));
    const MeshRenderer& chest = ui.registry.getComponent<MeshRenderer>(set.batches.at("chest").batchEntity);
    // Chest is loaded once, so its entry and its layer's texture agree.
    EXPECT_EQ(chest.material->textures.at("roughness"), set.textures.at("chest"));
}

} // namespace
