#include "game/QuoravelGame.h"

#include "game/i18n/I18n.h"

#include "tests/engine/platform/FakePlatform.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace vendrel::quoravel {
namespace {

class CursorWindow : public platform::test::FakeWindow {
public:
    using FakeWindow::FakeWindow;
    void setCursorLocked(bool locked) override { lockCalls.push_back(locked); }
    std::vector<bool> lockCalls;
};

TEST(QuoravelGameTest, WindowSettingsAndQuitTexts)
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

TEST(QuoravelGameTest, QuitTextsFollowTheCurrentLanguage)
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

TEST(QuoravelGameTest, InitStartsServicesUnlocksTheCursorAndFinishesBeforeReturning)
{
    ::unsetenv(QuoravelGame::kCrashReportDsnVariable);
    std::vector<std::string> journal;
    CursorWindow window(journal);
    QuoravelGame game;
    int finished = 0;
    test::LogCapture log;
    std::srand(7);
    game.onInit(&window, [&] { ++finished; });
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(game.window(), &window);
    EXPECT_EQ(window.lockCalls, std::vector<bool>{false});
    EXPECT_TRUE(log.hasInfo("Initializing Quoravel Game..."));
    EXPECT_FALSE(log.has("Sentry")); // no DSN, no reporting
    const int first = std::rand();
    std::srand(1337);
    EXPECT_EQ(first, std::rand());
}

TEST(QuoravelGameTest, CrashReportDsnComesFromTheEnvironment)
{
    ::setenv(QuoravelGame::kCrashReportDsnVariable, "https://example@crash.invalid/1", 1);
    std::vector<std::string> journal;
    CursorWindow window(journal);
    QuoravelGame game;
    test::LogCapture log;
    game.onInit(&window, {});
    ::unsetenv(QuoravelGame::kCrashReportDsnVariable);
    EXPECT_TRUE(log.has("https://example@crash.invalid/1"));
}

TEST(QuoravelGameTest, InitWithoutAWindowIsReported)
{
    QuoravelGame game;
    test::LogCapture log;
    int finished = 0;
    game.onInit(nullptr, [&] { ++finished; });
    EXPECT_TRUE(log.hasError("QuoravelGame: "));
    EXPECT_EQ(finished, 1);
}

} // namespace
} // namespace vendrel::quoravel
