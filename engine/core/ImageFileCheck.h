#pragma once

// What an image file claims, checked before any decoder sees it: the game reads PNG and JPEG only.

#include <filesystem>
#include <span>
#include <string>

namespace vendrel::core {

// "" when `bytes` start like a PNG whose chunks all lie inside the data up to its IEND chunk, or like
// a JPEG whose segments up to the first scan lie inside the data, with Huffman tables of at most 256
// codes and a first scan that uses only tables the file defines; otherwise the reason ("not a PNG or
// JPEG image", "truncated or corrupt PNG chunk", "JPEG Huffman table declares 656 codes (at most 256)").
std::string imageBytesProblem(std::span<const uint8_t> bytes);

// The same for a file; "cannot open file" when it cannot be read.
std::string imageFileProblem(const std::filesystem::path& path);

} // namespace vendrel::core
