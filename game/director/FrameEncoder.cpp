/*
 * Runs the delay line and the blends of FrameEncoder. armTransition prepares a transition from the
 * frames already held in pending. Each later takeOutputFrame either merges the incoming frame into
 * one held frame (dissolve, whip) and returns, or appends it, applies any flash fade, and writes
 * the oldest frames out until at most delayFrames remain. armTransition must therefore run before
 * the new shot's first frame arrives. The fields pending, transitionLeft, flashLeft and
 * transitionFrames carry the transition's state across calls.
 */
#include "game/director/FrameEncoder.h"

#include "engine/core/Logger.h"
#include "game/director/ShutterBlend.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace vendrel::quoravel::director {

using core::Logger;
using core::LogLevel;

namespace {

// Moves every byte toward white by w/256.
void liftTowardWhite(std::vector<uint8_t>& frame, uint32_t w)
{
    for (uint8_t& b : frame) {
        // w is in 256ths: 0 leaves the byte unchanged and 256 gives 255. For b = 0 and w = 128,
        // (255 x 128) >> 8 = 127.
        b = static_cast<uint8_t>((b * (256u - w) + 255u * w) >> 8);
    }
}

// One row of the whip: the two pictures side by side, shifted by `shift` pixels.
void composeWhipRow(uint8_t* out, const uint8_t* held, const uint8_t* incoming, uint64_t width, uint64_t shift,
                    bool leftward)
{
    // Output pixel x is pixel x + shift of the two rows laid end to end. Leftward with width 100
    // and shift 30, x 0–69 come from held 30–99 and x 70–99 from incoming 0–29. Rightward,
    // incoming enters from the left instead. shift must not exceed width.
    for (uint64_t x = 0; x < width; ++x) {
        const uint8_t* source;
        if (leftward) {
            const uint64_t j = shift + x;
            source = j < width ? held + j * 4 : incoming + (j - width) * 4;
        } else {
            const uint64_t j = width - shift + x;
            source = j < width ? incoming + j * 4 : held + (x - shift) * 4;
        }
        std::copy_n(source, 4, out + x * 4);
    }
}

// Horizontal box blur of 2r + 1 pixels per channel, edges clamped, as a running sum.
void boxBlurRow(uint8_t* out, const uint8_t* row, uint64_t width, uint64_t r)
{
    const uint64_t taps = 2 * r + 1;
    // Clamping repeats the edge pixels instead of reading outside the row; this needs width of at
    // least 1.
    const auto at = [&](int64_t k, int channel) {
        const int64_t clamped = std::clamp<int64_t>(k, 0, static_cast<int64_t>(width) - 1);
        return static_cast<uint64_t>(row[static_cast<uint64_t>(clamped) * 4 + static_cast<uint64_t>(channel)]);
    };
    const int64_t radius = static_cast<int64_t>(r);
    for (int channel = 0; channel < 4; ++channel) {
        uint64_t sum = 0;
        // Primes the sum for x = 0. With r = 2 the window reads pixels 0, 0, 0, 1, 2.
        for (int64_t k = -radius; k <= radius; ++k) {
            sum += at(k, channel);
        }
        for (uint64_t x = 0; x < width; ++x) {
            out[x * 4 + static_cast<uint64_t>(channel)] = static_cast<uint8_t>(sum / taps);
            const int64_t xi = static_cast<int64_t>(x);
            // Slides the window by adding pixel x + r + 1 and dropping x − r, so each pixel costs
            // two reads whatever the radius.
            sum += at(xi + radius + 1, channel);
            sum -= at(xi - radius, channel);
        }
    }
}

} // namespace

int32_t transitionFrameCount(const ShotTransition& transition, int32_t fps)
{
    if (transition.type == TransitionType::Cut) {
        return 0;
    }
    // Rounds half up: 30 fps x 0.25 s = 7.5, which becomes trunc(8.0) = 8.
    const float frames = std::trunc(static_cast<float>(fps) * transition.seconds + 0.5f);
    // NaN and negative lengths make no frames; the upper bound only keeps the conversion defined.
    if (!(frames > 0.0f)) {
        return 0;
    }
    return static_cast<int32_t>(std::min(frames, 1.0e9f));
}

void FrameEncoder::armTransition(const ShotTransition& transition, int32_t fps)
{
    const int32_t n = transitionFrameCount(transition, fps);
    // Capped at 2^30 so the count of held frames fits int32.
    const auto held = static_cast<int32_t>(std::min<size_t>(pending.size(), 1u << 30));
    transitionType = transition.type;
    transitionSeconds = transition.seconds;
    leftward = transition.leftward;
    switch (transition.type) {
    case TransitionType::Flash: {
        // A flash fades new frames and does not reach back into held ones, so its length is not
        // capped by held.
        transitionFrames = n;
        flashLeft = n;
        // Uses up to two held frames, with weights rising toward the cut. For k = 2 the
        // second-last frame gets 85 and the last 170; for k = 1 the last gets 128.
        const size_t k = std::min<size_t>(pending.size(), 2);
        for (size_t j = 1; j <= k; ++j) {
            const auto w = static_cast<uint32_t>(j * 256 / (k + 1));
            liftTowardWhite(pending[pending.size() - k + j - 1], w);
        }
        break;
    }
    case TransitionType::Dissolve:
    case TransitionType::Whip:
        // Each dissolve or whip frame merges into a distinct held frame, so the transition cannot
        // outlast the frames held.
        transitionFrames = std::min(n, held);
        transitionLeft = transitionFrames;
        break;
    case TransitionType::Cut:
        transitionFrames = 0;
        transitionLeft = 0;
        break;
    }
}

bool FrameEncoder::takeOutputFrame(const uint8_t* frame, uint64_t size)
{
    const uint64_t expected = uint64_t{frameWidth} * uint64_t{frameHeight} * 4u;
    if (size != expected || (frame == nullptr && size > 0)) {
        Logger::log(LogLevel::Error, "FrameEncoder: frame of " + std::to_string(size) + " bytes ignored, expected " +
                                         std::to_string(expected));
        return true;
    }
    // Held frames are the only ones a transition can reach.
    transitionLeft = std::min<int32_t>(transitionLeft, static_cast<int32_t>(std::min<size_t>(pending.size(), 1u << 30)));

    if (transitionLeft >= 1) {
        // Starts at the oldest frame it can reach and moves toward the newest. With three held and
        // transitionLeft 3, the merges land in pending[0], then [1], then [2].
        std::vector<uint8_t>& held = pending[pending.size() - static_cast<size_t>(transitionLeft)];
        const auto n = static_cast<float>(transitionFrames);
        // t never reaches 0 or 1: for n = 3 the merged frames get 0.25, 0.5 and 0.75. ease is the
        // smoothstep 3t² − 2t³.
        const float m = (n - static_cast<float>(transitionLeft) + 1.0f) / (n + 1.0f);
        const float t = std::clamp(m, 0.0f, 1.0f);
        const float ease = (3.0f - 2.0f * t) * t * t;
        if (transitionType == TransitionType::Whip) {
            const uint64_t width = frameWidth;
            // The row is composed into scratch first because composeWhipRow reads the held row
            // that is being replaced.
            rowScratch.resize(static_cast<size_t>(width * 4));
            const auto shift = std::min(static_cast<uint64_t>(ease * static_cast<float>(width)), width);
            const float s = std::sin(t * std::numbers::pi_v<float>);
            // The blur radius is sin²(πt) x 6% of the width, so it is zero at both ends. At t =
            // 0.5 on a 1920-pixel row it is 115 pixels.
            const auto radius = static_cast<uint64_t>(s * s * 0.06f * static_cast<float>(width));
            for (uint64_t y = 0; y < frameHeight; ++y) {
                uint8_t* heldRow = held.data() + y * width * 4;
                composeWhipRow(rowScratch.data(), heldRow, frame + y * width * 4, width, shift, leftward);
                if (radius == 0) {
                    std::copy(rowScratch.begin(), rowScratch.end(), heldRow);
                } else {
                    boxBlurRow(heldRow, rowScratch.data(), width, radius);
                }
            }
        } else {
            // a is the incoming frame's weight in 256ths, and the held frame keeps 256 − a.
            const auto a = static_cast<uint32_t>(ease * 256.0f);
            for (uint64_t i = 0; i < size; ++i) {
                held[i] = static_cast<uint8_t>((held[i] * (256u - a) + frame[i] * a) >> 8);
            }
        }
        // The incoming frame now exists only inside the held frame. Nothing is appended and
        // nothing leaves the delay line on this call.
        --transitionLeft;
        return true;
    }

    pending.emplace_back(frame, frame + size);
    // The flash fades out quadratically from full white. For transitionFrames = 4, w is 256, 144,
    // 64 and then 16.
    if (flashLeft > 0 && transitionFrames > 0) {
        const float g = static_cast<float>(flashLeft) / static_cast<float>(transitionFrames);
        const auto w = static_cast<uint32_t>(std::min(1.0f, g * g) * 256.0f);
        liftTowardWhite(pending.back(), w);
        --flashLeft;
    }
    // With delayFrames 0, each appended frame is written on the same call.
    while (pending.size() > delayFrames) {
        const std::vector<uint8_t> oldest = std::move(pending.front());
        pending.pop_front();
        // The frame has already been popped, so it is lost. The loop stops at the first failure,
        // and any surplus frames wait in pending for a later call.
        if (!pipe) {
            Logger::log(LogLevel::Error, "FrameEncoder: no output open; frame dropped");
            return false;
        }
        if (pipe->write(oldest.data(), oldest.size()) < oldest.size()) {
            Logger::log(LogLevel::Error, "FrameEncoder: short write of a frame to the encoder");
            return false;
        }
    }
    return true;
}

void FrameEncoder::dimInto(std::vector<uint8_t>& out, const uint8_t* in, uint64_t size, float brightness)
{
    // All the arithmetic is in dimFrameInto.
    dimFrameInto(out, in, size, brightness);
}

} // namespace vendrel::quoravel::director
