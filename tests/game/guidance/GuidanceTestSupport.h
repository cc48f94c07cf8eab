/*
 * Shared fixture and helpers for the guidance tests. Each test starts from a new GameplayState
 * with English text and an empty cue queue. TearDown puts the language back and clears the queue
 * again, so cues never leak between tests. bannerCues counts the queued banner sounds, and banner
 * and expectBanner build and compare all four fields of a banner.
 */
#pragma once

#include "game/i18n/I18n.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vendrel::quoravel::test {

// A fresh gameplay state in English with an empty cue queue; restores the language afterwards.
class GuidanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedLanguage = i18n::getLanguage();
        i18n::setLanguage(i18n::Language::English);
        // Cleared before the state is built, so cues left by an earlier test are not counted.
        sfx::cueRequests().pending.clear();
        state = std::make_unique<GameplayState>();
    }

    void TearDown() override
    {
        i18n::setLanguage(savedLanguage);
        sfx::cueRequests().pending.clear();
    }

    int bannerCues() const
    {
        int count = 0;
        for (const sfx::CueRequest& request : sfx::cueRequests().pending) {
            // Positional Banner cues are skipped, so only the screen-wide banner sound is counted.
            count += request.cue == sfx::SfxCue::Banner && !request.positional ? 1 : 0;
        }
        return count;
    }

    GameplayState& s() { return *state; }

    i18n::Language savedLanguage = i18n::Language::English;
    std::unique_ptr<GameplayState> state;
};

inline GuidanceBanner banner(uint32_t style, std::string title, std::string subtitle, std::string body)
{
    return {style, std::move(title), std::move(subtitle), std::move(body)};
}

inline void expectBanner(const GuidanceBanner& actual, const GuidanceBanner& expected)
{
    EXPECT_EQ(actual.style, expected.style);
    EXPECT_EQ(actual.title, expected.title);
    EXPECT_EQ(actual.subtitle, expected.subtitle);
    EXPECT_EQ(actual.body, expected.body);
}

} // namespace vendrel::quoravel::test
