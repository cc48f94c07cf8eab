#pragma once

// A town rendered on the real Vulkan device (lavapipe under the suite's own Xvfb) by the forward renderer
// on the built assets' shaders, the way a playing frame renders it.

#include "engine/core/AssetManager.h"
#include "engine/ecs/Registry.h"
#include "engine/renderer/ForwardRenderer.h"
#include "game/render/GameRenderResources.h"
#include "game/state/RegisterGameplayComponents.h"
#include "tests/engine/rhi/support/RealDeviceSuite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

namespace vendrel::quoravel::test {

template <uint32_t Width, uint32_t Height>
class TownRenderSuite : public vendrel::test::RealDeviceSuite<Width, Height> {
protected:
    void SetUp() override
    {
        ASSERT_NE(this->device, nullptr) << "no X display or no Vulkan device";
        const char* assets = std::getenv("VENDREL_ASSETS_DIR");
        ASSERT_NE(assets, nullptr);
        assetsDir = assets;
        renderer = std::make_unique<renderer::ForwardRenderer>(this->device, assetsDir + "/shaders");
        renderer->init();
    }

    void TearDown() override
    {
        if (renderer == nullptr || registry == nullptr) {
            return;
        }
        for (int i = 0; i < 3; ++i) {
            frame(); // let the device retire what the renderer's objects used
        }
        renderer.reset();
    }

    // Renders and presents one frame of `registry`.
    virtual void frame() = 0;

    // A new, empty scene registry and the game's default resources over `assets`.
    GameContext newScene(core::AssetManager& assets, GameRenderResources& resources)
    {
        registry = std::make_unique<ecs::Registry>();
        registerGameplayComponents(*registry);
        resources.createDefaultTextures(this->device, &assets);
        resources.createProceduralMaterials(this->device);
        return resources.makeGameContext(*registry, this->device, &assets);
    }

    // CPU seconds per frame over `count` frames, of every thread of the process: the software
    // rasteriser's threads do the drawing, and CPU time, unlike wall time, does not grow when other
    // programs on a loaded machine take the cores away.
    double cpuSecondsPerFrame(int count)
    {
        const double start = processCpuSeconds();
        for (int i = 0; i < count; ++i) {
            frame();
        }
        return (processCpuSeconds() - start) / count;
    }

    static double processCpuSeconds()
    {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }

    std::string assetsDir;
    std::unique_ptr<renderer::ForwardRenderer> renderer;
    std::unique_ptr<ecs::Registry> registry;
};

} // namespace vendrel::quoravel::test
