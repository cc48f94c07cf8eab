/*
 * Tests how mesh renderers are built and retextured: uploading mesh data to a recording device,
 * turning sub-mesh ranges into per-range materials, building renderers and level-of-detail meshes
 * from model files, overriding textures, and spawning held-gear entities. A fixture places test
 * images in a scratch assets directory and builds a game context whose white, flat-normal and
 * roughness textures act as fallbacks. Most tests call uploadMeshRenderer first and then
 * applySubMeshMaterials, since materials are attached to a renderer that already holds buffers.
 * buildMeshRenderer and loadLodMesh run the same steps on a model loaded through the asset
 * manager. The recording device's journal and a log capture let tests check which device calls
 * were made and which lines were logged.
 */
#include "game/render/MeshRendererBuilding.h"

#include "engine/core/AssetManager.h"
#include "engine/ecs/Registry.h"
#include "game/render/GameRenderResources.h"
#include "tests/game/render/PixelRecordingDevice.h"
#include "tests/engine/core/GltfTestWriter.h"
#include "tests/game/render/ScratchAssetsDirectory.h"
#include "tests/support/HostileJpeg.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace vendrel::quoravel {
namespace {

using core::MeshData;
using core::SubMeshRange;
using core::Vertex;
using detail::SubMeshFallbackTextures;
using rhi::RecordingBuffer;

using vendrel::test::kTestImage;
constexpr const char* kDiffuse = "assets/tex/a_diffuse.png";
constexpr const char* kNormal = "assets/tex/a_normal.png";
constexpr const char* kRoughness = "assets/tex/a_roughness.png";
constexpr const char* kOtherDiffuse = "assets/tex/b_diffuse.png";
constexpr const char* kMissing = "assets/tex/missing.png";

// Each vertex's uv is taken from its x and z, so vertices differ byte for byte and the memcmp
// checks against the uploaded buffers can catch misplaced data.
MeshData makeMesh(const std::vector<core::Vec3>& positions, const std::vector<uint32_t>& indices)
{
    MeshData mesh;
    for (const core::Vec3& p : positions) {
        Vertex v;
        v.position = p;
        v.uv = {p.x, p.z};
        mesh.vertices.push_back(v);
    }
    for (uint32_t i : indices) {
        mesh.indices.push_back(i);
    }
    return mesh;
}

// Two quads side by side: 8 vertices, 12 indices.
MeshData twoQuads()
{
    // The first quad uses vertices 0 to 3 and the second uses 4 to 7, with six indices each, so a
    // range of (0, 6) or (6, 6) covers exactly one quad.
    return makeMesh({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {2, 0, 0}, {3, 0, 0}, {3, 0, 1}, {2, 0, 1}},
                    {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
}

SubMeshRange range(uint32_t first, uint32_t count, std::string diffuse, std::string normal, std::string roughness)
{
    return SubMeshRange{first, count, std::move(diffuse), std::move(normal), std::move(roughness)};
}

// Returns null when the buffer is empty or was not made by the recording device, so a single
// ASSERT_TRUE on the result catches both cases.
const RecordingBuffer* recorded(const std::shared_ptr<rhi::Buffer>& buffer)
{
    return dynamic_cast<const RecordingBuffer*>(buffer.get());
}

class MeshRendererBuildingTest : public ::testing::Test {
protected:
    MeshRendererBuildingTest()
    {
        // The images must exist before any test asks the asset manager for them. kMissing is left
        // out on purpose so that loading it fails.
        for (const char* path : {kDiffuse, kNormal, kRoughness, kOtherDiffuse}) {
            scratch.placeTestData(kTestImage, path);
        }
        registry.registerComponent<ecs::Transform>();
        registry.registerComponent<ecs::MeshRenderer>();
        resources.whiteTexture = GameRenderResources::createSolidTexture(&device, 255, 255, 255, 255);
        resources.flatNormalTexture = GameRenderResources::createSolidTexture(&device, 128, 128, 255, 255);
        resources.defaultRoughnessTexture = GameRenderResources::createSolidTexture(&device, 0, 255, 0, 255);
        // The context is made after the three solid textures are set on resources, so its
        // whiteTexture, flatNormalTexture and defaultRoughnessTexture refer to them.
        context = resources.makeGameContext(registry, &device, &assets);
        // The detail normal fallback starts out null. With that default, materials get only three
        // slots, and the test that needs a detail normal sets one itself.
        fallbacks = {context.whiteTexture, context.flatNormalTexture, context.defaultRoughnessTexture, nullptr};
    }

    // Writes an OBJ (and its MTL when given) under the scratch directory; returns the OBJ's path.
    std::string writeModel(const std::string& name, const std::string& obj, const std::string& mtl = "")
    {
        // Models go under assets/models, so the "../tex/" paths inside an MTL resolve to the
        // images placed under assets/tex.
        if (!mtl.empty()) {
            scratch.writeText("assets/models/" + name + ".mtl", mtl);
        }
        const std::string path = "assets/models/" + name + ".obj";
        scratch.writeText(path, obj);
        return path;
    }

    test::ScratchAssetsDirectory scratch;
    test::PixelRecordingDevice device;
    // This member is declared after device because it is constructed with a pointer to it, and
    // members are initialised in declaration order.
    core::AssetManager assets{&device};
    ecs::Registry registry;
    GameRenderResources resources;
    GameContext context;
    SubMeshFallbackTextures fallbacks;
};

TEST_F(MeshRendererBuildingTest, UploadPutsVerticesIndicesAndAUniformBlockOnTheDevice)
{
    const MeshData mesh = twoQuads();
    const ecs::MeshRenderer renderer = detail::uploadMeshRenderer(&device, mesh);

    const RecordingBuffer* vertices = recorded(renderer.vertexBuffer);
    const RecordingBuffer* indices = recorded(renderer.indexBuffer);
    const RecordingBuffer* uniforms = recorded(renderer.uniformBuffer);
    ASSERT_TRUE(vertices && indices && uniforms);
    EXPECT_EQ(vertices->usage, rhi::BufferUsage::Vertex);
    // Eight vertices at the 88 bytes per vertex the test expects, which gives 704 bytes.
    EXPECT_EQ(vertices->size, 8u * 88u);
    EXPECT_EQ(std::memcmp(vertices->contents.data(), mesh.vertices.data, 8 * 88), 0);
    EXPECT_EQ(indices->usage, rhi::BufferUsage::Index);
    // Twelve 32-bit indices, which gives 48 bytes.
    EXPECT_EQ(indices->size, 12u * 4u);
    EXPECT_EQ(std::memcmp(indices->contents.data(), mesh.indices.data, 12 * 4), 0);
    EXPECT_EQ(uniforms->usage, rhi::BufferUsage::Uniform);
    EXPECT_EQ(uniforms->size, 62496u);
    EXPECT_EQ(renderer.indexCount, 12u);
    // The uniform block is left for the renderer: only the two mesh buffers were written, and every byte
    // of the block reads zero until a draw writes it.
    EXPECT_EQ(device.recording.callsStartingWith("updateBuffer").size(), 2u);
    EXPECT_EQ(std::count(uniforms->contents.begin(), uniforms->contents.end(), 0), 62496);

    EXPECT_FALSE(renderer.material);
    EXPECT_TRUE(renderer.subMeshes.empty());
    EXPECT_TRUE(renderer.layers.empty());
    EXPECT_TRUE(renderer.instanceTransforms.empty());
    EXPECT_EQ(renderer.blendMode, 0u);
    EXPECT_TRUE(renderer.castsShadow);
    EXPECT_TRUE(renderer.showOnMap);
    // The quads' farthest vertex, (3, 0, 1), lies about 3.16 from the origin, so this 1.5 is not
    // derived from the vertices. Upload alone keeps the same default radius that the missing-model
    // test expects.
    EXPECT_FLOAT_EQ(renderer.boundingRadius, 1.5f);
    EXPECT_FALSE(renderer.isWater || renderer.isSky || renderer.unlit || renderer.isUi);
}

// Unusable meshes upload nothing and log nothing.
TEST_F(MeshRendererBuildingTest, UnusableMeshesUploadNothing)
{
    // Each case passes the fixture's journal check: with a null device, nothing must reach the
    // fixture device either.
    const struct {
        const char* name;
        rhi::Device* device;
        MeshData mesh;
    } cases[] = {
        {"no vertices", &device, makeMesh({}, {})},
        {"index past the vertices", &device, makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 3})},
        {"no device", nullptr, twoQuads()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        // The journal size is taken before the call so that only calls made by this upload are
        // examined.
        const size_t before = device.recording.journal->calls.size();
        const ecs::MeshRenderer renderer = detail::uploadMeshRenderer(c.device, c.mesh);
        EXPECT_FALSE(renderer.vertexBuffer || renderer.indexBuffer || renderer.uniformBuffer);
        EXPECT_EQ(renderer.indexCount, 0u);
        EXPECT_TRUE(device.recording.callsSince(before).empty());
        EXPECT_EQ(log.all(), "");
    }
}

TEST_F(MeshRendererBuildingTest, EachSubMeshRangeGetsItsOwnMaterialInRangeOrder)
{
    test::LogCapture log;
    // Nine indices make three triangles, which gives the three ranges of three indices each below.
    MeshData mesh = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 1, 1, 2, 0});
    mesh.subMeshRanges.push_back(range(0, 3, kDiffuse, kNormal, kRoughness));
    // Combines a failing diffuse path with an empty roughness path, to show that a load failure
    // and an absent path both fall back to their slot's default.
    mesh.subMeshRanges.push_back(range(3, 3, kMissing, kNormal, ""));
    mesh.subMeshRanges.push_back(range(6, 3, "", "", ""));
    ecs::MeshRenderer renderer = detail::uploadMeshRenderer(&device, mesh);
    detail::applySubMeshMaterials(renderer, &assets, mesh, fallbacks);

    ASSERT_EQ(renderer.subMeshes.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(renderer.subMeshes[i].firstIndex, 3 * i);
        EXPECT_EQ(renderer.subMeshes[i].indexCount, 3u);
        ASSERT_TRUE(renderer.subMeshes[i].material);
        EXPECT_EQ(renderer.subMeshes[i].material->textures.size(), 3u) << "no detail normal map was given";
    }
    // The renderer's own material is the material of the first range, not a separate one.
    EXPECT_EQ(renderer.material, renderer.subMeshes[0].material);
    EXPECT_NE(renderer.subMeshes[0].material, renderer.subMeshes[1].material);
    EXPECT_NE(renderer.subMeshes[1].material, renderer.subMeshes[2].material);

    const auto& first = renderer.subMeshes[0].material->textures;
    EXPECT_EQ(first.at("diffuse"), assets.getTexture(kDiffuse));
    EXPECT_EQ(first.at("normal"), assets.getTexture(kNormal));
    // Roughness images are read through the metallic-roughness remapping, a cache of its own.
    EXPECT_EQ(first.at("roughness"), assets.getGltfMetallicRoughnessTexture(kRoughness));
    EXPECT_NE(first.at("roughness"), assets.getTexture(kRoughness));

    const auto& second = renderer.subMeshes[1].material->textures;
    EXPECT_EQ(second.at("diffuse"), context.whiteTexture);
    // A failed load is logged as an error but still yields the white fallback rather than an empty
    // slot.
    EXPECT_TRUE(log.hasError(std::string("Failed to load texture: ") + kMissing));
    EXPECT_EQ(second.at("normal"), assets.getTexture(kNormal));
    EXPECT_EQ(second.at("roughness"), context.defaultRoughnessTexture);

    const auto& third = renderer.subMeshes[2].material->textures;
    EXPECT_EQ(third.at("diffuse"), context.whiteTexture);
    EXPECT_EQ(third.at("normal"), context.flatNormalTexture);
    EXPECT_EQ(third.at("roughness"), context.defaultRoughnessTexture);
}

TEST_F(MeshRendererBuildingTest, AMeshWithoutRangesGetsOneMaterialOfFallbacksOnly)
{
    MeshData mesh = twoQuads();
    // These mesh-level paths are set on purpose. Without ranges they are not read, and every slot
    // takes its fallback.
    mesh.diffuseTexturePath = kDiffuse;
    mesh.normalTexturePath = kNormal;
    mesh.roughnessTexturePath = kRoughness;
    ecs::MeshRenderer renderer = detail::uploadMeshRenderer(&device, mesh);
    detail::applySubMeshMaterials(renderer, &assets, mesh, fallbacks);

    EXPECT_TRUE(renderer.subMeshes.empty());
    ASSERT_TRUE(renderer.material);
    const auto& slots = renderer.material->textures;
    EXPECT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots.at("diffuse"), context.whiteTexture);
    EXPECT_EQ(slots.at("normal"), context.flatNormalTexture);
    EXPECT_EQ(slots.at("roughness"), context.defaultRoughnessTexture);
}

TEST_F(MeshRendererBuildingTest, ADetailNormalFallbackReachesEveryMaterial)
{
    fallbacks.detailNormal = GameRenderResources::createSolidTexture(&device, 1, 2, 3, 4);
    // Covers both paths through applySubMeshMaterials: the single whole-mesh material, and one
    // material per range.
    for (const bool withRanges : {false, true}) {
        SCOPED_TRACE(withRanges);
        MeshData mesh = twoQuads();
        if (withRanges) {
            mesh.subMeshRanges.push_back(range(0, 6, kDiffuse, "", ""));
            mesh.subMeshRanges.push_back(range(6, 6, "", "", ""));
        }
        ecs::MeshRenderer renderer = detail::uploadMeshRenderer(&device, mesh);
        detail::applySubMeshMaterials(renderer, &assets, mesh, fallbacks);
        // In the ranged case this is the first range's material, so it is checked again by the
        // loop below.
        EXPECT_EQ(renderer.material->textures.at("detailNormal"), fallbacks.detailNormal);
        for (const ecs::SubMeshDraw& draw : renderer.subMeshes) {
            EXPECT_EQ(draw.material->textures.at("detailNormal"), fallbacks.detailNormal);
        }
    }
}

TEST_F(MeshRendererBuildingTest, RangesPastTheIndexListAreCutOrDropped)
{
    test::LogCapture log;
    MeshData mesh = twoQuads();
    mesh.subMeshRanges.push_back(range(0, 6, "", "", ""));
    // Starting at 6 with 9 indices would end at 15, past the 12 indices of the two quads, so the
    // range is cut to 6.
    mesh.subMeshRanges.push_back(range(6, 9, "", "", ""));
    // This range starts at index 12, the end of the list, so it has no indices left and is
    // dropped.
    mesh.subMeshRanges.push_back(range(12, 3, "", "", ""));
    // 4000000000 + 600000000 exceeds the 32-bit maximum of 4294967295. The range must be dropped
    // rather than wrap around to a small end.
    mesh.subMeshRanges.push_back(range(4000000000u, 600000000u, "", "", ""));
    ecs::MeshRenderer renderer = detail::uploadMeshRenderer(&device, mesh);
    detail::applySubMeshMaterials(renderer, &assets, mesh, fallbacks);

    ASSERT_EQ(renderer.subMeshes.size(), 2u);
    EXPECT_EQ(renderer.subMeshes[1].firstIndex, 6u);
    EXPECT_EQ(renderer.subMeshes[1].indexCount, 6u);
    // Cutting and dropping ranges are both silent.
    EXPECT_EQ(log.all(), "");
}

TEST_F(MeshRendererBuildingTest, BuiltFromAModelFileWithThreeMaterials)
{
    // The faces are grouped by usemtl: first has one face (indices 0 to 2), second has two faces
    // (3 to 8) and third has one face (9 to 11). That grouping is the source of the expected
    // ranges below.
    const std::string path = writeModel("three", R"(mtllib three.mtl
v 0 0 0
v 3 4 0
v 0 1 0
v 1 1 0
usemtl first
f 1 2 3
usemtl second
f 1 3 4
f 2 3 4
usemtl third
f 1 2 4
)",
                                        R"(newmtl first
map_Kd ../tex/a_diffuse.png
norm ../tex/a_normal.png
map_Pr ../tex/a_roughness.png
newmtl second
map_Kd ../tex/missing.png
newmtl third
)");
    // buildMeshRenderer loads the model through the asset manager, so the getMesh call after it
    // returns the same cached mesh.
    const ecs::MeshRenderer renderer = detail::buildMeshRenderer(context, path, fallbacks);
    const std::shared_ptr<MeshData> mesh = assets.getMesh(path);
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->subMeshRanges.size, 3u);

    // The farthest vertex, (3, 4, 0), lies 5 from the origin.
    EXPECT_FLOAT_EQ(renderer.boundingRadius, 5.0f);
    EXPECT_EQ(renderer.indexCount, 12u);
    ASSERT_EQ(renderer.subMeshes.size(), 3u);
    const uint32_t expected[3][2] = {{0, 3}, {3, 6}, {9, 3}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(renderer.subMeshes[i].firstIndex, expected[i][0]);
        EXPECT_EQ(renderer.subMeshes[i].indexCount, expected[i][1]);
    }
    EXPECT_EQ(renderer.material, renderer.subMeshes[0].material);
    const auto& first = renderer.subMeshes[0].material->textures;
    // The expected texture is looked up through the path the loader stored, because the MTL writes
    // that path relative to the model.
    EXPECT_EQ(first.at("diffuse"), assets.getTexture(mesh->subMeshRanges.data[0].diffuseTexturePath));
    EXPECT_TRUE(first.at("diffuse"));
    EXPECT_NE(first.at("diffuse"), context.whiteTexture);
    EXPECT_EQ(first.at("roughness"),
              assets.getGltfMetallicRoughnessTexture(mesh->subMeshRanges.data[0].roughnessTexturePath));
    // The second material names only a missing diffuse image, so its diffuse slot falls back to
    // white.
    EXPECT_EQ(renderer.subMeshes[1].material->textures.at("diffuse"), context.whiteTexture);
}

// A model whose base-colour image is a hostile JPEG inside the model file: the mesh is still built,
// over the white fallback, and the image is refused with its reason.
TEST_F(MeshRendererBuildingTest, EmbeddedBaseColourJpegsWithBadHuffmanTablesFallBackToWhite)
{
    const struct {
        const char* name;
        std::vector<uint8_t> jpeg;
        const char* reason;
    } cases[] = {
        {"dht656", test::jpegWithOversizedHuffmanTable(), "(JPEG Huffman table declares 656 codes (at most 256))"},
        {"undefined_ac", test::jpegWithUndefinedAcTable(), "(JPEG scan uses AC Huffman table 2 that no DHT defined)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::GltfTestWriter w;
        // The image is embedded through a buffer view instead of an external file, so the decoding
        // failure happens inside the model load.
        w.push("images", {{"bufferView", w.addView(c.jpeg.data(), c.jpeg.size())}, {"mimeType", "image/jpeg"}});
        w.push("textures", {{"source", 0}});
        w.push("materials", {{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}});
        // Three positions make one triangle, matching the expected index count of 3.
        const int positions = w.addFloats({0, 0, 0, 1, 0, 0, 0, 0, 1}, "VEC3", 3);
        w.push("meshes", {{"primitives", {{{"attributes", {{"POSITION", positions}}}, {"material", 0}}}}});
        w.push("nodes", {{"mesh", 0}});
        const std::string path = std::string("assets/models/") + c.name + ".glb";
        // The scratch directory may not have assets/models yet, because no OBJ has been written in
        // this test.
        std::filesystem::create_directories(scratch.root / "assets/models");
        ASSERT_TRUE(w.writeGlb((scratch.root / path).string()));

        test::LogCapture log;
        const ecs::MeshRenderer renderer = detail::buildMeshRenderer(context, path, fallbacks);
        EXPECT_TRUE(renderer.vertexBuffer);
        EXPECT_EQ(renderer.indexCount, 3u);
        ASSERT_TRUE(renderer.material);
        EXPECT_EQ(renderer.material->textures.at("diffuse"), context.whiteTexture);
        EXPECT_TRUE(log.hasError("Failed to load texture: ")) << log.all();
        // The count must be exactly 1, so the same image must not be decoded and refused twice
        // during one build.
        EXPECT_EQ(log.count(c.reason), 1) << log.all();
    }
}

TEST_F(MeshRendererBuildingTest, MissingOrEmptyModelsGiveTheDefaultRenderer)
{
    const std::string empty = writeModel("empty", "# nothing here\n");
    // Only the loader's own line: nothing more is logged here.
    const struct {
        std::string path;
        const char* loaderLine;
    } cases[] = {
        {"assets/models/absent.obj", "Failed to open OBJ file: assets/models/absent.obj"},
        {empty, "Loaded OBJ: assets/models/empty.obj"},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        test::LogCapture log;
        const size_t before = device.recording.journal->calls.size();
        const ecs::MeshRenderer renderer = detail::buildMeshRenderer(context, c.path, fallbacks);
        EXPECT_FALSE(renderer.vertexBuffer || renderer.indexBuffer || renderer.uniformBuffer || renderer.material);
        EXPECT_FLOAT_EQ(renderer.boundingRadius, 1.5f);
        for (const std::string& call : device.recording.callsSince(before)) {
            // rfind with position 0 matches only at the start of the call name, so this line flags
            // any buffer creation.
            EXPECT_NE(call.rfind("createBuffer", 0), 0u) << call;
        }
        if (c.loaderLine) {
            EXPECT_TRUE(log.has(c.loaderLine)) << log.all();
        }
        // Each logged line ends in a newline, so counting newlines counts lines: one for the
        // loader, or none for the empty path.
        EXPECT_EQ(log.count("\n"), c.loaderLine ? 1 : 0) << log.all();
    }
}

TEST_F(MeshRendererBuildingTest, RenderersOfOneModelShareTheMeshButNotBuffersOrMaterials)
{
    test::LogCapture log;
    const std::string path = writeModel("crate", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const ecs::MeshRenderer one = detail::buildMeshRenderer(context, path, fallbacks);
    const ecs::MeshRenderer two = detail::buildMeshRenderer(context, path, fallbacks);
    // The second build reuses the cached mesh, so the OBJ is parsed and logged only once.
    EXPECT_EQ(log.count("Loaded OBJ: " + path), 1);
    EXPECT_NE(one.vertexBuffer, two.vertexBuffer);
    EXPECT_NE(one.uniformBuffer, two.uniformBuffer);
    ASSERT_TRUE(one.material && two.material);
    EXPECT_NE(one.material, two.material);
    // The farthest of (0,0,0), (1,0,0) and (0,1,0) lies 1 from the origin.
    EXPECT_FLOAT_EQ(one.boundingRadius, 1.0f);
}

TEST_F(MeshRendererBuildingTest, LevelOfDetailCarriesTheRendererPartsOverTheContextFallbacks)
{
    const std::string path = writeModel("bush", R"(mtllib bush.mtl
v 0 0 0
v 1 0 0
v 0 1 0
usemtl leaf
f 1 2 3
f 1 3 2
)",
                                        "newmtl leaf\nmap_Kd ../tex/a_diffuse.png\n");
    const ecs::VegetationLodMesh lod = detail::loadLodMesh(context, path.c_str(), 7.0f);
    ASSERT_TRUE(lod.vertexBuffer && lod.indexBuffer);
    // The expected size is read from the loaded mesh rather than set to 3 vertices, so the check
    // holds however the loader lays out vertices.
    EXPECT_EQ(recorded(lod.vertexBuffer)->size, assets.getMesh(path)->vertices.size * 88u);
    EXPECT_EQ(lod.indexCount, 6u);
    ASSERT_EQ(lod.subMeshes.size(), 1u);
    EXPECT_EQ(lod.subMeshes[0].indexCount, 6u);
    // As with full renderers, the level-of-detail mesh's own material is its first range's
    // material.
    EXPECT_EQ(lod.material, lod.subMeshes[0].material);
    const auto& slots = lod.material->textures;
    EXPECT_TRUE(slots.at("diffuse"));
    EXPECT_NE(slots.at("diffuse"), context.whiteTexture);
    EXPECT_EQ(slots.at("normal"), context.flatNormalTexture);
    EXPECT_EQ(slots.at("roughness"), context.defaultRoughnessTexture);
    // The context supplies no detail normal, so the material gets no detailNormal slot at all.
    EXPECT_EQ(slots.count("detailNormal"), 0u);

    for (const char* unusable : {"assets/models/absent_lod.obj", "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(unusable ? unusable : "null");
        test::LogCapture log;
        const ecs::VegetationLodMesh empty = detail::loadLodMesh(context, unusable, 7.0f);
        EXPECT_FALSE(empty.vertexBuffer || empty.indexBuffer || empty.material);
        EXPECT_EQ(empty.indexCount, 0u);
        EXPECT_TRUE(empty.subMeshes.empty());
        // Only a non-empty path reaches the loader. Empty and null paths return the empty mesh
        // without logging.
        if (unusable && *unusable) {
            EXPECT_TRUE(log.hasError("Failed to open OBJ file: assets/models/absent_lod.obj"));
            EXPECT_EQ(log.count("\n"), 1) << "the loader's line only: " << log.all();
        } else {
            EXPECT_EQ(log.all(), "");
        }
    }
}

TEST_F(MeshRendererBuildingTest, OverrideWithANullNormalLeavesEveryNormalSlotAlone)
{
    MeshData mesh = twoQuads();
    mesh.subMeshRanges.push_back(range(0, 6, "", kNormal, ""));
    mesh.subMeshRanges.push_back(range(6, 6, "", "", ""));
    ecs::MeshRenderer renderer = detail::uploadMeshRenderer(&device, mesh);
    detail::applySubMeshMaterials(renderer, &assets, mesh, fallbacks);
    // The normal loaded for the first range is saved so the test can show the override leaves it
    // in place.
    const std::shared_ptr<rhi::Texture> firstNormal = renderer.subMeshes[0].material->textures.at("normal");

    const auto diffuse = assets.getTexture(kOtherDiffuse);
    const auto roughness = GameRenderResources::createSolidTexture(&device, 9, 9, 9, 255);
    // The diffuse and roughness textures are replaced in every sub-mesh material, while the null
    // normal changes no normal slot.
    overrideMeshRendererTextures(renderer, diffuse, nullptr, roughness);

    for (const ecs::SubMeshDraw& draw : renderer.subMeshes) {
        EXPECT_EQ(draw.material->textures.at("diffuse"), diffuse);
        EXPECT_EQ(draw.material->textures.at("roughness"), roughness);
    }
    EXPECT_EQ(renderer.subMeshes[0].material->textures.at("normal"), firstNormal);
    // The second range had no normal path, so its slot keeps the flat-normal fallback through the
    // override.
    EXPECT_EQ(renderer.subMeshes[1].material->textures.at("normal"), context.flatNormalTexture);

    // Without ranges the renderer's own material is the one retextured.
    ecs::MeshRenderer whole = detail::uploadMeshRenderer(&device, twoQuads());
    detail::applySubMeshMaterials(whole, &assets, twoQuads(), fallbacks);
    // A null diffuse also leaves that slot alone, so only the roughness changes.
    overrideMeshRendererTextures(whole, nullptr, nullptr, roughness);
    EXPECT_EQ(whole.material->textures.at("diffuse"), context.whiteTexture);
    EXPECT_EQ(whole.material->textures.at("roughness"), roughness);
}

TEST_F(MeshRendererBuildingTest, HeldGearEntitiesHaveTheirOwnMaterials)
{
    const std::string path = writeModel("bow", "v 0 0 0\nv 0 2 0\nv 0 0 1\nf 1 2 3\n");
    const ecs::Entity bow = spawnHeldGearEntity(context, path.c_str());
    const ecs::Entity other = spawnHeldGearEntity(context, path.c_str());
    ASSERT_NE(bow, 0u);
    ASSERT_NE(other, 0u);
    ASSERT_TRUE(registry.hasComponent<ecs::Transform>(bow));
    const ecs::Transform& transform = registry.getComponent<ecs::Transform>(bow);
    // Sums and a product are used, so zero position and rotation and unit scale are each checked
    // in one expectation.
    EXPECT_EQ(transform.position.x + transform.position.y + transform.position.z, 0.0f);
    EXPECT_EQ(transform.rotation.x + transform.rotation.y + transform.rotation.z, 0.0f);
    EXPECT_EQ(transform.scale.x * transform.scale.y * transform.scale.z, 1.0f);

    ecs::MeshRenderer& first = registry.getComponent<ecs::MeshRenderer>(bow);
    const ecs::MeshRenderer& second = registry.getComponent<ecs::MeshRenderer>(other);
    ASSERT_TRUE(first.vertexBuffer && first.material && second.material);
    // The farthest vertex, (0, 2, 0), lies 2 from the origin.
    EXPECT_FLOAT_EQ(first.boundingRadius, 2.0f);
    EXPECT_NE(first.material, second.material);
    // Retexturing one entity's renderer must not reach the other, because each has its own
    // material object.
    overrideMeshRendererTextures(first, assets.getTexture(kOtherDiffuse), nullptr, nullptr);
    EXPECT_EQ(second.material->textures.at("diffuse"), context.whiteTexture);
}

TEST_F(MeshRendererBuildingTest, HeldGearOfAMissingModelIsStillAnEntity)
{
    test::LogCapture log;
    const ecs::Entity gear = spawnHeldGearEntity(context, "assets/models/no_such_wings.obj");
    // A missing model still yields an entity with a Transform and an empty renderer, rather than
    // the 0 that means refusal.
    ASSERT_NE(gear, 0u);
    EXPECT_TRUE(registry.hasComponent<ecs::Transform>(gear));
    ASSERT_TRUE(registry.hasComponent<ecs::MeshRenderer>(gear));
    EXPECT_FALSE(registry.getComponent<ecs::MeshRenderer>(gear).vertexBuffer);
    EXPECT_TRUE(log.hasError("Failed to open OBJ file: assets/models/no_such_wings.obj"));
}

TEST_F(MeshRendererBuildingTest, HeldGearWithoutRegistryIsRefused)
{
    test::LogCapture log;
    GameContext bare = context;
    bare.registry = nullptr;
    // A context without a registry returns 0 and logs nothing, before any model path is read.
    EXPECT_EQ(spawnHeldGearEntity(bare, "assets/models/bow.obj"), 0u);
    EXPECT_EQ(log.all(), "");
}

} // namespace
} // namespace vendrel::quoravel
