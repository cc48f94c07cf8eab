/*
 * Volume, seeking and fades for the loaded track. Each call does nothing without a track, except
 * setVolume, which also stores the level so that loadTrack applies it to later tracks.
 */
#include "engine/audio/MusicPlayerImpl.h"

#include <algorithm>
#include <cmath>

namespace vendrel::audio {

namespace {

// Example: 1.5 gives 1500; zero, negative, NaN and infinite durations give 0.
uint64_t toMilliseconds(float seconds)
{
    return seconds > 0.0f && std::isfinite(seconds) ? static_cast<uint64_t>(seconds * 1000.0f) : 0;
}

} // namespace

void MusicPlayer::setVolume(float v)
{
    // NaN fails both comparisons and lands on 0.
    impl->volume = v > 0.0f ? std::min(v, 1.0f) : 0.0f;
    if (impl->soundLoaded) {
        impl->sound->setVolume(impl->volume);
    }
}

void MusicPlayer::seekToSeconds(float seconds)
{
    if (!impl->soundLoaded) {
        return;
    }
    // The track's own rate: the device may run at another one.
    const double s = seconds > 0.0f && std::isfinite(seconds) ? seconds : 0.0;
    // Example: 2.5 s at 44100 Hz is frame 110250; the cap keeps the product inside the uint64_t
    // range before the cast.
    const double frame = std::min(s * impl->sound->sampleRate(), 9.0e18);
    impl->sound->seekToPcmFrame(static_cast<uint64_t>(frame));
}

void MusicPlayer::fadeOutToSilence(float seconds)
{
    if (impl->soundLoaded) {
        impl->sound->setFade(-1.0f, 0.0f, toMilliseconds(seconds));
    }
}

void MusicPlayer::fadeInFromSilence(float seconds)
{
    if (impl->soundLoaded) {
        impl->sound->setFade(0.0f, 1.0f, toMilliseconds(seconds));
    }
}

} // namespace vendrel::audio
