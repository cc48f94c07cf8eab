#pragma once

// Shared by the login screen tests: the gate's four layers on a recording device, all over the small
// baked test font, and readers of the quads they hold.

#include "engine/core/MeshData.h"
#include "engine/systems/UITextSystem.h"
#include "game/auth/AuthSharedFrame.h"
#include "game/i18n/I18n.h"
#include "tests/engine/systems/UiTextTestAtlas.h"
#include "tests/engine/systems/hud/HudTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vendrel::test {

// Pixel rectangle of one quad (its first and third corner).
struct QuadRect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};

inline QuadRect quadRect(const std::vector<core::Vertex>& vertices, size_t quad, float W, float H)
{
    const core::Vertex& a = vertices[quad * 4];
    const core::Vertex& c = vertices[quad * 4 + 2];
    const float x0 = pixelX(a, W);
    const float y0 = pixelY(a, H);
    return QuadRect{x0, y0, pixelX(c, W) - x0, pixelY(c, H) - y0};
}

inline bool sameColour(const core::Vec3& a, const core::Vec3& b)
{
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

// Quads of the layer drawn in `colour`.
inline size_t quadsInColour(const std::vector<core::Vertex>& vertices, const core::Vec3& colour)
{
    size_t n = 0;
    for (size_t q = 0; q < vertices.size() / 4; ++q) {
        n += sameColour(vertices[q * 4].color, colour) ? 1 : 0;
    }
    return n;
}

class AuthLayersFixture : public ::testing::Test {
protected:
    AuthLayersFixture()
    {
        quoravel::i18n::setLanguage(quoravel::i18n::Language::English);
        init(uiLayer, 0);
        init(logoTextLayer, 2);
        init(backgroundLayer, -2);
        init(backgroundVfx.layer, -1);
    }
    ~AuthLayersFixture() override { quoravel::i18n::setLanguage(quoravel::i18n::Language::English); }

    void init(systems::UITextSystem& layer, int sortOrder)
    {
        layer.initWithSharedAtlas(ui.registry, &ui.device, uiTestAtlas(), ui.glyphTexture, ui.normalFallback,
                                  ui.roughnessFallback, nullptr, false, nullptr, sortOrder);
    }

    void clearLayers()
    {
        for (systems::UITextSystem* layer : {&uiLayer, &logoTextLayer, &backgroundLayer, &backgroundVfx.layer}) {
            layer->vertices.clear();
        }
    }

    RecordingUiResources ui;
    systems::UITextSystem uiLayer;
    systems::UITextSystem logoTextLayer;
    systems::UITextSystem backgroundLayer;
    systems::hud::auth::AuthLogoVfxLayer backgroundVfx;
};

} // namespace vendrel::test
