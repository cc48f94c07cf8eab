/*
 * Starts and stops the engine, loads one track at a time and drives playback. Impl's
 * playbackWanted records whether music should play, independent of whether a track is loaded. So
 * play and pause work before loading, track changes restore the wanted state through
 * startOrStopAsWanted, and update restarts a stalled track. loadTrack always unloads first, so
 * nothing is loaded after any failed load.
 */
#include "engine/audio/MusicPlayerImpl.h"

#include "engine/core/Logger.h"

namespace vendrel::audio {

using core::Logger;
using core::LogLevel;

namespace {
constexpr float kRestartAfterSeconds = 1.0f;
}

bool MusicPlayer::Impl::startEngine()
{
    // Without a backend, no engine opens and startup fails.
    engine = backend ? backend->openEngine() : nullptr;
    if (!engine) {
        Logger::log(LogLevel::Error, "MusicPlayer: failed to initialize audio engine");
        return false;
    }
    engineReady = true;
    return true;
}

void MusicPlayer::Impl::startOrStopAsWanted()
{
    if (playbackWanted) {
        sound->start();
    } else {
        sound->stop();
    }
}

void MusicPlayer::Impl::unloadTrack()
{
    sound.reset();
    soundLoaded = false;
}

bool MusicPlayer::Impl::loadTrack(int index)
{
    unloadTrack();
    // Unloading comes before the checks, so a bad index or a stopped engine leaves no track;
    // currentIndex changes only on success.
    if (!engineReady || index < 0 || index >= static_cast<int>(tracks.size())) {
        return false;
    }
    const std::string& path = tracks[static_cast<size_t>(index)].path;
    sound = engine->loadSound(path, SoundMode::Stream);
    if (!sound) {
        Logger::log(LogLevel::Error, "MusicPlayer: failed to load track " + path);
        return false;
    }
    sound->setLooping(true);
    sound->setVolume(volume);
    soundLoaded = true;
    currentIndex = index;
    return true;
}

MusicPlayer::MusicPlayer() : MusicPlayer(defaultAudioBackend()) {}

MusicPlayer::MusicPlayer(std::shared_ptr<IAudioBackend> backend) : impl(std::make_unique<Impl>())
{
    impl->backend = std::move(backend);
}

MusicPlayer::~MusicPlayer()
{
    shutdown();
}

bool MusicPlayer::init(const std::vector<TrackInfo>& tracks)
{
    // A second init must not re-open the engine under a loaded track.
    return switchToPlaylist(tracks);
}

bool MusicPlayer::switchToPlaylist(const std::vector<TrackInfo>& tracks)
{
    if (tracks.empty()) {
        return false;
    }
    // On first start the engine opens before the playlist is stored, so a failed start keeps the
    // old playlist.
    if (!impl->engineReady) {
        if (!impl->startEngine()) {
            return false;
        }
        impl->tracks = tracks;
        return impl->loadTrack(0);
    }
    impl->tracks = tracks;
    impl->restartTimer = 0.0f;
    return impl->loadTrack(0);
}

void MusicPlayer::shutdown()
{
    impl->unloadTrack();
    impl->engine.reset();
    impl->engineReady = false;
}

void MusicPlayer::play()
{
    impl->playbackWanted = true;
    if (impl->soundLoaded) {
        impl->sound->start();
    }
}

void MusicPlayer::pause()
{
    impl->playbackWanted = false;
    if (impl->soundLoaded) {
        impl->sound->stop();
    }
}

void MusicPlayer::togglePlayPause()
{
    if (impl->playbackWanted) {
        pause();
    } else {
        play();
    }
}

void MusicPlayer::playNextTrack()
{
    const int n = static_cast<int>(impl->tracks.size());
    if (n == 0) {
        return;
    }
    // Wraps around: with 3 tracks, next from 2 is 0, and previous from 0 is (3 + 0 - 1) % 3 = 2.
    // After a failed load currentIndex is unchanged, so the next call tries the same neighbour
    // again.
    if (impl->loadTrack((impl->currentIndex + 1) % n)) {
        impl->startOrStopAsWanted();
    }
}

void MusicPlayer::playPreviousTrack()
{
    const int n = static_cast<int>(impl->tracks.size());
    if (n == 0) {
        return;
    }
    if (impl->loadTrack((n + impl->currentIndex - 1) % n)) {
        impl->startOrStopAsWanted();
    }
}

void MusicPlayer::update(float seconds)
{
    // The watchdog counts only while playback is wanted and the loaded track is not playing; at 60
    // frames per second, about 60 frames pass before start is called again.
    if (!impl->playbackWanted || !impl->soundLoaded || impl->sound->isPlaying()) {
        return;
    }
    impl->restartTimer += seconds;
    if (impl->restartTimer >= kRestartAfterSeconds) {
        impl->restartTimer = 0.0f;
        impl->sound->start();
    }
}

} // namespace vendrel::audio
