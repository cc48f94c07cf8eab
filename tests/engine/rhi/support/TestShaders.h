#pragma once

// Test SPIR-V modules: the compiled ones beside the tests, and small hand-made word streams.

#include "engine/rhi/ShaderLoader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vendrel::test {

// The bytes of VENDREL_TEST_SHADER_DIR/<name>.spv; empty (and a failed expectation) when missing.
inline std::string testShaderBytes(const std::string& name)
{
    std::string bytes;
    core::ShaderLoader::loadText(std::string(VENDREL_TEST_SHADER_DIR) + "/" + name + ".spv", bytes);
    return bytes;
}

inline std::string spirvBytes(const std::vector<uint32_t>& words)
{
    return std::string(reinterpret_cast<const char*>(words.data()), words.size() * sizeof(uint32_t));
}

} // namespace vendrel::test
