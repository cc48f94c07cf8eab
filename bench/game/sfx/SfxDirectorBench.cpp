// One busy frame of the sound director (hover id, eight requests of five cues, three positional, rain)
// against the least the same frame needs: appending the requests and playing the five sounds directly.
#include "engine/audio/SfxPlayer.h"
#include "engine/audio/backend/RecordingAudioBackend.h"
#include "game/sfx/CueQueue.h"
#include "game/sfx/SfxDirector.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace vendrel::quoravel::sfx;
using vendrel::audio::RecordingAudioBackend;
using vendrel::audio::SfxPlayer;

// Registers every cue's file and the rain loop with the recording backend, so both benchmarks load
// from the same set.
std::shared_ptr<RecordingAudioBackend> makeBackend()
{
    auto backend = RecordingAudioBackend::create();
    for (const SfxCueSound& sound : kSfxCueSounds) {
        backend->addFile(std::string(sound.path), 0.5);
    }
    backend->addFile(std::string(kRainLoopPath), 4.0);
    return backend;
}

// Eight requests of five distinct cues. Footstep and coin come twice each without a position,
// arrow hit twice at two points, monster hurt once at the second arrow-hit point, and item pickup
// once.
void requestFrame()
{
    requestCue(SfxCue::Footstep);
    requestCue(SfxCue::Coin);
    requestCue(SfxCue::Footstep);
    requestCueAt(SfxCue::ArrowHit, {3.0f, 0.4f, 4.0f});
    requestCueAt(SfxCue::ArrowHit, {12.0f, 0.4f, 9.0f});
    requestCueAt(SfxCue::MonsterHurt, {12.0f, 0.4f, 9.0f});
    requestCue(SfxCue::ItemPickup);
    requestCue(SfxCue::Coin);
}

void BM_SfxDirectorFrame(benchmark::State& state)
{
    SfxPlayer player{makeBackend()};
    SfxDirector director;
    const SfxFrame frame{.rainLevel = 0.4f, .listenerPosition = {0.0f, 0.4f, 0.0f}, .hasListener = true};
    for (auto _ : state) {
        // Set every pass along with the requests, so each update gets the same input.
        cueRequests().hoveredControlId = 17;
        requestFrame();
        director.update(player, frame);
    }
}
BENCHMARK(BM_SfxDirectorFrame);

void BM_BaselineDirectPlay(benchmark::State& state)
{
    SfxPlayer player{makeBackend()};
    // Initialised and loaded before timing, so the loop measures only the plays and the volume
    // change.
    player.init();
    for (const SfxCueSound& sound : kSfxCueSounds) {
        player.loadSound(std::string(sound.path), sound.voices);
    }
    const int rainLoop = player.loadLoop(std::string(kRainLoopPath));
    for (auto _ : state) {
        requestFrame();
        // Each distinct cue is played once, so the repeated requests in the frame cost only their
        // append.
        for (SfxCue cue : {SfxCue::Coin, SfxCue::ArrowHit, SfxCue::MonsterHurt, SfxCue::Footstep, SfxCue::ItemPickup}) {
            player.play(static_cast<int>(cue), 0.8f, 1.0f);
        }
        player.setLoopVolume(rainLoop, 0.22f);
        // Cleared by hand, since no director consumes the requests here. Without it the queue
        // would grow by eight each pass.
        cueRequests().pending.clear();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BaselineDirectPlay);

} // namespace
