/*
 * Tests SkinnedMeshSpawner::spawn, which turns a SkinData and an animation library into
 * MeshRenderer and SkinnedMesh components on an existing entity. It also tests makeMaterialFor,
 * which picks textures from the asset manager or falls back to the fixture's defaults. The fixture
 * wires up a RecordingDevice, an AssetManager over that device and three 1×1 default textures.
 * That lets tests inspect recorded buffer bytes and compare texture pointers. quadSkin gives a
 * small valid skin that tests spoil or extend, and file-based cases read from VENDREL_TEST_DATA,
 * or tests/data when it is unset.
 */
#include "engine/systems/SkinnedMeshSpawner.h"

#include "engine/asset/SkinLoader.h"
#include "engine/core/AssetManager.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace vendrel::systems {
namespace {

using asset::AnimationClip;
using asset::AnimationLibrary;
using asset::SkinData;
using rhi::RecordingBuffer;

std::string dataPath(const std::string& name)
{
    const char* root = std::getenv("VENDREL_TEST_DATA");
    // The fallback is a relative path, so without the variable the tests must run from the
    // directory that holds tests/data.
    return std::string(root != nullptr ? root : "tests/data") + "/" + name;
}

const RecordingBuffer* recorded(const std::shared_ptr<rhi::Buffer>& buffer)
{
    // This returns null when the buffer is empty or is not a RecordingBuffer; the ASSERT_NE checks
    // that follow catch that.
    return dynamic_cast<const RecordingBuffer*>(buffer.get());
}

// Two joints and a quad whose farthest corner lies 2.5 m from the origin (1.5, 2, 0).
SkinData quadSkin()
{
    SkinData skin;
    skin.name = "quad";
    asset::SkinJoint root;
    root.name = "Hips";
    asset::SkinJoint child;
    child.name = "Spine";
    // Spine is the child of Hips and is bound 1 m above it.
    child.parent = 0;
    child.bindPosition = {0, 1, 0};
    skin.joints.push_back(root);
    skin.joints.push_back(child);
    for (core::Vec3 p : {core::Vec3{-1, 0, 0}, core::Vec3{1, 0, 0}, core::Vec3{-1, 2, 0}, core::Vec3{1.5f, 2, 0}}) {
        core::Vertex v;
        v.position = p;
        skin.mesh.vertices.push_back(v);
        asset::SkinVertexWeights w;
        // The two top vertices follow Spine (joint 1) and the two at y = 0 follow Hips, each with
        // full weight on one joint.
        w.jointIndices[0] = p.y > 0 ? 1 : 0;
        w.weights[0] = 1.0f;
        skin.vertexWeights.push_back(w);
    }
    // These indices form two triangles, (0,1,3) and (0,3,2), over the four corners.
    for (uint32_t i : {0u, 1u, 3u, 0u, 3u, 2u}) {
        skin.mesh.indices.push_back(i);
    }
    return skin;
}

std::shared_ptr<AnimationLibrary> libraryOf(std::initializer_list<const char*> names)
{
    auto library = std::make_shared<AnimationLibrary>();
    for (const char* name : names) {
        AnimationClip clip;
        clip.name = name;
        // The clips carry only names, with no tracks, and keep the order given, so a clip's index
        // equals its position in the list.
        library->clips.push_back(clip);
    }
    return library;
}

class SkinnedMeshSpawnerTest : public ::testing::Test {
protected:
    SkinnedMeshSpawnerTest()
    {
        registry.registerComponent<ecs::Transform>();
        registry.registerComponent<ecs::MeshRenderer>();
        registry.registerComponent<ecs::SkinnedMesh>();
        // Textures are compared by pointer, so each default must be a distinct object.
        defaults.diffuse.reset(device.createTexture(1, 1, rhi::Format::RGBA8, rhi::TextureUsage::Sampled, 1));
        defaults.normal.reset(device.createTexture(1, 1, rhi::Format::RGBA8, rhi::TextureUsage::Sampled, 1));
        defaults.roughness.reset(device.createTexture(1, 1, rhi::Format::RGBA8, rhi::TextureUsage::Sampled, 1));
        // The uniform buffer test expects exactly this size back, which shows the spawner sizes
        // that buffer from the defaults.
        defaults.uniformBufferSize = 62496;
        entity = registry.createEntity();
    }

    bool spawn(const SkinData& skin, std::shared_ptr<AnimationLibrary> library, const std::string& clip)
    {
        return SkinnedMeshSpawner::spawn(registry, entity, &device, &assets, defaults, skin, std::move(library), clip);
    }

    rhi::RecordingDevice device;
    // Members are initialised in declaration order, so device must stay declared above assets,
    // which takes its address.
    core::AssetManager assets{&device};
    ecs::Registry registry;
    RigSpawnDefaults defaults;
    ecs::Entity entity = 0;
};

TEST_F(SkinnedMeshSpawnerTest, UploadsTheSkinAndBuildsTheAnimationState)
{
    const SkinData skin = quadSkin();
    auto library = libraryOf({"idle", "run"});
    ASSERT_TRUE(spawn(skin, library, "run"));

    ASSERT_TRUE(registry.hasComponent<ecs::MeshRenderer>(entity));
    const ecs::MeshRenderer& renderer = registry.getComponent<ecs::MeshRenderer>(entity);
    const RecordingBuffer* vertices = recorded(renderer.vertexBuffer);
    const RecordingBuffer* indices = recorded(renderer.indexBuffer);
    const RecordingBuffer* uniforms = recorded(renderer.uniformBuffer);
    ASSERT_NE(vertices, nullptr);
    ASSERT_NE(indices, nullptr);
    ASSERT_NE(uniforms, nullptr);
    // The vertex buffer is 88 bytes per vertex × 4 vertices = 352 bytes, and memcmp checks that
    // the raw bytes match the skin mesh unchanged.
    EXPECT_EQ(vertices->size, 4u * 88u);
    EXPECT_EQ(vertices->usage, rhi::BufferUsage::Vertex);
    EXPECT_EQ(std::memcmp(vertices->contents.data(), skin.mesh.vertices.data, 4 * 88), 0);
    // The index buffer is 6 indices × 4 bytes = 24 bytes, which means the indices are uploaded as
    // 32-bit values.
    EXPECT_EQ(indices->size, 6u * 4u);
    EXPECT_EQ(indices->usage, rhi::BufferUsage::Index);
    EXPECT_EQ(std::memcmp(indices->contents.data(), skin.mesh.indices.data, 6 * 4), 0);
    EXPECT_EQ(uniforms->size, 62496u);
    EXPECT_EQ(uniforms->usage, rhi::BufferUsage::Uniform);
    EXPECT_EQ(renderer.indexCount, 6u);
    // The farthest vertex, (1.5,2,0), lies √(2.25+4) = 2.5 from the origin; the expected radius
    // adds 0.5 on top of that.
    EXPECT_FLOAT_EQ(renderer.boundingRadius, 2.5f + 0.5f);
    EXPECT_TRUE(renderer.castsShadow);
    EXPECT_TRUE(renderer.showOnMap);

    ASSERT_TRUE(registry.hasComponent<ecs::SkinnedMesh>(entity));
    const ecs::SkinnedMesh& skinned = registry.getComponent<ecs::SkinnedMesh>(entity);
    EXPECT_EQ(skinned.skeleton.parents.size(), 2u);
    EXPECT_EQ(skinned.library, library);
    EXPECT_EQ(skinned.skinVertices.size, 4u);
    EXPECT_EQ(skinned.vertexWeights.size, 4u);
    // Vertex 3 sits at y = 2, so it is weighted to joint 1.
    EXPECT_EQ(skinned.vertexWeights[3].jointIndices[0], 1u);
    // All three poses are sized to the two joints and start at zero.
    for (const animation::Pose* pose : {&skinned.pose, &skinned.previousPose, &skinned.blendedPose}) {
        ASSERT_EQ(pose->eulers.size(), 2u);
        EXPECT_EQ(pose->eulers[1].z, 0.0f);
        EXPECT_EQ(pose->rootY, 0.0f);
    }
    ASSERT_NE(skinned.currentClip, nullptr);
    // currentClip points into the library's clip vector at index 1. The component holds the same
    // shared library, which keeps that storage alive.
    EXPECT_EQ(skinned.currentClip, &library->clips[1]);
    EXPECT_EQ(skinned.clipName, "run");
    EXPECT_EQ(skinned.previousClip, nullptr);
    EXPECT_EQ(skinned.speed, 1.0f);
    // No cross-fade is in progress: there is no previous clip, the weight is 1 and the duration is
    // 0.
    EXPECT_EQ(skinned.blendWeight, 1.0f);
    EXPECT_EQ(skinned.time, 0.0f);
    EXPECT_EQ(skinned.previousTime, 0.0f);
    EXPECT_EQ(skinned.blendDuration, 0.0f);
}

TEST_F(SkinnedMeshSpawnerTest, UnknownStartClipLeavesTheBindPose)
{
    // An unknown start clip does not make spawn fail.
    ASSERT_TRUE(spawn(quadSkin(), libraryOf({"idle"}), "dance"));
    const ecs::SkinnedMesh& skinned = registry.getComponent<ecs::SkinnedMesh>(entity);
    EXPECT_EQ(skinned.currentClip, nullptr);
    // The clip name is left empty rather than set to the requested name.
    EXPECT_TRUE(skinned.clipName.empty());
    EXPECT_EQ(skinned.pose.eulers.size(), 2u);
}

TEST_F(SkinnedMeshSpawnerTest, RefusesSkinsItCannotDrawAndAddsNothing)
{
    struct Case {
        const char* name;
        void (*spoil)(SkinData&);
        const char* message;
    };
    const Case cases[] = {
        {"no vertices", [](SkinData& s) { s.mesh.vertices = {}; }, "has no vertices"},
        {"no joints", [](SkinData& s) { s.joints = {}; }, "has no joints"},
        {"no triangles", [](SkinData& s) { s.mesh.indices = {}; }, "has no triangles"},
        {"index past the vertices", [](SkinData& s) { s.mesh.indices[4] = 4; }, "index 4 at position 4 is past"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkinData skin = quadSkin();
        c.spoil(skin);
        test::LogCapture log;
        EXPECT_FALSE(spawn(skin, libraryOf({"idle"}), "idle"));
        EXPECT_TRUE(log.hasError(std::string("SkinnedMeshSpawner: skin 'quad' ") + c.message));
        // A refused spawn adds neither component to the entity.
        EXPECT_FALSE(registry.hasComponent<ecs::MeshRenderer>(entity));
        EXPECT_FALSE(registry.hasComponent<ecs::SkinnedMesh>(entity));
    }
    // After all four refusals no buffer was created, which shows validation runs before any
    // upload.
    EXPECT_TRUE(device.callsStartingWith("createBuffer").empty());
}

TEST_F(SkinnedMeshSpawnerTest, RefusesWithoutDeviceOrLiveEntity)
{
    test::LogCapture log;
    // A null device is refused before anything else is checked.
    EXPECT_FALSE(SkinnedMeshSpawner::spawn(registry, entity, nullptr, &assets, defaults, quadSkin(),
                                           libraryOf({"idle"}), "idle"));
    EXPECT_TRUE(log.hasError("SkinnedMeshSpawner: no device"));
    registry.destroyEntity(entity);
    // A destroyed entity is refused even with a device present.
    EXPECT_FALSE(spawn(quadSkin(), libraryOf({"idle"}), "idle"));
    EXPECT_TRUE(log.hasError("SkinnedMeshSpawner: entity"));
}

TEST_F(SkinnedMeshSpawnerTest, MeshLevelPathsMakeTheRendererMaterial)
{
    SkinData skin = quadSkin();
    skin.mesh.diffuseTexturePath = dataPath("spawn/rig_diffuse.png");
    // The normal map path names a missing file, so the default normal texture is expected in its
    // place.
    skin.mesh.normalTexturePath = dataPath("spawn/missing_normal.png");
    ASSERT_TRUE(spawn(skin, libraryOf({"idle"}), "idle"));
    const ecs::MeshRenderer& renderer = registry.getComponent<ecs::MeshRenderer>(entity);
    // With mesh-level paths and no ranges, the renderer gets one material and no sub-meshes.
    EXPECT_TRUE(renderer.subMeshes.empty());
    ASSERT_NE(renderer.material, nullptr);
    const auto& slots = renderer.material->textures;
    EXPECT_EQ(slots.at("diffuse"), assets.getTexture(dataPath("spawn/rig_diffuse.png")));
    EXPECT_NE(slots.at("diffuse"), defaults.diffuse);
    EXPECT_EQ(slots.at("normal"), defaults.normal);
    EXPECT_EQ(slots.at("roughness"), defaults.roughness);
    EXPECT_EQ(slots.count("detailNormal"), 0u);
}

TEST_F(SkinnedMeshSpawnerTest, SubMeshRangesGetOneDrawEachAndNoRendererMaterial)
{
    SkinData skin;
    ASSERT_TRUE(asset::SkinLoader::loadSKIN(dataPath("spawn/two_materials.skin"), skin));
    ASSERT_EQ(skin.mesh.subMeshRanges.size, 2u);
    ASSERT_TRUE(spawn(skin, libraryOf({"idle"}), "idle"));

    const ecs::MeshRenderer& renderer = registry.getComponent<ecs::MeshRenderer>(entity);
    // With ranges present, each sub-mesh gets its own material and the renderer's own material
    // stays null.
    EXPECT_EQ(renderer.material, nullptr);
    ASSERT_EQ(renderer.subMeshes.size(), 2u);
    EXPECT_EQ(renderer.subMeshes[0].firstIndex, 0u);
    EXPECT_EQ(renderer.subMeshes[0].indexCount, 6u);
    EXPECT_EQ(renderer.subMeshes[1].firstIndex, 6u);
    EXPECT_EQ(renderer.subMeshes[1].indexCount, 6u);
    const auto& cloth = renderer.subMeshes[0].material->textures;
    EXPECT_NE(cloth.at("diffuse"), defaults.diffuse);
    EXPECT_NE(cloth.at("diffuse"), nullptr);
    EXPECT_EQ(cloth.at("normal"), defaults.normal); // the MTL names a file that does not exist
    const auto& bare = renderer.subMeshes[1].material->textures;
    // The second range names no diffuse, so it falls back to the default.
    EXPECT_EQ(bare.at("diffuse"), defaults.diffuse);
    EXPECT_NE(renderer.subMeshes[0].material, renderer.subMeshes[1].material);
}

TEST_F(SkinnedMeshSpawnerTest, RangesPastTheIndexListAreCutOrDropped)
{
    SkinData skin = quadSkin();
    // The ranges are {first, count} on a 6-index list: 0+3 fits, 3+9 = 12 runs past the end and is
    // cut to 3, and the range starting at 6 begins at the end and is dropped.
    skin.mesh.subMeshRanges.push_back(core::SubMeshRange{0, 3, "", "", ""});
    skin.mesh.subMeshRanges.push_back(core::SubMeshRange{3, 9, "", "", ""});
    skin.mesh.subMeshRanges.push_back(core::SubMeshRange{6, 3, "", "", ""});
    test::LogCapture log;
    ASSERT_TRUE(spawn(skin, libraryOf({"idle"}), "idle"));
    const ecs::MeshRenderer& renderer = registry.getComponent<ecs::MeshRenderer>(entity);
    ASSERT_EQ(renderer.subMeshes.size(), 2u);
    EXPECT_EQ(renderer.subMeshes[1].firstIndex, 3u);
    EXPECT_EQ(renderer.subMeshes[1].indexCount, 3u);
    EXPECT_TRUE(log.hasWarn("SkinnedMeshSpawner: skin 'quad' sub-mesh at index 3 cut to 3 indices"));
    EXPECT_TRUE(log.hasWarn("SkinnedMeshSpawner: skin 'quad' sub-mesh at index 6 starts past its 6 indices"));
}

TEST_F(SkinnedMeshSpawnerTest, MakeMaterialForPicksTheRoughnessLoaderByFlag)
{
    const std::string image = dataPath("spawn/rig_diffuse.png");
    // The last flag picks the roughness loader; the same image gives different textures from each
    // loader.
    const auto plain = SkinnedMeshSpawner::makeMaterialFor(&assets, defaults, "", "", image, false);
    const auto gltf = SkinnedMeshSpawner::makeMaterialFor(&assets, defaults, "", "", image, true);
    EXPECT_EQ(plain->textures.at("roughness"), assets.getTexture(image));
    EXPECT_EQ(gltf->textures.at("roughness"), assets.getGltfMetallicRoughnessTexture(image));
    EXPECT_NE(plain->textures.at("roughness"), gltf->textures.at("roughness"));
    // An empty diffuse path falls back to the default.
    EXPECT_EQ(gltf->textures.at("diffuse"), defaults.diffuse);

    // With no asset manager, every slot takes its default even when paths are given.
    const auto noAssets = SkinnedMeshSpawner::makeMaterialFor(nullptr, defaults, image, image, image, true);
    EXPECT_EQ(noAssets->textures.at("diffuse"), defaults.diffuse);
    EXPECT_EQ(noAssets->textures.at("normal"), defaults.normal);
    EXPECT_EQ(noAssets->textures.at("roughness"), defaults.roughness);
}

} // namespace
} // namespace vendrel::systems
