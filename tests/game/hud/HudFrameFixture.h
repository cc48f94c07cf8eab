#pragma once

// The HUD frame tests' fixture: a HudSystem whose ten layers and six icon sets live on a recording
// device, a bare renderer and environment, and a gameplay state; frame() runs one HUD frame the way the
// playing frame does and then records the left button for the next frame's click edge.

#include "game/hud/HudSystem.h"

#include "engine/platform/RecordingWindow.h"
#include "game/combat/QuestInterfaces.h"
#include "game/state/RegisterGameplayComponents.h"
#include "tests/engine/systems/UiTextTestAtlas.h"
#include "tests/engine/systems/hud/HudTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vendrel::test {

using namespace vendrel::systems;
using namespace vendrel::systems::hud;

constexpr uint32_t kW = 1280;
constexpr uint32_t kH = 720;

inline std::vector<UITextSystem*> allLayers(HudTextBatchSet& set)
{
    return {&set.worldTextLayer, &set.hudLayer,     &set.minimapLayer,  &set.hotbarBadgeLayer, &set.modalLayer,
            &set.bagTierLayer,   &set.shopTierLayer, &set.topLayer,     &set.worldMapLayer,    &set.characterTierLayer};
}

struct HudFrameFixture : ::testing::Test {
    HudFrameFixture() : renderer(&ui.device, std::string())
    {
        quoravel::registerGameplayComponents(ui.registry);
        test::writeSolidPng("assets/textures/icons/item_book.png", 2, 2, 1, 2, 3);
        HudTextBatchSet& set = hud.batchSet;
        for (UITextSystem* layer : allLayers(set)) {
            layer->initWithSharedAtlas(ui.registry, &ui.device, test::uiTestAtlas(), ui.glyphTexture,
                                       ui.normalFallback, ui.roughnessFallback, nullptr, false, nullptr,
                                       kTierBaseSortOrder);
        }
        for (IconSpriteSet* icons : {&set.hudIcons, &set.modalIcons, &set.topIcons, &set.bagTierIcons,
                                     &set.shopTierIcons, &set.characterTierIcons}) {
            icons->init(ui.registry, &ui.device, test::uiTestAtlas(), ui.glyphTexture, ui.normalFallback,
                        ui.roughnessFallback, {"item_book"}, kTierBaseSortOrder);
        }
        input.mouseX = 640.0f;
        input.mouseY = 360.0f;
    }

    void frame(uint32_t w = kW, uint32_t h = kH)
    {
        hud.update(ui.registry, &ui.device, w, h, environment.state, environment, state, state.playerEntity, camera,
                   input, &window, renderer, quests, elapsed);
        state.previousMouseLeftDown = input.mouseLeftDown ? 1 : 0;
        state.previousMouseRightDown = input.mouseRightDown ? 1 : 0;
    }

    int sortOrder(const UITextSystem& layer)
    {
        return ui.registry.getComponent<ecs::MeshRenderer>(layer.batchEntity).uiSortOrder;
    }
    int sortOrder(const IconSpriteSet& icons)
    {
        return ui.registry.getComponent<ecs::MeshRenderer>(icons.batches.at("item_book").batchEntity).uiSortOrder;
    }

    test::ScopedWorkingDirectory cwd;
    test::RecordingUiResources ui;
    renderer::ForwardRenderer renderer;
    EnvironmentSystem environment;
    quoravel::quests::QuestPresentationSystem quests;
    quoravel::GameplayState state;
    platform::InputState input;
    platform::RecordingWindow window;
    float elapsed = 1.0f;
    uint32_t camera = 0;
    HudSystem hud;
};


} // namespace vendrel::test

namespace vendrel::test {

// Pixel rectangle and alpha of quad `index` of a layer on a kW x kH screen.
struct QuadBox {
    float x, y, w, h, alpha;
};

inline QuadBox quadBox(const std::vector<core::Vertex>& vertices, size_t index, uint32_t w = kW, uint32_t h = kH)
{
    const core::Vertex& topLeft = vertices.at(index * 4);
    const core::Vertex& bottomRight = vertices.at(index * 4 + 2);
    const float x0 = pixelX(topLeft, static_cast<float>(w));
    const float y0 = pixelY(topLeft, static_cast<float>(h));
    return QuadBox{x0, y0, pixelX(bottomRight, static_cast<float>(w)) - x0,
                   pixelY(bottomRight, static_cast<float>(h)) - y0, 1.0f - topLeft.position.z};
}

} // namespace vendrel::test
