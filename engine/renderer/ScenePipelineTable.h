/*
 * Describes, row by row, every pipeline the forward renderer makes: its SPIR-V file, the
 * unique_ptr field that receives it and its fixed-function state. scenePipeline fills a
 * PipelineDesc at compile time from positional flags, so each row fits on one line and the arrays
 * stay constexpr. The shader lists give load order, the spec arrays give creation order, and
 * kShaderPlaceholders gives the key and value pairs substituted into shader text.
 */
#pragma once

// The scene pipelines, the fast-path pipelines and the placeholder values written into every renderer
// shader.

#include "engine/renderer/ForwardRenderer.h"
#include "engine/rhi/Pipeline.h"

#include <memory>
#include <string_view>

namespace vendrel::renderer {

// A key and its replacement text, both views of string literals, so the table needs no storage of
// its own.
struct ShaderPlaceholder {
    std::string_view key;
    std::string_view value;
};

// The renderer's own limits, in substitution order.
inline constexpr ShaderPlaceholder kShaderPlaceholders[] = {
    {"MAX_INSTANCES", "900"},         {"CLUSTER_TILE_SIZE", "32"}, {"CLUSTER_Z_SLICES", "16"},
    {"MAX_LIGHTS_PER_CLUSTER", "8"}, {"MAX_LIGHTS", "64"},
};

// One row of a pipeline table, generic over the struct that holds the pipeline, so the same layout
// serves both resource sets.
template <typename Slots>
struct PipelineSpec {
    std::string_view shader; // file name without ".spv"
    // A pointer to member: applied to a Slots object it names the unique_ptr that takes ownership
    // of the finished pipeline. This lets several rows share one shader yet fill different fields,
    // as the four scene rows reading "main" do.
    std::unique_ptr<rhi::Pipeline> Slots::*slot;
    rhi::PipelineDesc desc; // everything but `spirv`
};
using ScenePipelineSpec = PipelineSpec<ForwardRendererGpuResources>;
using FastPathPipelineSpec = PipelineSpec<ForwardRendererFastPaths>;

// Argument order matches the field order below. The "main-alphablend" row passes depthWrite 0,
// depthTest 1, sampleCount 4, blendMode 1 and litSurface 1, so it tests against depth without
// writing it. Shadow rows pass fragmentStage 0, colorWrite 0 and one sample; the colour rows pass
// four samples.
constexpr rhi::PipelineDesc scenePipeline(std::string_view name, uint8_t fragmentStage, uint8_t depthWrite,
                                          uint8_t depthTest, uint8_t colorWrite, uint32_t sampleCount,
                                          uint32_t blendMode, uint8_t litSurface, uint8_t spriteInstanceInput,
                                          uint8_t instanceMatrixInput, uint8_t cullBackFaces = 0)
{
    rhi::PipelineDesc desc;
    desc.name = name;
    desc.fragmentStage = fragmentStage;
    desc.depthWrite = depthWrite;
    desc.depthTest = depthTest;
    desc.colorWrite = colorWrite;
    desc.sampleCount = sampleCount;
    desc.blendMode = blendMode;
    // Set for every row, so each pipeline made from these tables counts as scene geometry.
    desc.sceneGeometry = 1;
    desc.litSurface = litSurface;
    desc.spriteInstanceInput = spriteInstanceInput;
    desc.instanceMatrixInput = instanceMatrixInput;
    // Defaults to 0; only the three "-closed" vegetation rows of the fast-path table pass 1.
    desc.cullBackFaces = cullBackFaces;
    return desc;
}

// Loaded in this order before the scene pipelines are made.
inline constexpr std::string_view kScenePipelineShaders[] = {
    "shadow", "main", "water", "sky", "rain", "unlit_weather_fx", "text", "ui", "sprite_instanced"};

// In creation order. Lit surfaces are exactly the pipelines of the "main" shader.
inline constexpr ScenePipelineSpec kScenePipelineSpecs[] = {
    {"shadow", &ForwardRendererGpuResources::shadowPipeline, scenePipeline("shadow", 0, 1, 1, 0, 1, 0, 0, 0, 0)},
    {"main", &ForwardRendererGpuResources::mainPipeline, scenePipeline("main", 1, 1, 1, 1, 4, 0, 1, 0, 0)},
    {"water", &ForwardRendererGpuResources::waterPipeline, scenePipeline("water", 1, 1, 1, 1, 4, 0, 0, 0, 0)},
    {"sky", &ForwardRendererGpuResources::skyPipeline, scenePipeline("sky", 1, 0, 0, 1, 4, 0, 0, 0, 0)},
    {"rain", &ForwardRendererGpuResources::rainPipeline, scenePipeline("rain", 1, 1, 1, 1, 4, 0, 0, 0, 0)},
    {"text", &ForwardRendererGpuResources::textPipeline, scenePipeline("text", 1, 0, 0, 1, 4, 1, 0, 0, 0)},
    {"ui", &ForwardRendererGpuResources::uiPipeline, scenePipeline("ui", 1, 0, 0, 1, 4, 1, 0, 0, 0)},
    {"sprite_instanced", &ForwardRendererGpuResources::spriteInstancedPipeline,
     scenePipeline("sprite-instanced", 1, 0, 0, 1, 4, 1, 0, 1, 0)},
    {"main", &ForwardRendererGpuResources::vegetationPipeline,
     scenePipeline("main-vegetation-instanced", 1, 1, 1, 1, 4, 0, 1, 0, 1)},
    {"shadow", &ForwardRendererGpuResources::vegetationShadowPipeline,
     scenePipeline("shadow-vegetation-instanced", 0, 1, 1, 0, 1, 0, 0, 0, 1)},
    {"main", &ForwardRendererGpuResources::mainAlphaBlendPipeline,
     scenePipeline("main-alphablend", 1, 0, 1, 1, 4, 1, 1, 0, 0)},
    {"main", &ForwardRendererGpuResources::mainAdditivePipeline,
     scenePipeline("main-additive", 1, 0, 1, 1, 4, 2, 1, 0, 0)},
    {"unlit_weather_fx", &ForwardRendererGpuResources::unlitWeatherFxPipeline,
     scenePipeline("unlit-weather-fx", 1, 0, 1, 1, 4, 1, 0, 0, 0)},
    {"unlit_weather_fx", &ForwardRendererGpuResources::unlitAdditivePipeline,
     scenePipeline("unlit-additive", 1, 0, 1, 1, 4, 2, 0, 0, 0)},
};

// The lit pipelines' variants, made after the renderer's other pipelines; every one is a lit surface.
inline constexpr std::string_view kFastPathPipelineShaders[] = {"main", "main_sunlit", "main_all_lights"};
// Every row here sets litSurface, and instanceMatrixInput is 1 exactly on the
// "vegetation-instanced" rows. Each shader named in kFastPathPipelineShaders is read by at least
// one row.
inline constexpr FastPathPipelineSpec kFastPathPipelineSpecs[] = {
    {"main_sunlit", &ForwardRendererFastPaths::mainSunlitPipeline,
     scenePipeline("main-sunlit", 1, 1, 1, 1, 4, 0, 1, 0, 0)},
    {"main_sunlit", &ForwardRendererFastPaths::vegetationSunlitPipeline,
     scenePipeline("main-sunlit-vegetation-instanced", 1, 1, 1, 1, 4, 0, 1, 0, 1)},
    {"main", &ForwardRendererFastPaths::vegetationClosedPipeline,
     scenePipeline("main-vegetation-instanced-closed", 1, 1, 1, 1, 4, 0, 1, 0, 1, 1)},
    {"main_sunlit", &ForwardRendererFastPaths::vegetationSunlitClosedPipeline,
     scenePipeline("main-sunlit-vegetation-instanced-closed", 1, 1, 1, 1, 4, 0, 1, 0, 1, 1)},
    {"main_all_lights", &ForwardRendererFastPaths::mainAllLightsPipeline,
     scenePipeline("main-all-lights", 1, 1, 1, 1, 4, 0, 1, 0, 0)},
    {"main_all_lights", &ForwardRendererFastPaths::vegetationAllLightsPipeline,
     scenePipeline("main-all-lights-vegetation-instanced", 1, 1, 1, 1, 4, 0, 1, 0, 1)},
    {"main_all_lights", &ForwardRendererFastPaths::vegetationAllLightsClosedPipeline,
     scenePipeline("main-all-lights-vegetation-instanced-closed", 1, 1, 1, 1, 4, 0, 1, 0, 1, 1)},
};

} // namespace vendrel::renderer
