// The hover sound across the seam between the UI toolkit and the game: a HUD frame draws the settings
// modal with the pointer resting on its restore button, the game hands the hovered control to the cue
// queue, and the sound director plays on the recording audio backend.

#include "game/shell/HoveredControlHandOff.h"

#include "engine/audio/SfxPlayer.h"
#include "engine/audio/backend/RecordingAudioBackend.h"
#include "engine/systems/hud/HudHoverId.h"
#include "game/sfx/CueQueue.h"
#include "game/sfx/SfxDirector.h"
#include "tests/game/hud/HudFrameFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace vendrel::test {
namespace {

namespace sfx = quoravel::sfx;

struct HoveredControlSound : HudFrameFixture {
    HoveredControlSound()
    {
        for (const sfx::SfxCueSound& sound : sfx::kSfxCueSounds) {
            backend->addFile(std::string(sound.path), 0.2);
        }
        backend->addFile(std::string(sfx::kRainLoopPath), 1.0);
        sfx::cueRequests() = {};
        clearHoveredControlId();
    }
    ~HoveredControlSound() override
    {
        sfx::cueRequests() = {};
        clearHoveredControlId();
    }

    // One frame the way the playing frame runs it: the HUD, then the sounds.
    void playingFrame()
    {
        frame();
        sfx::SfxFrame sounds;
        sounds.pointerDown = input.mouseLeftDown;
        quoravel::handHoveredControlToSounds(sfx::cueRequests());
        director.update(player, sounds);
    }

    // Starts of `cue`'s sound so far, over all of its voices.
    int starts(sfx::SfxCue cue) const
    {
        const std::string_view path = sfx::kSfxCueSounds[static_cast<size_t>(cue)].path;
        int total = 0;
        for (const audio::RecordingSound* sound : backend->sounds()) {
            total += sound->path == path ? sound->starts : 0;
        }
        return total;
    }

    std::shared_ptr<audio::RecordingAudioBackend> backend = audio::RecordingAudioBackend::create();
    audio::SfxPlayer player{backend};
    sfx::SfxDirector director;
};

TEST_F(HoveredControlSound, RestingOnAHudButtonPlaysTheHoverCueOnce)
{
    state.settingsModalOpen = 1;
    const float s = 0.8f; // the settings modal's scale on a 1280 x 720 screen
    const float left = (1280.0f - 520.0f * s) / 2.0f;
    const float top = (720.0f - 342.0f * s) / 2.0f;
    input.mouseX = left + 320.0f * s; // over Restore Defaults
    input.mouseY = top + 300.0f * s;

    playingFrame();
    EXPECT_EQ(starts(sfx::SfxCue::UiHover), 1);
    EXPECT_EQ(hoveredControlId(), 0u); // the toolkit's slot is emptied for the next frame

    playingFrame();
    EXPECT_EQ(starts(sfx::SfxCue::UiHover), 1);

    input.mouseX = 4.0f; // off every control, then back: a new hover
    input.mouseY = 4.0f;
    playingFrame();
    input.mouseX = left + 320.0f * s;
    input.mouseY = top + 300.0f * s;
    playingFrame();
    EXPECT_EQ(starts(sfx::SfxCue::UiHover), 2);

    input.mouseLeftDown = true; // a press over the hovered button clicks
    playingFrame();
    EXPECT_EQ(starts(sfx::SfxCue::UiClick), 1);
    EXPECT_EQ(starts(sfx::SfxCue::UiHover), 2);
}

} // namespace
} // namespace vendrel::test
