#pragma once

// The chat log and the one-line chat input of the chat panel (the panel's frame and tabs are the HUD
// frame driver's). Sending appends the line to the local log at once and queues it for the game
// connection, which sends the queue at the start of the next playing frame.

#include "engine/core/FontAtlas.h"
#include "engine/platform/InputState.h"
#include "engine/platform/Window.h"
#include "engine/systems/UITextSystem.h"
#include "engine/systems/UiTextLayout.h"
#include "game/state/GameplayState.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel::systems::hud {

inline constexpr core::Vec3 kChatInputRowColor{0.0f, 0.0f, 0.0f};
inline constexpr core::Vec3 kChatInputTextColor{1.0f, 1.0f, 1.0f};
inline constexpr core::Vec3 kChatSendButtonColor{0.11f, 0.25f, 0.26f};
inline constexpr core::Vec3 kChatSendButtonHoverColor{0.15f, 0.33f, 0.34f};

// The log keeps the newest this many messages: every received line would otherwise stay for the run.
inline constexpr size_t kChatLogLimit = 200;

// Drops the oldest messages beyond kChatLogLimit.
void trimChatLog(quoravel::GameplayState& state);

// Colour of a channel's lines and its bracketed label key ("World", "System", "Guild", "Party", else
// "Local").
core::Vec3 chatChannelColour(uint8_t channel);
quoravel::i18n::StringKey chatChannelLabelKey(uint8_t channel);

// "[label] sender: text", without the sender on the System channel.
std::string formatChatLine(const quoravel::ChatMessage& message);
void appendChatLine(std::string& out, const quoravel::ChatMessage& message);

// The chat log's wrapped lines (appendWrappedUiTextLines: a word wider than the panel keeps a line of its
// own, unbroken), kept across frames by message (channel, sender and text): a message is formatted and
// wrapped once, and again only when the width, the font or the language changes. Holds
// at most a few screens of messages; the least recently drawn entry is reused for a new one.
class ChatLineCache {
public:
    // Starts a frame of lookups; a change of width, font or language forgets every entry.
    void beginFrame(const core::FontAtlas& atlas, float wrapWidth);
    // The message's lines at this frame's width, wrapped now if they are not cached.
    const UiWrappedLines& linesOf(const quoravel::ChatMessage& message);

private:
    struct Entry {
        uint8_t channel = 0;
        std::string sender;
        std::string text;
        UiWrappedLines lines;
        uint64_t lastFrame = 0;
    };
    const core::FontAtlas* atlas_ = nullptr;
    float width_ = -1.0f;
    int32_t language_ = -1;
    uint64_t frame_ = 0;
    std::vector<Entry> entries_;
    size_t live_ = 0; // entries_[0, live_) hold messages; the rest keep only their capacity
    std::string formatted_;
};

// The chat log's one cache; drawChatMessages's arguments leave it nowhere else to live. Game thread only.
ChatLineCache& chatLineCache();

// The newest lines of the selected tab that fit (x, y, width, height), oldest first. Only the newest
// messages are looked up, back until the area is full; their lines come from chatLineCache().
void drawChatMessages(UITextSystem& layer, const quoravel::GameplayState& state, float x, float y, float width,
                      float height, uint32_t w, uint32_t h);

// Focus, typing, Backspace (a whole UTF-8 character), Escape, Enter or "Send" to send, the caret and the
// placeholder. The window's text input follows the focus.
void drawChatInputRow(UITextSystem& layer, quoravel::GameplayState& state, const platform::InputState& input,
                      platform::Window* window, float x, float y, float width, bool click, float elapsedSeconds,
                      uint32_t w, uint32_t h);

} // namespace vendrel::systems::hud
