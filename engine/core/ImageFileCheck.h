#pragma once

// What an image file claims, checked before any decoder sees it: the game reads PNG and JPEG only.

#include <filesystem>
#include <span>
#include <string>

namespace vendrel::core {

// "" when `bytes` start like a PNG whose chunks all lie inside the data up to its IEND chunk, or like
// a JPEG; otherwise the reason ("not a PNG or JPEG image", "truncated or corrupt PNG chunk").
std::string imageBytesProblem(std::span<const uint8_t> bytes);

// The same for a file; "cannot open file" when it cannot be read.
std::string imageFileProblem(const std::filesystem::path& path);

} // namespace vendrel::core
