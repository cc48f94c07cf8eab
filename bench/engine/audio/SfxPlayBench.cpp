// SfxPlayer::play on the loopback device against the bare OpenAL calls of a voice restart.
#include "engine/audio/SfxPlayer.h"
#include "engine/audio/backend/OpenAlBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kVoices = 8;
constexpr int kRate = 44100;

std::vector<short> tonePcm()
{
    // kRate / 2 is 22050 samples, which is half a second of a mono 440 Hz tone at amplitude 8000.
    std::vector<short> pcm(kRate / 2);
    for (size_t i = 0; i < pcm.size(); ++i) {
        pcm[i] = static_cast<short>(8000.0 * std::sin(2.0 * M_PI * 440.0 * double(i) / kRate));
    }
    return pcm;
}

std::string writeTone()
{
    // The tone file uses a fixed temporary path; it is rewritten on each run and deleted at the
    // end.
    const std::string path = "/tmp/vendrel_audio_bench_tone.wav";
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    const auto pcm = tonePcm();
    sf_writef_short(f, pcm.data(), static_cast<sf_count_t>(pcm.size()));
    sf_close(f);
    return path;
}

void BM_SfxPlayerPlay(benchmark::State& state)
{
    const std::string path = writeTone();
    // A loopback device needs no audio hardware, and it mixes at 48000 Hz while the tone is at
    // 44100 Hz.
    auto backend = vendrel::audio::OpenAlBackend::create({.deviceName = {}, .loopback = true, .loopbackSampleRate = 48000});
    vendrel::audio::SfxPlayer sfx{backend};
    if (!sfx.init()) {
        state.SkipWithError("no loopback device");
        return;
    }
    // The sound gets kVoices voices, and each play call then reuses one of them.
    const int id = sfx.loadSound(path, kVoices);
    for (auto _ : state) {
        sfx.play(id, 0.8f, 1.0f);
    }
    sfx.shutdown();
    std::remove(path.c_str());
}
BENCHMARK(BM_SfxPlayerPlay);

// Baseline: the same device work done directly: state queries over the voices, then pause, rewind,
// gain, pitch and play on the voice stolen round-robin.
void BM_BareOpenAlRestart(benchmark::State& state)
{
    // The loopback opener is an extension entry point, so it is fetched by name rather than called
    // directly.
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ALCdevice* device = open(nullptr);
    // The attributes ask for stereo float output at 48000 Hz; the list ends with a zero.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                            ALC_FREQUENCY, 48000, 0};
    ALCcontext* context = alcCreateContext(device, attrs);
    alcMakeContextCurrent(context);
    const auto pcm = tonePcm();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(short)), kRate);
    ALuint sources[kVoices];
    alGenSources(kVoices, sources);
    for (ALuint s : sources) {
        alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
        // Every voice starts out playing, so the state queries in the loop find active sources.
        alSourcePlay(s);
    }
    size_t next = 0;
    for (auto _ : state) {
        ALint playing = 0;
        for (ALuint s : sources) {
            ALint st = 0;
            alGetSourcei(s, AL_SOURCE_STATE, &st);
            playing += st == AL_PLAYING ? 1 : 0;
        }
        benchmark::DoNotOptimize(playing);
        const ALuint s = sources[next];
        // next cycles through 0 to 7, stealing voices in turn.
        next = (next + 1) % kVoices;
        // Pausing and then setting the sample offset to 0 rewinds the voice before its gain, pitch
        // and play calls.
        alSourcePause(s);
        alSourcei(s, AL_SAMPLE_OFFSET, 0);
        alSourcef(s, AL_GAIN, 0.8f);
        alSourcef(s, AL_PITCH, 1.0f);
        alSourcePlay(s);
    }
    alDeleteSources(kVoices, sources);
    alDeleteBuffers(1, &buffer);
    // The context is detached before it is destroyed, and the device is closed last.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}
BENCHMARK(BM_BareOpenAlRestart);

} // namespace
