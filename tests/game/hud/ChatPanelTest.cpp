/*
 * Tests the HUD chat panel: the input row's focus, typing, editing and sending, the label each
 * channel gets in a log line, how many of the newest lines the message area draws, and the cache
 * that wraps messages. ChatFixture builds on the shared HUD frame fixture and drives
 * drawChatInputRow one frame at a time. After each frame it clears the typed text and key flags,
 * so a press lasts exactly one frame. Other tests call drawChatMessages or ChatLineCache directly
 * and count the glyph quads left in the HUD layer. The flood test runs whole HUD frames through
 * the fixture's frame().
 */
#include "game/hud/ChatPanel.h"

#include "engine/systems/UiQuadBuilders.h"
#include "engine/systems/UiTextLayout.h"
#include "tests/game/hud/HudFrameFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <string_view>

namespace {

using namespace vendrel;
using namespace vendrel::systems;
using namespace vendrel::systems::hud;
using namespace vendrel::quoravel;
using test::HudFrameFixture;
using test::kH;
using test::kW;
namespace i18n = quoravel::i18n;

// Fixture whose click positions are all relative to rowY, the top of the input row drawn by row().
struct ChatFixture : HudFrameFixture {
    ChatFixture()
    {
        // formatChatLine and the wrapped lines depend on the current language, so it is pinned to
        // English before any expected string is compared.
        i18n::setLanguage(i18n::Language::English);
        state.chatMessages.clear();
        rowY = chatPanelTop(kH) + 149.6f;
    }
    // One input row frame; `click` is this frame's press.
    void row(bool click = false)
    {
        // The row starts at x 8 and is 304 wide, so its right edge is at 312; the Send click in
        // the first test is computed from these same numbers.
        drawChatInputRow(hud.batchSet.hudLayer, state, input, &window, 8.0f, rowY, 304.0f, click, elapsed, kW, kH);
        // Clearing the per-frame input after the draw makes each key or typed text act on this one
        // frame only, as a real frame's input would.
        input.typedText.clear();
        input.backspacePressed = input.enterPressed = input.escapePressed = false;
    }
    void clickAt(float x, float y)
    {
        input.mouseX = x;
        input.mouseY = y;
        row(true);
    }
    // A click 50 px in and 10 px down from the row top lands in the text box, which takes the
    // focus.
    void focus() { clickAt(50.0f, rowY + 10.0f); }
    float rowY = 0.0f;
};

// Typing and sending take two frames: the first frame appends the typed text, and the second
// frame's Enter sends it.
TEST_F(ChatFixture, TheAllTabSendsOnTheWorldChannelAsYou)
{
    focus();
    input.typedText = "hi there";
    row();
    input.enterPressed = true;
    row();
    ASSERT_EQ(state.chatMessages.size(), 1u);
    // The All tab sends on channel 1, which FormatByChannel shows is labelled World, and the local
    // echo names the sender as You.
    EXPECT_EQ(formatChatLine(state.chatMessages[0]), "[World] You: hi there");
    ASSERT_EQ(state.pendingChatMessages.size(), 1u);
    EXPECT_EQ(state.pendingChatMessages[0].channel, 1);
    EXPECT_EQ(state.pendingChatMessages[0].text, "hi there");
    EXPECT_TRUE(state.chatInput.empty());
    EXPECT_EQ(state.chatInputFocused, 1) << "sending keeps the focus";

    // With tab 3 active the message goes out on channel 3 instead of the World channel.
    state.activeChatTab = 3;
    input.typedText = "guild";
    row();
    // x = 8 + 304 - 48.4 + 20 = 283.6, which is 20 px into a button that starts 48.4 px left of
    // the row's right edge at 312.
    clickAt(8.0f + 304.0f - 48.4f + 20.0f, rowY + 10.0f); // "Send"
    EXPECT_EQ(state.pendingChatMessages.back().channel, 3);
}

// Channels 0 to 4 each get their own label, and only channel 2 drops the sender; an unknown
// channel such as 9 falls back to the Local label.
TEST(ChatLines, FormatByChannel)
{
    i18n::setLanguage(i18n::Language::English);
    struct Case {
        uint8_t channel;
        const char* line;
    };
    const Case cases[] = {{0, "[Local] Lan: hello"}, {1, "[World] Lan: hello"}, {2, "[System] hello"},
                          {3, "[Guild] Lan: hello"}, {4, "[Party] Lan: hello"}, {9, "[Local] Lan: hello"}};
    for (const Case& c : cases) {
        EXPECT_EQ(formatChatLine(quoravel::ChatMessage{c.channel, "Lan", "hello"}), c.line);
    }
}

TEST_F(ChatFixture, EditingKeysWorkOnWholeCharacters)
{
    focus();
    // One backspace must remove both bytes of the two-byte character, leaving "a" rather than a
    // broken byte.
    state.chatInput = "a\xC3\xAA"; // "aê"
    input.backspacePressed = true;
    row();
    EXPECT_EQ(state.chatInput, "a");
    input.backspacePressed = true;
    row();
    // The third backspace runs on an empty input and must leave it empty.
    input.backspacePressed = true;
    row();
    EXPECT_EQ(state.chatInput, "");

    // Enter on an empty row sends nothing and keeps the focus.
    input.enterPressed = true;
    row();
    EXPECT_TRUE(state.chatMessages.empty()) << "an empty row sends nothing";
    EXPECT_EQ(state.chatInputFocused, 1);

    input.typedText = "x";
    // Escape arrives in the same frame as typed text; the later check shows "x" was still appended
    // before the focus dropped.
    input.escapePressed = true;
    row();
    EXPECT_EQ(state.chatInputFocused, 0);
    input.typedText = "y";
    row();
    EXPECT_EQ(state.chatInput, "x") << "nothing is typed without the focus";
}

// Two clicks inside and two outside record one true and one false, so the window's text input is
// switched only when the focus changes, not on every click.
TEST_F(ChatFixture, TheWindowsTextInputFollowsTheFocus)
{
    focus();
    focus();
    clickAt(600.0f, 300.0f);
    clickAt(600.0f, 300.0f);
    input.typedText = "lost";
    // The row is already unfocused at this frame, so its typed text must not reach the input.
    clickAt(600.0f, 300.0f);
    EXPECT_TRUE(window.textInputCalls == (std::vector<bool>{true, false}));
    EXPECT_TRUE(state.chatInput.empty()) << "text of an unfocusing frame is not taken";
}

TEST_F(ChatFixture, OnlyTheNewestLinesThatFitAreShown)
{
    // Message i carries i + 1 'x's, so the glyph count tells which messages were drawn.
    for (int i = 0; i < 10; ++i) {
        state.chatMessages.push_back(quoravel::ChatMessage{0, "", std::string(static_cast<size_t>(i) + 1, 'x')});
    }
    UITextSystem& layer = hud.batchSet.hudLayer;
    layer.vertices.clear();
    // The message area's top is at 100 and it is 132 px tall, on the Local tab's default.
    drawChatMessages(layer, state, 8.0f, 100.0f, 304.0f, 132.0f, kW, kH);
    // Eight lines fit in 132 px: messages 2..9, each "[Local]" and ":" plus its x's.
    size_t expected = 0;
    for (int i = 2; i < 10; ++i) {
        expected += 8 + static_cast<size_t>(i) + 1;
    }
    ASSERT_EQ(test::quadCount(layer.vertices), expected);
    // Oldest first: the first line drawn is message 2's, at the first baseline.
    EXPECT_LT(test::pixelY(layer.vertices[0], kH), 100.0f + 12.4f);

    // Tab 2 shows only channel-2 messages, and every message here is on channel 0.
    state.activeChatTab = 2;
    layer.vertices.clear();
    drawChatMessages(layer, state, 8.0f, 100.0f, 304.0f, 132.0f, kW, kH);
    EXPECT_TRUE(layer.vertices.empty()) << "no System lines";
}

TEST_F(ChatFixture, CachedLinesFollowTheLanguageAndTheWidth)
{
    for (int i = 0; i < 4; ++i) {
        state.chatMessages.push_back(quoravel::ChatMessage{
            1, "Lan", "message " + std::to_string(i) + " long enough to wrap onto a second line of the chat panel"});
    }
    const core::FontAtlas& atlas = hud.batchSet.hudLayer.atlas;
    // Starts a cache frame at the given width, then collects every wrapped line of every message
    // in log order, so two caches can be compared line by line.
    const auto wrap = [&](ChatLineCache& cache, float width) {
        cache.beginFrame(atlas, width);
        std::vector<std::string> lines;
        for (const quoravel::ChatMessage& message : state.chatMessages) {
            const UiWrappedLines& wrapped = cache.linesOf(message);
            for (size_t i = 0; i < wrapped.size(); ++i) {
                lines.emplace_back(wrapped[i]);
            }
        }
        return lines;
    };
    struct Step {
        i18n::Language language;
        float width;
        bool changes; // from the step before
    };
    // One cache through every step wraps what a fresh cache wraps, and follows each change.
    ChatLineCache kept;
    std::vector<std::string> previous;
    for (const Step& step :
         {Step{i18n::Language::English, 304.0f, true}, Step{i18n::Language::English, 304.0f, false},
          Step{i18n::Language::Vietnamese, 304.0f, true}, Step{i18n::Language::Vietnamese, 200.0f, true},
          Step{i18n::Language::English, 200.0f, true}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(step.language)) + " at " + std::to_string(step.width));
        i18n::setLanguage(step.language);
        ChatLineCache fresh;
        const std::vector<std::string> expected = wrap(fresh, step.width);
        const std::vector<std::string> wrapped = wrap(kept, step.width);
        EXPECT_EQ(wrapped, expected);
        EXPECT_EQ(wrapped != previous, step.changes);
        previous = wrapped;
    }
    // Restores English so later tests start from the same language.
    i18n::setLanguage(i18n::Language::English);
}

// Chat lines wrap as UI text does: at spaces only, a word never broken, a word wider than the line
// alone on its own line, multi-byte characters whole. Widths are measured on the test font so "at the
// edge" is exact.
TEST_F(ChatFixture, MessagesWrapBetweenWordsOnly)
{
    const core::FontAtlas& atlas = hud.batchSet.hudLayer.atlas;
    // Widths are measured at text size 12.4 on the fixture's atlas, so the edge cases below use
    // the exact pixel width of the expected line.
    const auto width = [&](std::string_view line) { return measureUiTextWidth(atlas, line, 12.4f); };
    std::string longWord;
    // 60 two-byte characters make one 120-byte word with no spaces.
    for (int i = 0; i < 60; ++i) {
        longWord += "\xC3\xAA"; // ê, two bytes each
    }
    const std::string vietnamese = "\xC4\x91\xE1\xBB\x87 \xC3\xAA \xC4\x91\xE1\xBB\x87 \xC3\xAA"; // "đệ ê đệ ê"
    struct Case {
        const char* name;
        std::string text;
        float wrapWidth;
        std::vector<std::string> lines;
    };
    // Every case is a channel-2 message, so each first line begins with the "[System]" label and
    // no sender.
    const Case cases[] = {
        {"a word wider than the line keeps a line of its own", "go " + longWord + " now", 120.0f,
         {"[System] go", longWord, "now"}},
        {"a lone word wider than the line stays whole", longWord, 120.0f, {"[System]", longWord}},
        {"a line exactly at the edge fits", "abc def", width("[System] abc def"), {"[System] abc def"}},
        {"just past the edge the last word moves down", "abc def", width("[System] abc def") - 0.01f,
         {"[System] abc", "def"}},
        {"Vietnamese wraps between its words",
         vietnamese, width("[System] \xC4\x91\xE1\xBB\x87 \xC3\xAA"),
         {"[System] \xC4\x91\xE1\xBB\x87 \xC3\xAA", "\xC4\x91\xE1\xBB\x87 \xC3\xAA"}},
        {"runs of spaces collapse", "abc    def", 1000.0f, {"[System] abc def"}},
    };
    // Without baked glyphs every width would be 0 and every case would fit on one line, so the
    // test stops here.
    ASSERT_GT(width("abc"), 0.0f) << "the test font did not bake";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChatLineCache cache;
        cache.beginFrame(atlas, c.wrapWidth);
        const UiWrappedLines& lines = cache.linesOf(quoravel::ChatMessage{2, "System", c.text});
        std::vector<std::string> got;
        for (size_t i = 0; i < lines.size(); ++i) {
            got.emplace_back(lines[i]);
        }
        EXPECT_EQ(got, c.lines);
    }
}

// A peer can fill the log with lines of one unbroken word: the log stays capped and only the eight
// newest lines are drawn, so the rest of the HUD still fits its layer.
TEST_F(ChatFixture, APeersFloodOfWideWordsLeavesTheRestOfTheHudDrawn)
{
    // The quiet frame gives the quad count of the HUD before any chat lines exist.
    frame();
    const size_t quiet = test::quadCount(hud.batchSet.hudLayer.vertices);
    // 250 World messages of 255 unbroken W's, then one System message, so the log overflows and
    // the newest message is known.
    for (int i = 0; i < 250; ++i) {
        state.chatMessages.push_back(quoravel::ChatMessage{1, "peer", std::string(255, 'W')});
    }
    state.chatMessages.push_back(quoravel::ChatMessage{2, "System", "newest"});
    frame();
    // After one frame the log is trimmed to kChatLogLimit and the newest message is still last.
    EXPECT_EQ(state.chatMessages.size(), kChatLogLimit);
    EXPECT_EQ(state.chatMessages.back().text, "newest");
    const size_t flooded = test::quadCount(hud.batchSet.hudLayer.vertices);
    EXPECT_LT(flooded, static_cast<size_t>(systems::kUiLayerMaxQuads)) << "everything after the chat still fits";
    // Oldest first: W-line, "[World] peer:", W-line, "[World] peer:", W-line, "[World] peer:", W-line,
    // "[System] newest"; spaces draw nothing.
    EXPECT_EQ(flooded - quiet, 4u * 255u + 3u * 12u + 14u);
}

} // namespace
