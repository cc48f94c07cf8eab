/*
 * Times blending four 1920x1080 RGBA subframes into one output frame two ways, and dimming one
 * frame. The first benchmark decodes each byte from sRGB to linear light with pow, sums the
 * subframes, averages and re-encodes, all on one thread. The second hands the same subframes to
 * ShutterBlend's add, bumps count after each one, calls resolveInto, then zeroes count for the
 * next iteration. All three use the same deterministic pseudo-random frames, built once per
 * benchmark outside the timed loop.
 */
#include "game/director/ShutterBlend.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace director = vendrel::quoravel::director;

namespace {

constexpr uint64_t kFrameBytes = 1920ull * 1080ull * 4ull;
constexpr int kSubframes = 4;

std::vector<std::vector<uint8_t>> makeSubframes()
{
    std::vector<std::vector<uint8_t>> frames(kSubframes, std::vector<uint8_t>(kFrameBytes));
    uint32_t state = 12345;
    for (auto& frame : frames) {
        for (auto& byte : frame) {
            // A linear congruential step; only the top byte is kept, since the low bits of such a
            // generator repeat with short periods.
            state = state * 1664525u + 1013904223u;
            byte = static_cast<uint8_t>(state >> 24);
        }
    }
    return frames;
}

// The straightforward form: the transfer functions evaluated per byte, one thread.
void BM_BlendWithPow(benchmark::State& state)
{
    const auto frames = makeSubframes();
    std::vector<float> sum(kFrameBytes);
    std::vector<uint8_t> out(kFrameBytes);
    for (auto _ : state) {
        for (const auto& frame : frames) {
            for (uint64_t i = 0; i < kFrameBytes; ++i) {
                const float c = frame[i] / 255.0f;
                sum[i] += c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
            }
        }
        for (uint64_t i = 0; i < kFrameBytes; ++i) {
            // Dividing by kSubframes averages in linear light: a byte of 255 in all four subframes
            // decodes to 1.0, sums to 4.0, averages to 1.0 and re-encodes to 255.
            const float l = sum[i] / kSubframes;
            const float s = l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow(l, 1.0f / 2.4f) - 0.055f;
            out[i] = static_cast<uint8_t>(std::lroundf(s * 255.0f));
            sum[i] = 0.0f;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSubframes * kFrameBytes);
}
BENCHMARK(BM_BlendWithPow)->Unit(benchmark::kMillisecond);

void BM_ShutterBlendTables(benchmark::State& state)
{
    const auto frames = makeSubframes();
    director::ShutterBlend blend;
    std::vector<uint8_t> out;
    for (auto _ : state) {
        for (const auto& frame : frames) {
            blend.add(frame.data(), frame.size());
            ++blend.count;
        }
        blend.resolveInto(out);
        blend.count = 0;
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSubframes * kFrameBytes);
}
BENCHMARK(BM_ShutterBlendTables)->Unit(benchmark::kMillisecond);

void BM_DimFrame(benchmark::State& state)
{
    const auto frames = makeSubframes();
    std::vector<uint8_t> out;
    for (auto _ : state) {
        director::dimFrameInto(out, frames[0].data(), kFrameBytes, 0.5f);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_DimFrame)->Unit(benchmark::kMillisecond);

} // namespace
