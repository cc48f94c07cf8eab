#pragma once

// Everything the program shows and does before play: the login screens' fonts and UI layers, the login
// flow with its client and remembered-login store, and the pre-game frame, which the gate renders and
// presents itself. Game thread only.
//
// The game shell holds one gate: begin() from the device-ready callback, update() on every pre-game
// frame while state.screen is not InGame, markGameplayStarted() once the first town is spawned and the
// systems are initialised. The shell reads `state` directly (screen, connectingSeconds, savedLocation,
// username, sessionValue), also after play has started.

#include "engine/core/FontAtlas.h"
#include "engine/ecs/Registry.h"
#include "engine/platform/InputState.h"
#include "engine/rhi/Device.h"
#include "engine/systems/UITextSystem.h"
#include "game/auth/AuthFlowController.h"
#include "game/auth/AuthFlowState.h"
#include "game/auth/AuthSharedFrame.h"
#include "game/auth/FileRememberedLoginStore.h"
#include "game/auth/IAuthNetworkClient.h"

#include <memory>

namespace vendrel::core {
class AssetManager;
}
namespace vendrel::platform {
class Window;
}
namespace vendrel::renderer {
class ForwardRenderer;
}

namespace vendrel::quoravel::auth {

inline constexpr const char* kAuthUiFontPath = "assets/fonts/NotoSans-Regular.ttf";
inline constexpr float kAuthUiFontPixelSize = 120.0f;
inline constexpr const char* kAuthPanelGrainTexturePath = "assets/textures/ui/ancient_chart_panel_grain.jpg";
inline constexpr const char* kAuthBackgroundPatternTexturePath = "assets/textures/ui/island_travel_bg_pattern.png";
// The connecting screen's bar is full after this long.
inline constexpr float kAuthConnectingOverlaySeconds = 1.5f;

class AuthGate {
public:
    AuthGate();
    ~AuthGate();
    AuthGate(const AuthGate&) = delete;
    AuthGate& operator=(const AuthGate&) = delete;

    // Once, after the device is ready: bakes the UI font, builds the four layers, reads the remembered
    // username and opens the login connection to the address of chooseServerUrl(). When no usable
    // address is configured nothing connects and the login screen shows the connection-failed text.
    // flatNormal and roughnessDefault are the shared 1 x 1 defaults of the game's render resources.
    void begin(ecs::Registry& registry, rhi::Device* device, core::AssetManager* assets,
               const std::shared_ptr<rhi::Texture>& flatNormal, const std::shared_ptr<rhi::Texture>& roughnessDefault);

    // Once per pre-game frame: advances the flow, draws the flow's screen with the window's logical
    // size, switches text input, uploads the layers, streams background frames, then (with a renderer)
    // renders and presents the frame. `time` is the seconds the pre-game phase has run before this frame.
    void update(float dt, const platform::InputState& input, platform::Window* window, rhi::Device* device,
                renderer::ForwardRenderer* renderer, ecs::Registry& registry, float time);

    // Once, after the first town is spawned: the flow goes InGame, the login connection is closed and the
    // four layers' entities are destroyed. update() is not called afterwards; `state` stays readable, and
    // the controller, fonts and backdrop frame textures stay until the gate is destroyed.
    void markGameplayStarted(ecs::Registry& registry);

    systems::UITextSystem uiLayer;          // panel, widgets and texts; UI font; sort order 0
    systems::UITextSystem logoTextLayer;    // the title; logo font; sort order 2
    systems::UITextSystem backgroundLayer;  // the background picture; sort order -2
    core::FontAtlas logoFont;
    systems::hud::auth::AuthLogoVfxLayer backgroundVfx;  // the animated background; sort order -1
    AuthFlowState state;
    FileRememberedLoginStore rememberedLoginStore;
    std::unique_ptr<IAuthNetworkClient> client;      // null before begin and after play starts
    std::unique_ptr<AuthFlowController> controller;  // null before begin
    bool previousMouseDown = false;
};

} // namespace vendrel::quoravel::auth
