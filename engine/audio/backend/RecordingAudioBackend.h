#pragma once

#include "engine/audio/backend/AudioBackend.h"
#include "engine/audio/backend/FadeRamp.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vendrel::audio {

class RecordingAudioBackend;

// A sound that records what it was told; time moves only through RecordingAudioBackend::advance.
class RecordingSound final : public IAudioSound {
public:
    RecordingSound(std::shared_ptr<RecordingAudioBackend> owner, std::shared_ptr<float> engineGain, std::string path,
                   double seconds, uint32_t rate, SoundMode mode);
    ~RecordingSound() override;

    void start() override;
    void stop() override;
    bool isPlaying() const override { return playing; }
    void seekToPcmFrame(uint64_t frame) override;
    void setVolume(float v) override { volume = v; }
    void setPitch(float p) override;
    void setLooping(bool l) override { looping = l; }
    void setFade(float startLevel, float endLevel, uint64_t milliseconds) override;
    uint32_t sampleRate() const override { return rate; }
    double cursorSeconds() const override { return static_cast<double>(cursor) / rate; }
    double lengthSeconds() const override { return static_cast<double>(lengthFrames) / rate; }

    // What the output would apply: volume x fade x engine gain.
    float gain() const { return effectiveGain(volume, fade.level(), *engineGain); }
    float fadeLevel() const { return fade.level(); }
    // Plays `seconds` of audio at the current pitch.
    void advance(double seconds);
    // Ends playback as if the device had stopped the sound.
    void halt() { playing = false; }

    const std::string path;
    const SoundMode mode;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool looping = false;
    bool playing = false;
    uint64_t cursor = 0;
    int starts = 0;
    int stops = 0;
    int seeks = 0;

private:
    std::shared_ptr<RecordingAudioBackend> owner;
    std::shared_ptr<float> engineGain;
    uint32_t rate;
    uint64_t lengthFrames;
    FadeRamp fade;
};

// The audio seam without a device: files are declared up front, engines can be made to fail.
class RecordingAudioBackend final : public IAudioBackend, public std::enable_shared_from_this<RecordingAudioBackend> {
public:
    static std::shared_ptr<RecordingAudioBackend> create() { return std::make_shared<RecordingAudioBackend>(); }

    // A file the backend can load, with its length and sample rate.
    void addFile(const std::string& path, double seconds, uint32_t sampleRate = 44100);

    std::unique_ptr<IAudioEngine> openEngine() override;

    // Every live sound, in creation order.
    const std::vector<RecordingSound*>& sounds() const { return live; }
    // Moves every playing sound on by `seconds`.
    void advance(double seconds);

    bool failOpen = false;
    uint32_t engineSampleRate = 48000;
    int enginesOpen = 0;
    int enginesOpened = 0;
    int loads = 0;
    float lastEngineVolume = 1.0f;

private:
    friend class RecordingSound;
    friend class RecordingEngine;

    struct File {
        double seconds;
        uint32_t rate;
    };
    std::map<std::string, File> files;
    std::vector<RecordingSound*> live;
};

} // namespace vendrel::audio
