#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace vendrel::quoravel {

// One guidance banner; style decides its on-screen time and whether its cue sounds.
struct GuidanceBanner {
    uint32_t style = 0;
    std::string title;    // small top line, may be empty
    std::string subtitle; // large headline
    std::string body;     // line under the headline
};

// First in, first out.
using GuidanceBannerQueue = std::deque<GuidanceBanner>;

} // namespace vendrel::quoravel
