#pragma once

#include "engine/core/AssetManager.h"
#include "engine/ecs/Registry.h"
#include "engine/platform/Application.h"
#include "engine/platform/Window.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/rhi/Device.h"
#include "game/auth/AuthGate.h"
#include "game/combat/QuestInterfaces.h"
#include "game/director/DirectorMode.h"
#include "game/render/GameRenderResources.h"
#include "game/shell/GameShellState.h"
#include "game/state/GameplayState.h"
#include "game/systems/GameSystems.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace vendrel::quoravel {

// A frame longer than this advances the game by this much only.
inline constexpr float kMaxFrameSeconds = 1.0f / 15.0f;
// The Connecting screen shows at least this long before the world is entered.
inline constexpr float kConnectingSecondsBeforeWorld = 1.5f;

// The game's application object: the frame loop drives it through onInit, onUpdate and onShutdown,
// and everything the game does is reached from those three calls.
class QuoravelGame : public platform::Application {
public:
    // Crash-report DSN from this environment variable; unset means no reporting.
    static constexpr const char* kCrashReportDsnVariable = "QUORAVEL_CRASH_REPORT_DSN";
    static constexpr const char* kRelease = "alpha-0.1.0-client";
    // Shaders in this folder are used before those of "assets/shaders".
    static constexpr const char* kShaderOverrideFolder = "assets_quoravel/shaders";

    using DeviceFactory = std::function<rhi::Device*()>;

    // The program's game draws with the Vulkan device; tests hand in another one.
    QuoravelGame();
    explicit QuoravelGame(DeviceFactory makeDevice);
    ~QuoravelGame() override;
    QuoravelGame(const QuoravelGame&) = delete;
    QuoravelGame& operator=(const QuoravelGame&) = delete;

    void onInit(platform::Window* window, std::function<void()> initFinished) override;
    void onUpdate(float seconds) override;
    void onShutdown() override;
    const char* windowTitle() const override { return "Quoravel"; }
    platform::QuitConfirmationTexts quitConfirmationTexts() const override;
    std::string quitMenuTitle(const std::string& name) const override;

    // Members in the order the game object keeps them; destroyed in reverse.
    platform::Window* window = nullptr;
    std::unique_ptr<rhi::Device> device;
    std::unique_ptr<renderer::ForwardRenderer> renderer;
    std::unique_ptr<core::AssetManager> assets;
    ecs::Registry registry;
    uint32_t cameraEntity = 0;
    uint32_t skyEntity = 0;
    GameplayState gameplayState;
    quests::QuestManager questManager;
    quests::QuestPresentationSystem questPresentation;
    GameSystems systems;
    GameRenderResources renderResources;
    GameShellState shell;
    uint8_t paused = 0;
    uint8_t escHeld = 0;
    float elapsedSeconds = 0.0f;
    auth::AuthGate authGate;
    uint8_t preGame = 1;
    director::DirectorMode director;

private:
    void onDeviceReady(const std::function<void()>& initFinished);
    void runPreGamePhase(float dt, const platform::InputState& input);
    void enterWorld(shared::TownId town, const shared::SavedLoginLocation& saved);
    // A director run with the offline switch enters the first shot's town without a login.
    void enterWorldOffline();
    void endFinishedDirectorRun();

    DeviceFactory makeDevice;
};

} // namespace vendrel::quoravel
