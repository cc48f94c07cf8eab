#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vendrel::audio {

class IAudioBackend;

struct TrackInfo {
    std::string path;
    std::string title;
    // Carried for the caller; the player never reads them.
    std::string extra1;
    std::string extra2;
};

// Background music from a playlist: one track loaded at a time, always looping, with a watchdog that
// restarts a loaded track that stopped while playback is wanted. Game thread only.
// Without a running engine or a loaded track every playback call does nothing and queries return 0.
class MusicPlayer {
public:
    // Plays on the process-wide default output device.
    MusicPlayer();
    explicit MusicPlayer(std::shared_ptr<IAudioBackend> backend);
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Starts the engine and loads track 0 (not started). False for an empty list (nothing changes),
    // when the engine cannot start, or when track 0 fails to load. On a running engine it acts as
    // switchToPlaylist.
    bool init(const std::vector<TrackInfo>& tracks);
    // Replaces the playlist and loads its track 0, starting the engine first when needed.
    bool switchToPlaylist(const std::vector<TrackInfo>& tracks);
    // Unloads the track and stops the engine; playlist, index, volume and the wish to play stay.
    void shutdown();

    void play();
    void pause();
    void togglePlayPause();
    void playNextTrack();
    void playPreviousTrack();
    // The restart watchdog, once per frame with the frame time in seconds.
    void update(float seconds);

    // Clamped to 0..1.
    void setVolume(float v);
    float volume() const;
    void seekToSeconds(float seconds);
    // The track keeps playing through a fade; the fade level multiplies the volume.
    void fadeOutToSilence(float seconds);
    void fadeInFromSilence(float seconds);

    double currentTimeSeconds() const;
    double durationSeconds() const;
    bool isPlaying() const;
    int trackCount() const;
    int currentTrackIndex() const;
    // An empty TrackInfo when the index does not name an entry of the current playlist.
    const TrackInfo& currentTrack() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace vendrel::audio
