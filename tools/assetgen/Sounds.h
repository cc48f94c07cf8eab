#pragma once

// Synthesised sounds: one short effect per cue (chosen by the cue's file name), the rain loop, and the
// music tracks (a pentatonic melody over a drone).

#include <cstdint>
#include <string>
#include <vector>

namespace vendrel::tools::assetgen {

// 16-bit mono WAV bytes.
std::vector<uint8_t> cueSound(const std::string& name);
std::vector<uint8_t> rainLoop();
// MPEG layer III bytes of at least `seconds` seconds; empty when the encoder is unavailable.
std::vector<uint8_t> musicTrack(uint32_t index, float seconds);

} // namespace vendrel::tools::assetgen
