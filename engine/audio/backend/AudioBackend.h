#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vendrel::audio {

// The small audio layer both players sit on. One backend owns the output device; every engine opened
// on it shares that device and keeps a gain of its own. Calls come from the game thread only.

enum class SoundMode {
    // The encoded file is read whole into memory and decoded while it plays.
    Stream,
    // The file is decoded once at load; voices of the same file share the decoded data.
    Decoded,
};

class IAudioSound {
public:
    virtual ~IAudioSound() = default;

    // Resumes at the kept cursor; does nothing on a playing sound.
    virtual void start() = 0;
    // Pauses and keeps the cursor.
    virtual void stop() = 0;
    // True while started and not stopped; a stream that briefly runs dry still counts as playing.
    virtual bool isPlaying() const = 0;
    // Frame in the sound's own sample rate; past the end clamps (wraps for looping sounds).
    virtual void seekToPcmFrame(uint64_t frame) = 0;
    // Negative or non-finite values play silent.
    virtual void setVolume(float volume) = 0;
    // 1 = unchanged; non-positive or non-finite values are ignored.
    virtual void setPitch(float pitch) = 0;
    virtual void setLooping(bool looping) = 0;
    // Moves the fade level from startLevel (negative: the current level) to endLevel over the given
    // time of played audio. The level multiplies the volume.
    virtual void setFade(float startLevel, float endLevel, uint64_t milliseconds) = 0;
    virtual uint32_t sampleRate() const = 0;
    virtual double cursorSeconds() const = 0;
    virtual double lengthSeconds() const = 0;
};

class IAudioEngine {
public:
    virtual ~IAudioEngine() = default;

    // Gain multiplied into every sound of this engine (not into other engines on the same device).
    virtual void setVolume(float volume) = 0;
    // The output device's rate.
    virtual uint32_t sampleRate() const = 0;
    // Null when the file is missing or cannot be decoded.
    virtual std::unique_ptr<IAudioSound> loadSound(const std::string& path, SoundMode mode) = 0;
};

class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;
    // Null when no output device can be opened.
    virtual std::unique_ptr<IAudioEngine> openEngine() = 0;
};

// The process-wide backend on the system's default output device, shared by every player made with
// the default constructor. The device opens with the first engine and closes with the last.
std::shared_ptr<IAudioBackend> defaultAudioBackend();

} // namespace vendrel::audio
