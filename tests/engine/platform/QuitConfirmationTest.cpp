/*
 * Tests makeQuitConfirmation, which builds a close-request handler from the application and a
 * question box; the handler returns true when the window may close. The fixture's box records each
 * "title|message" pair it is shown and gives back one fixed answer, and the test changes the app's
 * quitTexts between calls to drive each case. The handler closes without asking when the title is
 * empty. Otherwise it asks on every call, closes only on Yes, and treats No, Failed and a missing
 * box as staying open.
 */
#include "engine/platform/QuitConfirmation.h"

#include "tests/engine/platform/FakePlatform.h"

#include <gtest/gtest.h>

namespace vendrel::platform {
namespace {

class QuitConfirmationTest : public ::testing::Test {
protected:
    // Builds a box that logs every question it is asked into `asked` and always gives `answer`, so
    // a test can check both the decision and what was shown.
    QuestionBox box(MessageBoxAnswer answer)
    {
        // Captures `this` so every handler made from this box writes into the same fixture's
        // `asked`; the answer is copied in.
        return [this, answer](const std::string& title, const std::string& message) {
            asked.push_back(title + "|" + message);
            return answer;
        };
    }

    // Declared before `app`, which is built from it, so members are initialised in that order.
    std::vector<std::string> journal;
    test::RecordingApplication app{journal};
    std::vector<std::string> asked;
};

TEST_F(QuitConfirmationTest, EmptyTitleClosesWithoutABox)
{
    app.quitTexts = {"", "Are you sure?", "Quit", "Cancel"};
    EXPECT_TRUE(makeQuitConfirmation(app, box(MessageBoxAnswer::No))());
    EXPECT_TRUE(asked.empty());
}

TEST_F(QuitConfirmationTest, OnlyYesCloses)
{
    app.quitTexts = {"Quit the game?", "Are you sure you want to quit the game?", "Quit", "Cancel"};
    const struct {
        MessageBoxAnswer answer;
        bool closes;
    } cases[] = {{MessageBoxAnswer::Yes, true}, {MessageBoxAnswer::No, false}, {MessageBoxAnswer::Failed, false}};
    for (const auto& c : cases) {
        asked.clear();
        const std::function<bool()> handler = makeQuitConfirmation(app, box(c.answer));
        EXPECT_EQ(handler(), c.closes);
        EXPECT_EQ(asked, std::vector<std::string>{"Quit the game?|Are you sure you want to quit the game?"});
    }
}

TEST_F(QuitConfirmationTest, ARefusedRequestIsForgottenAndTheNextOneAsksAgain)
{
    // Only the title is set, which is enough to make the handler ask.
    app.quitTexts = {"Quit the game?", "", "", ""};
    const std::function<bool()> handler = makeQuitConfirmation(app, box(MessageBoxAnswer::No));
    EXPECT_FALSE(handler());
    EXPECT_FALSE(handler());
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(QuitConfirmationTest, TextsAreReadAtEachRequest)
{
    // A language change between two requests shows the new texts.
    const std::function<bool()> handler = makeQuitConfirmation(app, box(MessageBoxAnswer::No));
    // With the app's starting texts the handler closes without showing a box; `asked` below holds
    // only the later question.
    EXPECT_TRUE(handler());
    app.quitTexts = {"Thoát trò chơi?", "", "", ""};
    EXPECT_FALSE(handler());
    EXPECT_EQ(asked, std::vector<std::string>{"Thoát trò chơi?|"});
}

TEST_F(QuitConfirmationTest, NoBoxToShowCountsAsNo)
{
    app.quitTexts = {"Quit the game?", "", "", ""};
    // A null box leaves the handler nothing to ask with, and the window stays open.
    EXPECT_FALSE(makeQuitConfirmation(app, nullptr)());
}

} // namespace
} // namespace vendrel::platform
