/*
 * Plays short effects through one engine opened from the backend. loadSound decodes each file into
 * a fixed pool of voices stored under an index id, play restarts a free voice or steals one in
 * turn, and loops keep a single voice that setLoopVolume pauses and resumes. The master volume
 * lives in Impl, so a value set before init or after shutdown is applied when the engine opens.
 * Nothing loads until init succeeds, and shutdown drops every sound before the engine.
 */
#include "engine/audio/SfxPlayer.h"

#include "engine/audio/backend/AudioBackend.h"
#include "engine/core/Logger.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vendrel::audio {

using core::Logger;
using core::LogLevel;

namespace {

struct SoundVoices {
    std::vector<std::unique_ptr<IAudioSound>> voices;
    // Round-robin steal cursor, always kept below voices.size().
    uint64_t nextVoice = 0;
};

// Seeking to frame 0 first makes a reused or stolen voice play from the beginning, not from where
// it paused.
void restart(IAudioSound& voice, float volume, float pitch)
{
    voice.seekToPcmFrame(0);
    voice.setVolume(volume);
    voice.setPitch(pitch);
    voice.start();
}

} // namespace

struct SfxPlayer::Impl {
    std::shared_ptr<IAudioBackend> backend;
    std::unique_ptr<IAudioEngine> engine;
    bool engineReady = false;
    float masterVolume = 1.0f;
    std::vector<SoundVoices> sounds;

    // Ids are plain indices into sounds, so anything negative or past the end, including every id
    // after shutdown, yields null.
    SoundVoices* find(int id)
    {
        if (id < 0 || id >= static_cast<int>(sounds.size())) {
            return nullptr;
        }
        return &sounds[static_cast<size_t>(id)];
    }
};

SfxPlayer::SfxPlayer() : SfxPlayer(defaultAudioBackend()) {}

SfxPlayer::SfxPlayer(std::shared_ptr<IAudioBackend> backend) : impl(std::make_unique<Impl>())
{
    impl->backend = std::move(backend);
}

SfxPlayer::~SfxPlayer()
{
    shutdown();
}

bool SfxPlayer::init()
{
    if (impl->engineReady) {
        return true;
    }
    impl->engine = impl->backend ? impl->backend->openEngine() : nullptr;
    if (!impl->engine) {
        Logger::log(LogLevel::Error, "SfxPlayer: failed to initialize audio engine");
        return false;
    }
    impl->engineReady = true;
    // Applies a master volume stored while the engine was not running.
    impl->engine->setVolume(impl->masterVolume);
    return true;
}

bool SfxPlayer::isInitialized() const
{
    return impl->engineReady;
}

int SfxPlayer::loadSound(const std::string& path, int voices)
{
    if (!impl->engineReady) {
        return -1;
    }
    SoundVoices sound;
    // A request for 0 or fewer voices still gets one, so front() and the modulo in play have a
    // voice to use.
    const int count = std::max(voices, 1);
    sound.voices.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto voice = impl->engine->loadSound(path, SoundMode::Decoded);
        if (!voice) {
            Logger::log(LogLevel::Error, "SfxPlayer: failed to load sound " + path);
            // The voices already loaded into the local pool are freed as it goes out of scope, and
            // no id is used up.
            return -1;
        }
        sound.voices.push_back(std::move(voice));
    }
    impl->sounds.push_back(std::move(sound));
    // Ids stay valid because sounds only grows; only shutdown clears it.
    return static_cast<int>(impl->sounds.size()) - 1;
}

int SfxPlayer::loadLoop(const std::string& path)
{
    const int id = loadSound(path, 1);
    if (id >= 0) {
        impl->sounds[static_cast<size_t>(id)].voices.front()->setLooping(true);
    }
    return id;
}

void SfxPlayer::play(int id, float volume, float pitch)
{
    SoundVoices* sound = impl->find(id);
    if (sound == nullptr) {
        return;
    }
    for (auto& voice : sound->voices) {
        if (!voice->isPlaying()) {
            restart(*voice, volume, pitch);
            return;
        }
    }
    // With three voices all playing, successive steals take voices 0, 1, 2, then 0 again.
    IAudioSound& stolen = *sound->voices[sound->nextVoice];
    sound->nextVoice = (sound->nextVoice + 1) % sound->voices.size();
    stolen.stop();
    restart(stolen, volume, pitch);
}

void SfxPlayer::setLoopVolume(int id, float volume)
{
    SoundVoices* sound = impl->find(id);
    if (sound == nullptr) {
        return;
    }
    IAudioSound& voice = *sound->voices.front();
    // The negated test also sends NaN here. stop pauses, so a later positive volume resumes the
    // loop mid-way.
    if (!(volume > 0.0f)) {
        if (voice.isPlaying()) {
            voice.stop();
        }
        return;
    }
    voice.setVolume(volume);
    if (!voice.isPlaying()) {
        voice.start();
    }
}

void SfxPlayer::setMasterVolume(float v)
{
    // A negative gain means nothing to the output; NaN lands on 0 too.
    impl->masterVolume = v > 0.0f ? v : 0.0f;
    if (impl->engineReady) {
        impl->engine->setVolume(impl->masterVolume);
    }
}

float SfxPlayer::masterVolume() const
{
    return impl->masterVolume;
}

void SfxPlayer::shutdown()
{
    // Voices are released first, while the engine that made them still exists.
    impl->sounds.clear();
    impl->engine.reset();
    impl->engineReady = false;
}

} // namespace vendrel::audio
