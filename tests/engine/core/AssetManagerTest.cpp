/*
 * Checks that AssetManager caches textures and meshes by path and serves a repeat request without
 * touching the file. It also checks that plain and glTF metallic-roughness textures are separate
 * cache entries, that a failed load is never cached, and that the mesh reader is chosen by a
 * case-sensitive final extension. RecordingDevice acts as the device and counts created textures,
 * and LogCapture collects log lines so tests can assert which reader or error ran.
 */
#include "engine/core/AssetManager.h"

#include "tests/engine/core/RecordingDevice.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using vendrel::core::AssetManager;
using vendrel::test::LogCapture;
using vendrel::test::RecordingDevice;

namespace {

// Shared folder under the gtest temporary directory; the helpers below write into it, and a later
// file of the same name overwrites the earlier one.
std::filesystem::path tempDir()
{
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "vendrel_asset_manager_tests";
    std::filesystem::create_directories(dir);
    return dir;
}

// A unique copy of a texture fixture, so the process-wide decoded-image cache has not seen it.
std::string imageCopy(const std::string& name)
{
    const char* data = std::getenv("VENDREL_TEST_DATA");
    // VENDREL_TEST_DATA overrides the data root; without it the path is relative to the working
    // directory.
    const std::filesystem::path source = std::string(data != nullptr ? data : "tests/data") + "/textures/rgba8_3x2.png";
    const std::filesystem::path target = tempDir() / name;
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    return target.string();
}

std::string writeTriangleObj(const std::string& name)
{
    const std::filesystem::path path = tempDir() / name;
    std::ofstream(path) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    return path.string();
}

} // namespace

TEST(AssetManager, SamePathSharesOneTextureWithoutRereading)
{
    RecordingDevice device;
    AssetManager assets(&device);
    const std::string path = imageCopy("shared.png");
    const auto first = assets.getTexture(path);
    ASSERT_NE(first, nullptr);
    // Deleting the file after the first load means the second call can only succeed from the
    // cache, and the empty log shows that no read was attempted.
    std::filesystem::remove(path);
    LogCapture log;
    const auto second = assets.getTexture(path);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(device.texturesCreated(), 1);
    EXPECT_EQ(log.all(), "");
}

TEST(AssetManager, PlainAndMetallicRoughnessTexturesAreSeparate)
{
    RecordingDevice device;
    AssetManager assets(&device);
    const std::string path = imageCopy("both-ways.png");
    const auto plain = assets.getTexture(path);
    const auto remapped = assets.getGltfMetallicRoughnessTexture(path);
    ASSERT_TRUE(plain && remapped);
    EXPECT_NE(plain.get(), remapped.get());
    EXPECT_EQ(assets.getGltfMetallicRoughnessTexture(path).get(), remapped.get());
    EXPECT_EQ(assets.getTexture(path).get(), plain.get());
    EXPECT_EQ(device.texturesCreated(), 2);
    const auto* cpu = static_cast<const RecordingDevice::CpuTexture*>(remapped.get());
    // Reads the first texel's RGBA bytes from the remapped texture, treated as the RecordingDevice
    // CPU copy, to check the channel values the remap produced.
    EXPECT_EQ(std::vector<uint8_t>(cpu->texel(0, 0), cpu->texel(0, 0) + 4), (std::vector<uint8_t>{30, 200, 0, 255}));
}

TEST(AssetManager, MissingFilesAreRetriedAndReportedEveryTime)
{
    RecordingDevice device;
    AssetManager assets(&device);
    const std::string image = (tempDir() / "absent.png").string();
    const std::string model = (tempDir() / "absent.obj").string();
    std::filesystem::remove(image);
    std::filesystem::remove(model);
    LogCapture log;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(assets.getTexture(image), nullptr);
        EXPECT_EQ(assets.getGltfMetallicRoughnessTexture(image), nullptr);
        EXPECT_EQ(assets.getMesh(model), nullptr);
    }
    // Two rounds times the two texture getters give four texture failures, and two rounds of
    // getMesh give two OBJ failures, so every call retried the file.
    EXPECT_EQ(log.count("Failed to load texture: " + image), 4);
    EXPECT_EQ(log.count("Failed to open OBJ file: " + model), 2);

    // Not cached: once the files exist they load.
    std::filesystem::copy_file(imageCopy("present.png"), image);
    // Writes into the same temporary folder, so this recreates exactly the model path used above.
    writeTriangleObj("absent.obj");
    EXPECT_NE(assets.getTexture(image), nullptr);
    EXPECT_NE(assets.getMesh(model), nullptr);
}

TEST(AssetManager, DeviceWithoutTexturesCachesNothing)
{
    RecordingDevice device;
    // With texture creation switched off, getTexture returns null; because that failure is not
    // cached, the call after switching it back creates the texture.
    device.makeTextures = false;
    AssetManager assets(&device);
    const std::string path = imageCopy("later.png");
    EXPECT_EQ(assets.getTexture(path), nullptr);
    device.makeTextures = true;
    EXPECT_NE(assets.getTexture(path), nullptr);
}

TEST(AssetManager, SamePathSharesOneMeshWithoutRereading)
{
    RecordingDevice device;
    AssetManager assets(&device);
    const std::string path = writeTriangleObj("triangle.obj");
    const auto first = assets.getMesh(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->vertices.size, 3u);
    std::filesystem::remove(path);
    LogCapture log;
    EXPECT_EQ(assets.getMesh(path).get(), first.get());
    EXPECT_EQ(log.all(), "");
}

TEST(AssetManager, MeshReaderChosenByExactExtension)
{
    struct Case {
        std::string path;
        bool gltf;
    };
    const std::string dir = tempDir().string() + "/";
    // Only a final, lower-case .glb or .gltf selects the glTF reader, even with no file stem.
    // Upper or mixed case, a trailing space, a later suffix or a missing dot all fall through to
    // the OBJ reader.
    const Case cases[] = {
        {dir + "model.glb", true},
        {dir + "model.gltf", true},
        {".glb", true},
        {".gltf", true},
        {dir + "model.GLB", false},
        {dir + "model.Gltf", false},
        {dir + "model.obj", false},
        {dir + "model", false},
        {dir + "model.glb.obj", false},
        {dir + "model.gltf ", false},
        {"glb", false},
        {"a", false},
        {"", false},
    };
    RecordingDevice device;
    AssetManager assets(&device);
    for (const Case& c : cases) {
        LogCapture log;
        // None of these files exist, so every call fails and the error line shows which reader was
        // tried; each reader is expected to name the path in its error.
        EXPECT_EQ(assets.getMesh(c.path), nullptr) << c.path;
        const bool readAsObj = log.hasError("Failed to open OBJ file: " + c.path);
        EXPECT_EQ(readAsObj, !c.gltf) << "'" << c.path << "'";
        EXPECT_TRUE(log.hasError(c.path)) << "'" << c.path << "'";
    }
}

TEST(AssetManager, ObjTextLoadsOnlyWithoutTheExactGltfExtension)
{
    RecordingDevice device;
    AssetManager assets(&device);
    // OBJ text under an upper-case extension still loads as OBJ, because the extension test is
    // case-sensitive.
    const auto upper = assets.getMesh(writeTriangleObj("text-model.GLB"));
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->vertices.size, 3u);
    // The same text under a lower-case extension goes to the glTF reader, which rejects it.
    LogCapture log;
    const std::string lower = writeTriangleObj("text-model.glb");
    EXPECT_EQ(assets.getMesh(lower), nullptr);
    EXPECT_TRUE(log.hasError(lower));
    EXPECT_FALSE(log.has("OBJ"));
}
