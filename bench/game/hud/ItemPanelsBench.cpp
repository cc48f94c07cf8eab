// One HUD frame of the item panels: the bag with all 60 slots filled (second page open), the character
// sheet with its ten equipment slots, and the item tooltip open over a bag slot, against a baseline that
// appends the same quads from a prepared list, so the ratio is the cost of laying the panels out,
// measuring and wrapping their texts and handling the pointer.
// Run with VENDREL_ASSETS_DIR pointing at the build's assets folder.

#include "engine/ecs/Components.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "engine/systems/UITextSystem.h"
#include "game/hud/CharacterSheetPanel.h"
#include "engine/systems/hud/IconSpriteSet.h"
#include "game/hud/MmoBagPanel.h"
#include "game/i18n/I18n.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vendrel::systems;
using namespace vendrel::systems::hud;

constexpr uint32_t kW = 1920;
constexpr uint32_t kH = 1080;

// Builds a fully filled item so slots and tooltips have every text to measure and wrap; quantity
// is 12 at indices divisible by 3 (0, 3, 6...) and 1 otherwise, rarity cycles 0 to 4 and level 0
// to 3.
vendrel::systems::hud::MockMmoItem benchItem(int i)
{
    MockMmoItem item;
    item.name = "Jade Bow " + std::to_string(i);
    item.typeLabel = "Bow";
    item.iconName = "equip_bow_gold";
    item.quantity = i % 3 == 0 ? 12 : 1;
    item.rarity = i % 5;
    item.level = i % 4;
    item.weight = 3;
    item.durability = 5;
    item.maxDurability = 20;
    item.requiredLevel = 10;
    item.description = "A bow carved from river jade, strung with silk that sings when drawn.";
    item.loreText = "Made in the old town by a master who never signed his work.";
    item.statLines = {"Attack +12", "Accuracy +40", "Critical Rate +3"};
    item.setName = "River Set";
    item.setPieceLines = {"River Cape", "River Hat"};
    item.setBonusLines = {"2 pieces: Attack +5%"};
    return item;
}

// Holds one UI scene shared by both benchmarks through panels(); its constructor runs on first
// use, before either timed loop.
struct Panels {
    Panels()
    {
        registry.registerComponent<vendrel::ecs::MeshRenderer>();
        const char* assets = std::getenv("VENDREL_ASSETS_DIR");
        // Without VENDREL_ASSETS_DIR the font path falls back to assets/ relative to the working
        // directory.
        const std::string font = std::string(assets != nullptr ? assets : "assets") + "/fonts/NotoSans-Regular.ttf";
        std::vector<uint32_t> cps;
        // Codepoints 32 to 126, the printable ASCII range, cover every text set below.
        for (uint32_t c = 32; c <= 126; ++c) {
            cps.push_back(c);
        }
        atlas.bake(font, cps, 120.0f);
        // This single 4x4 texture is passed for all three texture arguments of every layer.
        texture.reset(device.createTexture(4, 4, vendrel::rhi::Format::RGBA8, vendrel::rhi::TextureUsage::Sampled, 1));
        for (UITextSystem* layer : {&bag, &sheet, &top}) {
            layer->initWithSharedAtlas(registry, &device, atlas, texture, texture, texture, nullptr, false, nullptr, 30);
            // Room for 2048 quads of four vertices each, reserved so the timed frames append
            // without reallocating while they stay under that size.
            layer->vertices.reserve(2048 * 4);
        }
        // Every bag and equipment slot is filled, so the panels draw their fullest layout.
        for (size_t i = 0; i < state.bagItems.size(); ++i) {
            state.bagItems[i] = benchItem(static_cast<int>(i));
        }
        for (size_t i = 0; i < state.equipmentSlots.size(); ++i) {
            state.equipmentSlots[i] = benchItem(static_cast<int>(i));
        }
        for (size_t i = 0; i < state.equipmentSlotsExtra.size(); ++i) {
            state.equipmentSlotsExtra[i] = benchItem(static_cast<int>(i));
        }
        state.bagOpen = 1;
        state.bagSecondPageOpen = 1;
        state.characterSheetOpen = 1;
        // Over bag slot 7 of the first page.
        const ModalGeometry g = mmoBagPanelGeometry(state, kW, kH);
        // Offsets of 18 and 116 scaled units, two steps of 69 across and one down, then 20 more on
        // each axis; at scale 1 the pointer sits at (g.x + 176, g.y + 205).
        input.mouseX = g.x + 18.0f * g.scale + 69.0f * g.scale * 2.0f + 20.0f * g.scale;
        input.mouseY = g.y + 116.0f * g.scale + 69.0f * g.scale + 20.0f * g.scale;
    }

    void frame()
    {
        // Drawing appends, so the layers and the button list are emptied first; without this each
        // iteration would lay out on top of the last and the vertex lists would keep growing.
        bag.vertices.clear();
        sheet.vertices.clear();
        top.vertices.clear();
        state.uiButtons.clear();
        drawDesktopCharacterSheetPanel(sheet, state, kW, kH, input, nullptr, icons, top, icons);
        drawMmoBagPanel(bag, state, kW, kH, input, nullptr, icons, top, icons, 31);
    }

    vendrel::rhi::RecordingDevice device;
    vendrel::ecs::Registry registry;
    vendrel::core::FontAtlas atlas;
    std::shared_ptr<vendrel::rhi::Texture> texture;
    UITextSystem bag;
    UITextSystem sheet;
    UITextSystem top;
    IconSpriteSet icons;
    vendrel::quoravel::GameplayState state;
    vendrel::platform::InputState input;
};

Panels& panels()
{
    static Panels p;
    return p;
}

void BM_ItemPanelsFrame(benchmark::State& s)
{
    Panels& p = panels();
    for (auto _ : s) {
        p.frame();
        benchmark::DoNotOptimize(p.bag.vertices.data());
        benchmark::DoNotOptimize(p.top.vertices.data());
    }
    // Counts the last frame's vertices across the three layers, four per quad.
    s.counters["quads"] =
        static_cast<double>((p.bag.vertices.size() + p.sheet.vertices.size() + p.top.vertices.size()) / 4);
}
BENCHMARK(BM_ItemPanelsFrame);

// The same quads, appended from lists prepared by one real frame.
void BM_BaselineAppendPreparedQuads(benchmark::State& s)
{
    Panels& p = panels();
    // One real frame fills the lists that are copied; the loop only clears and re-appends them,
    // keeping the layers' capacity, so the gap to BM_ItemPanelsFrame is the layout, text and
    // pointer work.
    p.frame();
    const std::vector<vendrel::core::Vertex> bag = p.bag.vertices;
    const std::vector<vendrel::core::Vertex> sheet = p.sheet.vertices;
    const std::vector<vendrel::core::Vertex> top = p.top.vertices;
    for (auto _ : s) {
        p.bag.vertices.clear();
        p.sheet.vertices.clear();
        p.top.vertices.clear();
        p.bag.vertices.insert(p.bag.vertices.end(), bag.begin(), bag.end());
        p.sheet.vertices.insert(p.sheet.vertices.end(), sheet.begin(), sheet.end());
        p.top.vertices.insert(p.top.vertices.end(), top.begin(), top.end());
        benchmark::DoNotOptimize(p.bag.vertices.data());
        benchmark::DoNotOptimize(p.top.vertices.data());
    }
    s.counters["quads"] = static_cast<double>((bag.size() + sheet.size() + top.size()) / 4);
}
BENCHMARK(BM_BaselineAppendPreparedQuads);

} // namespace
