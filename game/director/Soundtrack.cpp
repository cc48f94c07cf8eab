/*
 * Builds an ffmpeg audio filter graph for a sequence and writes it beside the output together with
 * a loudness file. soundtrackFilterGraph walks the shots in order and expands each sound into
 * `repeat` placements, and soundChain emits one labelled chain per placement, from the file to its
 * delay. All labels then feed one amix, which is padded and trimmed to the sequence's length.
 * writeSoundtrackFiles decides whether the step runs at all.
 */
#include "game/director/Soundtrack.h"

#include "engine/core/Logger.h"
#include "game/director/FilterText.h"
#include "game/director/SequenceReader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <locale>
#include <sstream>

namespace vendrel::quoravel::director {

using core::Logger;
using core::LogLevel;

namespace {

constexpr int32_t kSampleRate = 48000;

// lroundf of a value kept inside the range of the result, so that absurd rates or delays still give
// a number instead of an undefined conversion.
long long roundedClamped(float value)
{
    constexpr float kLimit = 1.0e15f;
    // NaN and anything at or below -1e15 fail this test: NaN gives 0 and the rest give the lower
    // limit. The min below cuts +inf to 1e15.
    if (!(value > -kLimit)) {
        return value != value ? 0 : static_cast<long long>(-kLimit);
    }
    return std::llround(std::min(value, kLimit));
}

// Best effort: a file that cannot be opened or written is skipped without a line and the run goes on.
// The program's own encoder never reads these files; only the later step that mixes the soundtrack
// into the video misses one.
bool writeTextFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        return false;
    }
    file << text;
    file.close();
    return static_cast<bool>(file);
}

} // namespace

namespace detail {

std::string soundChain(const SoundCue& cue, float delaySeconds, float gainDb, const std::string& label)
{
    std::string chain = "amovie=" + quotedFilterValue(cue.file);
    if (cue.loop) {
        // loop=0 makes amovie repeat the file endlessly; the trim and the final trim of the mix
        // bound it.
        chain += ":loop=0";
    }
    chain += ",atrim=start=" + formatReal(cue.from);
    if (cue.duration) {
        chain += ":duration=" + formatReal(*cue.duration);
    }
    // asetpts restarts the trimmed piece at time 0, so adelay counts from the trimmed start.
    chain += ",asetpts=PTS-STARTPTS,aresample=" + std::to_string(kSampleRate);
    if (cue.rate != 1.0f) {
        // asetrate relabels the samples, so speed and pitch change together: rate 1.5 gives
        // asetrate=72000, and aresample then returns the stream to 48000.
        chain += ",asetrate=" + std::to_string(roundedClamped(static_cast<float>(kSampleRate) * cue.rate)) +
                 ",aresample=" + std::to_string(kSampleRate);
    }
    if (cue.lowpass > 0.0f) {
        chain += ",lowpass=f=" + formatReal(cue.lowpass);
    }
    chain += ",aformat=sample_fmts=fltp:channel_layouts=stereo,volume=" + formatReal(gainDb) + "dB";
    if (cue.fadeIn > 0.0f) {
        chain += ",afade=t=in:d=" + formatReal(cue.fadeIn);
    }
    // The fade-out start needs a known length: duration 4 with fadeOut 1 gives st=3.
    if (cue.fadeOut > 0.0f && cue.duration) {
        chain += ",afade=t=out:st=" + formatReal(*cue.duration - cue.fadeOut) + ":d=" + formatReal(cue.fadeOut);
    }
    // adelay takes milliseconds, so a 2.5 s delay gives 2500; all=1 delays every channel.
    chain += ",adelay=" + std::to_string(roundedClamped(std::max(delaySeconds, 0.0f) * 1000.0f)) + ":all=1[" +
             label + "];";
    return chain;
}

std::string loudnessText(float loudness)
{
    std::ostringstream out;
    // The classic locale keeps the decimal point a '.' whatever the global locale is.
    out.imbue(std::locale::classic());
    out << static_cast<double>(loudness);
    return out.str();
}

} // namespace detail

std::string soundtrackFilterGraph(const Sequence& sequence)
{
    if (sequence.shots.empty()) {
        return {};
    }
    std::string chains;
    std::string labels;
    uint32_t placed = 0;
    uint32_t soundIndex = 0;
    bool truncated = false;
    for (std::size_t s = 0; s < sequence.shots.size(); ++s) {
        const float shotStart = shotStartSeconds(sequence, s);
        for (const SoundCue& sound : sequence.shots[s].sounds) {
            // Seeded by the running index of sounds, not of placements, so each sound gets the
            // same scatter values on every run.
            detail::SoundScatter scatter(soundIndex);
            // A single placement keeps its exact time and gain, yet both random values are still
            // drawn.
            const float scatterWeight = sound.repeat == 1 ? 0.0f : 1.0f;
            for (int32_t j = 0; j < sound.repeat; ++j) {
                if (placed == kMaxSoundPlacements) {
                    truncated = true;
                    // Only the inner loop ends here; each later sound still raises soundIndex and
                    // stops at once.
                    break;
                }
                const float r1 = scatter.next();
                const float r2 = scatter.next();
                // Example: at 1, every 0.5 and repeat 3 in a shot starting at 10 s give 11, 11.5
                // and 12 s before scatter.
                const float delay = static_cast<float>(j) * sound.every + (sound.at + shotStart) +
                                    r1 * sound.scatter * scatterWeight;
                const float gain = r2 * sound.gainScatter * scatterWeight + sound.gain;
                const std::string label = "sound" + std::to_string(placed);
                chains += detail::soundChain(sound, delay, gain, label);
                labels += "[" + label + "]";
                ++placed;
            }
            ++soundIndex;
        }
    }
    if (placed == 0) {
        return {};
    }
    if (truncated) {
        Logger::log(LogLevel::Warn, "Director: the soundtrack keeps only its first " +
                                        std::to_string(kMaxSoundPlacements) + " sound placements");
    }
    const std::size_t last = sequence.shots.size() - 1;
    // apad and atrim make the mix end exactly where the last shot ends.
    const float total = shotStartSeconds(sequence, last) + sequence.shots[last].duration;
    return chains + labels + "amix=inputs=" + std::to_string(placed) +
           ":normalize=0:dropout_transition=0,apad,atrim=duration=" + detail::formatReal(total) + "[soundtrack]";
}

bool writeSoundtrackFiles(const Sequence& sequence, const LaunchRequest& launch)
{
    if (launch.sequencePath.empty() || launch.outputPath.empty() || launch.soundtrackPath.empty() ||
        launch.job != 0) {
        return false;
    }
    const bool anySound = std::any_of(sequence.shots.begin(), sequence.shots.end(),
                                      [](const Shot& shot) { return !shot.sounds.empty(); });
    if (!anySound) {
        return false;
    }
    // Both files are attempted even when the first one fails.
    const bool graphWritten = writeTextFile(launch.soundtrackPath, soundtrackFilterGraph(sequence));
    const bool loudnessWritten =
        writeTextFile(launch.soundtrackPath + ".loudness", detail::loudnessText(sequence.loudness));
    return graphWritten && loudnessWritten;
}

} // namespace vendrel::quoravel::director
