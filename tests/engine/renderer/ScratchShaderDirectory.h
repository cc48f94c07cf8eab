#pragma once

// A scratch working directory with stand-in shader files that the recording device accepts; used by
// the renderer's tests and benchmarks (no test framework needed).

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace vendrel::test {

inline const char* const kAllRendererShaders[] = {
    "shadow",      "main",        "main_sunlit", "main_all_lights", "water",       "sky",           "rain",          "unlit_weather_fx",
    "text",        "ui",          "sprite_instanced", "post_bright", "post_blur_h", "post_blur_v",
    "post_composite", "cluster_bounds", "light_cull"};

// The five header words of a SPIR-V module, then `tag` as it is.
inline std::string spirvHeaderThen(const std::string& tag)
{
    const uint32_t header[5] = {0x07230203u, 0x00010000u, 0u, 1u, 0u};
    return std::string(reinterpret_cast<const char*>(header), sizeof header) + tag;
}

// A module the recording device accepts as SPIR-V: the header, then `tag` padded to whole words.
inline std::string fakeSpirv(const std::string& tag)
{
    std::string bytes = spirvHeaderThen(tag);
    bytes.resize((bytes.size() + 3) / 4 * 4, ' ');
    return bytes;
}

class ScratchDirectory {
public:
    ScratchDirectory()
    {
        previous = std::filesystem::current_path();
        static int counter = 0;
        root = std::filesystem::temp_directory_path() /
               ("vendrel-renderer-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(root / "assets" / "shaders");
        std::filesystem::create_directories(root / "override");
        std::filesystem::current_path(root);
    }
    ~ScratchDirectory()
    {
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    void write(const std::filesystem::path& relative, const std::string& bytes) const
    {
        std::ofstream(root / relative, std::ios::binary) << bytes;
    }

    // Every renderer shader under assets/shaders, tagged "default-<name> ".
    void writeDefaultShaders() const
    {
        for (const char* name : kAllRendererShaders) {
            write(std::filesystem::path("assets/shaders") / (std::string(name) + ".spv"),
                  fakeSpirv(std::string("default-") + name + " "));
        }
    }

    std::filesystem::path previous;
    std::filesystem::path root;
};

} // namespace vendrel::test
