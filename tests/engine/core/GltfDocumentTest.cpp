/*
 * Tests the glTF reader from bytes to floats. parseGltf turns GLB or JSON bytes into a document,
 * or returns null and writes a reason. loadGltfBuffers fills each buffer from the BIN chunk, a
 * neighbouring file or a data URI. validateGltfAccessors marks accessors valid and counts the
 * invalid ones. readGltfAccessorFloat and unpackGltfAccessorFloats then convert elements to
 * floats, so most tests build input with GltfTestWriter and then parse, load, validate and read in
 * that order. Node world transforms and the meshopt colour filter are checked on their own, and
 * the fixture gives each test a private temporary directory.
 */
#include "engine/core/GltfDocument.h"
#include "engine/core/GltfDocumentLoading.h"
#include "engine/core/GltfMeshoptDecoding.h"
#include "tests/engine/core/GltfTestWriter.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace vendrel::core {
namespace {

namespace fs = std::filesystem;
using test::GltfTestWriter;

class GltfDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name in the directory keep parallel test processes and separate
        // tests from sharing files.
        dir = fs::temp_directory_path() / ("gltfdoc_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left by an earlier run that stopped before TearDown, so stale files
        // cannot make a test pass.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Returns the full path as a string, because the loader takes string paths and the log
    // assertions compare against the same text.
    std::string file(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
};

// One triangle with a position accessor; the smallest useful GLB.
GltfTestWriter triangleWriter()
{
    GltfTestWriter w;
    // Nine floats with three components make a three-element accessor, which is accessor 0 because
    // it is the writer's first.
    const int positions = w.addFloats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
    // The nesting reads meshes[0].primitives[0].attributes, with POSITION referring to the
    // accessor index returned above.
    w.push("meshes", {{"primitives", {{{"attributes", {{"POSITION", positions}}}}}}});
    w.push("nodes", {{"mesh", 0}});
    return w;
}

// A valid GLB parses, but every shorter prefix (including the empty one) and one extra byte must
// fail, so the parser has to match the header length against the exact input size.
TEST_F(GltfDocumentTest, GlbEveryTruncatedPrefixTrailingByteAndBadHeaderFail)
{
    const std::vector<uint8_t> glb = triangleWriter().glbBytes();
    ASSERT_NE(parseGltf(glb), nullptr);
    for (size_t n = 0; n < glb.size(); ++n) {
        EXPECT_EQ(parseGltf(std::span(glb.data(), n)), nullptr) << "prefix " << n;
    }
    std::vector<uint8_t> trailing = glb;
    trailing.push_back(0);
    EXPECT_EQ(parseGltf(trailing), nullptr);
    for (size_t byte : {4u, 8u, 16u}) { // version, total length, first chunk type
        std::vector<uint8_t> bad = glb;
        // Flipping the lowest bit changes each field by one, for example version 2 becomes 3,
        // which is enough to reject it.
        bad[byte] ^= 0x01;
        EXPECT_EQ(parseGltf(bad), nullptr) << "byte " << byte;
    }
}

TEST_F(GltfDocumentTest, MalformedJsonDocumentsFailWithTheirReason)
{
    struct Case {
        const char* text;
        const char* reason;
    };
    // Reasons are matched as substrings, so they may carry more text. The node cases separate
    // kinds of bad hierarchy: in {[1]},{[2]},{[1]} node 1 is listed by nodes 0 and 2, so it has
    // two parents. In {[0]} node 0 is its own child. In {},{[2]},{[3]},{[1]} nodes 1, 2 and 3 each
    // have one parent but form a loop with no root, reported as a cycle at node 1.
    const Case cases[] = {
        {"not json at all", "malformed JSON"},
        {"[1, 2, 3]", "the document is not a JSON object"},
        {R"({"asset":{"version":"2.0"},"nodes":[{"mesh":0}]})", "field 'mesh' = 0 is not an index below 0"},
        {R"({"nodes":[{"children":[1]},{"children":[0]}]})", "cycle at node 0"},
        {R"({"nodes":[{"children":[1]},{"children":[2]},{"children":[1]}]})", "node 1 has two parents"},
        {R"({"nodes":[{"children":[2]},{"children":[2]},{}]})", "node 2 has two parents or is its own child"},
        {R"({"nodes":[{"children":[0]}]})", "node 0 has two parents or is its own child"},
        {R"({"nodes":[{"children":[1]},{"children":[2]},{"children":[3]},{"children":[1]}]})",
         "node 1 has two parents"},
        {R"({"nodes":[{},{"children":[2]},{"children":[3]},{"children":[1]}]})", "cycle at node 1"},
        {R"({"accessors":[{"componentType":5126,"count":1,"type":"VEC7"}]})", "accessor type 'VEC7' is not valid"},
        {R"({"accessors":[{"componentType":1234,"count":1,"type":"VEC3"}]})",
         "accessor componentType 1234 is not valid"},
        {R"({"nodes":[{"translation":[1,2]}]})", "field 'translation' = [1,2]"},
        {R"({"meshes":[{"primitives":[{"attributes":{"POSITION":-1}}]}]})",
         "field 'attributes' = -1 is not an index below 0"},
        {R"({"bufferViews":[{"byteLength":4}],"buffers":[{"byteLength":4}]})", "a bufferView has no buffer"},
        {R"({"nodes":{"mesh":0}})", "field 'nodes' = {\"mesh\":0}"},
        {R"({"asset":{"version":"1.0"}})", "glTF 1.0 is not supported"},
        {R"({"asset":{"version":"3.0"}})", "glTF version 3.0 is not supported"},
        {R"({"asset":{"version":"2.0"},"extensionsRequired":["KHR_draco_mesh_compression"]})",
         "required extension \"KHR_draco_mesh_compression\" is not supported"},
    };
    for (const Case& c : cases) {
        // Copies into a std::string so data() gives contiguous bytes that can be viewed as a
        // uint8_t span.
        const std::string s = c.text;
        std::string reason;
        EXPECT_EQ(parseGltf(std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()), &reason), nullptr)
            << c.text;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.text << " -> " << reason;
    }
    // Extensions this reader implements may be required.
    const std::string fine =
        R"({"asset":{"version":"2.0"},"extensionsRequired":["EXT_meshopt_compression","KHR_mesh_quantization"]})";
    // The reason pointer is left out here, which shows it is optional.
    EXPECT_NE(parseGltf(std::span(reinterpret_cast<const uint8_t*>(fine.data()), fine.size())), nullptr);
}

TEST_F(GltfDocumentTest, LongParentChainsParseAndResolveInLinearTime)
{
    // A 30,000-node chain: walking every node's ancestry would take 450 million steps.
    constexpr int kNodes = 30000;
    GltfTestWriter w;
    for (int i = 0; i < kNodes; ++i) {
        GltfTestWriter::Json node = {{"translation", {1, 0, 0}}};
        if (i + 1 < kNodes) {
            // Each node is the only child of the one before, so node 0 is the single root and the
            // last node is 30,000 levels deep.
            node["children"] = {i + 1};
        }
        w.push("nodes", node);
    }
    const auto start = std::chrono::steady_clock::now();
    auto doc = parseGltf(w.glbBytes());
    ASSERT_NE(doc, nullptr);
    const std::vector<Mat4> worlds = gltfNodeWorldTransforms(*doc);
    // Twenty seconds is far above linear cost, so the bound only catches per-node walks up the
    // whole ancestry.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    ASSERT_EQ(worlds.size(), size_t(kNodes));
    // Each of the 30,000 nodes adds 1 to x, so the deepest node's origin lands at x = 30000. The
    // tolerance of 1 allows for float rounding over that many products.
    EXPECT_NEAR(worlds.back().transformPoint({0, 0, 0}).x, float(kNodes), 1.0f);
}

TEST_F(GltfDocumentTest, AttributesKeepFileOrderAndAreClassified)
{
    GltfTestWriter w;
    // One accessor serves all four attributes because only the names are under test.
    const int a = w.addFloats({0, 0}, "VEC2", 2);
    // Json is an ordered_json, so the keys are written in this order. That lets the test show the
    // reader keeps file order rather than sorting by kind.
    w.push("meshes", {{"primitives",
                       {{{"attributes", {{"TEXCOORD_1", a}, {"POSITION", a}, {"COLOR_0", a}, {"_CUSTOM", a}}}}}}});
    auto doc = parseGltf(w.glbBytes());
    ASSERT_NE(doc, nullptr);
    const auto& attributes = doc->meshes[0].primitives[0].attributes;
    ASSERT_EQ(attributes.size(), 4u);
    EXPECT_EQ(attributes[0].kind, GltfAttributeKind::Texcoord);
    // The digit after the underscore becomes setIndex, so TEXCOORD_1 gives 1.
    EXPECT_EQ(attributes[0].setIndex, 1);
    EXPECT_EQ(attributes[1].kind, GltfAttributeKind::Position);
    EXPECT_EQ(attributes[2].kind, GltfAttributeKind::Color);
    EXPECT_EQ(attributes[3].kind, GltfAttributeKind::Other);
}

TEST_F(GltfDocumentTest, BuffersLoadFromBinChunkExternalFileAndDataUri)
{
    GltfTestWriter w = triangleWriter();
    ASSERT_TRUE(w.writeGlb(file("a.glb")));
    ASSERT_TRUE(w.writeGltf(file("b.gltf"), "my%20data.bin")); // writes the file under the raw name...
    fs::rename(dir / "my%20data.bin", dir / "my data.bin");   // ...which the reader must percent-decode
    // An empty name makes the writer inline the buffer as a base64 data URI, covering the third
    // storage form.
    ASSERT_TRUE(w.writeGltf(file("c.gltf"), ""));
    for (const char* name : {"a.glb", "b.gltf", "c.gltf"}) {
        auto doc = parseGltfFile(file(name));
        ASSERT_NE(doc, nullptr) << name;
        ASSERT_TRUE(loadGltfBuffers(*doc)) << name;
        // All three forms must yield the same bytes the writer stored.
        EXPECT_EQ(doc->buffers[0].data, w.bin) << name;
        // Validation runs before reading. Element 1 of the triangle positions is (1,0,0), so x is
        // 1.
        validateGltfAccessors(*doc);
        float p[3];
        ASSERT_TRUE(readGltfAccessorFloat(*doc, doc->accessors[0], 1, p, 3));
        EXPECT_EQ(p[0], 1.0f);
    }
}

TEST_F(GltfDocumentTest, LoaderReportsEachFailingStep)
{
    GltfTestWriter w = triangleWriter();
    ASSERT_TRUE(w.writeGltf(file("m.gltf"), "m.bin"));
    // Removing the external buffer leaves m.gltf valid JSON whose buffer file cannot be read.
    fs::remove(dir / "m.bin");
    GltfTestWriter::writeBytes(file("garbage.gltf"), {'h', 'e', 'l', 'l', 'o'});
    GltfTestWriter short_ = triangleWriter();
    std::vector<uint8_t> truncatedBin = short_.bin;
    ASSERT_TRUE(short_.writeGltf(file("s.gltf"), "s.bin"));
    // The byte is dropped only after writeGltf has written the full s.bin. The next line then
    // overwrites that file with the shorter copy, so s.bin is one byte under its declared
    // byteLength.
    truncatedBin.pop_back();
    GltfTestWriter::writeBytes(file("s.bin"), truncatedBin);

    // The ERROR line ends at the path; the cause follows on a WARN line of its own.
    const auto failureLine = [](const test::LogCapture& log, const std::string& text) {
        // Matching the trailing newline proves nothing follows the path on the ERROR line.
        return log.err().find("] [ERROR] " + text + "\n") != std::string::npos;
    };
    // One capture spans every load, so the count at the end shows each failure logs exactly one
    // ERROR line. The second argument of each load is the label printed after "GLTF".
    test::LogCapture log;
    EXPECT_EQ(loadGltfDocumentWithDecodedBuffers(file("m.gltf"), "Skin"), nullptr);
    EXPECT_TRUE(failureLine(log, "Failed to load buffers for GLTF Skin: " + file("m.gltf")));
    EXPECT_TRUE(log.hasWarn("GLTF: " + file("m.gltf") + ": buffer 0: cannot read 'm.bin'"));
    EXPECT_EQ(loadGltfDocumentWithDecodedBuffers(file("s.gltf"), "file"), nullptr);
    EXPECT_TRUE(failureLine(log, "Failed to load buffers for GLTF file: " + file("s.gltf")));
    EXPECT_TRUE(log.hasWarn("GLTF: " + file("s.gltf") + ": buffer 0: holds "));
    EXPECT_EQ(loadGltfDocumentWithDecodedBuffers(file("garbage.gltf"), "Anim"), nullptr);
    EXPECT_TRUE(failureLine(log, "Failed to parse GLTF Anim: " + file("garbage.gltf")));
    EXPECT_TRUE(log.hasWarn("GLTF: " + file("garbage.gltf") + ": malformed JSON"));
    EXPECT_EQ(loadGltfDocumentWithDecodedBuffers(file("absent.glb"), "file"), nullptr);
    EXPECT_TRUE(failureLine(log, "Failed to parse GLTF file: " + file("absent.glb")));
    EXPECT_TRUE(log.hasWarn("GLTF: " + file("absent.glb") + ": cannot read the file"));
    std::vector<uint8_t> glb = triangleWriter().glbBytes();
    // Cutting four bytes leaves the header's total length larger than the file, which the parser
    // reports as a GLB length problem.
    glb.resize(glb.size() - 4);
    GltfTestWriter::writeBytes(file("cut.glb"), glb);
    EXPECT_EQ(loadGltfDocumentWithDecodedBuffers(file("cut.glb"), "file"), nullptr);
    EXPECT_TRUE(failureLine(log, "Failed to parse GLTF file: " + file("cut.glb")));
    EXPECT_TRUE(log.hasWarn("GLTF: " + file("cut.glb") + ": GLB length "));
    EXPECT_EQ(log.count("[ERROR]"), 5);
}

// One component-type case: the raw bytes of a single VEC2 element and the two floats they must
// become.
struct ComponentCase {
    uint32_t componentType;
    bool normalized;
    std::vector<uint8_t> bytes; // one element, two components
    float expected[2];
};

TEST_F(GltfDocumentTest, FloatReadsConvertEveryComponentType)
{
    // Bytes are little-endian. For 5122, 0xff,0x7f is 32767 and reads as 1.0, while 0x00,0x80 is
    // -32768 and also clamps to -1.0. For 5125, 0,0,1,0 is 65536.
    const ComponentCase cases[] = {
        {5120, true, {0x81, 0x80}, {-1.0f, -1.0f}},          // -127 and -128 both map to -1
        {5120, false, {0x81, 0x05}, {-127.0f, 5.0f}},
        {5121, true, {255, 0}, {1.0f, 0.0f}},
        {5121, false, {255, 7}, {255.0f, 7.0f}},
        {5122, true, {0xff, 0x7f, 0x00, 0x80}, {1.0f, -1.0f}},
        {5123, true, {0xff, 0xff, 0x00, 0x00}, {1.0f, 0.0f}},
        {5123, false, {0x10, 0x00, 0x00, 0x01}, {16.0f, 256.0f}},
        {5125, false, {1, 0, 0, 0, 0, 0, 1, 0}, {1.0f, 65536.0f}},
        {5126, false, {0, 0, 0x80, 0x3f, 0, 0, 0, 0xc0}, {1.0f, -2.0f}},
    };
    for (const ComponentCase& c : cases) {
        GltfTestWriter w;
        const int view = w.addView(c.bytes.data(), c.bytes.size());
        w.addAccessor(view, c.componentType, 1, "VEC2", c.normalized);
        auto doc = parseGltf(w.glbBytes());
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(loadGltfBuffers(*doc));
        EXPECT_EQ(validateGltfAccessors(*doc), 0u);
        // Filling with 9 makes a read that writes nothing show up as a mismatch.
        float out[2] = {9, 9};
        ASSERT_TRUE(readGltfAccessorFloat(*doc, doc->accessors[0], 0, out, 2)) << c.componentType;
        EXPECT_FLOAT_EQ(out[0], c.expected[0]) << c.componentType;
        EXPECT_FLOAT_EQ(out[1], c.expected[1]) << c.componentType;
        std::vector<float> all;
        ASSERT_TRUE(unpackGltfAccessorFloats(*doc, doc->accessors[0], all));
        // unpack writes a flat array, so index 1 is the second component of element 0.
        EXPECT_FLOAT_EQ(all[1], c.expected[1]);
    }
}

TEST_F(GltfDocumentTest, StrideSparseAndViewlessAccessors)
{
    GltfTestWriter w;
    // Interleaved: position (3 floats) + one padding float per element.
    const std::vector<float> interleaved = {1, 2, 3, -1, 4, 5, 6, -1, 7, 8, 9, -1};
    // A 16-byte stride is 12 bytes of position plus one 4-byte pad, so the -1 pads must never
    // appear in any result.
    const int view = w.addView(interleaved.data(), interleaved.size() * 4, 16);
    w.addAccessor(view, 5126, 3, "VEC3");
    const std::vector<uint16_t> sparseIndices = {2, 0};
    const std::vector<float> sparseValues = {70, 80, 90, 10, 20, 30};
    // Two uint16 indices take 4 bytes. The values view holds six floats, 24 bytes, which are two
    // VEC3 replacements.
    const int iv = w.addView(sparseIndices.data(), 4);
    const int vv = w.addView(sparseValues.data(), 24);
    // Adds accessor 1 (sparse over the interleaved view) and accessor 2 (sparse with no view, so
    // the base is zeros).
    for (int base : {view, -1}) {
        GltfTestWriter::Json accessor = {{"componentType", 5126}, {"count", 3}, {"type", "VEC3"},
            {"sparse", {{"count", 2}, {"indices", {{"bufferView", iv}, {"componentType", 5123}}},
                        {"values", {{"bufferView", vv}}}}}};
        if (base >= 0) {
            accessor["bufferView"] = base;
        }
        w.push("accessors", accessor);
    }
    auto doc = parseGltf(w.glbBytes());
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(loadGltfBuffers(*doc));
    EXPECT_EQ(validateGltfAccessors(*doc), 0u);

    // The sparse indices are 2 then 0, so element 2 takes (70,80,90) and element 0 takes
    // (10,20,30), paired by index order. Element 1 keeps the base: (4,5,6) from the view, or zeros
    // without one.
    const float expected[3][3][3] = {
        {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}},
        {{10, 20, 30}, {4, 5, 6}, {70, 80, 90}},
        {{10, 20, 30}, {0, 0, 0}, {70, 80, 90}},
    };
    for (size_t a = 0; a < 3; ++a) {
        std::vector<float> all;
        ASSERT_TRUE(unpackGltfAccessorFloats(*doc, doc->accessors[a], all));
        for (size_t i = 0; i < 3; ++i) {
            float p[3];
            ASSERT_TRUE(readGltfAccessorFloat(*doc, doc->accessors[a], i, p, 3));
            for (size_t c = 0; c < 3; ++c) {
                EXPECT_EQ(p[c], expected[a][i][c]) << a << " " << i;
                // The whole-accessor unpack must agree with the per-element reads, including
                // stride and sparse handling.
                EXPECT_EQ(all[i * 3 + c], expected[a][i][c]) << a << " " << i;
            }
        }
    }
}

TEST_F(GltfDocumentTest, AccessorsOutsideTheirDataAreInvalidAndReadNothing)
{
    GltfTestWriter w;
    const std::vector<float> values = {1, 2, 3, 4, 5, 6};
    const int view = w.addView(values.data(), 24);
    w.addAccessor(view, 5126, 2, "VEC3");            // fits exactly
    w.addAccessor(view, 5126, 3, "VEC3");            // one element too many
    w.addAccessor(view, 5126, 2, "VEC3", false, 4);  // offset pushes the end out
    // 2^48-1 elements of 64 bytes each is vastly more than the 24-byte view, so the size check
    // must reject it rather than let the product wrap to a small number.
    w.push("accessors", {{"bufferView", view}, {"componentType", 5126}, {"count", 0xffffffffffffull}, {"type", "MAT4"}});
    // This view starts at byte 16 and claims 1000 bytes, far past the end of the buffer, which
    // backs accessor 4.
    w.push("bufferViews", {{"buffer", 0}, {"byteOffset", 16}, {"byteLength", 1000}});
    w.addAccessor(1, 5126, 1, "SCALAR");             // view reaches past the buffer
    w.addAccessor(-1, 5126, 1ull << 40, "VEC3");     // zeros without a view, larger than the document
    w.addAccessor(view, 5126, 0, "VEC3");            // glTF requires at least one element
    w.push("accessors", {{"bufferView", view}, {"componentType", 5126}, {"type", "VEC3"}}); // no count
    auto doc = parseGltf(w.glbBytes());
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(loadGltfBuffers(*doc));
    // Every accessor after the first is invalid: seven of the eight.
    EXPECT_EQ(validateGltfAccessors(*doc), 7u);
    std::vector<float> unpacked = {1};
    // Accessor 6 has count 0, so unpacking it fails.
    EXPECT_FALSE(unpackGltfAccessorFloats(*doc, doc->accessors[6], unpacked));
    EXPECT_TRUE(doc->accessors[0].valid);
    // 42 is a sentinel. A failed read must leave the output untouched, which the checks at the end
    // confirm.
    float out[16] = {42};
    for (size_t a = 1; a < doc->accessors.size(); ++a) {
        EXPECT_FALSE(doc->accessors[a].valid) << a;
        EXPECT_FALSE(readGltfAccessorFloat(*doc, doc->accessors[a], 0, out, 16)) << a;
    }
    EXPECT_EQ(out[0], 42.0f);
    // Index 2 equals count 2, one past the last element.
    EXPECT_FALSE(readGltfAccessorFloat(*doc, doc->accessors[0], 2, out, 3)); // past count
    // A VEC3 element needs three slots, and only two are offered.
    EXPECT_FALSE(readGltfAccessorFloat(*doc, doc->accessors[0], 0, out, 2)); // too few slots
    EXPECT_EQ(out[0], 42.0f);
}

TEST_F(GltfDocumentTest, WorldTransformsChainParents)
{
    GltfTestWriter w;
    // Node 0 uses TRS form: scale first, then rotation, then translation, applied to its child's
    // points.
    w.push("nodes", {{"children", {1}}, {"translation", {10, 0, 0}}, {"scale", {2, 2, 2}}});
    w.push("nodes", {{"children", {2}}, {"rotation", {0, 0, 0.70710678, 0.70710678}}}); // +90 deg about Z
    // The column-major matrix holds its translation in elements 12 to 14, so this node moves
    // points by (1,0,0).
    w.push("nodes", {{"matrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}}});
    auto doc = parseGltf(w.glbBytes());
    ASSERT_NE(doc, nullptr);
    // The parent link comes from node 1's children list; the file never states it.
    EXPECT_EQ(doc->nodes[2].parent, 1);
    // (0,0,0) in node 2 -> (1,0,0) -> rotated (0,1,0) -> scaled (0,2,0) -> translated (10,2,0)
    const Vec3 p = gltfNodeWorldTransform(*doc, 2).transformPoint({0, 0, 0});
    EXPECT_NEAR(p.x, 10.0f, 1e-5f);
    EXPECT_NEAR(p.y, 2.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);
    const std::vector<Mat4> all = gltfNodeWorldTransforms(*doc);
    ASSERT_EQ(all.size(), 3u);
    for (int32_t n = 0; n < 3; ++n) {
        for (int k = 0; k < 16; ++k) {
            // The all-nodes result must equal the per-node one for every element.
            EXPECT_NEAR(all[size_t(n)].m[k], gltfNodeWorldTransform(*doc, n).m[k], 1e-5f) << n << " " << k;
        }
    }
}

TEST_F(GltfDocumentTest, ColorFilterDecodesYCoCg)
{
    // 8-bit, K = 8: alpha 0x80 | 0x7f means a = 0xff; grey Y = 100 stays grey.
    uint8_t grey[4] = {100, 0, 0, 0xff};
    // Arguments: one element with a 4-byte stride, so the four uint8 channels are decoded in
    // place.
    decodeMeshoptFilterColor(grey, 1, 4);
    EXPECT_EQ(grey[0], 100);
    EXPECT_EQ(grey[1], 100);
    EXPECT_EQ(grey[2], 100);
    EXPECT_EQ(grey[3], 255);
    // K = 6 (alpha top bit 0x20): values scale by 255 / 63. r = y + co - cg = 20 + 5 + 3.
    uint8_t small[4] = {20, 5, uint8_t(-3), 0x20 | 0x0f};
    decodeMeshoptFilterColor(small, 1, 4);
    EXPECT_EQ(small[0], uint8_t(std::lround(28 * 255.0 / 63)));
    EXPECT_EQ(small[1], uint8_t(std::lround(17 * 255.0 / 63)));
    // b = y - co - cg = 20 - 5 + 3 = 18. The green line above is g = y + cg = 20 - 3 = 17.
    EXPECT_EQ(small[2], uint8_t(std::lround(18 * 255.0 / 63)));
    EXPECT_EQ(small[3], uint8_t(std::lround(31 * 255.0 / 63)));
    // 16-bit, K = 16.
    uint16_t wide[4] = {30000, 1000, 0xffff, 0xffff}; // cg = -1
    // The stride is 8 bytes for four uint16 channels. With y=30000, co=1000, cg=-1: r =
    // 30000+1000+1 = 31001, g = 30000-1 = 29999, b = 30000-1000+1 = 29001.
    decodeMeshoptFilterColor(wide, 1, 8);
    EXPECT_EQ(wide[0], 31001);
    EXPECT_EQ(wide[1], 29999);
    EXPECT_EQ(wide[2], 29001);
    EXPECT_EQ(wide[3], 65535);
}

} // namespace
} // namespace vendrel::core
