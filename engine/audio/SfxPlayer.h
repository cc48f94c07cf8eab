#pragma once

#include <memory>
#include <string>

namespace vendrel::audio {

class IAudioBackend;

// Short sound effects, each loaded once as a fixed pool of voices so that a sound can overlap itself,
// addressed by the id that loading returned. Game thread only. Bad ids are ignored.
class SfxPlayer {
public:
    // Plays on the process-wide default output device.
    SfxPlayer();
    explicit SfxPlayer(std::shared_ptr<IAudioBackend> backend);
    ~SfxPlayer();
    SfxPlayer(const SfxPlayer&) = delete;
    SfxPlayer& operator=(const SfxPlayer&) = delete;

    // True at once when already running.
    bool init();
    bool isInitialized() const;

    // The new sound's id (0, 1, ... in load order) with max(voices, 1) voices, or -1.
    int loadSound(const std::string& path, int voices);
    // A single looping voice driven by setLoopVolume; the id or -1.
    int loadLoop(const std::string& path);

    // Starts a free voice (the first one not playing) or steals one round-robin.
    void play(int id, float volume, float pitch);
    // Volume <= 0 pauses the loop where it is; above 0 sets the volume and resumes it.
    void setLoopVolume(int id, float volume);

    // Gain of the whole player; negative values store 0.
    void setMasterVolume(float v);
    float masterVolume() const;

    // Frees every sound (all ids become invalid) and stops the engine; init may follow.
    void shutdown();

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace vendrel::audio
