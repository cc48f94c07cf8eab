#pragma once

// The scenery every login screen stands on: a full-window background picture, an animation played
// from still frames, a centred panel with gold corner brackets and the game's title above it.

#include "engine/core/Math.h"
#include "engine/ecs/Registry.h"
#include "engine/rhi/Device.h"
#include "engine/systems/UITextSystem.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vendrel::systems::hud::auth {

inline constexpr core::Vec3 kAuthLogoTextColor{1.0f, 0.72f, 0.15f};
inline constexpr core::Vec3 kAuthLogoBevelColor{0.55f, 0.32f, 0.05f};
inline constexpr core::Vec3 kAuthLogoOutlineColor{0.08f, 0.03f, 0.01f};
inline constexpr core::Vec3 kAuthLogoShadowColor{0.0f, 0.0f, 0.0f};
inline constexpr core::Vec3 kAuthBackgroundVfxTint{1.0f, 1.0f, 1.0f};

// The animated background: its layer (sort order -1) and the frame textures streamed in so far, kept
// until the layer itself goes.
struct AuthLogoVfxLayer {
    UITextSystem layer;
    std::vector<std::string> framePaths;                // playing order
    std::vector<std::shared_ptr<rhi::Texture>> frames;  // loaded so far; a failed load is a null texture
    size_t totalFrames = 0;
    size_t framesPerUpdate = 0;
    size_t loadedFrames = 0;                            // == frames.size()
    ecs::Registry* registry = nullptr;                  // holds the layer's entity; null until set up
};

// Where a screen's panel lies (logical pixels) and the scale of its design units.
struct AuthPanelFrame {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float scale = 0.0f;
};

// Index of the animation frame shown at `time` (about 15 frames a second, looping over all frames);
// while frames are still streaming in it holds on the last loaded one. 0 without frames.
size_t authBackgroundVfxFrameIndex(const AuthLogoVfxLayer& backgroundVfx, float time);

// Draws the scenery for a panel `panelHeight` design units high into the three layers and returns
// the panel. The title is drawn over the logo layer's own font. Width and height are the window's
// logical size; a zero size draws nothing but still lays the panel out.
AuthPanelFrame drawAuthSharedFrame(UITextSystem& uiLayer, UITextSystem& logoTextLayer, UITextSystem& backgroundLayer,
                                   AuthLogoVfxLayer& backgroundVfx, float panelHeight, float time, uint32_t width,
                                   uint32_t height);

} // namespace vendrel::systems::hud::auth
