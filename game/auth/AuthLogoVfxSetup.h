#pragma once

// Builds the login scenery's fonts, layers and animation frame list once, and streams the remaining
// animation frames in afterwards.

#include "engine/core/FontAtlas.h"
#include "engine/ecs/Registry.h"
#include "engine/rhi/Device.h"
#include "engine/systems/UITextSystem.h"
#include "game/auth/AuthSharedFrame.h"

#include <memory>
#include <string>
#include <vector>

namespace vendrel::quoravel::auth {

inline constexpr const char* kAuthLogoFontPath = "assets/fonts/BlackOpsOne-Regular.ttf";
inline constexpr float kAuthLogoFontPixelSize = 190.0f;
inline constexpr size_t kAuthBackgroundVfxFrameCount = 135;
inline constexpr size_t kAuthBackgroundVfxFramesPerUpdate = 2;
// Frame i (from 1) is prefix + i in three digits + suffix.
inline constexpr const char* kAuthBackgroundVfxFramePrefix = "assets/textures/vfx/auth_bg_";
inline constexpr const char* kAuthBackgroundVfxFrameSuffix = ".jpg";

// "assets/textures/vfx/auth_bg_001.jpg" to "..._135.jpg"; built on first use, kept for the run.
const std::vector<std::string>& authBackgroundVfxFramePaths();

// Bakes the logo font over the title's code points in both languages, initialises the logo layer
// (sort order 2), the background picture layer (-2, sprite = backgroundPattern) and the animation
// layer (-1, sprite = first frame), and loads the first two frames as textures. A failed bake is logged
// by the loader and leaves a null texture, as does a failed frame; every layer is still created (the
// device allowing).
void setupAuthLogoVfx(ecs::Registry& registry, rhi::Device* device, const std::shared_ptr<rhi::Texture>& flatNormal,
                      const std::shared_ptr<rhi::Texture>& roughnessDefault,
                      const std::shared_ptr<rhi::Texture>& backgroundPattern, core::FontAtlas& logoFont,
                      systems::UITextSystem& logoTextLayer, systems::UITextSystem& backgroundLayer,
                      systems::hud::auth::AuthLogoVfxLayer& backgroundVfx);

// One gate frame's share of the streaming: up to framesPerUpdate further frames loaded as textures on
// `device`, in order. Returns how many were attempted (failed loads count: they are stored as null
// textures and not retried).
size_t streamAuthBackgroundVfxFrames(systems::hud::auth::AuthLogoVfxLayer& backgroundVfx, rhi::Device* device);

} // namespace vendrel::quoravel::auth
