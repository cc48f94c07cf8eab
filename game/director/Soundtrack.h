#pragma once

#include "game/director/SequenceRecords.h"

#include <cstdint>
#include <string>

// The soundtrack of a recording, written as an ffmpeg audio filter graph that a later step runs against
// the video: every sound of every shot placed on the output timeline and mixed into "[soundtrack]".
namespace vendrel::quoravel::director {

// Placements beyond this many are left out of the graph (with a warning): a hostile "repeat" must not
// grow the text without bound.
inline constexpr uint32_t kMaxSoundPlacements = 4096;

// The whole graph; empty when the sequence has no shots or places no sound.
std::string soundtrackFilterGraph(const Sequence& sequence);

// Writes soundtrackPath (the graph) and soundtrackPath + ".loudness" (the sequence's loudness target)
// when both the sequence and output paths are set, the soundtrack path is set, `job` is 0 and some shot
// has a sound. Returns whether both files were written; a file that cannot be opened or written is
// skipped without a line.
bool writeSoundtrackFiles(const Sequence& sequence, const LaunchRequest& launch);

namespace detail {

// The scatter generator of one sound: Numerical Recipes' LCG, values in [-1, 1).
struct SoundScatter {
    uint32_t state;
    explicit SoundScatter(uint32_t soundIndex) : state((soundIndex + 1u) * 0x9E3779B1u + 1u) {}
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>((state >> 8) & 0xFFFFu) * (1.0f / 32768.0f) - 1.0f;
    }
};

// One chain of the graph for `cue`, delayed by delaySeconds (negative counts as 0) at gainDb, ending
// in "[" + label + "];". The file name is quoted and escaped for the filter parsers.
std::string soundChain(const SoundCue& cue, float delaySeconds, float gainDb, const std::string& label);

// The loudness the way the ".loudness" file holds it: a double in default stream formatting.
std::string loudnessText(float loudness);

} // namespace detail

} // namespace vendrel::quoravel::director
