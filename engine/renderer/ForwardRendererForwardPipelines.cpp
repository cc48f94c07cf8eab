/*
 * Loads shader sources and builds pipelines from them. A shader name gains ".spv" and is read from
 * the override directory when one is given, otherwise from assets/shaders, and each entry of
 * kShaderPlaceholders is then substituted in. The template loads each listed shader once and hands
 * every pipeline spec the source of its named shader. It writes the result through the spec's
 * member pointer into the scene slot set (gpu) or the fast-path slot set (fast).
 */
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
    // An empty override directory yields an empty override path, leaving the default path as the
    // only source of text.
    const std::string overridePath = overrideDirectory.empty() ? std::string() : overrideDirectory + "/" + fileName;
    const std::string defaultPath = "assets/shaders/" + fileName;
    return core::ShaderLoader::loadTextPreferringOverride(overridePath, defaultPath, out);
}

std::string loadForwardRendererShaderSource(const char* name, const std::string& overrideDirectory)
{
    std::string source;
    if (!loadActiveLanguageShaderSource(name, overrideDirectory, source)) {
        // A failed load yields an empty source and skips substitution.
        return {};
    }
    for (const ShaderPlaceholder& placeholder : kShaderPlaceholders) {
        core::ShaderLoader::substitute(source, placeholder.key, placeholder.value);
    }
    return source;
}

} // namespace detail

namespace {

// Loads `shaders` in order, then creates `specs` in order into `slots`, each from its shader's source.
template <typename Slots, size_t ShaderCount, size_t SpecCount>
void createPipelinesFromShaders(rhi::Device& device, const std::string& shaderDirectory,
                                const std::string_view (&shaders)[ShaderCount],
                                const PipelineSpec<Slots> (&specs)[SpecCount], Slots& slots)
{
    std::array<std::string, ShaderCount> sources;
    for (size_t i = 0; i < ShaderCount; ++i) {
        // Each shader is loaded once, so specs that share a shader reuse one source string.
        sources[i] = detail::loadForwardRendererShaderSource(std::string(shaders[i]).c_str(), shaderDirectory);
    }
    auto sourceOf = [&](std::string_view shader) -> const std::string& {
        for (size_t i = 0; i < ShaderCount; ++i) {
            if (shader == shaders[i]) {
                return sources[i];
            }
        }
        return sources[0]; // unreachable: each table names only its own shaders
    };
    for (const PipelineSpec<Slots>& spec : specs) {
        rhi::PipelineDesc desc = spec.desc;
        desc.spirv = sourceOf(spec.shader);
        // Assigning the unique_ptr destroys any pipeline already held in that slot.
        slots.*spec.slot = std::unique_ptr<rhi::Pipeline>(device.createPipeline(desc));
    }
}

} // namespace

void ForwardRenderer::createForwardPipelines()
{
    createPipelinesFromShaders(*device, shaderDirectory, kScenePipelineShaders, kScenePipelineSpecs, gpu);
}

void ForwardRenderer::createFastPathPipelines()
{
    createPipelinesFromShaders(*device, shaderDirectory, kFastPathPipelineShaders, kFastPathPipelineSpecs, fast);
}

} // namespace vendrel::renderer
