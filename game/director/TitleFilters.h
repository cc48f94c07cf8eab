#pragma once

#include "game/director/SequenceRecords.h"

#include <string>
#include <string_view>
#include <vector>

// Title overlays burned in by ffmpeg's drawtext. Each title's text goes into a file of its own beside
// the output video, so the text never passes through filter syntax or a shell.
namespace vendrel::quoravel::director {

// The drawtext filters of every title of every shot, each beginning with a comma; empty when the
// sequence has no title. Writes one text file per title, named outputPath + ".title" + N + ".txt" with
// N the size of `titleFiles` at that moment, and appends its path to `titleFiles` (also when the file
// could not be written: ffmpeg then reports it). The caller removes the files after ffmpeg is done.
std::string titleFilters(const Sequence& sequence, const std::string& outputPath,
                         std::vector<std::string>& titleFiles);

namespace detail {

// Glow passes under a title, widest and faintest first: border width as a fraction of the font size,
// and the border's alpha.
struct GlowRing {
    float borderFactor;
    float alpha;
};
inline constexpr GlowRing kGlowRings[] = {
    {0.45f, 0.035f}, {0.31f, 0.05f}, {0.19f, 0.07f}, {0.10f, 0.10f}, {0.05f, 0.14f},
};

// Letter spacing is bounded so that a title cannot grow into an enormous file.
inline constexpr int kMaxTitleSpacing = 64;

// `spacing` spaces before every character but the first (twice as many in place of a space), none
// before a combining diacritical mark; leading spaces are dropped. Below 1: the text unchanged.
std::string spacedTitleText(std::string_view text, int spacing);

} // namespace detail

} // namespace vendrel::quoravel::director
