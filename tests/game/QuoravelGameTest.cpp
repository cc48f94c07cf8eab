#include "game/QuoravelGame.h"

#include "engine/core/Logger.h"
#include "engine/ecs/Components.h"
#include "engine/platform/InputGatherer.h"
#include "engine/systems/EffectRandom.h"
#include "game/i18n/I18n.h"
#include "game/music/BackgroundMusicLoader.h"
#include "game/network/LocalCombatDamageApplier.h"
#include "game/sfx/CueQueue.h"
#include "game/world/TownThemes.h"

#include "tests/engine/platform/FakePlatform.h"
#include "tests/engine/rhi/ForwardingDevice.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

namespace vendrel::quoravel {
namespace {

// A recording device that also writes its creations into the log, so the order of device work and
// of the game's log lines can be read from one stream.
class LoggedDevice final : public test::RecordingForwardingDevice {
public:
    explicit LoggedDevice(std::function<void()> onFirstPipeline = {}) : onFirstPipeline(std::move(onFirstPipeline)) {}
    void init(void* window, uint32_t width, uint32_t height, std::function<void()> ready) override
    {
        core::Logger::log(core::LogLevel::Info, "TestDevice: init");
        ForwardingDevice::init(window, width, height, std::move(ready));
    }
    rhi::Pipeline* createPipeline(const rhi::PipelineDesc& desc) override
    {
        if (onFirstPipeline) {
            onFirstPipeline();
            onFirstPipeline = {};
        }
        core::Logger::log(core::LogLevel::Info, "TestDevice: createPipeline");
        return ForwardingDevice::createPipeline(desc);
    }
    void updateTexture(rhi::Texture* texture, const void* pixels, uint32_t width, uint32_t height) override
    {
        if (width == 1 && height == 1) {
            const auto* p = static_cast<const uint8_t*>(pixels);
            core::Logger::log(core::LogLevel::Info, "TestDevice: solid " + std::to_string(p[0]) + "," +
                                                        std::to_string(p[1]) + "," + std::to_string(p[2]));
        }
        ForwardingDevice::updateTexture(texture, pixels, width, height);
    }
    void submitAndPresent(rhi::CommandBuffer* commands) override
    {
        ++presented;
        ForwardingDevice::submitAndPresent(commands);
    }

    std::function<void()> onFirstPipeline;
    int presented = 0;
};

// Runs in a fresh working directory that sees the built assets (shaders, fonts) as "assets".
class QuoravelGameTest : public ::testing::Test {
protected:
    QuoravelGameTest()
    {
        previous = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "quoravel-game-XXXXXX").string();
        dir = ::mkdtemp(pattern.data()) ? pattern : "quoravel-game";
        if (const char* assets = std::getenv("VENDREL_ASSETS_DIR")) {
            std::filesystem::create_directory_symlink(assets, std::filesystem::path(dir) / "assets");
        }
        std::filesystem::current_path(dir);
        // No login server in unit tests: a refused address keeps the login flow offline.
        ::setenv("QUORAVEL_SERVER_URL", "ftp://refused.invalid", 1);
        ::unsetenv(QuoravelGame::kCrashReportDsnVariable);
        i18n::setLanguage(i18n::Language::English);
    }
    ~QuoravelGameTest() override
    {
        game.reset();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
        ::unsetenv("QUORAVEL_SERVER_URL");
        i18n::setLanguage(i18n::Language::English);
    }

    QuoravelGame& start()
    {
        game = std::make_unique<QuoravelGame>([this] {
            auto* made = new LoggedDevice([this] {
                componentsRegisteredBeforeRenderer = game->registry.storeOf<ecs::Transform>() != nullptr;
            });
            device = made;
            return made;
        });
        game->onInit(&window, [this] { ++finished; });
        return *game;
    }

    std::filesystem::path previous;
    std::string dir;
    std::vector<std::string> journal;
    platform::RecordingWindow window{journal};
    std::unique_ptr<QuoravelGame> game;
    LoggedDevice* device = nullptr;
    int finished = 0;
    bool componentsRegisteredBeforeRenderer = false;
};

// Positions of the texts in the log, in the order given; -1 for a missing one.
std::vector<long> positionsOf(const std::string& log, const std::vector<std::string>& texts)
{
    std::vector<long> at;
    for (const std::string& text : texts) {
        const size_t p = log.find(text);
        at.push_back(p == std::string::npos ? -1 : static_cast<long>(p));
    }
    return at;
}

TEST(QuoravelGameTextsTest, WindowSettingsAndQuitTexts)
{
    std::unique_ptr<platform::Application> game(vendrel_create_application());
    ASSERT_NE(game, nullptr);
    EXPECT_STREQ(game->windowTitle(), "Quoravel");
    EXPECT_EQ(game->windowWidth(), 1280u);
    EXPECT_EQ(game->windowHeight(), 720u);
    const platform::QuitConfirmationTexts texts = game->quitConfirmationTexts();
    EXPECT_EQ(texts.title, "Quit the game?");
    EXPECT_EQ(texts.message, "Are you sure you want to quit the game?");
    EXPECT_EQ(texts.confirmLabel, "Quit");
    EXPECT_EQ(texts.cancelLabel, "Cancel");
    EXPECT_EQ(game->quitMenuTitle("Quoravel"), "Quit Quoravel");
}

TEST(QuoravelGameTextsTest, QuitTextsFollowTheCurrentLanguage)
{
    QuoravelGame game;
    i18n::setLanguage(i18n::Language::Vietnamese);
    const platform::QuitConfirmationTexts vietnamese = game.quitConfirmationTexts();
    const std::string vietnameseMenu = game.quitMenuTitle("Quoravel");
    i18n::setLanguage(i18n::Language::English);
    const platform::QuitConfirmationTexts english = game.quitConfirmationTexts();

    EXPECT_EQ(vietnamese.title, i18n::g_stringsVI[317]);
    EXPECT_EQ(vietnamese.message, i18n::g_stringsVI[318]);
    EXPECT_EQ(vietnamese.confirmLabel, i18n::g_stringsVI[319]);
    EXPECT_EQ(vietnamese.cancelLabel, i18n::g_stringsVI[320]);
    EXPECT_NE(vietnamese.title, english.title);
    EXPECT_NE(vietnameseMenu.find("Quoravel"), std::string::npos);
    EXPECT_EQ(vietnameseMenu.find("{0}"), std::string::npos);
    EXPECT_EQ(english.title, "Quit the game?");
}

TEST_F(QuoravelGameTest, StartUpRunsInOrderAndFinishesBeforeReturning)
{
    test::LogCapture log;
    std::srand(7);
    systems::seedEffectRandom(7);
    QuoravelGame& g = start();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(g.window, &window);
    EXPECT_EQ(window.cursorLockCalls, std::vector<bool>{false});
    EXPECT_EQ(window.loadingOverlayCalls, std::vector<bool>{false}) << "the loading overlay goes once start-up is done";
    EXPECT_FALSE(log.has("Sentry")); // no DSN, no reporting
    const int first = std::rand();
    std::srand(1337);
    EXPECT_EQ(first, std::rand());
    const int firstOwn = systems::effectRand();
    systems::seedEffectRandom(1337);
    EXPECT_EQ(firstOwn, systems::effectRand()) << "the game's own generator starts from the same seed";

    // Log line, device start, ready callback, renderer pipelines, the sky-blue placeholder, the
    // default textures, then the login gate.
    const std::vector<long> at = positionsOf(
        log.out(), {"Initializing Quoravel Game...", "TestDevice: init", "RHI: Initialized asynchronously!",
                    "TestDevice: createPipeline", "TestDevice: solid 135,206,235", "TestDevice: solid 255,255,255",
                    "AuthGate: NotoSans full atlas bake+init took"});
    for (size_t i = 0; i < at.size(); ++i) {
        EXPECT_GE(at[i], 0) << "step " << i << " missing";
        if (i > 0) {
            EXPECT_LT(at[i - 1], at[i]) << "step " << i << " out of order";
        }
    }
    EXPECT_TRUE(componentsRegisteredBeforeRenderer);
    ASSERT_NE(g.renderer, nullptr);
    ASSERT_NE(g.assets, nullptr);
    EXPECT_NE(g.renderer->skyTexture, nullptr);
    EXPECT_NE(g.renderResources.whiteTexture, nullptr);
    EXPECT_NE(g.renderResources.proceduralMaterial, nullptr);
    EXPECT_NE(g.authGate.controller, nullptr);
    EXPECT_EQ(g.systems.musicLoader.wantedPlaylist, std::optional<uint32_t>{music::kMenuPlaylist});
    EXPECT_TRUE(g.preGame);
}

TEST_F(QuoravelGameTest, WithoutASettingsFileStartsWithDefaultsAndWritesOnlyAChange)
{
    QuoravelGame& g = start();
    EXPECT_EQ(g.gameplayState.settings, settings::GameSettings{});
    EXPECT_EQ(i18n::getLanguage(), i18n::Language::English);
    for (int i = 0; i < 3; ++i) {
        g.onUpdate(1.0f / 60.0f);
    }
    EXPECT_FALSE(std::filesystem::exists(settings::kGameSettingsFileName));
    g.gameplayState.settings.shadowsEnabled = false;
    g.onUpdate(1.0f / 60.0f);
    EXPECT_FALSE(g.renderer->shadow.castingEnabled);
    EXPECT_FALSE(settings::readGameSettingsFile().shadowsEnabled);
}

TEST_F(QuoravelGameTest, SavedSettingsChooseTheLanguageAndTheRendererSwitches)
{
    std::ofstream(settings::kGameSettingsFileName) << "language=vi\nbloom_enabled=0\nmusic_volume=0.25\n";
    QuoravelGame& g = start();
    EXPECT_EQ(i18n::getLanguage(), i18n::Language::Vietnamese);
    g.onUpdate(1.0f / 60.0f);
    EXPECT_FALSE(g.renderer->bloomEnabled);
    EXPECT_TRUE(g.renderer->shadow.castingEnabled);
    EXPECT_EQ(g.shell.lastSavedSettings, g.gameplayState.settings);
}

TEST_F(QuoravelGameTest, PreGameFramesDrawTheLoginGateAndAdvanceByAtMostOneFifteenth)
{
    QuoravelGame& g = start();
    const int before = device->presented;
    g.onUpdate(0.5f);
    EXPECT_FLOAT_EQ(g.elapsedSeconds, 1.0f / 15.0f);
    g.onUpdate(0.0f); // a live-resize frame runs with no time
    EXPECT_FLOAT_EQ(g.elapsedSeconds, 1.0f / 15.0f);
    g.onUpdate(0.01f);
    EXPECT_FLOAT_EQ(g.elapsedSeconds, 1.0f / 15.0f + 0.01f);
    EXPECT_EQ(device->presented - before, 3) << "each pre-game frame is presented by the login gate";
    EXPECT_TRUE(g.preGame);
}

// Drives pre-game frames of 1/16 s on the Connecting screen until play starts; returns the frame that
// entered the world (0 when none did within `limit` frames).
int connectUntilInGame(QuoravelGame& g, int limit)
{
    g.authGate.state.screen = auth::AuthScreen::Connecting;
    g.authGate.state.connectingSeconds = 0.0f;
    for (int frame = 1; frame <= limit; ++frame) {
        g.onUpdate(0.0625f);
        if (!g.preGame) {
            return frame;
        }
    }
    return 0;
}

bool cueRequested(sfx::SfxCue cue)
{
    for (const sfx::CueRequest& request : sfx::cueRequests().pending) {
        if (request.cue == cue) {
            return true;
        }
    }
    return false;
}

TEST_F(QuoravelGameTest, WorldIsEnteredWhenConnectingHasLastedOneAndAHalfSeconds)
{
    QuoravelGame& g = start();
    g.authGate.state.username = "Explorer7";
    g.authGate.state.sessionValue = 0x1234567890ull;
    g.authGate.state.savedLocation = {5, 1, 10.0f, 1.4f, 12.0f, 0.7f};
    const int entered = connectUntilInGame(g, 40);
    EXPECT_EQ(entered, 24) << "24 frames of 1/16 s are the first to reach 1.5 s";
    EXPECT_EQ(g.shell.musicPhase, MusicPhase::MenuFadingOut);
    EXPECT_TRUE(cueRequested(sfx::SfxCue::EnterWorld));
    EXPECT_EQ(g.authGate.state.screen, auth::AuthScreen::InGame);
    EXPECT_EQ(g.authGate.uiLayer.batchEntity, 0u);
    EXPECT_EQ(g.gameplayState.playerName, "Explorer7");
    EXPECT_EQ(g.gameplayState.loginReplyId, 0x1234567890ull);
    EXPECT_EQ(g.gameplayState.currentTown, shared::TownId::BlueDragonContinent);
    EXPECT_NE(g.cameraEntity, 0u);
    EXPECT_NE(g.skyEntity, 0u);
    EXPECT_NE(g.gameplayState.playerEntity, 0u);

    const int before = device->presented;
    for (int i = 0; i < 3; ++i) {
        g.onUpdate(1.0f / 60.0f);
    }
    EXPECT_EQ(device->presented - before, 3) << "playing frames are rendered and presented";
    EXPECT_EQ(g.shell.musicPhase, MusicPhase::WaitingForSmoothFrames);
}

// The spawned player of these tests has no model, so only the town choice is visible here; the
// position itself is covered with the saved-position checks.
TEST_F(QuoravelGameTest, SavedSpotOfAnUnknownTownEntersTheDefaultTown)
{
    QuoravelGame& g = start();
    g.authGate.state.savedLocation = {9, 1, 10.0f, 1.4f, 12.0f, 0.7f};
    ASSERT_GT(connectUntilInGame(g, 40), 0);
    EXPECT_EQ(g.gameplayState.currentTown, shared::TownId::BlueDragonContinent);
    EXPECT_EQ(g.gameplayState.appliedSavedLocation.known, 0);
}

// The window's key events through the platform layer's gatherer, as the desktop window feeds it from
// its event queue: each window update publishes the next scripted frame of events (or none).
class ScriptedKeys {
public:
    using Frame = std::function<void(platform::InputGatherer&)>;

    explicit ScriptedKeys(platform::RecordingWindow& window)
    {
        gatherer.focusChanged(true);
        window.onUpdate = [this](platform::RecordingWindow& w) {
            gatherer.beginUpdate();
            if (!frames.empty()) {
                frames.front()(gatherer);
                frames.pop_front();
            }
            gatherer.publish();
            w.input = gatherer.snapshot();
        };
    }

    static void down(platform::InputGatherer& input, int code, bool repeat = false)
    {
        input.keyDown(platform::KeyEvent{code, platform::EditKey::None, false, repeat});
    }
    static void tap(platform::InputGatherer& input, int code)
    {
        down(input, code);
        input.keyUp(code);
    }

    platform::InputGatherer gatherer;
    std::deque<Frame> frames;
};

// One desktop frame: the window pumps its events, then the game runs at a slow machine's frame time.
void playFrame(platform::RecordingWindow& window, QuoravelGame& g)
{
    window.update();
    g.onUpdate(0.5f);
}

TEST_F(QuoravelGameTest, EscapeHeldTogglesPauseOnceAndPauseDoesNotStopTravel)
{
    QuoravelGame& g = start();
    ASSERT_GT(connectUntilInGame(g, 40), 0);
    ScriptedKeys keys(window);
    keys.frames.push_back([](platform::InputGatherer& in) { ScriptedKeys::down(in, platform::kKeyEscape); });
    for (int i = 0; i < 29; ++i) {
        keys.frames.push_back([](platform::InputGatherer& in) { ScriptedKeys::down(in, platform::kKeyEscape, true); });
    }
    for (int i = 0; i < 30; ++i) {
        window.update();
        g.onUpdate(1.0f / 60.0f);
    }
    EXPECT_EQ(g.paused, 1);
    EXPECT_EQ(window.pauseOverlayCalls, std::vector<bool>{true});

    keys.frames.push_back([](platform::InputGatherer& in) { in.keyUp(platform::kKeyEscape); });
    window.update();
    g.onUpdate(1.0f / 60.0f);
    g.gameplayState.travelDestination = shared::TownId::PineForest;
    g.gameplayState.travelRequested = 1;
    for (int i = 0; i < 200 && (g.gameplayState.travelRequested || g.gameplayState.travelActive); ++i) {
        window.update();
        g.onUpdate(1.0f / 60.0f);
    }
    EXPECT_EQ(g.paused, 1);
    EXPECT_FALSE(g.gameplayState.travelActive);
    EXPECT_EQ(g.gameplayState.currentTown, shared::TownId::PineForest);
    EXPECT_NE(g.gameplayState.playerEntity, 0u);
    EXPECT_NE(g.skyEntity, 0u);

    keys.frames.push_back([](platform::InputGatherer& in) { ScriptedKeys::down(in, platform::kKeyEscape); });
    window.update();
    g.onUpdate(1.0f / 60.0f);
    EXPECT_EQ(g.paused, 0);
    EXPECT_EQ(window.pauseOverlayCalls, (std::vector<bool>{true, false}));
}

// Escape toggles pause when it reads down and did not in the frame before. A tap shorter than a frame
// still reads down for that frame; two taps a slow frame gathers read as one.
TEST_F(QuoravelGameTest, EscapeGoingDownTogglesPauseOnce)
{
    enum class Keys { None, Tap, TwoTaps, Down, Repeat, Up };
    struct Case {
        const char* name;
        std::vector<Keys> frames;
        std::vector<uint8_t> paused;
    };
    const Case cases[] = {
        {"one tap", {Keys::Tap, Keys::None}, {1, 1}},
        {"two taps in one frame", {Keys::TwoTaps, Keys::None}, {1, 1}},
        {"taps a frame apart", {Keys::Tap, Keys::None, Keys::Tap, Keys::None}, {1, 1, 0, 0}},
        {"held across frames", {Keys::Down, Keys::Repeat, Keys::Repeat, Keys::Up, Keys::Down}, {1, 1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        window.input = {};
        window.pauseOverlayCalls.clear();
        QuoravelGame& g = start();
        ASSERT_GT(connectUntilInGame(g, 40), 0);
        ScriptedKeys keys(window);
        for (size_t f = 0; f < c.frames.size(); ++f) {
            const Keys frame = c.frames[f];
            keys.frames.push_back([frame](platform::InputGatherer& in) {
                const int esc = platform::kKeyEscape;
                switch (frame) {
                case Keys::None:
                    break;
                case Keys::Tap:
                    ScriptedKeys::tap(in, esc);
                    break;
                case Keys::TwoTaps:
                    ScriptedKeys::tap(in, esc);
                    ScriptedKeys::tap(in, esc);
                    break;
                case Keys::Down:
                    ScriptedKeys::down(in, esc);
                    break;
                case Keys::Repeat:
                    ScriptedKeys::down(in, esc, true);
                    break;
                case Keys::Up:
                    in.keyUp(esc);
                    break;
                }
            });
            playFrame(window, g);
            EXPECT_EQ(g.paused, c.paused[f]) << c.name << ", frame " << f;
        }
        std::vector<bool> overlay;
        uint8_t previous = 0;
        for (const uint8_t p : c.paused) {
            if (p != previous) {
                overlay.push_back(p != 0);
            }
            previous = p;
        }
        EXPECT_EQ(window.pauseOverlayCalls, overlay) << c.name;
        window.onUpdate = {};
        game.reset();
    }
}

// Escape already down when the first town is entered (or held by a snapshot that counts no presses, as
// a director cue's) pauses in the first playing frame, and only then.
TEST_F(QuoravelGameTest, EscapeHeldIntoTheFirstPlayingFrameTogglesPauseOnce)
{
    window.input.keys[platform::kKeyEscape] = 1;
    QuoravelGame& g = start();
    ASSERT_GT(connectUntilInGame(g, 40), 0);
    EXPECT_EQ(g.paused, 0);
    g.onUpdate(0.0625f);
    EXPECT_EQ(g.paused, 1);
    g.onUpdate(0.0625f);
    g.onUpdate(0.0625f);
    EXPECT_EQ(g.paused, 1);
    EXPECT_EQ(window.pauseOverlayCalls, std::vector<bool>{true});
}

// A Ctrl+H tap shorter than a frame, as a newcomer types it at two frames a second: the shadow panel
// opens and stays open, and a quick tap opens it again after its close button closed it, even when Ctrl
// goes down a frame early.
TEST_F(QuoravelGameTest, CtrlHTapsShorterThanAFrameOpenTheShadowPanel)
{
    QuoravelGame& g = start();
    ASSERT_GT(connectUntilInGame(g, 40), 0);
    ScriptedKeys keys(window);
    keys.frames.push_back([](platform::InputGatherer& in) {
        ScriptedKeys::down(in, platform::kKeyCtrl);
        ScriptedKeys::tap(in, 'h');
        in.keyUp(platform::kKeyCtrl);
    });
    playFrame(window, g);
    EXPECT_EQ(g.gameplayState.shadowPanelOpen, 1);
    playFrame(window, g);
    playFrame(window, g);
    EXPECT_EQ(g.gameplayState.shadowPanelOpen, 1) << "one tap opens it once";

    g.systems.hud.shadowDebugPanel.open = false; // as its close button does
    playFrame(window, g);
    ASSERT_EQ(g.gameplayState.shadowPanelOpen, 0);
    keys.frames.push_back([](platform::InputGatherer& in) { ScriptedKeys::down(in, platform::kKeyCtrl); });
    keys.frames.push_back([](platform::InputGatherer& in) {
        ScriptedKeys::tap(in, 'h');
        in.keyUp(platform::kKeyCtrl);
    });
    playFrame(window, g);
    playFrame(window, g);
    EXPECT_EQ(g.gameplayState.shadowPanelOpen, 1) << "Ctrl let go before the frame read the tap";
    EXPECT_EQ(g.paused, 0);
}

TEST_F(QuoravelGameTest, PlayingFramesAdvanceTheSkyTurnTheCameraAndFeedTheFire)
{
    QuoravelGame& g = start();
    ASSERT_GT(connectUntilInGame(g, 40), 0);
    const float dt = 1.0f / 60.0f;
    const float timeOfDay = g.systems.environment.timeOfDay;
    g.gameplayState.emberTimer = 0.0f;
    const size_t flames = g.systems.skillFireParticles.particles.size();
    window.input.zoomDelta = -0.12f;
    g.onUpdate(dt);
    window.input.zoomDelta = 0.0f;

    EXPECT_NEAR(g.systems.environment.timeOfDay, timeOfDay + dt / 30.0f, 1e-5f);
    EXPECT_EQ(g.systems.environment.state.timeOfDay, g.systems.environment.timeOfDay);
    ASSERT_TRUE(g.registry.hasComponent<ecs::CameraControllerComponent>(g.cameraEntity));
    EXPECT_NEAR(g.registry.getComponent<ecs::CameraControllerComponent>(g.cameraEntity).radius, 7.317f + 2.4f, 1e-4f);
    EXPECT_EQ(g.systems.skillFireParticles.particles.size(), flames + 10) << "two ember bursts of five flames";
    ASSERT_TRUE(g.registry.hasComponent<ecs::Transform>(g.systems.playerAura.ringEntity));
    const core::Vec3 ring = g.registry.getComponent<ecs::Transform>(g.systems.playerAura.ringEntity).position;
    const core::Vec3 player = g.registry.getComponent<ecs::Transform>(g.gameplayState.playerEntity).position;
    EXPECT_EQ(ring.x, player.x);
    EXPECT_EQ(ring.z, player.z);

    g.gameplayState.clearWeatherRequest = 1;
    g.onUpdate(dt);
    EXPECT_EQ(g.gameplayState.clearWeatherRequest, 0);
    EXPECT_NEAR(g.systems.environment.timeOfDay, 0.5f + dt / 30.0f, 1e-5f);
}

// A player felled with nothing pressed afterwards rises by the frames alone, after 5 s of game time:
// 150 frames at 30 a second; at 3 a second each frame counts at most 1/15 s, so 75 frames (25 s). The
// count stands still while the game is paused or a panel is open, and goes on once that ends.
TEST_F(QuoravelGameTest, AFallenPlayerWithNoInputRisesAfterFiveSecondsOfGameTime)
{
    enum class Hold { Nothing, Paused, BagOpen };
    struct Case {
        const char* name;
        float frameSeconds; // as the frame loop hands it over
        Hold hold;
        int heldFrames;
        int framesToRise;
    };
    const Case cases[] = {
        {"30 frames a second", 1.0f / 30.0f, Hold::Nothing, 0, 150},
        {"3 frames a second", 1.0f / 3.0f, Hold::Nothing, 0, 75},
        {"paused for 20 frames", 1.0f / 3.0f, Hold::Paused, 20, 95},
        {"the bag open for 20 frames", 1.0f / 3.0f, Hold::BagOpen, 20, 95},
    };
    QuoravelGame& g = start();
    ASSERT_GT(connectUntilInGame(g, 40), 0);
    GameplayState& state = g.gameplayState;
    ASSERT_TRUE(g.registry.hasComponent<ecs::Transform>(state.playerEntity));
    for (const Case& c : cases) {
        g.registry.getComponent<ecs::Transform>(state.playerEntity).position = {12.0f, 1.4f, -9.0f};
        state.hp = 0.0f;
        state.mp = 7.0f;
        network::LocalCombatDamageApplier::triggerDeathIfDefeated(state);
        ASSERT_EQ(state.playerDead, 1) << c.name;

        int risenAt = 0;
        for (int frame = 1; frame <= c.framesToRise + 10 && risenAt == 0; ++frame) {
            const bool held = frame <= c.heldFrames;
            g.paused = held && c.hold == Hold::Paused ? 1 : 0;
            state.bagOpen = held && c.hold == Hold::BagOpen ? 1 : 0;
            g.onUpdate(c.frameSeconds);
            risenAt = state.playerDead == 0 ? frame : 0;
        }
        // A sum of float frame times may miss 5 s by a rounding (a frame late), never by a whole frame.
        EXPECT_GE(risenAt, c.framesToRise) << c.name;
        EXPECT_LE(risenAt, c.framesToRise + 1) << c.name;
        EXPECT_EQ(state.hp, state.hpMax) << c.name;
        EXPECT_EQ(state.mp, state.mpMax) << c.name;
        const core::Vec3 at = g.registry.getComponent<ecs::Transform>(state.playerEntity).position;
        EXPECT_EQ(at.x, config::g_activeTownTheme.playerSpawn.x) << c.name;
        EXPECT_EQ(at.z, config::g_activeTownTheme.playerSpawn.y) << c.name;
    }
}

// The Vulkan device of the program ends the process with the driver advice when it cannot start.
TEST(QuoravelGameDeathTest, DeviceThatCannotStartEndsWithTheFatalTextAndStatusOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::unsetenv("DISPLAY"); // the message box cannot open and returns at once
            std::vector<std::string> journal;
            platform::RecordingWindow window(journal); // no native window: no surface can be made
            QuoravelGame game;
            game.onInit(&window, [] {});
        },
        ::testing::ExitedWithCode(1), "Update your graphics driver and start the game again.");
}

} // namespace
} // namespace vendrel::quoravel
