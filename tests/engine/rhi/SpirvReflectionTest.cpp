/*
 * Tests the SPIR-V reflection and the merging of reflected bindings into per-set lists.
 * reflectSpirvModule reads raw bytes into a SpirvModuleInterface (the words, entry point names in
 * module order, and every set, binding and descriptor type found) and returns false for malformed
 * input. collectSetBindings then turns those bindings into one SetBindingList per set index,
 * refusing conflicting types and out-of-range set numbers with a logged error. Hand-built word
 * vectors cover the parser's edge cases, and compiled modules read from VENDREL_TEST_SHADER_DIR
 * cover real compiler output.
 */
#include "engine/rhi/vulkan/VulkanSpirvReflection.h"

#include "engine/rhi/ShaderLoader.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace vendrel::rhi {
namespace {

constexpr uint32_t kMagic = 0x07230203u;

// Builds an instruction's first word: word count in the high 16 bits, opcode in the low 16. For
// example, op(4, 71) is 0x00040047.
uint32_t op(uint32_t wordCount, uint32_t opcode)
{
    return (wordCount << 16) | opcode;
}

// Copies the words in host byte order. The size is always four times the word count, so the result
// never ends in a partial word.
std::string bytesOf(const std::vector<uint32_t>& words)
{
    std::string bytes(words.size() * 4, '\0');
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

std::vector<uint32_t> header()
{
    // Five header words with no instructions; the magic comes first, and the reflection accepts
    // this as a complete module.
    return {kMagic, 0x00010000u, 0, 100, 0};
}

// A hand-made module: entry "vs_main" padded with extra zero words, a uniform block at (0, 1), a
// BufferBlock one at (0, 2), a sampler at (3, 0), a variable with a set but no binding, and a decorated
// id that is not a variable.
std::vector<uint32_t> handMadeModule()
{
    std::vector<uint32_t> w = header();
    // OpEntryPoint Vertex %1 "vs_main" + two zero words (name words: "vs_m", "ain\0", 0, 0)
    w.insert(w.end(), {op(7, 15), 0, 1, 0x6d5f7376u, 0x006e6961u, 0, 0});
    w.insert(w.end(), {op(2, 26), 10});              // %10 = OpTypeSampler
    w.insert(w.end(), {op(4, 32), 11, 0, 10});       // %11 = pointer UniformConstant -> %10
    w.insert(w.end(), {op(4, 32), 21, 2, 20});       // %21 = pointer Uniform -> %20 (struct)
    w.insert(w.end(), {op(4, 32), 23, 2, 22});       // %23 = pointer Uniform -> %22 (BufferBlock struct)
    w.insert(w.end(), {op(4, 59), 11, 30, 0});       // %30 sampler variable
    w.insert(w.end(), {op(4, 59), 21, 31, 2});       // %31 uniform block variable
    w.insert(w.end(), {op(4, 59), 23, 32, 2});       // %32 buffer block variable
    w.insert(w.end(), {op(4, 59), 21, 33, 2});       // %33 set only
    w.insert(w.end(), {op(3, 71), 22, 3});           // BufferBlock on %22
    w.insert(w.end(), {op(4, 71), 30, 34, 3});       // %30 set 3
    w.insert(w.end(), {op(4, 71), 30, 33, 0});       // %30 binding 0
    w.insert(w.end(), {op(4, 71), 31, 34, 7});       // %31 set 7 ...
    w.insert(w.end(), {op(4, 71), 31, 34, 0});       // ... replaced by set 0
    w.insert(w.end(), {op(4, 71), 31, 33, 1});
    w.insert(w.end(), {op(4, 71), 32, 34, 0});
    w.insert(w.end(), {op(4, 71), 32, 33, 2});
    w.insert(w.end(), {op(4, 71), 33, 34, 0});       // no binding
    w.insert(w.end(), {op(4, 71), 20, 34, 5});       // a type, not a variable
    w.insert(w.end(), {op(4, 71), 20, 33, 5});
    return w;
}

using Triple = std::tuple<uint32_t, uint32_t, VkDescriptorType>;

// Tuples sort by set, then binding, then type, so the order in which reflection emits bindings
// does not affect the comparison.
std::vector<Triple> sortedBindings(const SpirvModuleInterface& module)
{
    std::vector<Triple> result;
    for (const SpirvBinding& b : module.bindings) {
        result.emplace_back(b.set, b.binding, b.type);
    }
    std::sort(result.begin(), result.end());
    return result;
}

TEST(SpirvReflection, MalformedInputTable)
{
    // Takes the words by value, so each case edits its own copy of the header.
    auto withWord = [](std::vector<uint32_t> words, size_t index, uint32_t value) {
        words[index] = value;
        return bytesOf(words);
    };
    std::vector<uint32_t> zeroCount = handMadeModule();
    zeroCount.push_back(0);  // an instruction with word count 0 after valid ones
    std::vector<uint32_t> overrun = handMadeModule();
    overrun.push_back(op(5, 71));  // claims 5 words, 1 present
    overrun.push_back(1);

    struct Case {
        const char* label;
        std::string bytes;
        bool expected;
    };
    // "21 bytes" is one byte past a whole word and "16 bytes" is shorter than the header. Both are
    // refused even though each holds a complete or nearly complete header.
    const Case cases[] = {
        {"header only", bytesOf(header()), true},
        {"21 bytes", bytesOf(header()) + '\0', false},
        {"16 bytes", bytesOf(header()).substr(0, 16), false},
        {"empty", std::string(), false},
        {"reversed magic", withWord(header(), 0, 0x03022307u), false},
        {"zero word count", bytesOf(zeroCount), false},
        {"instruction past the end", bytesOf(overrun), false},
        {"trailing partial word", bytesOf(handMadeModule()) + "ab", false},
        {"well formed", bytesOf(handMadeModule()), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SpirvModuleInterface module;
        EXPECT_EQ(reflectSpirvModule(c.bytes, module), c.expected);
    }

    SpirvModuleInterface headerOnly;
    ASSERT_TRUE(reflectSpirvModule(bytesOf(header()), headerOnly));
    // A header-only module keeps its five words but yields no entry points and no bindings.
    EXPECT_EQ(headerOnly.words.size(), 5u);
    EXPECT_TRUE(headerOnly.entryPoints.empty());
    EXPECT_TRUE(headerOnly.bindings.empty());
}

TEST(SpirvReflection, EveryTruncatedPrefixOfAModuleFails)
{
    const std::vector<uint32_t> words = handMadeModule();
    const std::string bytes = bytesOf(words);
    // Prefixes cut inside an instruction (or not on a word boundary) fail; cuts between instructions
    // leave a shorter but valid module, so only the cut points inside instructions are checked.
    std::vector<bool> boundary(words.size() + 1, false);
    // Walks instruction starts from the end of the header, advancing by each instruction's word
    // count. The entry point at word 5 has 7 words, so the next boundary is word 12.
    for (size_t at = 5; at < words.size(); at += words[at] >> 16) {
        boundary[at] = true;
    }
    boundary[5] = true;
    for (size_t length = 0; length < bytes.size(); ++length) {
        // Whole-word lengths of at least a header that end on an instruction boundary are valid
        // shorter modules and are skipped. For example, length 48 ends at word 12 and is skipped,
        // while lengths 49 and 44 are checked. Lengths stop one byte short of the whole module.
        if (length % 4 == 0 && length >= 20 && boundary[length / 4]) {
            continue;
        }
        SpirvModuleInterface module;
        EXPECT_FALSE(reflectSpirvModule(std::string_view(bytes).substr(0, length), module)) << "length " << length;
    }
}

TEST(SpirvReflection, HandMadeModuleDecorationsAndEntryPoint)
{
    SpirvModuleInterface module;
    ASSERT_TRUE(reflectSpirvModule(bytesOf(handMadeModule()), module));
    // Only the name bytes before the zero are kept. A prefix and the name with a trailing zero
    // both fail the exact match.
    ASSERT_EQ(module.entryPoints, std::vector<std::string>{"vs_main"});
    EXPECT_EQ(module.entryPoints[0].size(), 7u);
    EXPECT_TRUE(module.hasEntryPoint("vs_main"));
    EXPECT_FALSE(module.hasEntryPoint("vs_mai"));
    EXPECT_FALSE(module.hasEntryPoint(std::string_view("vs_main\0", 8)));
    // %31's later set decoration replaces the earlier one. %33 has no binding and %20 is not a
    // variable, so both are dropped. The BufferBlock struct makes %32 a storage buffer, and the
    // UniformConstant sampler is a plain sampler.
    const std::vector<Triple> expected = {
        {0, 1, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER},
        {0, 2, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER},
        {3, 0, VK_DESCRIPTOR_TYPE_SAMPLER},
    };
    EXPECT_EQ(sortedBindings(module), expected);
}

SpirvModuleInterface reflectFile(const std::string& name)
{
    std::string bytes;
    SpirvModuleInterface module;
    // EXPECT rather than ASSERT keeps a missing or refused file from aborting the helper; the
    // caller then sees an empty interface.
    EXPECT_TRUE(core::ShaderLoader::loadText(std::string(VENDREL_TEST_SHADER_DIR) + "/" + name + ".spv", bytes));
    EXPECT_TRUE(reflectSpirvModule(bytes, module)) << name;
    return module;
}

TEST(SpirvReflection, CompiledModulesTable)
{
    struct Case {
        const char* module;
        std::vector<Triple> expected;
    };
    // The two storage variants must reflect to the same binding. Separate image and sampler
    // variables stay two bindings of their own types.
    const Case cases[] = {
        {"reflect_sets02",
         {{0, 0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER}, {2, 0, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER}}},
        {"reflect_storage_vk10", {{0, 3, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER}}},
        {"reflect_storage_vk11", {{0, 3, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER}}},
        {"reflect_separate", {{1, 0, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE}, {1, 1, VK_DESCRIPTOR_TYPE_SAMPLER}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        EXPECT_EQ(sortedBindings(reflectFile(c.module)), c.expected);
    }
}

TEST(SpirvReflection, LinkedModuleKeepsEveryEntryPointInOrder)
{
    // Entry points keep module order. Bindings are not deduplicated, so each stage's copy of the
    // block at (0, 0) is reported.
    const SpirvModuleInterface module = reflectFile("linked_mesh");
    EXPECT_EQ(module.entryPoints, (std::vector<std::string>{"vs_main", "vs_main_instanced", "fs_main"}));
    EXPECT_TRUE(module.hasEntryPoint("vs_main_instanced"));
    EXPECT_FALSE(module.hasEntryPoint("cs_main"));
    // One uniform-block variable per stage: the reflection keeps all three.
    EXPECT_EQ(std::count_if(module.bindings.begin(), module.bindings.end(),
                            [](const SpirvBinding& b) { return b.set == 0 && b.binding == 0; }),
              3);
}

TEST(SpirvSetBindings, LinkedStagesMergeIntoOneBindingPerSlot)
{
    test::LogCapture log;
    std::vector<SetBindingList> sets;
    // The three duplicate (0, 0) bindings merge into one entry because their types agree. The list
    // index is the set number.
    ASSERT_TRUE(collectSetBindings(sets, reflectFile("linked_mesh").bindings, "mesh"));
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0], (SetBindingList{{0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER}}));
    EXPECT_EQ(sets[1], (SetBindingList{{0, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER}}));
    EXPECT_EQ(log.all(), "");
}

TEST(SpirvSetBindings, UnnamedSetsStayEmpty)
{
    std::vector<SetBindingList> sets;
    ASSERT_TRUE(collectSetBindings(sets, reflectFile("reflect_sets02").bindings, "sets02"));
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_TRUE(sets[1].empty());

    // An empty binding list replaces the three sets left by the previous call with no sets at all.
    ASSERT_TRUE(collectSetBindings(sets, {}, "none"));
    EXPECT_TRUE(sets.empty());
}

TEST(SpirvSetBindings, ConflictingTypesAreRefused)
{
    test::LogCapture log;
    std::vector<SetBindingList> sets;
    EXPECT_FALSE(collectSetBindings(sets, reflectFile("conflicting").bindings, "water"));
    EXPECT_TRUE(log.hasError("Vulkan RHI: shader 'water' declares conflicting types at set 0 binding 1"));
    // On refusal the output is left empty, and the message names the set and binding that
    // disagree.
    EXPECT_TRUE(sets.empty());
}

TEST(SpirvSetBindings, HugeSetNumberIsRefused)
{
    test::LogCapture log;
    std::vector<SetBindingList> sets;
    const std::vector<SpirvBinding> bindings = {{0xFFFFFFFFu, 0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER}};
    EXPECT_FALSE(collectSetBindings(sets, bindings, "hostile"));
    // The largest possible set number is refused against the fixed limit of 32 instead of growing
    // the list to that size.
    EXPECT_TRUE(log.hasError("Vulkan RHI: shader 'hostile' uses descriptor set 4294967295 beyond the supported 32"));
    EXPECT_TRUE(sets.empty());
}

} // namespace
} // namespace vendrel::rhi
