/*
 * Turns the chat state in GameplayState into drawn text and handles the input row. Messages are
 * formatted as "[label] sender: text" and wrapped once into a shared ChatLineCache.
 * drawChatMessages queries that cache in two passes: backward to find which messages fill the
 * area, then forward to draw them oldest first. Sending a line echoes it into chatMessages, queues
 * it in pendingChatMessages, then trims the log.
 */
#include "game/hud/ChatPanel.h"

#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/IconBadgePalette.h"

#include <cmath>

namespace vendrel::systems::hud {

namespace {

using quoravel::i18n::StringKey;

constexpr float kChatTextSize = 12.4f;
constexpr float kChatLineStep = 15.6f;
constexpr float kRowHeight = 26.4f;
constexpr uint8_t kSystemChannel = 2;

// UTF-8 continuation bytes have the bit pattern 10xxxxxx.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

void setFocus(quoravel::GameplayState& state, platform::Window* window, bool focused)
{
    const uint8_t value = focused ? 1 : 0;
    // The window is told only on a real change, so repeated clicks on the field do not re-enable
    // text input. The flag is still written on every call, and a null window just skips the
    // platform side.
    if (state.chatInputFocused != value && window != nullptr) {
        window->setTextInputActive(focused);
    }
    state.chatInputFocused = value;
}

void sendChatInput(quoravel::GameplayState& state)
{
    if (state.chatInput.empty()) {
        return;
    }
    // Tab 0 shows every channel, so a line typed there is sent on channel 1; any other tab sends
    // on its own channel.
    const uint8_t channel = state.activeChatTab == 0 ? 1 : state.activeChatTab;
    state.chatMessages.push_back(quoravel::ChatMessage{channel, quoravel::i18n::get(StringKey{85}), state.chatInput});
    state.pendingChatMessages.push_back(quoravel::PendingChatMessage{channel, state.chatInput});
    state.chatInput.clear();
    state.pointerOverUi = 1;
    // Trimming after the push keeps the log within kChatLogLimit even with the local echo.
    trimChatLog(state);
}

} // namespace

void trimChatLog(quoravel::GameplayState& state)
{
    std::vector<quoravel::ChatMessage>& log = state.chatMessages;
    if (log.size() > kChatLogLimit) {
        // Erases from the front: for example, 203 messages lose the oldest 3.
        log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(log.size() - kChatLogLimit));
    }
}

core::Vec3 chatChannelColour(uint8_t channel)
{
    switch (channel) {
    case 1: return {0.95f, 0.77f, 0.08f};
    case 2: return {0.95f, 0.63f, 0.07f};
    case 3: return {0.18f, 0.80f, 0.45f};
    case 4: return {0.61f, 0.35f, 0.71f};
    default: return {0.93f, 0.94f, 0.95f};
    }
}

StringKey chatChannelLabelKey(uint8_t channel)
{
    switch (channel) {
    case 1: return StringKey{76};
    case 2: return StringKey{75};
    case 3: return StringKey{77};
    case 4: return StringKey{78};
    default: return StringKey{79};
    }
}

void appendChatLine(std::string& out, const quoravel::ChatMessage& message)
{
    out += '[';
    out += quoravel::i18n::get(chatChannelLabelKey(message.channel));
    out += "] ";
    if (message.channel != kSystemChannel) {
        out += message.sender;
        out += ": ";
    }
    out += message.text;
}

std::string formatChatLine(const quoravel::ChatMessage& message)
{
    std::string line;
    appendChatLine(line, message);
    return line;
}

void ChatLineCache::beginFrame(const core::FontAtlas& atlas, float wrapWidth)
{
    const int32_t language = static_cast<int32_t>(quoravel::i18n::getLanguage());
    // Setting live_ to 0 forgets every entry but keeps entries_ and their string storage for
    // reuse. The initial null atlas forces this on the first call.
    if (&atlas != atlas_ || wrapWidth != width_ || language != language_) {
        atlas_ = &atlas;
        width_ = wrapWidth;
        language_ = language;
        live_ = 0;
    }
    // frame_ stamps each lookup, and that stamp is what linesOf's eviction compares.
    ++frame_;
}

const UiWrappedLines& ChatLineCache::linesOf(const quoravel::ChatMessage& message)
{
    // A linear match on channel, text and sender, so identical messages share one entry.
    for (size_t i = 0; i < live_; ++i) {
        Entry& entry = entries_[i];
        if (entry.channel == message.channel && entry.text == message.text && entry.sender == message.sender) {
            entry.lastFrame = frame_;
            return entry.lines;
        }
    }
    // Enough for every line of a few frames of tab switching; reused oldest first after that.
    constexpr size_t kCapacity = 64;
    size_t slot = live_;
    // When full, the entry with the smallest lastFrame is reused, the lowest index on a tie.
    if (live_ == kCapacity) {
        slot = 0;
        for (size_t i = 1; i < live_; ++i) {
            if (entries_[i].lastFrame < entries_[slot].lastFrame) {
                slot = i;
            }
        }
    } else {
        // entries_ grows only when every slot it has is live; after a reset the old slots are
        // rewritten in place.
        if (entries_.size() == live_) {
            entries_.emplace_back();
        }
        ++live_;
    }
    Entry& entry = entries_[slot];
    entry.channel = message.channel;
    entry.sender.assign(message.sender);
    entry.text.assign(message.text);
    entry.lastFrame = frame_;
    entry.lines.clear();
    // Before any beginFrame there is no atlas, so the entry keeps no lines. formatted_ is a reused
    // scratch string.
    if (atlas_ != nullptr) {
        formatted_.clear();
        appendChatLine(formatted_, message);
        appendWrappedUiTextLines(entry.lines, *atlas_, formatted_, kChatTextSize, width_);
    }
    return entry.lines;
}

ChatLineCache& chatLineCache()
{
    static ChatLineCache cache;
    return cache;
}

void drawChatMessages(UITextSystem& layer, const quoravel::GameplayState& state, float x, float y, float width,
                      float height, uint32_t w, uint32_t h)
{
    ChatLineCache& cache = chatLineCache();
    if (w == 0 || h == 0) {
        return;
    }
    // Whole rows only: for example, height 160 gives 160 / 15.6 = 10.26, so 10 lines.
    const size_t maxLines = static_cast<size_t>(std::floor(height / kChatLineStep));
    const std::vector<quoravel::ChatMessage>& log = state.chatMessages;
    const auto shownOnTab = [&state](const quoravel::ChatMessage& message) {
        return state.activeChatTab == 0 || message.channel == state.activeChatTab;
    };
    // The wrap width leaves 6.4 px of padding on each side, matching the x + 6.4 text inset.
    cache.beginFrame(layer.atlas, width - 12.8f);
    // Back from the newest message until the area is full; the oldest one taken may lose its first lines.
    size_t lineCount = 0;
    size_t oldest = log.size();
    for (size_t i = log.size(); i > 0 && lineCount < maxLines; --i) {
        if (shownOnTab(log[i - 1])) {
            lineCount += cache.linesOf(log[i - 1]).size();
            oldest = i - 1;
        }
    }
    // For example, with maxLines 10, suppose the newest three shown messages wrap to 5, 4 and 3
    // lines. The loop stops at 12, so skipped = 2 and the oldest of them loses its first two
    // lines.
    size_t skipped = lineCount > maxLines ? lineCount - maxLines : 0;
    size_t row = 0;
    for (size_t i = oldest; i < log.size(); ++i) {
        const quoravel::ChatMessage& message = log[i];
        if (!shownOnTab(message)) {
            continue;
        }
        // These are the same lookups as the first pass, which found or wrapped these entries in
        // this frame.
        const UiWrappedLines& lines = cache.linesOf(message);
        for (size_t k = 0; k < lines.size(); ++k) {
            if (skipped > 0) {
                --skipped;
                continue;
            }
            layer.drawText(lines[k], x + 6.4f, y + 12.4f + kChatLineStep * static_cast<float>(row), kChatTextSize,
                           chatChannelColour(message.channel), w, h, 1.0f);
            ++row;
        }
    }
}

void drawChatInputRow(UITextSystem& layer, quoravel::GameplayState& state, const platform::InputState& input,
                      platform::Window* window, float x, float y, float width, bool click, float elapsedSeconds,
                      uint32_t w, uint32_t h)
{
    // The send button is 42 px wide with a 6.4 px right margin. The text field spans from x + 6.4
    // to the button's left edge.
    const float buttonX = x + width - 48.4f;
    layer.drawRect(x, y, width, kRowHeight, kChatInputRowColor, w, h, 0.8f, false, 6.0f);
    const bool overField = hudPointInRect(input.mouseX, input.mouseY, x + 6.4f, y, buttonX - 6.4f - (x + 6.4f),
                                          kRowHeight);
    const bool overButton = hudPointInRect(input.mouseX, input.mouseY, buttonX, y, 42.0f, kRowHeight);
    // A click on the button sends without changing focus; a click anywhere else outside the field
    // drops focus.
    if (click) {
        if (overField) {
            setFocus(state, window, true);
            state.pointerOverUi = 1;
        } else if (overButton) {
            sendChatInput(state);
        } else {
            setFocus(state, window, false);
        }
    }
    if (state.chatInputFocused != 0) {
        // Typed text is added only while focused, including in the frame whose click gave focus.
        state.chatInput += input.typedText;
        if (input.backspacePressed && !state.chatInput.empty()) {
            size_t cut = state.chatInput.size() - 1;
            // Backs up to the lead byte of the last character. For "a" followed by a two-byte
            // character (size 3), cut starts at 2, a continuation byte, steps to 1, and resize(1)
            // leaves "a".
            while (cut > 0 && isContinuationByte(state.chatInput[cut])) {
                --cut;
            }
            state.chatInput.resize(cut);
        }
        // Escape is checked first, so a frame with both Escape and Enter drops focus without
        // sending. Enter sends and keeps focus.
        if (input.escapePressed) {
            setFocus(state, window, false);
        } else if (input.enterPressed) {
            sendChatInput(state);
        }
    }

    const StringKey placeholder{86};
    // A half-second blink: the caret shows during the first 0.5 s of every second of elapsed time.
    const bool caret = std::fmod(elapsedSeconds, 1.0f) < 0.5f;
    const core::Vec3 textColour = kChatInputTextColor;
    if (state.chatInputFocused != 0) {
        layer.drawText(state.chatInput, x + 6.4f, y + 17.952f, 14.4f, textColour, w, h, 1.0f);
        if (caret) {
            const float caretX = x + 6.4f + measureUiTextWidth(layer.atlas, state.chatInput, 14.4f);
            layer.drawText("|", caretX, y + 17.952f, 14.4f, textColour, w, h, 1.0f);
        }
    } else {
        // The placeholder shows only while the field is unfocused and empty.
        layer.drawText(state.chatInput.empty() ? std::string_view(quoravel::i18n::get(placeholder)) : state.chatInput,
                       x + 6.4f, y + 17.952f, 14.4f, textColour, w, h, 1.0f);
    }

    layer.drawRect(buttonX, y + 3.0f, 42.0f, 20.4f, overButton ? kChatSendButtonHoverColor : kChatSendButtonColor, w, h,
                   1.0f, false, 3.0f);
    const char* send = quoravel::i18n::get(StringKey{87});
    const float sendWidth = measureUiTextWidth(layer.atlas, send, 12.4f);
    layer.drawText(send, buttonX + (42.0f - sendWidth) / 2.0f, y + 17.952f, 12.4f, core::Vec3{1.0f, 1.0f, 1.0f}, w, h,
                   1.0f);
    // The whole row, send button included, becomes a hit area with action 0.
    state.uiButtons.push_back({x, y, width, kRowHeight, 0});
}

} // namespace vendrel::systems::hud
