#include "engine/renderer/ForwardRenderer.h"
#include "engine/renderer/ScenePipelineTable.h"
#include "engine/rhi/Pipeline.h"
#include "engine/rhi/ShaderLoader.h"

#include <array>

namespace vendrel::renderer {

namespace detail {

bool loadActiveLanguageShaderSource(const char* name, const std::string& overrideDirectory, std::string& out)
{
    const std::string fileName = std::string(name) + ".spv";
    const std::string overridePath = overrideDirectory.empty() ? std::string() : overrideDirectory + "/" + fileName;
    const std::string defaultPath = "assets/shaders/" + fileName;
    return core::ShaderLoader::loadTextPreferringOverride(overridePath, defaultPath, out);
}

std::string loadForwardRendererShaderSource(const char* name, const std::string& overrideDirectory)
{
    std::string source;
    if (!loadActiveLanguageShaderSource(name, overrideDirectory, source)) {
        return {};
    }
    for (const ShaderPlaceholder& placeholder : kShaderPlaceholders) {
        core::ShaderLoader::substitute(source, placeholder.key, placeholder.value);
    }
    return source;
}

} // namespace detail

void ForwardRenderer::createForwardPipelines()
{
    // The sun-only and all-lights builds of "main" load last, after the shaders of the fourteen scene
    // pipelines.
    static constexpr const char* kShaderNames[] = {"shadow", "main",          "water",
                                                   "sky",    "rain",          "unlit_weather_fx",
                                                   "text",   "ui",            "sprite_instanced",
                                                   "main_sunlit", "main_all_lights"};
    std::array<std::string, std::size(kShaderNames)> sources;
    for (size_t i = 0; i < sources.size(); ++i) {
        sources[i] = detail::loadForwardRendererShaderSource(kShaderNames[i], shaderDirectory);
    }
    auto sourceOf = [&](std::string_view shader) -> const std::string& {
        for (size_t i = 0; i < sources.size(); ++i) {
            if (shader == kShaderNames[i]) {
                return sources[i];
            }
        }
        return sources[0]; // unreachable: the table names only loaded shaders
    };

    for (const ScenePipelineSpec& spec : kScenePipelineSpecs) {
        rhi::PipelineDesc desc = spec.desc;
        desc.spirv = sourceOf(spec.shader);
        gpu.*spec.slot = std::unique_ptr<rhi::Pipeline>(device->createPipeline(desc));
    }
}

} // namespace vendrel::renderer
