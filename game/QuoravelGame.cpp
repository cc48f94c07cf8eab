#include "game/QuoravelGame.h"

#include "engine/core/Logger.h"
#include "engine/core/SentryIntegration.h"
#include "engine/systems/EffectRandom.h"
#include "game/i18n/I18n.h"
#include "game/music/BackgroundMusicLoader.h"
#include "game/state/RegisterGameplayComponents.h"

#include <cstdlib>

namespace vendrel::quoravel {

namespace {

using core::Logger;
using core::LogLevel;

constexpr i18n::StringKey kTapToStartKey{238};

} // namespace

QuoravelGame::QuoravelGame() : QuoravelGame(DeviceFactory(&rhi::createDevice)) {}

QuoravelGame::QuoravelGame(DeviceFactory makeDevice) : makeDevice(std::move(makeDevice)) {}

QuoravelGame::~QuoravelGame() = default;

void QuoravelGame::onInit(platform::Window* window, std::function<void()> initFinished)
{
    const char* dsn = std::getenv(kCrashReportDsnVariable);
    core::SentryIntegration::init(dsn ? dsn : "", kRelease);
    this->window = window;
    Logger::log(LogLevel::Info, "Initializing Quoravel Game...");
    Logger::init();
    // The C library's generator for the older effect draws, the game's own 15-bit one for the rest.
    std::srand(1337);
    systems::seedEffectRandom(1337);
    if (window) {
        window->setCursorLocked(false);
    } else {
        Logger::log(LogLevel::Error, "QuoravelGame: started without a window");
    }

    // An unchanged start-up must not rewrite the file: both copies start equal.
    gameplayState.settings = settings::readGameSettingsFile(settings::kGameSettingsFileName);
    shell.lastSavedSettings = gameplayState.settings;
    i18n::setLanguage(gameplayState.settings.language);

    // Read once, before the device exists: a failed recording run ends at the first frame.
    director.readLaunchRequestAndSequence([](const char* name) { return std::getenv(name); });

    device.reset();
    device.reset(makeDevice ? makeDevice() : nullptr);
    if (!device) {
        Logger::log(LogLevel::Error, "QuoravelGame: no graphics device was made");
        return;
    }
    // The device calls back synchronously at the end of a successful init; one that cannot start
    // ends the process inside init.
    auto ready = [this, initFinished] { onDeviceReady(initFinished); };
    device->init(window ? window->getNativeHandle() : nullptr, window ? window->getRenderWidth() : 0,
                 window ? window->getRenderHeight() : 0, ready);
}

void QuoravelGame::onDeviceReady(const std::function<void()>& initFinished)
{
    Logger::log(LogLevel::Info, "RHI: Initialized asynchronously!");
    systems.musicLoader.beginDownloadingThemes();
    registerGameplayComponents(registry);

    renderer.reset();
    renderer = std::make_unique<renderer::ForwardRenderer>(device.get(), kShaderOverrideFolder);
    renderer->init();
    assets.reset();
    assets = std::make_unique<core::AssetManager>(device.get());
    // Sky blue until the first town brings its own sky.
    renderer->skyTexture = GameRenderResources::createSolidTexture(device.get(), 135, 206, 235, 255);
    renderResources.createDefaultTextures(device.get(), assets.get());
    renderResources.createProceduralMaterials(device.get());
    {
        const GameContext context = renderResources.makeGameContext(registry, device.get(), assets.get());
        authGate.begin(registry, device.get(), assets.get(), context.flatNormalTexture,
                       context.defaultRoughnessTexture);
    }
    systems.musicLoader.requestPlaylist(music::kMenuPlaylist);
    if (window) {
        window->finishLoadingOverlayWhenAudioUnlocked(i18n::get(kTapToStartKey));
    }
    if (initFinished) {
        initFinished();
    }
}

void QuoravelGame::onShutdown()
{
    // Closes the game connection before the players stop.
    systems.network.shutdown();
    systems.musicPlayer.shutdown();
    systems.sfxPlayer.shutdown();
}

platform::QuitConfirmationTexts QuoravelGame::quitConfirmationTexts() const
{
    // Looked up at each call: the box follows a language switch made after start-up.
    return {i18n::get(i18n::StringKey{317}), i18n::get(i18n::StringKey{318}), i18n::get(i18n::StringKey{319}),
            i18n::get(i18n::StringKey{320})};
}

std::string QuoravelGame::quitMenuTitle(const std::string& name) const
{
    return i18n::format(i18n::StringKey{321}, {name});
}

} // namespace vendrel::quoravel

vendrel::platform::Application* vendrel_create_application()
{
    return new vendrel::quoravel::QuoravelGame();
}
