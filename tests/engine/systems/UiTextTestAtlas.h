#pragma once

// One baked UI font shared by the text tests: printable ASCII and a few Vietnamese letters at 120 px.

#include "engine/core/FontAtlas.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace vendrel::test {

inline std::string uiFontPath()
{
    const char* assets = std::getenv("VENDREL_ASSETS_DIR");
    return std::string(assets != nullptr ? assets : "assets") + "/fonts/NotoSans-Regular.ttf";
}

inline std::vector<uint32_t> uiTestCodepoints()
{
    std::vector<uint32_t> cps;
    for (uint32_t c = 32; c <= 126; ++c) {
        cps.push_back(c);
    }
    for (uint32_t c : {0xEAu, 0x1EC7u, 0x111u}) { // ê, ệ, đ
        cps.push_back(c);
    }
    return cps;
}

// Baked once per process; null-free: a failed bake leaves an unbaked atlas and the tests say so.
inline const core::FontAtlas& uiTestAtlas()
{
    static const core::FontAtlas atlas = [] {
        core::FontAtlas baked;
        baked.bake(uiFontPath(), uiTestCodepoints(), 120.0f);
        return baked;
    }();
    return atlas;
}

} // namespace vendrel::test
