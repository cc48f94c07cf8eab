#pragma once

// Shared by the developer kit tests: a drawable UI layer over a recording device, a second layer to
// draw the expected shapes on, a fresh gameplay state and a synthetic input snapshot, plus readers of
// the rectangle quads a layer holds.

#include "engine/core/MeshData.h"
#include "engine/platform/InputState.h"
#include "engine/systems/UITextSystem.h"
#include "game/state/GameplayState.h"
#include "tests/engine/systems/UiTextTestAtlas.h"
#include "tests/engine/systems/hud/HudTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace vendrel::test {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

inline constexpr uint32_t kDevW = 1280;
inline constexpr uint32_t kDevH = 720;

struct DevRect {
    float x, y, w, h;
    core::Vec3 colour;
    float code; // tangent.z: the corner radius code
};

// Rectangle quads only (glyph quads have a zero tangent), in append order.
inline std::vector<DevRect> rectsOf(const std::vector<core::Vertex>& v)
{
    std::vector<DevRect> rects;
    for (size_t i = 0; i + 3 < v.size(); i += 4) {
        if (v[i].tangent.x == 0.0f && v[i].tangent.y == 0.0f && v[i].tangent.z == 0.0f) {
            continue;
        }
        const float x = pixelX(v[i], kDevW);
        const float y = pixelY(v[i], kDevH);
        rects.push_back(DevRect{x, y, pixelX(v[i + 2], kDevW) - x, pixelY(v[i + 2], kDevH) - y, v[i].color,
                                v[i].tangent.z});
    }
    return rects;
}

inline bool sameVertices(const std::vector<core::Vertex>& a, const std::vector<core::Vertex>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const core::Vertex& p = a[i];
        const core::Vertex& q = b[i];
        if (p.position.x != q.position.x || p.position.y != q.position.y || p.position.z != q.position.z ||
            p.color.x != q.color.x || p.color.y != q.color.y || p.color.z != q.color.z || p.uv.x != q.uv.x ||
            p.uv.y != q.uv.y || p.tangent.x != q.tangent.x || p.tangent.y != q.tangent.y ||
            p.tangent.z != q.tangent.z || p.jointIndices[0] != q.jointIndices[0]) {
            return false;
        }
    }
    return true;
}

inline void expectRect(const DevRect& r, float x, float y, float w, float h, const core::Vec3& colour,
                       const char* what)
{
    EXPECT_NEAR(r.x, x, 0.01f) << what;
    EXPECT_NEAR(r.y, y, 0.01f) << what;
    EXPECT_NEAR(r.w, w, 0.01f) << what;
    EXPECT_NEAR(r.h, h, 0.01f) << what;
    EXPECT_NEAR(r.colour.x, colour.x, 1e-5f) << what;
    EXPECT_NEAR(r.colour.y, colour.y, 1e-5f) << what;
    EXPECT_NEAR(r.colour.z, colour.z, 1e-5f) << what;
}

struct DevtoolsFixture : ::testing::Test {
    DevtoolsFixture()
    {
        layer.initWithSharedAtlas(res.registry, &res.device, uiTestAtlas(), res.glyphTexture, res.normalFallback,
                                  res.roughnessFallback, nullptr, false, nullptr, 0);
        expected.initWithSharedAtlas(res.registry, &res.device, uiTestAtlas(), res.glyphTexture, res.normalFallback,
                                     res.roughnessFallback, nullptr, false, nullptr, 0);
    }

    // A new frame: last frame's button becomes the previous state, the pointer moves, quads and hits
    // start empty.
    void frame(float px, float py, bool down)
    {
        state.previousMouseLeftDown = input.mouseLeftDown ? 1 : 0;
        state.pointerOverUi = 0;
        state.uiButtons.clear();
        input.mouseX = px;
        input.mouseY = py;
        input.mouseLeftDown = down;
        layer.vertices.clear();
        expected.vertices.clear();
    }

    RecordingUiResources res;
    systems::UITextSystem layer;
    systems::UITextSystem expected;
    quoravel::GameplayState state;
    platform::InputState input;
};

} // namespace vendrel::test
