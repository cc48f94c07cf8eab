/*
 * Owns everything shown before play. begin() bakes the UI font and creates the layer entities. It
 * also picks a live or a never-connecting client and builds the flow controller over the gate's
 * state. update() advances the flow and wipes the passwords once the forms are left. It then draws
 * the current screen into four layers, switches text input on focus changes, uploads the layers
 * and renders. markGameplayStarted() closes the login connection and destroys the layer entities.
 * Because the controller holds references into the client, it is reset before the client is
 * replaced or deleted.
 */
#include "game/auth/AuthGate.h"

#include "engine/core/AssetManager.h"
#include "engine/core/Logger.h"
#include "engine/platform/Window.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/systems/UiFontAtlasTexture.h"
#include "engine/systems/UiTextBatchEntity.h"
#include "engine/systems/hud/FullscreenTransitionOverlay.h"
#include "game/auth/AuthLoginScreens.h"
#include "game/auth/AuthLogoVfxSetup.h"
#include "game/auth/AuthServerSelectScreen.h"
#include "game/auth/LiveAuthNetworkClient.h"
#include "game/i18n/I18n.h"
#include "game/network/ServerUrl.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace vendrel::quoravel::auth {

namespace {

using core::LogLevel;
using core::Logger;

// Keys for the connecting caption and for the no-address failure text.
constexpr i18n::StringKey kConnectingText{225};
constexpr i18n::StringKey kServerUnreachableText{237};

// Stands in for the login connection when no usable server address is configured: it never connects, so
// a submission waits out its queue time and fails like an unreachable server, and nothing (no password)
// leaves the process.
class UnconfiguredAuthNetworkClient final : public IAuthNetworkClient {
public:
    // Every request is a no-op and isConnected() is always false, so a queued submission sits
    // until the controller's timeout and then shows the unreachable text.
    void connectToAuthServer() override {}
    void poll() override {}
    bool isConnected() const override { return false; }
    void sendRegisterRequest(const std::string&, const std::string&, const std::string&) override {}
    void sendLoginRequest(const std::string&, const std::string&) override {}
    void sendServerListRequest() override {}
};

// Zeroes the text's bytes before letting it go, so the freed buffer holds no password.
void wipeSecret(std::string& secret)
{
    // Writing through a volatile pointer keeps the zeroing stores, which the language treats as
    // observable, from being dropped as dead writes before clear().
    volatile char* bytes = secret.data();
    for (size_t i = 0; i < secret.size(); ++i) {
        bytes[i] = 0;
    }
    secret.clear();
    // Asks the string to give up its buffer; the standard treats this as a non-binding request.
    secret.shrink_to_fit();
}

// Once logged in, nothing needs the typed passwords again.
void wipePasswordsAfterLogin(AuthFlowState& state)
{
    // On the forms the passwords are still needed for a retry.
    if (state.screen == AuthScreen::Login || state.screen == AuthScreen::Register) {
        return;
    }
    // After the first wipe both strings are empty, so later frames skip the work.
    if (!state.password.empty() || !state.confirmPassword.empty()) {
        wipeSecret(state.password);
        wipeSecret(state.confirmPassword);
    }
}

void destroyLayerEntity(ecs::Registry& registry, systems::UITextSystem& layer)
{
    // 0 marks a layer with no entity, as before begin() or after a previous destroy.
    if (layer.batchEntity == 0) {
        return;
    }
    // The entity may already have been destroyed through the registry, so it is only destroyed
    // while alive.
    if (registry.isAlive(layer.batchEntity)) {
        registry.destroyEntity(layer.batchEntity);
    }
    // Resetting the handle and vertices makes a repeated call a no-op and leaves no stale geometry
    // for the next endFrame.
    layer.batchEntity = 0;
    layer.vertices.clear();
}

} // namespace

AuthGate::AuthGate() = default;

// The controller goes first: it holds references into the client.
AuthGate::~AuthGate()
{
    // The controller is reset before the client because it holds a reference to it.
    controller.reset();
    client.reset();
    // Clears the passwords in case play never started and nothing wiped them earlier.
    wipeSecret(state.password);
    wipeSecret(state.confirmPassword);
}

void AuthGate::begin(ecs::Registry& registry, rhi::Device* device, core::AssetManager* assets,
                     const std::shared_ptr<rhi::Texture>& flatNormal,
                     const std::shared_ptr<rhi::Texture>& roughnessDefault)
{
    std::shared_ptr<rhi::Texture> panelGrain;
    std::shared_ptr<rhi::Texture> backgroundPattern;
    // Without an asset manager both textures stay null and are passed on as null.
    if (assets != nullptr) {
        panelGrain = assets->getTexture(kAuthPanelGrainTexturePath);
        backgroundPattern = assets->getTexture(kAuthBackgroundPatternTexturePath);
    }

    const auto bakeStart = std::chrono::steady_clock::now();
    const std::shared_ptr<rhi::Texture> uiAtlas = systems::bakeFontAtlasTexture(
        device, kAuthUiFontPath, i18n::getRequiredCodepoints(), kAuthUiFontPixelSize, uiLayer.atlas);
    // A second begin replaces the layer rather than leaving the old one drawing.
    destroyLayerEntity(registry, uiLayer);
    // If baking fails, no UI entity is created and batchEntity stays 0 from the destroy call
    // above.
    if (uiAtlas) {
        uiLayer.batchEntity = systems::createUiTextBatchEntity(registry, device, uiAtlas, flatNormal,
                                                               roughnessDefault, panelGrain, false,
                                                               backgroundPattern, 0);
    }
    const auto bakeMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - bakeStart).count();
    Logger::log(LogLevel::Info, "AuthGate: NotoSans full atlas bake+init took " + std::to_string(bakeMs) + "ms");

    // These three layers are destroyed first so setupAuthLogoVfx builds fresh ones on a repeated
    // begin().
    destroyLayerEntity(registry, logoTextLayer);
    destroyLayerEntity(registry, backgroundLayer);
    destroyLayerEntity(registry, backgroundVfx.layer);
    setupAuthLogoVfx(registry, device, flatNormal, roughnessDefault, backgroundPattern, logoFont, logoTextLayer,
                     backgroundLayer, backgroundVfx);

    // The old controller's callbacks point into the old client: drop the controller before the client.
    controller.reset();
    const network::ServerUrlChoice server = network::chooseServerUrl();
    if (server.ok) {
        // The controller below takes *client, so the client must be in place before the controller
        // is constructed.
        client = std::make_unique<LiveAuthNetworkClient>(server.url);
    } else {
        client = std::make_unique<UnconfiguredAuthNetworkClient>();
    }
    controller = std::make_unique<AuthFlowController>(state, *client, rememberedLoginStore);
    controller->initialize();
    // Written after initialize(), so the failure text is already showing when the first frame
    // draws.
    if (!server.ok) {
        state.statusMessage = i18n::get(kServerUnreachableText);
        Logger::log(LogLevel::Error, "AuthGate: no usable login server address; not connecting");
    }
}

void AuthGate::update(float dt, const platform::InputState& input, platform::Window* window, rhi::Device* device,
                      renderer::ForwardRenderer* renderer, ecs::Registry& registry, float time)
{
    // After markGameplayStarted the controller would poll a deleted client.
    if (controller == nullptr || client == nullptr) {
        return;
    }
    controller->update(dt);
    // Runs after the update because a successful login reply, handled inside poll, is what moves
    // the screen to ServerSelect.
    wipePasswordsAfterLogin(state);

    // The render size drives the device and the renderer, while the logical width and height below
    // drive layout and pointer hit tests.
    const uint32_t renderWidth = window != nullptr ? window->getRenderWidth() : 0;
    const uint32_t renderHeight = window != nullptr ? window->getRenderHeight() : 0;
    if (device != nullptr && window != nullptr) {
        device->resize(renderWidth, renderHeight);
    }

    // True only on the frame the button goes down: with the button held over frames 1 to 3, only
    // frame 1 counts as a click.
    const bool clicked = input.mouseLeftDown && !previousMouseDown;
    const uint32_t width = window != nullptr ? window->getWidth() : 0;
    const uint32_t height = window != nullptr ? window->getHeight() : 0;

    // Each screen rebuilds its geometry every frame, so the previous frame's vertices are dropped
    // first.
    uiLayer.vertices.clear();
    logoTextLayer.vertices.clear();
    backgroundLayer.vertices.clear();
    backgroundVfx.layer.vertices.clear();

    switch (state.screen) {
    case AuthScreen::Login:
        systems::hud::auth::drawLoginScreen(uiLayer, logoTextLayer, backgroundLayer, backgroundVfx, state,
                                            *controller, input, clicked, time, width, height);
        break;
    case AuthScreen::Register:
        systems::hud::auth::drawRegisterScreen(uiLayer, logoTextLayer, backgroundLayer, backgroundVfx, state,
                                               *controller, input, clicked, time, width, height);
        break;
    case AuthScreen::ServerSelect:
        systems::hud::auth::drawServerSelectScreen(uiLayer, logoTextLayer, backgroundLayer, backgroundVfx, state,
                                                   *controller, input, clicked, time, width, height);
        break;
    case AuthScreen::Connecting: {
        // Reused across frames, so the caption costs no allocation once warm.
        static std::string caption;
        caption.assign(i18n::get(kConnectingText));
        // Progress is connectingSeconds / 1.5, clamped to 1: 0.75 s gives 0.5, and anything from
        // 1.5 s on fills the bar.
        systems::hud::drawFullscreenOrnateTransitionOverlay(
            uiLayer, std::min(state.connectingSeconds / kAuthConnectingOverlaySeconds, 1.0f), caption, width,
            height);
        break;
    }
    case AuthScreen::InGame:
        break;
    }

    // Text input is only wanted on the two forms, and only while one of their fields has focus.
    bool wanted = false;
    if (state.screen == AuthScreen::Login) {
        wanted = state.usernameFocused || state.passwordFocused;
    } else if (state.screen == AuthScreen::Register) {
        wanted = state.usernameFocused || state.passwordFocused || state.confirmFocused || state.emailFocused;
    }
    // The window is told only when the wanted value changes. The recorded value is updated even
    // without a window.
    if (wanted != state.textInputActive) {
        state.textInputActive = wanted;
        if (window != nullptr) {
            window->setTextInputActive(wanted);
        }
    }

    uiLayer.endFrame(registry, device);
    logoTextLayer.endFrame(registry, device);
    backgroundLayer.endFrame(registry, device);
    backgroundVfx.layer.endFrame(registry, device);

    // Runs after the layers are uploaded in the same frame.
    streamAuthBackgroundVfxFrames(backgroundVfx, device);

    // Stored after the screens ran, so the next frame's click test compares against this frame's
    // button state.
    previousMouseDown = input.mouseLeftDown;

    if (renderer != nullptr && device != nullptr) {
        // Without a renderer or a device the frame is neither rendered nor presented.
        rhi::Texture* target = device->acquireNextSwapchainTexture();
        renderer->render(registry, target, renderWidth, renderHeight, time, 0.0f, 0.0f, 0.0f);
    }
}

void AuthGate::markGameplayStarted(ecs::Registry& registry)
{
    if (controller != nullptr) {
        controller->notifyGameplayConnected();
    } else {
        // Before begin() there is no controller, so the screen is set to InGame directly.
        state.screen = AuthScreen::InGame;
    }
    // Deleting the client destroys its transport, which closes the login connection.
    client.reset();
    wipePasswordsAfterLogin(state);
    destroyLayerEntity(registry, uiLayer);
    destroyLayerEntity(registry, logoTextLayer);
    destroyLayerEntity(registry, backgroundLayer);
    destroyLayerEntity(registry, backgroundVfx.layer);
    // The backdrop frame textures stay with the gate until it is destroyed.
}

} // namespace vendrel::quoravel::auth
