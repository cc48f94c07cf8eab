#pragma once

// Shared by the panel tests: a fixture with every HUD layer and icon set on a recording device, readers
// of a layer's quads, and a search for a text run drawn anywhere on a layer.

#include "engine/platform/InputState.h"
#include "engine/systems/UITextSystem.h"
#include "game/hud/HudTextBatchSet.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayState.h"
#include "tests/engine/systems/UiTextTestAtlas.h"
#include "tests/engine/systems/hud/HudTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace vendrel::test {

struct PanelQuad {
    float x, y, w, h;
    core::Vec3 colour;
    float alpha;
    float border;
    bool glyph;
};

inline std::vector<PanelQuad> panelQuads(const systems::UITextSystem& layer, float screenW, float screenH)
{
    std::vector<PanelQuad> quads;
    const std::vector<core::Vertex>& v = layer.vertices;
    for (size_t i = 0; i + 3 < v.size(); i += 4) {
        PanelQuad q;
        q.x = pixelX(v[i], screenW);
        q.y = pixelY(v[i], screenH);
        q.w = pixelX(v[i + 2], screenW) - q.x;
        q.h = pixelY(v[i + 2], screenH) - q.y;
        q.colour = v[i].color;
        q.alpha = 1.0f - v[i].position.z;
        q.border = v[i].jointIndices[0];
        q.glyph = v[i].tangent.x == 0.0f && v[i].tangent.y == 0.0f && v[i].tangent.z == 0.0f;
        quads.push_back(q);
    }
    return quads;
}

inline bool sameColour(const core::Vec3& a, const core::Vec3& b)
{
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
}

// Index of the first rectangle quad at (x, y, w, h) within 0.05 px, or -1.
inline int findRect(const std::vector<PanelQuad>& quads, float x, float y, float w, float h)
{
    for (size_t i = 0; i < quads.size(); ++i) {
        const PanelQuad& q = quads[i];
        if (!q.glyph && std::fabs(q.x - x) < 0.05f && std::fabs(q.y - y) < 0.05f && std::fabs(q.w - w) < 0.05f &&
            std::fabs(q.h - h) < 0.05f) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Where `text` at `size` in `colour` was drawn on `layer`, as the pixel x of its first glyph quad; NaN
// when no run of glyph quads matches (same sizes, same spacing, same colour).
struct TextFinder {
    TextFinder(RecordingUiResources& ui, float screenW, float screenH) : w(screenW), h(screenH)
    {
        scratch.initWithSharedAtlas(ui.registry, &ui.device, uiTestAtlas(), ui.glyphTexture, ui.normalFallback,
                                    ui.roughnessFallback, nullptr, false, nullptr, 99);
    }

    float find(const systems::UITextSystem& layer, const std::string& text, float size, const core::Vec3& colour)
    {
        return findAt(layer, text, size, colour).first;
    }

    // The pixel x and top y of the first glyph quad of the run; NaN, NaN when none matches.
    std::pair<float, float> findAt(const systems::UITextSystem& layer, const std::string& text, float size,
                                   const core::Vec3& colour)
    {
        scratch.vertices.clear();
        scratch.drawText(text, 0.0f, 200.0f, size, colour, static_cast<uint32_t>(w), static_cast<uint32_t>(h));
        const std::vector<PanelQuad> ref = panelQuads(scratch, w, h);
        const std::vector<PanelQuad> all = panelQuads(layer, w, h);
        if (ref.empty()) {
            return {std::nanf(""), std::nanf("")};
        }
        for (size_t i = 0; i + ref.size() <= all.size(); ++i) {
            bool match = true;
            for (size_t j = 0; j < ref.size() && match; ++j) {
                const PanelQuad& a = all[i + j];
                const PanelQuad& b = ref[j];
                match = a.glyph && sameColour(a.colour, b.colour) && std::fabs(a.w - b.w) < 0.05f &&
                        std::fabs(a.h - b.h) < 0.05f && std::fabs((a.x - all[i].x) - (b.x - ref[0].x)) < 0.05f &&
                        std::fabs((a.y - all[i].y) - (b.y - ref[0].y)) < 0.05f;
            }
            if (match) {
                return {all[i].x, all[i].y};
            }
        }
        return {std::nanf(""), std::nanf("")};
    }

    bool has(const systems::UITextSystem& layer, const std::string& text, float size, const core::Vec3& colour)
    {
        return !std::isnan(find(layer, text, size, colour));
    }

    float w;
    float h;
    systems::UITextSystem scratch;
};

// Every HUD layer and icon set initialised on a recording device (icons from one small image).
struct PanelFixture : ::testing::Test {
    PanelFixture() : text(ui, 1280.0f, 720.0f)
    {
        writeSolidPng("assets/textures/icons/icon_diamond.png", 2, 2, 1, 2, 3);
        for (systems::UITextSystem* layer : {&set.hudLayer, &set.modalLayer, &set.bagTierLayer, &set.shopTierLayer,
                                              &set.topLayer, &set.characterTierLayer}) {
            layer->initWithSharedAtlas(ui.registry, &ui.device, uiTestAtlas(), ui.glyphTexture, ui.normalFallback,
                                       ui.roughnessFallback, nullptr, false, nullptr, 20);
        }
        for (systems::hud::IconSpriteSet* icons : {&set.modalIcons, &set.topIcons, &set.bagTierIcons,
                                                   &set.shopTierIcons, &set.characterTierIcons}) {
            icons->init(ui.registry, &ui.device, uiTestAtlas(), ui.glyphTexture, ui.normalFallback,
                        ui.roughnessFallback, {"icon_diamond"}, 21);
        }
        quoravel::sfx::cueRequests().pending.clear();
    }

    std::vector<quoravel::sfx::SfxCue> cues() const
    {
        std::vector<quoravel::sfx::SfxCue> out;
        for (const quoravel::sfx::CueRequest& request : quoravel::sfx::cueRequests().pending) {
            out.push_back(request.cue);
        }
        return out;
    }

    void clearLayers()
    {
        for (systems::UITextSystem* layer : {&set.hudLayer, &set.modalLayer, &set.bagTierLayer, &set.shopTierLayer,
                                              &set.topLayer, &set.characterTierLayer}) {
            layer->vertices.clear();
        }
    }

    // Ends a frame: the button state becomes the previous one.
    void endFrame() { state.previousMouseLeftDown = input.mouseLeftDown ? 1 : 0; }

    void pointer(float x, float y, bool down)
    {
        input.mouseX = x;
        input.mouseY = y;
        input.mouseLeftDown = down;
    }

    ScopedWorkingDirectory cwd;
    RecordingUiResources ui;
    systems::hud::HudTextBatchSet set;
    quoravel::GameplayState state;
    platform::InputState input;
    TextFinder text;
};

} // namespace vendrel::test
