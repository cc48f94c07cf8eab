/*
 * Read-only MusicPlayer queries over the shared Impl state. Time, length and playing state come
 * from the loaded sound and read as 0 or false while soundLoaded is false, and track lookups check
 * currentIndex against the playlist size first.
 */
#include "engine/audio/MusicPlayerImpl.h"

namespace vendrel::audio {

float MusicPlayer::volume() const
{
    return impl->volume;
}

double MusicPlayer::currentTimeSeconds() const
{
    return impl->soundLoaded ? impl->sound->cursorSeconds() : 0.0;
}

double MusicPlayer::durationSeconds() const
{
    return impl->soundLoaded ? impl->sound->lengthSeconds() : 0.0;
}

bool MusicPlayer::isPlaying() const
{
    return impl->soundLoaded && impl->sound->isPlaying();
}

int MusicPlayer::trackCount() const
{
    return static_cast<int>(impl->tracks.size());
}

int MusicPlayer::currentTrackIndex() const
{
    return impl->currentIndex;
}

const TrackInfo& MusicPlayer::currentTrack() const
{
    // The result is returned by reference, so any out-of-range index, such as -1, gets this
    // function-local default TrackInfo.
    static const TrackInfo kNoTrackLoadedYet;
    // The index survives a switch to a shorter playlist whose first track failed to load.
    if (impl->currentIndex < 0 || impl->currentIndex >= static_cast<int>(impl->tracks.size())) {
        return kNoTrackLoadedYet;
    }
    return impl->tracks[static_cast<size_t>(impl->currentIndex)];
}

} // namespace vendrel::audio
