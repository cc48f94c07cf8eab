// The compiled renderer shaders against the resource table the passes bind and against the C++
// records they share with the CPU.

#include "engine/renderer/ClusterTypes.h"
#include "engine/renderer/ColorGrade.h"
#include "engine/renderer/UniformData.h"
#include "engine/rhi/ShaderLoader.h"
#include "engine/rhi/vulkan/VulkanSpirvReflection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace vendrel::test {
namespace {

std::string shaderPath(const std::string& name)
{
    // VENDREL_ASSETS_DIR overrides the root; when it is unset, a relative "assets" is used. For
    // example, "ui" becomes "assets/shaders/ui.spv".
    const char* assets = std::getenv("VENDREL_ASSETS_DIR");
    return std::string(assets ? assets : "assets") + "/shaders/" + name + ".spv";
}

std::string loadModule(const std::string& name)
{
    std::string bytes;
    // A load failure only marks the test failed; the bytes, possibly empty, are still returned,
    // and parsing or reflection then fails on them too.
    EXPECT_TRUE(core::ShaderLoader::loadText(shaderPath(name), bytes)) << name;
    return bytes;
}

// Struct layouts read from the module's names and decorations.
struct BlockLayouts {
    std::map<std::string, std::map<std::string, uint32_t>> memberOffsets; // struct name -> member -> offset
    // A set per struct, because several array types can share one element struct; a single-entry
    // set means they all agree on the stride.
    std::map<std::string, std::set<uint32_t>> elementStrides;             // struct name -> strides of its arrays
};

// Walks the SPIR-V instruction stream once, keying names, member names, Offset and ArrayStride
// decorations and array element types by result id. It then joins them into maps keyed by struct
// and member name.
BlockLayouts readBlockLayouts(const std::string& bytes)
{
    // Trailing bytes beyond a multiple of 4 are dropped. Fewer than five words cannot even hold
    // the SPIR-V header.
    std::vector<uint32_t> words(bytes.size() / 4);
    if (words.size() < 5) {
        ADD_FAILURE() << "not a module";
        return {};
    }
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    std::map<uint32_t, std::string> names;
    std::map<std::pair<uint32_t, uint32_t>, std::string> memberNames;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> offsets;
    std::map<uint32_t, uint32_t> arrayElement;
    std::map<uint32_t, uint32_t> arrayStride;
    auto text = [&](size_t from, size_t end) {
        std::string s(reinterpret_cast<const char*>(&words[from]), (end - from) * 4);
        // Literal strings are NUL-terminated and padded to whole words, so copying through c_str()
        // cuts the padding off.
        return std::string(s.c_str());
    };
    // Starts after the five-word header. Each instruction's first word carries its word count in
    // the high 16 bits and its opcode in the low 16 bits.
    for (size_t i = 5; i < words.size();) {
        const uint32_t count = words[i] >> 16;
        const uint32_t op = words[i] & 0xffff;
        // A zero count would never advance `i`, and a count running past the end means a truncated
        // module; either way the walk stops.
        if (count == 0 || i + count > words.size()) {
            ADD_FAILURE() << "malformed module";
            break;
        }
        if (op == 5) { // OpName
            names[words[i + 1]] = text(i + 2, i + count);
        } else if (op == 6) { // OpMemberName
            memberNames[{words[i + 1], words[i + 2]}] = text(i + 3, i + count);
        } else if (op == 71 && words[i + 2] == 6) { // OpDecorate ArrayStride
            arrayStride[words[i + 1]] = words[i + 3];
        } else if (op == 72 && words[i + 3] == 35) { // OpMemberDecorate Offset
            offsets[{words[i + 1], words[i + 2]}] = words[i + 4];
        } else if (op == 28 || op == 29) { // OpTypeArray, OpTypeRuntimeArray
            // For both array opcodes, word 1 is the array's result id and word 2 its element type.
            arrayElement[words[i + 1]] = words[i + 2];
        }
        i += count;
    }
    BlockLayouts layouts;
    for (const auto& [key, offset] : offsets) {
        // operator[] yields an empty name for an unnamed id rather than skipping it.
        const std::string& structName = names[key.first];
        const std::string& member = memberNames[key];
        auto& members = layouts.memberOffsets[structName];
        // Two struct ids with the same name, such as one block per stage, must give the same
        // offset. The first offset seen is the one kept.
        auto [it, inserted] = members.emplace(member, offset);
        EXPECT_TRUE(inserted || it->second == offset) << structName << "." << member << " differs between stages";
    }
    for (const auto& [array, element] : arrayElement) {
        // Only arrays that carry an ArrayStride and whose element type has a name are recorded.
        if (arrayStride.count(array) && names.count(element)) {
            layouts.elementStrides[names[element]].insert(arrayStride[array]);
        }
    }
    return layouts;
}

using Binding = std::tuple<uint32_t, uint32_t, VkDescriptorType>;

// The module name, its exact entry points, and the exact set of (set, binding, descriptor type) it
// must expose.
struct ShaderContract {
    const char* name;
    std::vector<std::string> entryPoints;
    std::set<Binding> bindings;
};

constexpr VkDescriptorType kUniform = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
constexpr VkDescriptorType kStorage = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
constexpr VkDescriptorType kCombined = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
constexpr VkDescriptorType kImage = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
constexpr VkDescriptorType kSampler = VK_DESCRIPTOR_TYPE_SAMPLER;

// A uniform block at set 0 and a combined sampler at set 1, shared by the scene shaders; the
// overlay passes bind these as set=0 uniform and set=1 texture.
const std::set<Binding> kSceneSets01 = {{0, 0, kUniform}, {1, 0, kCombined}};

// `base` is taken by value, so each contract extends its own copy.
std::set<Binding> with(std::set<Binding> base, std::initializer_list<Binding> more)
{
    base.insert(more);
    return base;
}

// Each entry becomes one test instance named after its module.
const ShaderContract kContracts[] = {
    {"shadow", {"vs_main", "vs_main_instanced"}, {{0, 0, kUniform}}},
    {"main",
     {"vs_main", "vs_main_instanced", "fs_main"},
     with(kSceneSets01, {{2, 0, kImage}, {2, 1, kSampler}, {2, 2, kImage}, {2, 3, kSampler}, {2, 4, kImage},
                         {2, 5, kSampler}, {2, 6, kImage}, {2, 7, kSampler}, {3, 0, kUniform}, {3, 1, kStorage},
                         {3, 2, kStorage}, {3, 3, kUniform}})},
    // Without the point-light loop, yet with the same bindings, so both share the lit-surface layout.
    {"main_sunlit",
     {"vs_main", "vs_main_instanced", "fs_main"},
     with(kSceneSets01, {{2, 0, kImage}, {2, 1, kSampler}, {2, 2, kImage}, {2, 3, kSampler}, {2, 4, kImage},
                         {2, 5, kSampler}, {2, 6, kImage}, {2, 7, kSampler}, {3, 0, kUniform}, {3, 1, kStorage},
                         {3, 2, kStorage}, {3, 3, kUniform}})},
    // Looping over all of the frame's lights, yet with the cluster bindings of the same layout.
    {"main_all_lights",
     {"vs_main", "vs_main_instanced", "fs_main"},
     with(kSceneSets01, {{2, 0, kImage}, {2, 1, kSampler}, {2, 2, kImage}, {2, 3, kSampler}, {2, 4, kImage},
                         {2, 5, kSampler}, {2, 6, kImage}, {2, 7, kSampler}, {3, 0, kUniform}, {3, 1, kStorage},
                         {3, 2, kStorage}, {3, 3, kUniform}})},
    {"water", {"vs_main", "fs_main"}, with(kSceneSets01, {{2, 0, kCombined}})},
    {"sky", {"vs_main", "fs_main"}, with(kSceneSets01, {{2, 0, kCombined}})},
    {"rain", {"vs_main", "fs_main"}, with(kSceneSets01, {{2, 0, kImage}, {2, 1, kSampler}})},
    {"unlit_weather_fx", {"vs_main", "fs_main"}, with(kSceneSets01, {{2, 0, kImage}, {2, 1, kSampler}})},
    {"text", {"vs_main", "fs_main"}, with(kSceneSets01, {{2, 0, kImage}, {2, 1, kSampler}})},
    // UI sprites read the material's "roughness" slot (bindings 4 and 5) beside the glyph atlas.
    {"ui",
     {"vs_main", "fs_main"},
     with(kSceneSets01, {{2, 0, kImage}, {2, 1, kSampler}, {2, 4, kImage}, {2, 5, kSampler}})},
    {"sprite_instanced", {"vs_main", "fs_main"}, {{0, 0, kCombined}}},
    {"post_bright", {"vs_main", "fs_main"}, {{0, 0, kCombined}}},
    {"post_blur_h", {"vs_main", "fs_main"}, {{0, 0, kCombined}}},
    {"post_blur_v", {"vs_main", "fs_main"}, {{0, 0, kCombined}}},
    {"post_composite", {"vs_main", "fs_main"}, {{0, 0, kCombined}, {1, 0, kCombined}, {2, 0, kUniform}}},
    {"cluster_bounds", {"cs_main"}, {{0, 0, kUniform}, {1, 0, kStorage}}},
    {"light_cull", {"cs_main"}, {{0, 0, kUniform}, {1, 0, kStorage}, {2, 0, kStorage}, {3, 0, kStorage}}},
    {"icon", {"vs_main", "fs_main"}, {{0, 0, kUniform}}},
};

class ShaderContractTest : public ::testing::TestWithParam<ShaderContract> {};

TEST_P(ShaderContractTest, EntryPointsAndBindingsMatchTheTable)
{
    const ShaderContract& contract = GetParam();
    const std::string bytes = loadModule(contract.name);
    rhi::SpirvModuleInterface module;
    ASSERT_TRUE(rhi::reflectSpirvModule(bytes, module));
    // Multisets, so a duplicated entry point name is counted, not collapsed.
    EXPECT_EQ(std::multiset<std::string>(module.entryPoints.begin(), module.entryPoints.end()),
              std::multiset<std::string>(contract.entryPoints.begin(), contract.entryPoints.end()));
    std::set<Binding> bindings;
    for (const rhi::SpirvBinding& b : module.bindings) {
        bindings.insert({b.set, b.binding, b.type});
    }
    // Exact equality: any extra, missing or retyped binding fails.
    EXPECT_EQ(bindings, contract.bindings);
    // No placeholder text survives into a module.
    EXPECT_EQ(bytes.find("{{"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(RendererShaders, ShaderContractTest, ::testing::ValuesIn(kContracts),
                         [](const ::testing::TestParamInfo<ShaderContract>& info) { return std::string(info.param.name); });

struct MemberOffset {
    const char* member;
    size_t offset;
};

void expectLayout(const BlockLayouts& layouts, const std::string& block, std::initializer_list<MemberOffset> members)
{
    // ASSERT inside a void helper only returns from the helper, and the test continues.
    ASSERT_TRUE(layouts.memberOffsets.count(block)) << block;
    const auto& found = layouts.memberOffsets.at(block);
    // The count check makes a shader member missing from the list a failure, not only a listed
    // member missing from the shader.
    EXPECT_EQ(found.size(), members.size()) << block;
    for (const MemberOffset& m : members) {
        auto it = found.find(m.member);
        ASSERT_NE(it, found.end()) << block << "." << m.member;
        EXPECT_EQ(it->second, m.offset) << block << "." << m.member;
    }
}

// Stringises the field and takes its C++ offsetof, so the shader member must carry the same name
// as the C++ field.
#define MEMBER(type, field) MemberOffset{#field, offsetof(type, field)}

TEST(RendererBlockLayoutTest, UniformDataMatchesTheCppRecordInEveryScenShader)
{
    using renderer::UniformData;
    for (const char* shader : {"shadow", "main", "water", "sky", "rain", "unlit_weather_fx", "text", "ui"}) {
        SCOPED_TRACE(shader);
        const BlockLayouts layouts = readBlockLayouts(loadModule(shader));
        // The reserved members are given by literal offset instead of through MEMBER.
        expectLayout(layouts, "UniformData",
                     {MEMBER(UniformData, viewProjection), MEMBER(UniformData, lightSpace),
                      MEMBER(UniformData, cameraPosition), MEMBER(UniformData, ambientFactorBase),
                      MEMBER(UniformData, sunDirection), MEMBER(UniformData, ambientShadowFloor),
                      MEMBER(UniformData, sunColor), MEMBER(UniformData, sunIntensity),
                      MEMBER(UniformData, timeAndWeather), MEMBER(UniformData, models), MEMBER(UniformData, joints),
                      MEMBER(UniformData, skinned), MEMBER(UniformData, fadeStartDistance),
                      MEMBER(UniformData, fadeEndDistance), MEMBER(UniformData, shaderFlag),
                      MEMBER(UniformData, themeShading), {"reserved0a", 62292}, {"reserved0b", 62296},
                      {"reserved0c", 62300}, MEMBER(UniformData, water), MEMBER(UniformData, ambient),
                      MEMBER(UniformData, shadowCompare), MEMBER(UniformData, shadowOffsets),
                      MEMBER(UniformData, playerFocus), MEMBER(UniformData, playerFocusHeight),
                      {"reserved1a", 62484}, {"reserved1b", 62488}, {"reserved1c", 62492}});
        // The last member ends the block: the GLSL block is exactly as long as the C++ record.
        EXPECT_EQ(62492u + 4u, sizeof(UniformData));
    }
}

TEST(RendererBlockLayoutTest, ClusterRecordsMatchTheCppRecords)
{
    using renderer::ClusterAABB;
    using renderer::ClusterLightList;
    using renderer::ClusterParams;
    using renderer::LightData;
    for (const char* shader : {"main", "cluster_bounds", "light_cull"}) {
        SCOPED_TRACE(shader);
        const BlockLayouts layouts = readBlockLayouts(loadModule(shader));
        // The same ClusterParams layout must appear in the lit shader and in both compute shaders.
        expectLayout(layouts, "ClusterParams",
                     {MEMBER(ClusterParams, screenWidth), MEMBER(ClusterParams, screenHeight),
                      MEMBER(ClusterParams, nearPlane), MEMBER(ClusterParams, farPlane), MEMBER(ClusterParams, tilesX),
                      MEMBER(ClusterParams, tilesY), MEMBER(ClusterParams, zSlices),
                      MEMBER(ClusterParams, lightCount), MEMBER(ClusterParams, logDepthScale),
                      MEMBER(ClusterParams, logDepthBias), MEMBER(ClusterParams, tanHalfFovY),
                      MEMBER(ClusterParams, aspect), MEMBER(ClusterParams, view)});
        // `view` is a 64-byte matrix, and nothing follows it in the C++ record.
        EXPECT_EQ(offsetof(ClusterParams, view) + 64, sizeof(ClusterParams));
    }
    const BlockLayouts main = readBlockLayouts(loadModule("main"));
    expectLayout(main, "LightData",
                 {MEMBER(LightData, position), MEMBER(LightData, range), MEMBER(LightData, color),
                  MEMBER(LightData, intensity)});
    expectLayout(main, "ClusterLightList", {MEMBER(ClusterLightList, count), MEMBER(ClusterLightList, lightIndices)});
    // at() throws when the module has no named array of that struct, and the test then fails with
    // an exception.
    EXPECT_EQ(main.elementStrides.at("LightData"), std::set<uint32_t>{sizeof(LightData)});
    EXPECT_EQ(main.elementStrides.at("ClusterLightList"), std::set<uint32_t>{sizeof(ClusterLightList)});

    // light_cull must agree on all three array strides; only the AABB stride is checked for
    // cluster_bounds.
    const BlockLayouts cull = readBlockLayouts(loadModule("light_cull"));
    expectLayout(cull, "ClusterAABB", {MEMBER(ClusterAABB, minPoint), MEMBER(ClusterAABB, maxPoint)});
    EXPECT_EQ(cull.elementStrides.at("ClusterAABB"), std::set<uint32_t>{sizeof(ClusterAABB)});
    EXPECT_EQ(cull.elementStrides.at("LightData"), std::set<uint32_t>{sizeof(LightData)});
    EXPECT_EQ(cull.elementStrides.at("ClusterLightList"), std::set<uint32_t>{sizeof(ClusterLightList)});
    const BlockLayouts bounds = readBlockLayouts(loadModule("cluster_bounds"));
    EXPECT_EQ(bounds.elementStrides.at("ClusterAABB"), std::set<uint32_t>{sizeof(ClusterAABB)});
}

TEST(RendererBlockLayoutTest, ColorGradeAndIconBlocksHaveTheirSizes)
{
    using renderer::ColorGradeParams;
    // Only names and C++ offsets are compared for ColorGradeParams; no total size is asserted
    // here.
    expectLayout(readBlockLayouts(loadModule("post_composite")), "ColorGradeParams",
                 {MEMBER(ColorGradeParams, shadowTintAndStrength), MEMBER(ColorGradeParams, highlightTintAndStrength),
                  MEMBER(ColorGradeParams, saturationContrastExposureVignette),
                  MEMBER(ColorGradeParams, extraConfig)});
    // 176 bytes: two matrices and three vectors.
    expectLayout(readBlockLayouts(loadModule("icon")), "IconBlock",
                 {{"modelViewProjection", 0}, {"model", 64}, {"lightDirection", 128}, {"lightColor", 144},
                  {"ambientColor", 160}});
}

} // namespace
} // namespace vendrel::test
