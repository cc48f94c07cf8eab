// Director runs through the game object: the launch request read at start-up, the offline entry, the
// input and frame-time hand-off, the flush after the render and the exit on the finish code.

#include "game/QuoravelGame.h"

#include "engine/ecs/Components.h"
#include "game/i18n/I18n.h"

#include "tests/engine/platform/FakePlatform.h"
#include "tests/game/director/ReadbackDevice.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace vendrel::quoravel {
namespace {

// The game reads these variables at launch, so the fixture unsets them in both the constructor and
// the destructor; each test then sees only the values it sets itself, not ones left by the shell
// or an earlier test.
constexpr const char* kDirectorVariables[] = {
    "QUORAVEL_DIRECTOR_SEQUENCE", "QUORAVEL_DIRECTOR_OUTPUT", "QUORAVEL_DIRECTOR_KEYFRAME_LOG",
    "QUORAVEL_DIRECTOR_SOUNDTRACK", "QUORAVEL_DIRECTOR_SCOUT", "QUORAVEL_DIRECTOR_OFFLINE",
    "QUORAVEL_DIRECTOR_JOBS", "QUORAVEL_DIRECTOR_JOB",
};

// A game in a fresh working directory that sees the built assets, started with the director
// variables the test sets, on a device whose presented frames can be read back.
class DirectorRunTest : public ::testing::Test {
protected:
    DirectorRunTest()
    {
        // The working directory is process-wide, so it is saved here and restored in the
        // destructor before the temporary directory is removed.
        previous = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "director-run-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in the buffer in place, so on success pattern holds the
        // created path; on failure the relative name "director-run" is used instead.
        dir = ::mkdtemp(pattern.data()) ? pattern : "director-run";
        if (const char* assets = std::getenv("VENDREL_ASSETS_DIR")) {
            // The link makes the assets reachable under the relative name "assets" from the new
            // working directory.
            std::filesystem::create_directory_symlink(assets, std::filesystem::path(dir) / "assets");
        }
        // From here on, relative names such as "sequence.json" and "out.mp4" resolve inside the
        // temporary directory.
        std::filesystem::current_path(dir);
        ::setenv("QUORAVEL_SERVER_URL", "ftp://refused.invalid", 1);
        for (const char* name : kDirectorVariables) {
            ::unsetenv(name);
        }
        // The language is fixed so game text does not depend on what an earlier test chose.
        i18n::setLanguage(i18n::Language::English);
    }
    ~DirectorRunTest() override
    {
        // The game, and the device it created, are torn down first, while the working directory it
        // ran in still exists.
        game.reset();
        for (const char* name : kDirectorVariables) {
            ::unsetenv(name);
        }
        ::unsetenv("QUORAVEL_SERVER_URL");
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
    }

    // The factory runs only when the game asks for its device; the test keeps a non-owning pointer
    // to read frames and sizes back.
    QuoravelGame& start()
    {
        game = std::make_unique<QuoravelGame>([this] {
            device = new director::test::ReadbackDevice;
            return device;
        });
        game->onInit(&window, [] {});
        return *game;
    }

    std::filesystem::path previous;
    std::string dir;
    std::vector<std::string> journal;
    // Declared after journal so the vector is constructed before the window that records into it.
    platform::RecordingWindow window{journal};
    std::unique_ptr<QuoravelGame> game;
    // Stays null until the game calls the device factory in start().
    director::test::ReadbackDevice* device = nullptr;
};

TEST_F(DirectorRunTest, OfflineScoutRunEntersTheTownAtOnceAndKeepsThePlayerKeysFromTheGame)
{
    ::setenv("QUORAVEL_DIRECTOR_SCOUT", "0", 1); // any text switches it on
    ::setenv("QUORAVEL_DIRECTOR_OFFLINE", "1", 1);
    QuoravelGame& g = start();
    EXPECT_TRUE(g.director.launch.scout);
    // Offline mode skips the login, so this first frame already leaves the pre-game.
    g.onUpdate(1.0f / 60.0f);
    ASSERT_FALSE(g.preGame) << "no login: the first frame enters the town";
    EXPECT_EQ(g.gameplayState.offlineMode, 1);
    EXPECT_EQ(g.gameplayState.currentTown, shared::TownId::BlueDragonContinent);
    ASSERT_NE(g.gameplayState.playerEntity, 0u);

    // Scouting begins only on the second frame, after the town exists.
    g.onUpdate(1.0f / 60.0f);
    EXPECT_EQ(g.director.state, director::DirectorState::Scout);
    EXPECT_EQ(g.gameplayState.hudHidden, 1);
    const ecs::Transform& camera = g.registry.getComponent<ecs::Transform>(g.cameraEntity);
    EXPECT_EQ(camera.position, g.director.scoutPosition);
    EXPECT_TRUE(g.registry.getComponent<ecs::CameraControllerComponent>(g.cameraEntity).freeCam);

    const core::Vec3 player = g.registry.getComponent<ecs::Transform>(g.gameplayState.playerEntity).position;
    const core::Vec3 scout = g.director.scoutPosition;
    // Holding 'w' for 20 frames must leave the player where it was, while the scouting position
    // moves more than 2 units.
    window.input.keys[int{'w'}] = 1;
    for (int i = 0; i < 20; ++i) {
        g.onUpdate(1.0f / 60.0f);
    }
    EXPECT_EQ(g.registry.getComponent<ecs::Transform>(g.gameplayState.playerEntity).position, player)
        << "the player does not walk with the keyboard";
    EXPECT_GT((g.director.scoutPosition - scout).length(), 2.0f) << "the scouting camera flies instead";
}

TEST_F(DirectorRunTest, RecordedShotAdvancesTheWorldOneSubFramePerFrameAndFinishesAfterTheRender)
{
    // 30 fps with 2 sub-frames: the 0.1 s shot gives 3 output frames, each rendered over 2 frames,
    // so 6 frames in all. Each frame advances the world by 1 / (30 x 2) = 1/60 s, or 6/60 s in
    // total.
    std::ofstream("sequence.json") << R"({"output":{"width":64,"height":36,"fps":30,"subframes":2},
        "settleSeconds":0,"shots":[{"name":"a","duration":0.1,"keyframes":[{"position":[0,5,-10]}]}]})";
    ::setenv("QUORAVEL_DIRECTOR_SEQUENCE", "sequence.json", 1);
    ::setenv("QUORAVEL_DIRECTOR_OUTPUT", "out.mp4", 1);
    ::setenv("QUORAVEL_DIRECTOR_OFFLINE", "1", 1);
    QuoravelGame& g = start();
    auto sink = std::make_shared<director::test::SinkLog>();
    // A memory sink replaces the real one, so frames are counted instead of encoded.
    g.director.startFrameSink = director::test::memorySinkFactory(sink);
    g.onUpdate(1.0f / 60.0f);
    ASSERT_FALSE(g.preGame);

    // Capturing starts here, before the run whose end logs the write.
    vendrel::test::LogCapture log;
    g.onUpdate(0.05f); // the start and the settle, on the wall clock
    EXPECT_EQ(g.gameplayState.renderSizeOverride.width, 64u);
    EXPECT_EQ(device->resizedWidth, 64u);
    const float settled = g.elapsedSeconds;
    int frames = 0;
    // The cap of 50 frames stops the loop if the run never finishes.
    while (g.director.finishCode == director::kDirectorRunning && frames < 50) {
        g.onUpdate(0.05f);
        ++frames;
    }
    EXPECT_EQ(g.director.finishCode, director::kDirectorFinished);
    EXPECT_EQ(frames, 6) << "3 output frames of 2 sub-frames";
    // Each call passes 0.05 s, yet the world advances only 1/60 s per frame.
    EXPECT_NEAR(g.elapsedSeconds - settled, 6.0f / 60.0f, 1e-5f) << "1 / (fps x subframes) per frame";
    EXPECT_EQ(sink->frames.size(), 3u);
    EXPECT_TRUE(sink->closed);
    EXPECT_TRUE(log.hasInfo("Director: wrote out.mp4")) << log.all();
}

// The finish code ends the process at the start of the next frame, before any other work.
TEST_F(DirectorRunTest, FinishCodeEndsTheProcessWithItsStatus)
{
    // The threadsafe style re-runs the test in a fresh child process, so each child builds its own
    // fixture.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        int32_t finishCode;
        int status;
    };
    // A finished run exits with status 0 and a failed one with 1.
    for (const Case c : {Case{director::kDirectorFinished, 0}, Case{director::kDirectorFailed, 1}}) {
        EXPECT_EXIT(
            {
                QuoravelGame& g = start();
                g.director.finishCode = c.finishCode;
                g.onUpdate(1.0f / 60.0f);
                std::_Exit(7); // the frame returned instead of ending the process
            },
            ::testing::ExitedWithCode(c.status), "")
            << c.finishCode;
    }
}

TEST_F(DirectorRunTest, BadSequenceWithAnOutputPathExitsWithStatusOneAtTheFirstFrame)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The variables are set inside the death statement, so only the child process sees them.
    EXPECT_EXIT(
        {
            ::setenv("QUORAVEL_DIRECTOR_SEQUENCE", "missing.json", 1);
            ::setenv("QUORAVEL_DIRECTOR_OUTPUT", "out.mp4", 1);
            QuoravelGame& g = start();
            if (g.director.finishCode != director::kDirectorFailed) {
                // The failure must already be set by start-up, before any frame; exit codes 7 and
                // 8 tell apart which step went wrong.
                std::_Exit(7);
            }
            g.onUpdate(1.0f / 60.0f);
            std::_Exit(8);
        },
        ::testing::ExitedWithCode(1), "Director: missing.json: cannot open missing.json");
}

TEST_F(DirectorRunTest, BadSequenceWithoutAnOutputPathStartsNormallyAndScouts)
{
    ::setenv("QUORAVEL_DIRECTOR_SEQUENCE", "missing.json", 1);
    ::setenv("QUORAVEL_DIRECTOR_OFFLINE", "1", 1);
    // Capture starts before start(), because the error is logged while the game initialises.
    vendrel::test::LogCapture log;
    QuoravelGame& g = start();
    EXPECT_TRUE(log.hasError("Director: missing.json: cannot open missing.json"));
    // Without an output path, the bad sequence is only logged: the first frame enters the town and
    // the second begins scouting.
    g.onUpdate(1.0f / 60.0f);
    g.onUpdate(1.0f / 60.0f);
    EXPECT_EQ(g.director.finishCode, director::kDirectorRunning);
    EXPECT_EQ(g.director.state, director::DirectorState::Scout);
}

} // namespace
} // namespace vendrel::quoravel
