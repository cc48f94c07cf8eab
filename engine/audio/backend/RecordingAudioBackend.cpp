/*
 * Records every audio call instead of playing anything: RecordingAudioBackend::openEngine hands
 * out RecordingEngine objects, whose loadSound creates a RecordingSound only for paths declared
 * with addFile. Engines and sounds each hold a shared_ptr to the backend, and each sound adds its
 * raw pointer to the backend's live list on construction and removes it on destruction. Playback
 * cursors move only when RecordingAudioBackend::advance is called.
 */
#include "engine/audio/backend/RecordingAudioBackend.h"

#include <algorithm>
#include <cmath>

namespace vendrel::audio {

class RecordingEngine final : public IAudioEngine {
public:
    explicit RecordingEngine(std::shared_ptr<RecordingAudioBackend> owner) : owner(std::move(owner))
    {
        this->owner->enginesOpen++;
        this->owner->enginesOpened++;
    }
    // Balances the constructor, so enginesOpen counts engines alive now while enginesOpened only
    // grows.
    ~RecordingEngine() override { owner->enginesOpen--; }

    // Writes the gain shared with every sound this engine made, so their gain() changes at once.
    void setVolume(float v) override
    {
        *gain = v;
        owner->lastEngineVolume = v;
    }
    uint32_t sampleRate() const override { return owner->engineSampleRate; }

    std::unique_ptr<IAudioSound> loadSound(const std::string& path, SoundMode mode) override
    {
        // Counted before the lookup, so a path never declared with addFile still counts as a load
        // and yields null.
        owner->loads++;
        auto it = owner->files.find(path);
        if (it == owner->files.end()) {
            return nullptr;
        }
        return std::make_unique<RecordingSound>(owner, gain, path, it->second.seconds, it->second.rate, mode);
    }

private:
    std::shared_ptr<RecordingAudioBackend> owner;
    std::shared_ptr<float> gain = std::make_shared<float>(1.0f);
};

RecordingSound::RecordingSound(std::shared_ptr<RecordingAudioBackend> owner, std::shared_ptr<float> engineGain,
                               std::string path, double seconds, uint32_t rate, SoundMode mode)
    : path(std::move(path)), mode(mode), owner(std::move(owner)), engineGain(std::move(engineGain)), rate(rate),
      lengthFrames(static_cast<uint64_t>(std::llround(seconds * rate)))
{
    this->owner->live.push_back(this);
}

RecordingSound::~RecordingSound()
{
    std::erase(owner->live, this);
}

void RecordingSound::start()
{
    if (playing) {
        return;
    }
    // A finished one-shot sound rewinds to the start; a paused or looping one resumes where its
    // cursor is.
    if (!looping && cursor >= lengthFrames) {
        cursor = 0;
    }
    playing = true;
    starts++;
}

void RecordingSound::stop()
{
    if (playing) {
        stops++;
    }
    playing = false;
}

void RecordingSound::seekToPcmFrame(uint64_t frame)
{
    seeks++;
    // Looping wraps, so with 1000 frames a seek to 2500 lands on 500; otherwise the seek clamps to
    // lengthFrames.
    cursor = (looping && lengthFrames > 0) ? frame % lengthFrames : std::min(frame, lengthFrames);
}

void RecordingSound::setPitch(float p)
{
    // Non-positive, huge or NaN pitches (every comparison with NaN is false) are ignored and the
    // old pitch kept.
    if (p > 0.0f && p < 1e6f) {
        pitch = p;
    }
}

void RecordingSound::setFade(float startLevel, float endLevel, uint64_t milliseconds)
{
    fade.begin(startLevel, endLevel, static_cast<double>(milliseconds) / 1000.0);
}

void RecordingSound::advance(double seconds)
{
    if (!playing || lengthFrames == 0) {
        return;
    }
    fade.advance(seconds);
    // Rounded to whole frames: 0.5 s at 44100 Hz and pitch 2 gives 44100 frames.
    const auto frames = static_cast<uint64_t>(std::llround(seconds * rate * pitch));
    if (looping) {
        cursor = (cursor + frames) % lengthFrames;
    } else if (cursor + frames >= lengthFrames) {
        cursor = lengthFrames;
        playing = false;
    } else {
        cursor += frames;
    }
}

void RecordingAudioBackend::addFile(const std::string& path, double seconds, uint32_t sampleRate)
{
    files[path] = File{seconds, sampleRate};
}

std::unique_ptr<IAudioEngine> RecordingAudioBackend::openEngine()
{
    if (failOpen) {
        return nullptr;
    }
    return std::make_unique<RecordingEngine>(shared_from_this());
}

void RecordingAudioBackend::advance(double seconds)
{
    for (RecordingSound* s : live) {
        s->advance(seconds);
    }
}

} // namespace vendrel::audio
