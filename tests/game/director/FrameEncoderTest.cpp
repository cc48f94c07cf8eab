/*
 * Drives FrameEncoder through an in-memory sink to check how it holds frames back and blends them
 * at shot transitions. Each test sets the frame size and delayFrames, pushes frames through
 * takeOutputFrame, arms a transition for a frame rate with armTransition, then pushes more frames.
 * It then inspects what reached the sink and what is still in pending. Once more than delayFrames
 * frames are held, the oldest is written, so a transition can blend back only over frames still
 * held. Pixels are checked on the first byte of each 4-byte pixel or on every byte.
 */
#include "game/director/FrameEncoder.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace director = vendrel::quoravel::director;
using director::FrameEncoder;
using director::ShotTransition;
using director::TransitionType;

namespace {

// Keeps every frame written; can be told to take only part of a write.
class MemorySink : public director::IFrameSink {
public:
    // Takes at most acceptBytes and records what it took as a frame, so lowering acceptBytes
    // forces a short write.
    uint64_t write(const uint8_t* data, uint64_t size) override
    {
        const uint64_t taken = std::min(size, acceptBytes);
        frames.emplace_back(data, data + taken);
        return taken;
    }
    bool close() override { return true; }

    std::vector<std::vector<uint8_t>> frames;
    // Unlimited by default, so every write is taken whole.
    uint64_t acceptBytes = std::numeric_limits<uint64_t>::max();
};

struct EncoderFixture {
    // The sink is moved into encoder.pipe with only a raw pointer kept, so sink is usable only
    // while the pipe still holds it.
    EncoderFixture(uint32_t width, uint32_t height, uint64_t delay)
    {
        auto owned = std::make_unique<MemorySink>();
        sink = owned.get();
        encoder.pipe = std::move(owned);
        encoder.frameWidth = width;
        encoder.frameHeight = height;
        encoder.delayFrames = delay;
    }

    // Four bytes per pixel, widened to 64 bits before the multiply.
    uint64_t bytes() const { return uint64_t{encoder.frameWidth} * encoder.frameHeight * 4; }
    bool push(uint8_t value)
    {
        const std::vector<uint8_t> frame(bytes(), value);
        return encoder.takeOutputFrame(frame.data(), frame.size());
    }
    bool push(const std::vector<uint8_t>& frame) { return encoder.takeOutputFrame(frame.data(), frame.size()); }

    FrameEncoder encoder;
    MemorySink* sink = nullptr;
};

ShotTransition transition(TransitionType type, float seconds, bool leftward = true)
{
    return ShotTransition{type, seconds, leftward};
}

uint8_t lift(uint8_t b, uint32_t w)
{
    // Moves b toward white by w/256: lift(40, 85) = (40 × 171 + 255 × 85) >> 8 = 111.
    return static_cast<uint8_t>((b * (256 - w) + 255 * w) >> 8);
}

// A 1-row frame whose pixel x has every byte at base + x.
std::vector<uint8_t> ramp(uint32_t width, uint8_t base)
{
    // Bytes wrap past 255, so base + width must stay under 256 for a true ramp.
    std::vector<uint8_t> frame(width * 4);
    for (uint32_t x = 0; x < width; ++x) {
        std::fill_n(frame.begin() + x * 4, 4, static_cast<uint8_t>(base + x));
    }
    return frame;
}

std::vector<uint8_t> pixelsOf(const std::vector<uint8_t>& frame)
{
    std::vector<uint8_t> first;
    for (size_t i = 0; i < frame.size(); i += 4) {
        first.push_back(frame[i]);
    }
    return first;
}

} // namespace

TEST(FrameEncoder, CutsWriteEveryFrameAtOnce)
{
    EncoderFixture f(2, 2, 0);
    for (uint8_t v : {10, 20, 30}) {
        ASSERT_TRUE(f.push(v));
        // With no delay each push is written at once, so the sink holds 1, 2, then 3 frames.
        ASSERT_EQ(f.sink->frames.size(), static_cast<size_t>(v / 10));
        EXPECT_EQ(f.sink->frames.back(), std::vector<uint8_t>(16, v));
    }
    // A cut spans no frames, so arming it sets no counters and changes nothing held.
    f.encoder.armTransition(transition(TransitionType::Cut, 0.0f), 60);
    EXPECT_EQ(f.encoder.transitionFrames, 0);
    EXPECT_EQ(f.encoder.transitionLeft, 0);
    EXPECT_TRUE(f.encoder.pending.empty());
}

TEST(FrameEncoder, DissolveOverlapsTheShots)
{
    // Delay 10 keeps ten frames held; two of the twelve pushes reach the sink.
    EncoderFixture f(2, 1, 10);
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(f.push(0));
    }
    // 1.0 s at 10 fps is ten frames, the same as the ten held frames.
    f.encoder.armTransition(transition(TransitionType::Dissolve, 1.0f), 10);
    ASSERT_EQ(f.encoder.transitionLeft, 10);
    for (int i = 0; i < 10; ++i) {
        // Each new frame is blended into a held frame instead of added, so pending stays at ten.
        ASSERT_TRUE(f.push(200));
    }
    EXPECT_EQ(f.sink->frames.size(), 2u) << "merging frames writes nothing";
    EXPECT_EQ(f.encoder.pending.size(), 10u);
    // Weights 5 of 256 for the first merged frame (m = 1/11) up to 250 for the last (m = 10/11).
    EXPECT_EQ(f.encoder.pending.front()[0], (200 * 5) >> 8);
    EXPECT_EQ(f.encoder.pending.back()[0], (200 * 250) >> 8);
    // The new shot's weight rises strictly from one merged frame to the next.
    for (size_t i = 1; i < 10; ++i) {
        EXPECT_LT(f.encoder.pending[i - 1][0], f.encoder.pending[i][0]);
    }
    ASSERT_TRUE(f.push(200));
    // 12 + 11 frames in, 10 merged away: 13 in the video so far (3 written, 10 held).
    EXPECT_EQ(f.sink->frames.size() + f.encoder.pending.size(), 13u);
    // The eleventh push comes after the overlap, so it pushes out the oldest merged frame.
    EXPECT_EQ(f.sink->frames.back()[0], (200 * 5) >> 8);
}

TEST(FrameEncoder, DissolveReachesBackOnlyOverHeldFrames)
{
    EncoderFixture f(1, 1, 10);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(f.push(0));
    }
    // Ten frames are requested but only three are held, so the dissolve shrinks to three.
    f.encoder.armTransition(transition(TransitionType::Dissolve, 1.0f), 10);
    EXPECT_EQ(f.encoder.transitionFrames, 3);
    EXPECT_EQ(f.encoder.transitionLeft, 3);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(f.push(255));
    }
    EXPECT_EQ(f.encoder.pending.size(), 4u);
    // Three pushes merge into the held frames; the fourth comes after the overlap and stays
    // unblended at 255.
    EXPECT_EQ(f.encoder.pending.back()[0], 255);
}

TEST(FrameEncoder, WhipSlidesThePicturesWithoutBlurAtNarrowWidths)
{
    // Width 10: the blur radius trunc(0.06 x 10 x sin^2) is 0 at every t.
    const struct {
        bool leftward;
        int mergedFrames; // which merged frame to look at (t = frame / 4)
        std::vector<uint8_t> expected;
    } cases[] = {
        // t = 0.5: shift 5. Old picture (0..9) leaves to the left, new one (100..109) enters from the right.
        {true, 2, {5, 6, 7, 8, 9, 100, 101, 102, 103, 104}},
        // t = 0.5 rightward: the new picture enters from the left.
        {false, 2, {105, 106, 107, 108, 109, 0, 1, 2, 3, 4}},
        // t = 0.25: shift trunc((3 - 0.5) x 0.0625 x 10) = 1.
        {true, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 100}},
        // t = 0.75: shift trunc((3 - 1.5) x 0.5625 x 10) = 8.
        {true, 3, {8, 9, 100, 101, 102, 103, 104, 105, 106, 107}},
    };
    for (const auto& c : cases) {
        // Delay 3 and 0.3 s at 10 fps give a three-frame whip over exactly the three held frames.
        EncoderFixture f(10, 1, 3);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(f.push(ramp(10, 0)));
        }
        f.encoder.armTransition(transition(TransitionType::Whip, 0.3f, c.leftward), 10);
        ASSERT_EQ(f.encoder.transitionFrames, 3);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(f.push(ramp(10, 100)));
        }
        EXPECT_EQ(pixelsOf(f.encoder.pending[static_cast<size_t>(c.mergedFrames - 1)]), c.expected)
            << (c.leftward ? "leftward" : "rightward") << " frame " << c.mergedFrames;
    }
}

TEST(FrameEncoder, WhipBlursAcrossTheSeam)
{
    // Width 100 at t = 0.5: shift 50, blur radius 6 (13 taps), two rows alike.
    EncoderFixture f(100, 2, 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(f.push(0));
    }
    f.encoder.armTransition(transition(TransitionType::Whip, 0.3f), 10);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(f.push(234));
    }
    // pending[1] is merged frame 2, at t = 0.5.
    const std::vector<uint8_t>& frame = f.encoder.pending[1];
    const struct {
        uint32_t x;
        uint8_t value;
    } cases[] = {{0, 0}, {43, 0}, {44, 234 / 13}, {49, 234 * 6 / 13}, {50, 234 * 7 / 13}, {56, 234}, {99, 234}};
    for (uint32_t row = 0; row < 2; ++row) {
        for (const auto& c : cases) {
            for (uint32_t channel = 0; channel < 4; ++channel) {
                EXPECT_EQ(frame[(row * 100 + c.x) * 4 + channel], c.value) << "x " << c.x << " row " << row;
            }
        }
    }
}

TEST(FrameEncoder, FlashLiftsHeldFramesAndFadesInFromWhite)
{
    EncoderFixture f(1, 1, 2);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(f.push(40));
    }
    f.encoder.armTransition(transition(TransitionType::Flash, 0.3f), 10);
    // 0.3 s at 10 fps gives three flash frames; two of the four frames of 40 are held.
    ASSERT_EQ(f.encoder.flashLeft, 3);
    // Held frames ramp toward white with weights 85 and 170, about a third and two thirds of 256.
    EXPECT_EQ(f.encoder.pending[0][0], lift(40, 85));
    EXPECT_EQ(f.encoder.pending[1][0], lift(40, 170));
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(f.push(10));
    }
    ASSERT_EQ(f.sink->frames.size(), 6u);
    EXPECT_EQ(f.sink->frames[1][0], 40) << "frames before the held ones are untouched";
    EXPECT_EQ(f.sink->frames[2][0], lift(40, 85));
    EXPECT_EQ(f.sink->frames[3][0], lift(40, 170));
    // The first new frame is pure white, the next two fade back with weights 113 and 28, about 256
    // × (2/3)² and 256 × (1/3)², and the third is untouched.
    EXPECT_EQ(f.sink->frames[4][0], 255);
    EXPECT_EQ(f.sink->frames[5][0], lift(10, 113));
    EXPECT_EQ(f.encoder.pending[0][0], lift(10, 28));
    EXPECT_EQ(f.encoder.pending[1][0], 10);
}

TEST(FrameEncoder, FlashWithFewHeldFrames)
{
    EncoderFixture empty(1, 1, 2);
    empty.encoder.armTransition(transition(TransitionType::Flash, 0.2f), 10);
    // With nothing held nothing is lifted, but the first new frame is still white.
    EXPECT_TRUE(empty.encoder.pending.empty());
    ASSERT_TRUE(empty.push(0));
    EXPECT_EQ(empty.encoder.pending.back()[0], 255);

    EncoderFixture one(1, 1, 2);
    ASSERT_TRUE(one.push(0));
    one.encoder.armTransition(transition(TransitionType::Flash, 0.2f), 10);
    // One held frame before a two-frame flash is lifted halfway, 128 of 256.
    EXPECT_EQ(one.encoder.pending.back()[0], lift(0, 128));
}

TEST(FrameEncoder, ShortWriteFailsAfterDroppingTheFrame)
{
    vendrel::test::LogCapture log;
    EncoderFixture f(2, 2, 1);
    ASSERT_TRUE(f.push(1));
    // The next write, of the held frame of 1, takes only 5 of its 16 bytes.
    f.sink->acceptBytes = 5;
    // The push fails and logs; the partly written frame is gone and the new frame of 2 is held.
    EXPECT_FALSE(f.push(2));
    EXPECT_TRUE(log.hasError("FrameEncoder: short write"));
    ASSERT_EQ(f.encoder.pending.size(), 1u);
    EXPECT_EQ(f.encoder.pending.front()[0], 2);
}

// A frame of the wrong size is ignored with a line but does not fail the recording: only a short write
// to the pipe does.
TEST(FrameEncoder, IgnoresFramesOfTheWrongSizeAndFailsWithoutAPipe)
{
    vendrel::test::LogCapture log;
    EncoderFixture f(2, 2, 0);
    const std::vector<uint8_t> small(15, 0);
    EXPECT_TRUE(f.push(small));
    EXPECT_TRUE(log.hasError("FrameEncoder: frame of 15 bytes ignored, expected 16"));
    // A null pointer of the right size is also ignored and still reports success.
    EXPECT_TRUE(f.encoder.takeOutputFrame(nullptr, 16));
    EXPECT_TRUE(f.encoder.pending.empty());
    EXPECT_TRUE(f.sink->frames.empty());
    EXPECT_TRUE(f.push(4)) << "the pipe is still usable";
    EXPECT_EQ(f.sink->frames.size(), 1u);

    f.encoder.pipe.reset();
    // Without a pipe the push fails and logs, unlike a frame of the wrong size.
    EXPECT_FALSE(f.push(3));
    EXPECT_TRUE(log.hasError("FrameEncoder: no output open"));
}

TEST(FrameEncoder, TransitionFrameCounts)
{
    const struct {
        TransitionType type;
        float seconds;
        int32_t fps;
        int32_t frames;
    } cases[] = {
        {TransitionType::Cut, 1.0f, 60, 0},       {TransitionType::Dissolve, 0.5f, 60, 30},
        {TransitionType::Whip, 0.25f, 30, 8},     {TransitionType::Flash, 0.0f, 60, 0},
        {TransitionType::Dissolve, -1.0f, 60, 0}, {TransitionType::Dissolve, 1e30f, 60, 1000000000},
        {TransitionType::Whip, std::numeric_limits<float>::quiet_NaN(), 60, 0},
    };
    // The count is seconds × fps, with 0.25 × 30 = 7.5 giving 8; cuts and zero, negative or NaN
    // lengths give 0, and a huge length is capped at 1000000000.
    for (const auto& c : cases) {
        EXPECT_EQ(director::transitionFrameCount(transition(c.type, c.seconds), c.fps), c.frames)
            << c.seconds << " s at " << c.fps;
    }
}
