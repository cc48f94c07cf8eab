// Recording: every presented frame of a rolling shot is one sub-frame; sub-frames are blended by the
// shutter, faded, passed through the transition delay line and written to the encoding process.

#include "game/director/DirectorMode.h"

#include "engine/core/Logger.h"
#include "engine/rhi/Device.h"
#include "game/director/FfmpegCommand.h"
#include "game/director/FilterText.h"
#include "game/director/SequenceReader.h"
#include "game/director/TitleFilters.h"
#include "game/state/GameplayState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vendrel::quoravel::director {

using core::Logger;
using core::LogLevel;

namespace {

// Frames the longest transition of the sequence holds back.
uint64_t longestTransitionFrames(const Sequence& sequence)
{
    int32_t longest = 0;
    for (const Shot& shot : sequence.shots) {
        const int32_t frames =
            shot.transition.type == TransitionType::Flash ? 2 : transitionFrameCount(shot.transition, sequence.output.fps);
        longest = std::max(longest, frames);
    }
    return static_cast<uint64_t>(longest);
}

// Leading sub-frames of each output frame that the shutter leaves out; at least one is always blended.
int32_t skippedSubframes(const OutputFormat& output)
{
    const int32_t n = output.subframes;
    const float open = std::clamp(output.shutterDegrees / 360.0f, 0.0f, 1.0f);
    const auto blended = static_cast<int32_t>(std::max(1L, std::lround(open * static_cast<float>(n))));
    return n - std::min(n, blended);
}

} // namespace

bool DirectorMode::startRecording(DirectorFrameTargets& targets)
{
    const bool reading = targets.device != nullptr &&
                         targets.device->setPresentedFrameReader(
                             [this](const rhi::PresentedFramePixels& frame) { readPresentedFrame(frame); });
    if (!reading) {
        Logger::log(LogLevel::Error, "Director: this graphics backend cannot read frames back; render on macOS");
        finishCode = kDirectorFailed;
        return false;
    }
    const OutputFormat& output = sequence.output;
    int bar = 0;
    if (output.letterbox > 0.0f) {
        bar = std::max(0, static_cast<int>(std::lround(
                              (static_cast<float>(output.height) - static_cast<float>(output.width) / output.letterbox) *
                              0.5f)));
    }
    const std::string extraFilters =
        titleFilters(sequence, launch.outputPath, titleFiles) + watermarkFilters(sequence, bar);
    encoder.delayFrames = longestTransitionFrames(sequence);

    // The output path reaches ffmpeg as one argument of its own, never through a shell, so no
    // character of it needs refusing here.
    encoder.transitionLeft = 0;
    encoder.flashLeft = 0;
    encoder.subframes = output.subframes;
    encoder.frameWidth = static_cast<uint32_t>(output.width * output.supersample);
    encoder.frameHeight = static_cast<uint32_t>(output.height * output.supersample);
    encoder.subframeIndex = 0;
    encoder.skipSubframes = skippedSubframes(output);

    encoder.pipe = startFrameSink ? startFrameSink(ffmpegArguments(output, launch.outputPath, extraFilters)) : nullptr;
    if (!encoder.pipe) {
        fail("could not start ffmpeg");
        return false;
    }
    targets.gameplay.renderSizeOverride = {encoder.frameWidth, encoder.frameHeight};

    float seconds = 0.0f;
    if (!sequence.shots.empty()) {
        const size_t last = sequence.shots.size() - 1;
        seconds = shotStartSeconds(sequence, last) + sequence.shots[last].duration;
    }
    Logger::log(LogLevel::Info, "Director: rendering " + detail::formatReal(seconds) + "s to " + launch.outputPath);
    return true;
}

void DirectorMode::readPresentedFrame(const rhi::PresentedFramePixels& frame)
{
    if (!captureFrame) {
        return;
    }
    captureFrame = false;
    const uint64_t size = uint64_t{frame.width} * uint64_t{frame.height} * 4u;
    // A frame of another size (the window resized before the render size took effect) cannot go into
    // a rawvideo stream of fixed size: the run ends as if ffmpeg had stopped taking frames.
    if (!encoder.pipe || frame.width != encoder.frameWidth || frame.height != encoder.frameHeight) {
        fail("ffmpeg stopped accepting frames");
        return;
    }
    if (frame.pixels == nullptr) {
        fail("no pixels were read back for the frame");
        return;
    }
    const int32_t subframes = std::max(encoder.subframes, 1);
    const int32_t d = encoder.subframeIndex;
    encoder.subframeIndex = (d + 1) % subframes;

    const uint8_t* out = frame.pixels;
    if (subframes > 1) {
        if (d >= encoder.skipSubframes) {
            shutter.add(frame.pixels, size);
            ++shutter.count;
        }
        if (d + 1 != subframes) {
            return; // no output frame yet
        }
        shutter.resolveInto(resolvedFrame);
        shutter.count = 0;
        out = resolvedFrame.data();
    }
    if (frameBrightness < 1.0f) {
        FrameEncoder::dimInto(dimmedFrame, out, size, frameBrightness);
        out = dimmedFrame.data();
    }
    if (!encoder.takeOutputFrame(out, size)) {
        fail("ffmpeg stopped accepting frames");
    }
}

void DirectorMode::flushRecording()
{
    if (!flushRequested || finishCode != kDirectorRunning) {
        return;
    }
    flushRequested = false;
    bool ok = true;
    if (encoder.pipe) {
        // The frames still held back for a transition, in order; a short write fails the run but the
        // rest are written all the same.
        for (const std::vector<uint8_t>& held : encoder.pending) {
            if (encoder.pipe->write(held.data(), held.size()) < held.size()) {
                ok = false;
            }
        }
        encoder.pending.clear();
        if (!encoder.pipe->close()) {
            ok = false;
        }
        encoder.pipe.reset();
    }
    for (const std::string& file : titleFiles) {
        std::remove(file.c_str());
    }
    titleFiles.clear();
    if (ok) {
        Logger::log(LogLevel::Info, "Director: wrote " + launch.outputPath);
        finishCode = kDirectorFinished;
    } else {
        fail("ffmpeg failed to write " + launch.outputPath);
    }
}

} // namespace vendrel::quoravel::director
