// Quitting the real program from town through its close question, last in the run the tests of
// LoginToTownTest.cpp and HudInTownTest.cpp share (TownRun.h): the run ends here, having logged in with a
// marker password and changed a setting on the login screen.
// Screenshots stay under build-tests/screenshots/<test name>/.

#include "tests/e2e/TownRun.h"

#include <gtest/gtest.h>

#include <string>

namespace vendrel::quoravel {
namespace {

using namespace e2e;

TEST(QuitFromTownTest, ClosingTheWindowAsksAndReturnQuitsWithTheSettingsSavedAndNoPasswordInTheLog)
{
    TownRun& game = TownRun::shared(kExplorerLogin);
    ASSERT_TRUE(game.inTown);

    // Closing the window asks first; Return confirms.
    ASSERT_EQ(std::system((game.helper + " close " + game.window).c_str()), 0);
    std::string question;
    pollUntil(
        [&] {
            question = run(game.helper + " focus-other " + game.window + " 2>/dev/null");
            return !question.empty();
        },
        60s, 500ms);
    ASSERT_FALSE(question.empty()) << "no quit question appeared";
    game.screenshot("quit_question");
    game.phase("quit question shown");
    run("xdotool key Return");
    // A sanitized program scans its whole heap for leaks as it ends, which a loaded machine can stretch
    // well past half a minute after a long run.
    const int status = game.waitForExit(120s);
    game.phase("program ended");
    EXPECT_EQ(status, 0) << game.logText();

    EXPECT_TRUE(fs::exists(game.workDir / "quoravel_settings.txt"));
    const std::string log = game.logText();
    EXPECT_EQ(log.find(kExplorerLogin.password), std::string::npos) << "the password never reaches the log";
    EXPECT_EQ(log.find("Vulkan validation:"), std::string::npos) << log;
    EXPECT_NE(log.find("RHI: Initialized asynchronously!"), std::string::npos);
    game.keepLog();
    TownRun::end();
}

} // namespace
} // namespace vendrel::quoravel
