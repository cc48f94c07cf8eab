/*
 * Sets up the login scenery once, then streams the background animation in over later frames.
 * setupAuthLogoVfx bakes one logo font atlas over the title's code points in both languages and
 * shares it among three layers. It loads the first framesPerUpdate frames and points the animation
 * layer at the first one. streamAuthBackgroundVfxFrames then appends further frames on each call.
 * Both functions grow the same frames vector in path order, so frames.size() is the index of the
 * next path to load. Setup must run first, because it fills framePaths and totalFrames.
 */
#include "game/auth/AuthLogoVfxSetup.h"

#include "engine/core/Logger.h"
#include "engine/core/TextureLoader.h"
#include "engine/core/Utf8Decode.h"
#include "engine/rhi/Device.h"
#include "engine/systems/UiFontAtlasTexture.h"
#include "game/i18n/I18n.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace vendrel::quoravel::auth {

namespace {

using systems::hud::auth::AuthLogoVfxLayer;

constexpr i18n::StringKey kTitleKey{236};

// Whole milliseconds since `since` on the monotonic clock; used for the two timing log lines
// below.
long long elapsedMilliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

// The English then the Vietnamese title; duplicates are kept, the bake takes each once.
std::vector<uint32_t> titleCodepoints()
{
    std::vector<uint32_t> codepoints = core::decodeUtf8(i18n::g_stringsEN[kTitleKey]);
    const std::vector<uint32_t> vietnamese = core::decodeUtf8(i18n::g_stringsVI[kTitleKey]);
    codepoints.insert(codepoints.end(), vietnamese.begin(), vietnamese.end());
    return codepoints;
}

// Appends the texture of the frame at index frames.size(), or null when it cannot be loaded (the
// loader has said why).
void loadNextFrame(AuthLogoVfxLayer& vfx, rhi::Device* device)
{
    // The path index is frames.size(), so callers must keep frames.size() below framePaths.size().
    // A failed load still appends an entry, which keeps every later frame at its own index.
    vfx.frames.emplace_back(core::TextureLoader::loadTexture(device, vfx.framePaths[vfx.frames.size()]));
}

} // namespace

const std::vector<std::string>& authBackgroundVfxFramePaths()
{
    // A function-local static, so the list is built on the first call and reused after that. With
    // 135 frames the names run from 001 to 135.
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> list;
        list.reserve(kAuthBackgroundVfxFrameCount);
        char number[8];
        for (size_t i = 1; i <= kAuthBackgroundVfxFrameCount; ++i) {
            // %03zu pads to three digits, so 7 becomes "007". The 8-byte buffer holds seven digits
            // plus the terminator, and snprintf truncates rather than overflows.
            std::snprintf(number, sizeof(number), "%03zu", i);
            list.push_back(std::string(kAuthBackgroundVfxFramePrefix) + number + kAuthBackgroundVfxFrameSuffix);
        }
        return list;
    }();
    return paths;
}

void setupAuthLogoVfx(ecs::Registry& registry, rhi::Device* device, const std::shared_ptr<rhi::Texture>& flatNormal,
                      const std::shared_ptr<rhi::Texture>& roughnessDefault,
                      const std::shared_ptr<rhi::Texture>& backgroundPattern, core::FontAtlas& logoFont,
                      systems::UITextSystem& logoTextLayer, systems::UITextSystem& backgroundLayer,
                      AuthLogoVfxLayer& backgroundVfx)
{
    const auto logoStart = std::chrono::steady_clock::now();
    const std::shared_ptr<rhi::Texture> logoAtlas =
        systems::bakeFontAtlasTexture(device, kAuthLogoFontPath, titleCodepoints(), kAuthLogoFontPixelSize, logoFont);
    // The same atlas goes to all three layers. They differ only in sprite texture and sort order:
    // 2 for the logo, -2 for the background picture and -1 for the animation.
    logoTextLayer.initWithSharedAtlas(registry, device, logoFont, logoAtlas, flatNormal, roughnessDefault, nullptr,
                                      false, nullptr, 2);
    core::Logger::log(core::LogLevel::Info, "AuthLogoVfxSetup: logo font bake+init took " +
                                                std::to_string(elapsedMilliseconds(logoStart)) + "ms");

    backgroundLayer.initWithSharedAtlas(registry, device, logoFont, logoAtlas, flatNormal, roughnessDefault, nullptr,
                                        false, backgroundPattern, -2);

    const auto vfxStart = std::chrono::steady_clock::now();
    backgroundVfx.framePaths = authBackgroundVfxFramePaths();
    // Clearing before reserving makes a repeated setup start the stream again from frame 1 instead
    // of appending after old frames.
    backgroundVfx.frames.clear();
    backgroundVfx.frames.reserve(backgroundVfx.framePaths.size());
    backgroundVfx.totalFrames = kAuthBackgroundVfxFrameCount;
    backgroundVfx.framesPerUpdate = kAuthBackgroundVfxFramesPerUpdate;
    backgroundVfx.loadedFrames = 0;
    // With 135 frames and 2 per update, two frames load now and the other 133 come through
    // streaming. A total of 0 loads none.
    const size_t initial = std::min(backgroundVfx.totalFrames, kAuthBackgroundVfxFramesPerUpdate);
    for (size_t i = 0; i < initial; ++i) {
        loadNextFrame(backgroundVfx, device);
    }
    // loadedFrames counts attempts, failed loads included, so here it equals frames.size().
    backgroundVfx.loadedFrames = initial;
    backgroundVfx.registry = &registry;
    // With no frames loaded, the animation layer starts without a sprite. drawBackgroundAnimation
    // also skips an empty frames list.
    const std::shared_ptr<rhi::Texture> firstFrame = initial > 0 ? backgroundVfx.frames[0] : nullptr;
    backgroundVfx.layer.initWithSharedAtlas(registry, device, logoFont, logoAtlas, flatNormal, roughnessDefault,
                                            nullptr, false, firstFrame, -1);
    core::Logger::log(core::LogLevel::Info, "AuthLogoVfxSetup: backgroundVfx.init took " +
                                                std::to_string(elapsedMilliseconds(vfxStart)) + "ms");
}

size_t streamAuthBackgroundVfxFrames(AuthLogoVfxLayer& backgroundVfx, rhi::Device* device)
{
    // The list may hold fewer paths than totalFrames claims (a layer filled by hand); never index past it.
    const size_t total = std::min(backgroundVfx.totalFrames, backgroundVfx.framePaths.size());
    // Saturates at zero once loadedFrames has reached total, so each call after the stream
    // finishes does nothing and returns 0.
    const size_t remaining = total > backgroundVfx.loadedFrames ? total - backgroundVfx.loadedFrames : 0;
    const size_t count = std::min(backgroundVfx.framesPerUpdate, remaining);
    size_t attempted = 0;
    // The frames.size() check also stops the loop when frames has got ahead of loadedFrames, so
    // loadNextFrame never reads past the path list.
    for (size_t i = 0; i < count && backgroundVfx.frames.size() < total; ++i) {
        loadNextFrame(backgroundVfx, device);
        ++attempted;
    }
    // For example, with 135 total, 134 loaded and 2 per update: remaining is 1, count is 1, one
    // frame loads and loadedFrames becomes 135. The clamp keeps it at most totalFrames, the value
    // the frame index compares against.
    backgroundVfx.loadedFrames = std::min(backgroundVfx.loadedFrames + attempted, backgroundVfx.totalFrames);
    return attempted;
}

} // namespace vendrel::quoravel::auth
