/*
 * Implements the audio interfaces on OpenAL. A backend's State holds the device, context and a
 * reference count. Engines hand out sounds, and each sound is a source bound either to a shared
 * decoded buffer or to a queue of streamed buffers. Every OpenAL call runs under one process-wide
 * mutex and first makes this backend's context current. A service pass, run every few milliseconds
 * by a thread or between loopback render chunks, refills streams, restarts dry ones and advances
 * fades. The device stays open while any engine, sound or decoded clip holds a reference.
 */
#include "engine/audio/backend/OpenAlBackend.h"

#include "engine/audio/backend/FadeRamp.h"
#include "engine/audio/backend/SoundFileReader.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace vendrel::audio {

namespace {

// OpenAL's current context is process-wide, so every backend shares one lock for its calls.
std::mutex& alMutex()
{
    static std::mutex m;
    return m;
}

// Each stream queues four buffers of 4096 frames, which for a 48000 Hz file is about 341 ms of
// audio ahead of playback.
constexpr int kStreamBuffers = 4;
constexpr size_t kStreamChunkFrames = 4096;
// Loopback rendering services sounds after every 256 frames, so fades and refills move in steps of
// at most that size.
constexpr size_t kLoopbackServiceFrames = 256;
constexpr auto kServicePeriod = std::chrono::milliseconds(5);
// Raised above OpenAL's default ceiling of 1, so that volumes above 1 reach the output, up to 16
// times.
constexpr float kMaxSourceGain = 16.0f;

ALenum pcm16Format(uint32_t channels)
{
    return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

// An engine and all its sounds share this by shared pointer. The engine's setVolume changes one
// value that each sound reads, and a sound keeps it alive.
struct EngineGain {
    float gain = 1.0f;
};

class OpenAlSound;

} // namespace

// Shared by the backend and every engine, sound and clip it creates. Those hold the backend by
// shared pointer, so this State outlives them.
struct OpenAlBackend::State {
    Options options;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    uint32_t deviceRate = 0;
    // Counts open engines, live sounds and decoded clips. The device opens when the count leaves 0
    // and closes when release brings it back to 0.
    int refs = 0;
    // Every live sound registers here so the service pass and engine volume changes can reach it;
    // it is changed only under the lock.
    std::vector<OpenAlSound*> sounds;
    std::thread serviceThread;
    std::condition_variable wake;
    bool stopService = false;
    // Set only by acquire for loopback devices.
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;

    void makeCurrent() const
    {
        // OpenAL has one current context per process, and another backend may have switched it, so
        // each locked call re-selects this one. The check skips a redundant switch.
        if (alcGetCurrentContext() != context) {
            alcMakeContextCurrent(context);
        }
    }

    // Both take the lock held by the caller.
    bool acquire();
    // Takes the caller's lock because it may drop it while joining the service thread.
    void release(std::unique_lock<std::mutex>& lock);
    void serviceLocked();
    void serviceLoop();
};

namespace {

// One decoded file in one AL buffer, shared by every voice of that file.
struct AlClip {
    // Keeps the backend, and with it state, alive until the buffer is deleted.
    std::shared_ptr<OpenAlBackend> owner;
    OpenAlBackend::State* state = nullptr;
    ALuint buffer = 0;
    uint32_t rate = 0;
    uint64_t frames = 0;

    // Runs once the last voice using the clip is gone, because the engine's cache holds only a
    // weak pointer. It takes the lock itself, so it must be entered without it. It releases the
    // reference decodeClip added.
    ~AlClip()
    {
        std::unique_lock lock(alMutex());
        state->makeCurrent();
        alDeleteBuffers(1, &buffer);
        state->release(lock);
    }
};

class OpenAlSound final : public IAudioSound {
public:
    // Called with the lock held.
    OpenAlSound(std::shared_ptr<OpenAlBackend> owner, OpenAlBackend::State* state, std::shared_ptr<EngineGain> engine,
                std::shared_ptr<AlClip> clip, std::unique_ptr<SoundFileReader> reader)
        : owner(std::move(owner)), state(state), engine(std::move(engine)), clip(std::move(clip)),
          reader(std::move(reader))
    {
        // Each sound holds one device reference, dropped in the destructor.
        state->refs++;
        alGenSources(1, &source);
        // Listener-relative at the origin, with no rolloff and the context's distance model off,
        // so each source plays unpositioned at its plain gain.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        alSourcef(source, AL_MAX_GAIN, kMaxSourceGain);
        // A clip binds its shared buffer once. A stream instead gets four buffers of its own, all
        // free at first, and a scratch block holding one chunk of interleaved samples.
        if (this->clip) {
            alSourcei(source, AL_BUFFER, static_cast<ALint>(this->clip->buffer));
        } else {
            freeBuffers.resize(kStreamBuffers);
            alGenBuffers(kStreamBuffers, freeBuffers.data());
            scratch.resize(kStreamChunkFrames * this->reader->channels());
        }
        applyGainLocked();
        state->sounds.push_back(this);
    }

    ~OpenAlSound() override
    {
        std::unique_lock lock(alMutex());
        state->makeCurrent();
        // The source is stopped and its buffer detached before deletion. Queued stream buffers
        // join the free list so that each buffer is deleted exactly once.
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(1, &source);
        for (const Queued& q : queued) {
            freeBuffers.push_back(q.buffer);
        }
        if (!freeBuffers.empty()) {
            alDeleteBuffers(static_cast<ALsizei>(freeBuffers.size()), freeBuffers.data());
        }
        // Unregistered before release, so no later service pass reaches this sound.
        std::erase(state->sounds, this);
        state->release(lock);
        lock.unlock();
        // Dropped only after unlocking, because a last reference runs ~AlClip, which takes the
        // same non-recursive mutex.
        clip.reset();
    }

    void start() override
    {
        std::lock_guard lock(alMutex());
        state->makeCurrent();
        if (streaming()) {
            // For streams, wanted is the playing flag, so a second start does nothing.
            if (wanted) {
                return;
            }
            wanted = true;
            // Played buffers are reclaimed and a dry source is rewound before refilling. If
            // nothing can be queued, as with an ended non-looping stream, the start is dropped.
            settleStreamLocked();
            fillLocked();
            if (queued.empty()) {
                wanted = false;
                return;
            }
            alSourcePlay(source);
            return;
        }
        // A play call on a playing source would restart it from the beginning, which start must
        // not do.
        if (sourceState() == AL_PLAYING) {
            return;
        }
        // A pending offset set while stopped is applied by the play call itself.
        pendingFrame = -1;
        alSourcePlay(source);
        // The fade counts played frames from here.
        fadeMark = staticOffsetLocked();
    }

    void stop() override
    {
        std::lock_guard lock(alMutex());
        state->makeCurrent();
        // Clearing wanted also keeps the service pass from replaying the stream.
        wanted = false;
        if (sourceState() == AL_PLAYING) {
            alSourcePause(source);
        }
    }

    bool isPlaying() const override
    {
        std::lock_guard lock(alMutex());
        state->makeCurrent();
        // Streams report the caller's intent, so a stream that ran dry between service passes
        // still reads as playing until a pass refills it or finds it ended.
        return streaming() ? wanted : sourceState() == AL_PLAYING;
    }

    void seekToPcmFrame(uint64_t frame) override
    {
        std::lock_guard lock(alMutex());
        state->makeCurrent();
        const uint64_t length = lengthFrames();
        // With looping on and a length of 1000 frames, 2500 wraps to 500; without looping it
        // clamps to 1000.
        frame = (looping && length > 0) ? frame % length : std::min(frame, length);
        if (!streaming()) {
            const ALint st = sourceState();
            // The offset is an ALint, so frames above INT_MAX are capped.
            alSourcei(source, AL_SAMPLE_OFFSET, static_cast<ALint>(std::min<uint64_t>(frame, INT_MAX)));
            // A playing or paused source moves at once. Otherwise the offset waits for the next
            // play, so pendingFrame holds it for cursorSeconds until start clears it.
            pendingFrame = (st == AL_PLAYING || st == AL_PAUSED) ? -1 : static_cast<int64_t>(frame);
            fadeMark = frame;
            return;
        }
        // A stream seek discards everything queued. Rewinding and detaching frees every buffer,
        // the reader moves to the frame, and base restarts the position count there.
        alSourceRewind(source);
        alSourcei(source, AL_BUFFER, 0);
        for (const Queued& q : queued) {
            freeBuffers.push_back(q.buffer);
        }
        queued.clear();
        // A failed reader seek marks the stream ended, so fill queues nothing.
        ended = !reader->seek(frame);
        base = frame;
        fadeMark = frame;
        fillLocked();
        // A stream that was playing restarts at the new point, or stops counting as playing if
        // nothing could be queued.
        if (wanted) {
            if (queued.empty()) {
                wanted = false;
            } else {
                alSourcePlay(source);
            }
        }
    }

    void setVolume(float v) override
    {
        std::lock_guard lock(alMutex());
        state->makeCurrent();
        volume = v;
        applyGainLocked();
    }

    void setPitch(float p) override
    {
        // Non-positive, NaN, infinite and huge pitches all fail these tests. pitch is kept because
        // fade timing divides by it.
        if (!(p > 0.0f) || !(p < 1e6f)) {
            return;
        }
        std::lock_guard lock(alMutex());
        state->makeCurrent();
        pitch = p;
        alSourcef(source, AL_PITCH, p);
    }

    void setLooping(bool loop) override
    {
        std::lock_guard lock(alMutex());
        state->makeCurrent();
        looping = loop;
        if (streaming()) {
            // Clearing ended lets a stream that ran out resume decoding. Streams wrap in
            // decodeChunk rather than through AL_LOOPING.
            if (loop) {
                ended = false;
            }
        } else {
            alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        }
    }

    void setFade(float startLevel, float endLevel, uint64_t milliseconds) override
    {
        std::lock_guard lock(alMutex());
        state->makeCurrent();
        // 1500 ms becomes 1.5 seconds of played audio. A zero duration sets the end level at once,
        // and applyGainLocked passes it on here.
        fade.begin(startLevel, endLevel, static_cast<double>(milliseconds) / 1000.0);
        fadeMark = playedFramesLocked();
        applyGainLocked();
    }

    uint32_t sampleRate() const override { return rate(); }

    double cursorSeconds() const override
    {
        std::lock_guard lock(alMutex());
        state->makeCurrent();
        const uint64_t length = lengthFrames();
        uint64_t frame = 0;
        if (streaming()) {
            // Stream positions keep counting through loops, so the modulo wraps them: a length of
            // 1000 with 2300 frames played gives 300.
            frame = length > 0 ? streamPositionLocked() % length : 0;
        } else if (pendingFrame >= 0) {
            frame = static_cast<uint64_t>(pendingFrame);
        } else {
            // A stopped static source has played to its end, so the cursor reports the full
            // length.
            frame = sourceState() == AL_STOPPED ? length : staticOffsetLocked();
        }
        return static_cast<double>(frame) / rate();
    }

    double lengthSeconds() const override { return static_cast<double>(lengthFrames()) / rate(); }

    // effectiveGain turns any negative, non-finite or huge product into 0.
    void applyGainLocked() { alSourcef(source, AL_GAIN, effectiveGain(volume, fade.level(), engine->gain)); }

    // Lets an engine pick out its own sounds from the backend-wide list.
    const EngineGain* engineGain() const { return engine.get(); }

    // Refills a stream, restarts one that ran dry, and moves fades on by the audio played since last time.
    void serviceLocked()
    {
        if (streaming()) {
            settleStreamLocked();
            fillLocked();
            if (wanted) {
                if (queued.empty()) {
                    wanted = false;
                } else if (sourceState() != AL_PLAYING) {
                    alSourcePlay(source);
                }
            }
        }
        if (!fade.active()) {
            return;
        }
        const uint64_t now = playedFramesLocked();
        uint64_t delta = 0;
        // Counts frames played since the last mark. A looping static source wraps its offset, so a
        // length of 1000, a mark of 900 and an offset of 100 give 200. Other backward moves count
        // as zero.
        if (now >= fadeMark) {
            delta = now - fadeMark;
        } else if (!streaming() && looping) {
            delta = now + lengthFrames() - fadeMark;
        }
        fadeMark = now;
        if (delta > 0) {
            // Frames advance pitch times faster than real time, so dividing by rate × pitch gives
            // seconds: 88200 frames at 44100 Hz and pitch 2 are 1 second.
            fade.advance(static_cast<double>(delta) / (static_cast<double>(rate()) * pitch));
            applyGainLocked();
        }
    }

private:
    struct Queued {
        ALuint buffer;
        uint64_t frames;
    };

    // A sound with a reader streams; otherwise it plays its clip.
    bool streaming() const { return reader != nullptr; }
    uint32_t rate() const { return streaming() ? reader->sampleRate() : clip->rate; }
    uint64_t lengthFrames() const { return streaming() ? reader->frames() : clip->frames; }

    ALint sourceState() const
    {
        ALint st = AL_INITIAL;
        alGetSourcei(source, AL_SOURCE_STATE, &st);
        return st;
    }

    uint64_t staticOffsetLocked() const
    {
        ALint offset = 0;
        alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
        // A negative offset reads as 0.
        return offset > 0 ? static_cast<uint64_t>(offset) : 0;
    }

    // Position in frames since the last seek, counting every loop (not wrapped).
    uint64_t streamPositionLocked() const
    {
        // An initial source has played nothing since the last seek or rewind. A stopped one has
        // played everything queued. Otherwise the offset counts from the oldest queued buffer, and
        // base already covers the buffers unqueued before it.
        const ALint st = sourceState();
        if (st == AL_INITIAL) {
            return base;
        }
        if (st == AL_STOPPED) {
            uint64_t total = base;
            for (const Queued& q : queued) {
                total += q.frames;
            }
            return total;
        }
        return base + staticOffsetLocked();
    }

    uint64_t playedFramesLocked() const { return streaming() ? streamPositionLocked() : staticOffsetLocked(); }

    // Returns played buffers to the free list; a source that ran dry is rewound so that its offset
    // counts from the next buffer queued.
    void settleStreamLocked()
    {
        // The state is read before unqueueing, so a source that had stopped is known to be dry.
        const ALint st = sourceState();
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        // Processed buffers come off in queue order, so each matches the front entry, whose frames
        // move into base.
        while (processed-- > 0 && !queued.empty()) {
            ALuint b = 0;
            alSourceUnqueueBuffers(source, 1, &b);
            base += queued.front().frames;
            queued.erase(queued.begin());
            freeBuffers.push_back(b);
        }
        if (st == AL_STOPPED) {
            alSourceRewind(source);
        }
    }

    size_t decodeChunk(int16_t* out, size_t frames)
    {
        const size_t channels = reader->channels();
        size_t total = 0;
        bool rewound = false;
        // For a 3000-frame looping file and a 4096-frame chunk, this reads 3000 frames, seeks to
        // 0, then reads 1096 more.
        while (total < frames) {
            const size_t n = reader->read(out + total * channels, frames - total);
            if (n > 0) {
                total += n;
                rewound = false;
                continue;
            }
            // The loop point is seamless: the next loop's first frames follow in the same buffer.
            if (!looping || rewound || !reader->seek(0)) {
                break;
            }
            // rewound stops the loop when a file yields nothing even right after seeking to 0.
            rewound = true;
        }
        return total;
    }

    void fillLocked()
    {
        // Fills free buffers until the reader is exhausted. A zero-frame chunk sets ended, which
        // only a seek or turning looping on clears.
        while (!freeBuffers.empty() && !ended) {
            const size_t produced = decodeChunk(scratch.data(), kStreamChunkFrames);
            if (produced == 0) {
                ended = true;
                break;
            }
            const ALuint b = freeBuffers.back();
            freeBuffers.pop_back();
            // 4096 stereo frames of 16-bit samples are 16384 bytes.
            const auto bytes = static_cast<ALsizei>(produced * reader->channels() * sizeof(int16_t));
            alBufferData(b, pcm16Format(reader->channels()), scratch.data(), bytes,
                         static_cast<ALsizei>(reader->sampleRate()));
            alSourceQueueBuffers(source, 1, &b);
            queued.push_back({b, produced});
        }
    }

    std::shared_ptr<OpenAlBackend> owner;
    OpenAlBackend::State* state;
    std::shared_ptr<EngineGain> engine;
    std::shared_ptr<AlClip> clip;
    std::unique_ptr<SoundFileReader> reader;

    ALuint source = 0;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool looping = false;
    FadeRamp fade;
    // Played-frame position at the last fade step.
    uint64_t fadeMark = 0;
    // Holds -1 unless a seek on a stopped or initial static source waits for the next play.
    int64_t pendingFrame = -1;

    // Stream only.
    bool wanted = false;
    // Set when the reader has nothing more to give.
    bool ended = false;
    // Frames played since the last seek that come before the oldest queued buffer.
    uint64_t base = 0;
    std::vector<Queued> queued;
    std::vector<ALuint> freeBuffers;
    std::vector<int16_t> scratch;
};

class OpenAlEngine final : public IAudioEngine {
public:
    OpenAlEngine(std::shared_ptr<OpenAlBackend> owner, OpenAlBackend::State* state)
        : owner(std::move(owner)), state(state), gain(std::make_shared<EngineGain>())
    {
    }

    // Releases the device reference that openEngine's acquire added for this engine.
    ~OpenAlEngine() override
    {
        std::unique_lock lock(alMutex());
        state->release(lock);
    }

    void setVolume(float v) override
    {
        std::lock_guard lock(alMutex());
        state->makeCurrent();
        gain->gain = v;
        // The sound list spans every engine of the backend, so only sounds sharing this engine's
        // gain are updated.
        for (OpenAlSound* s : state->sounds) {
            if (s->engineGain() == gain.get()) {
                s->applyGainLocked();
            }
        }
    }

    uint32_t sampleRate() const override { return state->deviceRate; }

    std::unique_ptr<IAudioSound> loadSound(const std::string& path, SoundMode mode) override
    {
        if (mode == SoundMode::Stream) {
            // The file is opened, and clips decoded, before the lock is taken, so file reading
            // does not hold up OpenAL calls or the service thread.
            auto reader = SoundFileReader::open(path);
            if (!reader) {
                return nullptr;
            }
            std::lock_guard lock(alMutex());
            state->makeCurrent();
            return std::make_unique<OpenAlSound>(owner, state, gain, nullptr, std::move(reader));
        }
        // Voices of a file this engine already decoded share its buffer. The cache is per engine,
        // not per backend.
        auto clip = findClip(path);
        if (!clip) {
            clip = decodeClip(path);
            if (!clip) {
                return nullptr;
            }
        }
        std::lock_guard lock(alMutex());
        state->makeCurrent();
        return std::make_unique<OpenAlSound>(owner, state, gain, std::move(clip), nullptr);
    }

private:
    std::shared_ptr<AlClip> findClip(const std::string& path)
    {
        std::lock_guard lock(alMutex());
        auto it = clips.find(path);
        if (it == clips.end()) {
            return nullptr;
        }
        // The cache holds weak pointers, so a clip dies with its last voice and its stale entry is
        // dropped on the next lookup.
        auto clip = it->second.lock();
        if (!clip) {
            clips.erase(it);
        }
        return clip;
    }

    std::shared_ptr<AlClip> decodeClip(const std::string& path)
    {
        auto reader = SoundFileReader::open(path);
        if (!reader) {
            return nullptr;
        }
        const uint64_t samples = reader->frames() * reader->channels();
        // alBufferData takes an ALsizei byte count, so files needing more than INT_MAX bytes of
        // 16-bit samples are refused.
        if (samples * sizeof(int16_t) > static_cast<uint64_t>(INT_MAX)) {
            return nullptr;
        }
        std::vector<int16_t> pcm(samples);
        uint64_t got = 0;
        // Reads until the reader stops producing. A short read keeps the frames delivered in got,
        // and a file that yields none fails.
        while (got < reader->frames()) {
            const size_t n = reader->read(pcm.data() + got * reader->channels(), reader->frames() - got);
            if (n == 0) {
                break;
            }
            got += n;
        }
        if (got == 0) {
            return nullptr;
        }

        std::unique_lock lock(alMutex());
        state->makeCurrent();
        // Clears any earlier error so the check below covers this upload only.
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, pcm16Format(reader->channels()), pcm.data(),
                     static_cast<ALsizei>(got * reader->channels() * sizeof(int16_t)),
                     static_cast<ALsizei>(reader->sampleRate()));
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            return nullptr;
        }
        auto clip = std::make_shared<AlClip>();
        clip->owner = owner;
        clip->state = state;
        clip->buffer = buffer;
        clip->rate = reader->sampleRate();
        clip->frames = got;
        // Each clip holds its own device reference until ~AlClip releases it.
        state->refs++;
        clips[path] = clip;
        return clip;
    }

    std::shared_ptr<OpenAlBackend> owner;
    OpenAlBackend::State* state;
    std::shared_ptr<EngineGain> gain;
    std::map<std::string, std::weak_ptr<AlClip>> clips;
};

} // namespace

bool OpenAlBackend::State::acquire()
{
    // An open device just gains a reference.
    if (refs > 0) {
        refs++;
        return true;
    }
    std::vector<ALCint> attrs;
    if (options.loopback) {
        // Loopback needs the two extension entry points. The attribute list asks for stereo float
        // at the chosen rate with HRTF and the output limiter off, and ends with 0.
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (openLoopback == nullptr || renderSamples == nullptr) {
            return false;
        }
        device = openLoopback(nullptr);
        attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                 ALC_FREQUENCY, static_cast<ALCint>(options.loopbackSampleRate), ALC_HRTF_SOFT, ALC_FALSE,
                 ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
    } else {
        // An empty name opens the system's default device.
        device = alcOpenDevice(options.deviceName.empty() ? nullptr : options.deviceName.c_str());
    }
    if (device == nullptr) {
        return false;
    }
    context = alcCreateContext(device, attrs.empty() ? nullptr : attrs.data());
    if (context == nullptr) {
        alcCloseDevice(device);
        device = nullptr;
        return false;
    }
    ALCint frequency = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
    // If the device reports no rate, 48000 is assumed.
    deviceRate = frequency > 0 ? static_cast<uint32_t>(frequency) : 48000;
    makeCurrent();
    alDistanceModel(AL_NONE);
    refs = 1;
    // Only real devices get a service thread; renderLoopback services loopback sounds itself.
    if (!options.loopback) {
        stopService = false;
        serviceThread = std::thread([this] { serviceLoop(); });
    }
    return true;
}

void OpenAlBackend::State::release(std::unique_lock<std::mutex>& lock)
{
    // Only the last reference closes the device.
    if (--refs > 0) {
        return;
    }
    // The lock is dropped while joining, because the service thread needs it to wake and see
    // stopService; holding it would deadlock.
    if (serviceThread.joinable()) {
        stopService = true;
        wake.notify_all();
        lock.unlock();
        serviceThread.join();
        lock.lock();
    }
    // The process-wide current context is cleared first if it is this one.
    if (alcGetCurrentContext() == context) {
        alcMakeContextCurrent(nullptr);
    }
    alcDestroyContext(context);
    alcCloseDevice(device);
    context = nullptr;
    device = nullptr;
}

void OpenAlBackend::State::serviceLocked()
{
    for (OpenAlSound* s : sounds) {
        s->serviceLocked();
    }
}

void OpenAlBackend::State::serviceLoop()
{
    std::unique_lock lock(alMutex());
    while (!stopService) {
        // Waits up to 5 ms and wakes early only on stop. The wait releases the lock, so other
        // calls run between passes.
        wake.wait_for(lock, kServicePeriod, [this] { return stopService; });
        if (stopService) {
            break;
        }
        makeCurrent();
        serviceLocked();
    }
}

OpenAlBackend::OpenAlBackend(Options options) : state(std::make_unique<State>())
{
    state->options = std::move(options);
}

OpenAlBackend::~OpenAlBackend() = default;

std::shared_ptr<OpenAlBackend> OpenAlBackend::create(Options options)
{
    // The constructor is private, so make_shared cannot reach it. Every backend is owned by a
    // shared pointer, which openEngine's shared_from_this needs.
    return std::shared_ptr<OpenAlBackend>(new OpenAlBackend(std::move(options)));
}

std::unique_ptr<IAudioEngine> OpenAlBackend::openEngine()
{
    std::lock_guard lock(alMutex());
    // Each engine opened adds one reference to the device.
    if (!state->acquire()) {
        return nullptr;
    }
    return std::make_unique<OpenAlEngine>(shared_from_this(), state.get());
}

bool OpenAlBackend::renderLoopback(float* out, size_t frames)
{
    std::lock_guard lock(alMutex());
    // A real device, or a loopback one not yet opened or already closed, renders nothing.
    if (!state->options.loopback || state->device == nullptr) {
        return false;
    }
    state->makeCurrent();
    // 1000 frames render as 256, 256, 256 and 232, with out advancing two floats per stereo frame.
    while (frames > 0) {
        const size_t n = std::min(frames, kLoopbackServiceFrames);
        state->renderSamples(state->device, out, static_cast<ALCsizei>(n));
        out += n * 2;
        frames -= n;
        state->serviceLocked();
    }
    return true;
}

bool OpenAlBackend::deviceOpen() const
{
    std::lock_guard lock(alMutex());
    return state->device != nullptr;
}

std::shared_ptr<IAudioBackend> defaultAudioBackend()
{
    static std::mutex m;
    // Held weakly, so the backend goes away with its last user and the next call creates a fresh
    // one.
    static std::weak_ptr<OpenAlBackend> shared;
    std::lock_guard lock(m);
    if (auto existing = shared.lock()) {
        return existing;
    }
    auto backend = OpenAlBackend::create({});
    shared = backend;
    return backend;
}

} // namespace vendrel::audio
