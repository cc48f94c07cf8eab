#pragma once

#include "engine/audio/MusicPlayer.h"
#include "engine/audio/backend/AudioBackend.h"

#include <memory>
#include <vector>

namespace vendrel::audio {

struct MusicPlayer::Impl {
    std::shared_ptr<IAudioBackend> backend;
    std::unique_ptr<IAudioEngine> engine;
    bool engineReady = false;
    std::unique_ptr<IAudioSound> sound;
    bool soundLoaded = false;
    std::vector<TrackInfo> tracks;
    int currentIndex = 0;
    bool playbackWanted = false;
    float volume = 1.0f;
    float restartTimer = 0.0f;

    bool startEngine();
    void unloadTrack();
    // Loads one playlist entry without starting it; logs and leaves nothing loaded on failure.
    bool loadTrack(int index);
    void startOrStopAsWanted();
};

} // namespace vendrel::audio
