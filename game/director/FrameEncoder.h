#pragma once

#include "game/director/FrameSink.h"
#include "game/director/ShotRecords.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// The last stage of a recording: holds the newest output frames back in a delay line so that a shot's
// dissolve or whip can merge into the end of the previous shot and a flash can lift it toward white.
// Frames are BGRA, frameWidth x frameHeight pixels; every blend is 8-bit integer arithmetic in 256ths.
namespace vendrel::quoravel::director {

struct FrameEncoder {
    std::unique_ptr<IFrameSink> pipe; // the encoder's input; null when none is open
    uint32_t frameWidth = 0;
    uint32_t frameHeight = 0;
    int32_t subframes = 1;
    int32_t skipSubframes = 0;
    int32_t subframeIndex = 0;
    uint64_t delayFrames = 0;                  // frames held back: the longest transition in frames
    std::deque<std::vector<uint8_t>> pending;  // held frames, oldest first
    TransitionType transitionType = TransitionType::Cut;
    float transitionSeconds = 0.0f;
    bool leftward = true;
    int32_t transitionFrames = 0; // N of the transition armed last, as used
    int32_t transitionLeft = 0;   // dissolve or whip frames still to merge
    int32_t flashLeft = 0;        // flash frames still to fade from white
    std::vector<uint8_t> rowScratch;

    // Starts the transition into a shot whose clock just reached 0: a flash lifts the last (up to two)
    // held frames toward white and fades the next frames in from white; a dissolve or whip merges the
    // next frames into the held ones, never reaching back further than the frames held.
    void armTransition(const ShotTransition& transition, int32_t fps);

    // Takes one output frame of `size` bytes. Returns false only when a write to the pipe was short (the
    // frame written is dropped all the same), no pipe open counting as nothing written. A frame whose
    // `size` is not frameWidth x frameHeight x 4 is ignored and the pipe stays usable. Each logs a line.
    bool takeOutputFrame(const uint8_t* frame, uint64_t size);

    // out[i] = (in[i] x level) >> 8 with level = trunc(brightness x 256), brightness clamped to [0, 1].
    static void dimInto(std::vector<uint8_t>& out, const uint8_t* in, uint64_t size, float brightness);
};

// Frames of a transition at `fps`: trunc(fps x seconds + 0.5) for a dissolve, whip or flash, 0 for a
// cut or a length of no frames.
int32_t transitionFrameCount(const ShotTransition& transition, int32_t fps);

} // namespace vendrel::quoravel::director
