// The generated stand-in content: every path of the asset table exists in this build and loads
// through the engine's own loaders without a warning, town models fill their catalog footprint, the
// characters' skeletons have the joints the game attaches gear to, and every clip moves and loops.
#include "game/content/AssetTable.h"

#include "engine/animation/Skeleton.h"
#include "engine/asset/AnimLoader.h"
#include "engine/asset/SkinLoader.h"
#include "engine/audio/MusicPlayer.h"
#include "engine/audio/SfxPlayer.h"
#include "engine/audio/backend/OpenAlBackend.h"
#include "engine/core/MeshLoader.h"
#include "engine/core/TextureLoader.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace vendrel::quoravel::content {
namespace {

// Linear search of the short kind list for the row's kind.
bool isKind(const AssetRow& row, std::initializer_list<AssetKind> kinds)
{
    return std::find(kinds.begin(), kinds.end(), row.kind) != kinds.end();
}

// Collects pointers to the rows of the given kinds, in table order; they point into the vector
// that gameAssetTable returns.
std::vector<const AssetRow*> rowsOf(std::initializer_list<AssetKind> kinds)
{
    std::vector<const AssetRow*> rows;
    for (const AssetRow& row : gameAssetTable()) {
        if (isKind(row, kinds)) {
            rows.push_back(&row);
        }
    }
    return rows;
}

// Fails the current test if the capture holds a warning or error, and prints the path and the
// whole captured log so the loader's message shows which file caused it.
void expectQuiet(const test::LogCapture& log, const std::string& path)
{
    EXPECT_FALSE(log.hasWarn("") || log.hasError(""))
        << path << ":\n" << log.all();
}

// Every table path must be a non-empty regular file, and the summed sizes must stay under 60 MB;
// the count and total are printed as well.
TEST(GeneratedAssetsTest, EveryPathOfTheTableExistsAndTheWholeSetStaysSmall)
{
    uint64_t total = 0;
    for (const AssetRow& row : gameAssetTable()) {
        // Because an error_code is passed, both filesystem calls report failure through ec instead
        // of throwing.
        std::error_code ec;
        EXPECT_TRUE(std::filesystem::is_regular_file(row.path, ec)) << row.path;
        const uint64_t size = std::filesystem::file_size(row.path, ec);
        // A file that cannot be sized counts as 0 bytes, which fails this check and adds nothing
        // to the total.
        EXPECT_GT(ec ? 0u : size, 0u) << row.path;
        total += ec ? 0u : size;
    }
    std::printf("generated set: %zu files, %.1f MB\n", gameAssetTable().size(), double(total) / 1e6);
    // The limit is 60 000 000 bytes, the same decimal megabyte that the printout divides by.
    EXPECT_LT(total, 60u * 1000u * 1000u);
}

// Loads every static model kind through the engine's mesh loaders, then compares the bounding
// boxes of town, far and tile models with the footprint their row records.
TEST(GeneratedAssetsTest, StaticModelsLoadAndFillTheirFootprint)
{
    for (const AssetRow* row : rowsOf({AssetKind::TownModel, AssetKind::TownFarModel, AssetKind::GroundCoverTile,
                                       AssetKind::GearModel, AssetKind::ItemModel, AssetKind::ObjModel,
                                       AssetKind::IconMesh})) {
        test::LogCapture log;
        core::MeshData mesh;
        // .glb files go through the glTF loader; every other path is read as OBJ.
        const bool gltf = row->path.ends_with(".glb");
        ASSERT_TRUE(gltf ? core::MeshLoader::loadGLTF(row->path, mesh) : core::MeshLoader::loadOBJ(row->path, mesh))
            << row->path;
        expectQuiet(log, row->path);
        ASSERT_GT(mesh.indices.size, 0u) << row->path;
        if (row->kind == AssetKind::TownModel) {
            // Only town models are held under 2000 vertices.
            EXPECT_LT(mesh.vertices.size, 2000u) << row->path;
        }
        // Gear, item, OBJ and icon meshes stop after the load and index checks, because they have
        // no footprint to match.
        if (!isKind(*row, {AssetKind::TownModel, AssetKind::TownFarModel, AssetKind::GroundCoverTile})) {
            continue;
        }
        // The bounds start inverted at plus and minus 1e9, so the first vertex sets both.
        core::Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (uint64_t i = 0; i < mesh.vertices.size; ++i) {
            const core::Vec3& p = mesh.vertices[i].position;
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        // The height within 10 %; the model covers the footprint its colliders stand on to within 10 %, and
        // does not reach past it by more, unless the footprint is a trunk's or pole's (much narrower than
        // the height), which a crown or flag spreads past.
        const float sx = row->maxX - row->minX, sz = row->maxZ - row->minZ, h = row->height;
        // Each tolerance is 10 % of its extent with a 0.02 floor: a 4 m wide footprint allows 0.4,
        // while a 0.1 m one allows 0.02 instead of 0.01.
        const float tx = std::max(0.1f * sx, 0.02f), tz = std::max(0.1f * sz, 0.02f), ty = std::max(0.1f * h, 0.02f);
        // The model must stand on y = 0 and reach the row's height, each within ty.
        EXPECT_NEAR(lo.y, 0.0f, ty) << row->path;
        EXPECT_NEAR(hi.y, h, ty) << row->path;
        EXPECT_TRUE(lo.x <= row->minX + tx && hi.x >= row->maxX - tx && lo.z <= row->minZ + tz &&
                    hi.z >= row->maxZ - tz)
            << row->path << " leaves part of its footprint bare";
        // The overreach check runs only when the narrower footprint side is at least a quarter of
        // the height; a pole 0.3 m wide and 6 m tall gives 0.3 < 1.5 and is skipped.
        if (std::min(sx, sz) >= 0.25f * h) {
            EXPECT_TRUE(lo.x >= row->minX - tx && hi.x <= row->maxX + tx && lo.z >= row->minZ - tz &&
                        hi.z <= row->maxZ + tz)
                << row->path << " reaches past its footprint: x " << lo.x << ".." << hi.x << " z " << lo.z << ".."
                << hi.z;
        }
    }
}

TEST(GeneratedAssetsTest, PicturesDecode)
{
    // Every picture kind must preload without a warning or error.
    for (const AssetRow* row : rowsOf({AssetKind::ColorTexture, AssetKind::NormalTexture,
                                       AssetKind::RoughnessTexture, AssetKind::SkyPicture,
                                       AssetKind::ParticleSprite, AssetKind::UiPicture, AssetKind::IconPicture,
                                       AssetKind::IconAtlas, AssetKind::BackdropFrame})) {
        test::LogCapture log;
        EXPECT_TRUE(core::TextureLoader::preloadImage(row->path)) << row->path;
        expectQuiet(log, row->path);
    }
    int w = 0, h = 0, channels = 0;
    unsigned char* atlas = core::TextureLoader::loadImageData("assets/textures/icons/item_icon_atlas.png", w, h, channels);
    ASSERT_NE(atlas, nullptr);
    core::TextureLoader::freeImageData(atlas);
    // For example, 1024 by 640 passes because 5120 equals 5120, which gives cells of 128.
    EXPECT_EQ(w * 5, h * 8); // 8 x 5 square cells
}

// The largest difference between two frames of the login backdrop, per channel mean.
double meanDifference(const std::string& a, const std::string& b)
{
    // The sum stays 0 when either picture fails to load or their sizes differ, which makes the
    // half-cycle check in the loop test fail.
    int w1 = 0, h1 = 0, c1 = 0, w2 = 0, h2 = 0, c2 = 0;
    unsigned char* p = core::TextureLoader::loadImageData(a, w1, h1, c1);
    unsigned char* q = core::TextureLoader::loadImageData(b, w2, h2, c2);
    double sum = 0.0;
    if (p && q && w1 == w2 && h1 == h2) {
        for (size_t i = 0; i < size_t(w1) * size_t(h1) * 4; ++i) {
            sum += std::abs(int(p[i]) - int(q[i]));
        }
        sum /= double(w1) * double(h1) * 3.0;
    }
    core::TextureLoader::freeImageData(p);
    core::TextureLoader::freeImageData(q);
    return sum;
}

TEST(GeneratedAssetsTest, LoginBackdropMovesSlowlyAndLoops)
{
    // Frame 068 lies about halfway through frames 001 to 135, so far measures half a cycle.
    const double step = meanDifference("assets/textures/vfx/auth_bg_001.jpg", "assets/textures/vfx/auth_bg_002.jpg");
    const double far = meanDifference("assets/textures/vfx/auth_bg_001.jpg", "assets/textures/vfx/auth_bg_068.jpg");
    const double wrap = meanDifference("assets/textures/vfx/auth_bg_135.jpg", "assets/textures/vfx/auth_bg_001.jpg");
    EXPECT_GT(far, 1.0);     // visibly different half a cycle on
    EXPECT_LT(step, far);    // each step is a small part of it
    EXPECT_LT(wrap, far);    // the last frame leads back into the first
}

// One loaded character: its skin, its clip library, and the skeleton that buildFrom derives from
// the skin.
struct Rig {
    asset::SkinData skin;
    asset::AnimationLibrary clips;
    animation::Skeleton skeleton;
};

// Poses the skeleton at a clip time and returns each joint's model-space position: the pose starts
// at the rest eulers, sampleClip applies the clip, and computeSkinningMatrices fills globals,
// whose elements 12 to 14 hold each joint's translation.
std::vector<core::Vec3> jointPositions(const animation::Skeleton& skeleton, const asset::AnimationClip& clip, float time)
{
    animation::Pose pose;
    // One euler per joint, sized from the parent list and then set to the rest pose before
    // sampling.
    pose.eulers.assign(skeleton.parents.size(), core::Vec3{});
    for (size_t j = 0; j < pose.eulers.size(); ++j) {
        pose.eulers[j] = skeleton.restEulers[j];
    }
    asset::AnimationClip once = clip;
    once.loop = false; // sample the very end instead of wrapping to the start
    animation::sampleClip(once, time, pose, false);
    std::vector<core::Mat4> palette, globals;
    animation::computeSkinningMatrices(skeleton, pose, palette, &globals);
    std::vector<core::Vec3> positions;
    for (const core::Mat4& m : globals) {
        positions.push_back({m.m[12], m.m[13], m.m[14]});
    }
    return positions;
}

// The largest distance any joint moved between two poses; only indices present in both lists are
// compared, and empty lists give 0.
float largestMove(const std::vector<core::Vec3>& a, const std::vector<core::Vec3>& b)
{
    float most = 0.0f;
    for (size_t j = 0; j < a.size() && j < b.size(); ++j) {
        most = std::max(most, (a[j] - b[j]).length());
    }
    return most;
}

TEST(GeneratedAssetsTest, SkinnedCharactersLoadWithTheirClips)
{
    // For every skinned kind, the skin and the clips are read from the same file.
    for (const AssetRow* row : rowsOf({AssetKind::PlayerSkin, AssetKind::NpcRig, AssetKind::AnimalRig})) {
        test::LogCapture log;
        Rig rig;
        ASSERT_TRUE(asset::SkinLoader::loadSKIN(row->path, rig.skin)) << row->path;
        ASSERT_TRUE(asset::AnimLoader::loadANIM(row->path, rig.clips)) << row->path;
        expectQuiet(log, row->path);
        // The vertex count must lie between 100 and 4000.
        EXPECT_GT(rig.skin.mesh.vertices.size, 100u) << row->path;
        EXPECT_LT(rig.skin.mesh.vertices.size, 4000u) << row->path;
        ASSERT_FALSE(rig.clips.clips.empty()) << row->path;
        // Animals carry exactly two clips, idle and then walk.
        if (row->kind == AssetKind::AnimalRig) {
            ASSERT_EQ(rig.clips.clips.size(), 2u) << row->path;
            EXPECT_EQ(rig.clips.clips[0].name, "idle");
            EXPECT_EQ(rig.clips.clips[1].name, "walk");
        }
    }
}

TEST(GeneratedAssetsTest, HumanoidSkeletonHasTheAttachmentJoints)
{
    for (const AssetRow* row : rowsOf({AssetKind::PlayerSkin, AssetKind::NpcRig})) {
        Rig rig;
        ASSERT_TRUE(asset::SkinLoader::loadSKIN(row->path, rig.skin)) << row->path;
        rig.skeleton.buildFrom(rig.skin);
        // Joint positions in the bind pose, with no clip applied.
        const std::vector<core::Vec3>& at = rig.skeleton.bindModelPositions;
        ASSERT_GT(at.size(), 36u) << row->path; // the arrow hand is joint 36
        const float height = at[7].y;           // top of the head
        // Joint 4 (wings) is on the upper back's centre line; joint 13 (bow) is the left hand and
        // joint 36 (arrow) the right hand, both hanging at the sides below the chest. The character
        // faces +Z, so its left is +X.
        EXPECT_NEAR(at[4].x, 0.0f, 0.01f) << row->path;
        // The wings joint sits above 70 % of the head height.
        EXPECT_GT(at[4].y, 0.7f * height) << row->path;
        EXPECT_GT(at[13].x, 0.15f) << row->path;
        EXPECT_LT(at[36].x, -0.15f) << row->path;
        EXPECT_LT(at[13].y, at[4].y) << row->path;
        // Both hands sit at the same height within 1 cm.
        EXPECT_NEAR(at[13].y, at[36].y, 0.01f) << row->path;
    }
}

// Samples every clip of every animated file to check that it moves a visible amount and that its
// end pose matches its start.
TEST(GeneratedAssetsTest, EveryClipMovesAndLoopsWithoutAJump)
{
    Rig player;
    // The player skin's skeleton is built once; PlayerSkin and PlayerClip rows are sampled on it,
    // because here their files are loaded only as animations.
    ASSERT_EQ(rowsOf({AssetKind::PlayerSkin}).size(), 1u);
    ASSERT_TRUE(asset::SkinLoader::loadSKIN(rowsOf({AssetKind::PlayerSkin})[0]->path, player.skin));
    player.skeleton.buildFrom(player.skin);
    for (const AssetRow* row : rowsOf({AssetKind::PlayerSkin, AssetKind::PlayerClip, AssetKind::NpcRig,
                                       AssetKind::AnimalRig})) {
        test::LogCapture log;
        Rig rig;
        ASSERT_TRUE(asset::AnimLoader::loadANIM(row->path, rig.clips)) << row->path;
        expectQuiet(log, row->path);
        const animation::Skeleton* skeleton = &player.skeleton;
        // NPC and animal rigs are sampled on their own skeleton, built from the skin in the same
        // file.
        if (row->kind == AssetKind::NpcRig || row->kind == AssetKind::AnimalRig) {
            ASSERT_TRUE(asset::SkinLoader::loadSKIN(row->path, rig.skin));
            rig.skeleton.buildFrom(rig.skin);
            skeleton = &rig.skeleton;
        }
        for (const asset::AnimationClip& clip : rig.clips.clips) {
            // Every clip must last longer than 0.3 s.
            ASSERT_GT(clip.duration, 0.3f) << row->path << " " << clip.name;
            const std::vector<core::Vec3> start = jointPositions(*skeleton, clip, 0.0f);
            float most = 0.0f;
            // Seven samples at 1/8 to 7/8 of the duration; the largest joint move away from the
            // start pose is kept.
            for (int k = 1; k < 8; ++k) {
                most = std::max(most, largestMove(start, jointPositions(*skeleton, clip, clip.duration * float(k) / 8.0f)));
            }
            float height = 0.0f;
            // The height is the highest joint's bind y, so the movement threshold scales with the
            // character: 1.8 m gives 0.054 m.
            for (const core::Vec3& p : skeleton->bindModelPositions) {
                height = std::max(height, p.y);
            }
            EXPECT_GT(most, 0.03f * height) << row->path << " " << clip.name << " does not move";
            // The pose at the exact end must match the start within 2 mm; jointPositions turns
            // looping off, so this samples the final pose rather than wrapping back to time 0.
            EXPECT_LT(largestMove(start, jointPositions(*skeleton, clip, clip.duration)), 0.002f)
                << row->path << " " << clip.name << " jumps at the loop";
        }
    }
}

TEST(GeneratedAssetsTest, SoundsLoadIntoThePlayers)
{
    // Uses a loopback OpenAL backend at 48000 Hz with no device named.
    auto backend = audio::OpenAlBackend::create({.deviceName = {}, .loopback = true, .loopbackSampleRate = 48000});
    test::LogCapture log;
    audio::SfxPlayer sfx{backend};
    ASSERT_TRUE(sfx.init());
    for (const AssetRow* row : rowsOf({AssetKind::SoundCue})) {
        // A negative result counts as a failed load.
        EXPECT_GE(sfx.loadSound(row->path, 2), 0) << row->path;
    }
    for (const AssetRow* row : rowsOf({AssetKind::SoundLoop})) {
        EXPECT_GE(sfx.loadLoop(row->path), 0) << row->path;
    }
    for (const AssetRow* row : rowsOf({AssetKind::MusicTrack})) {
        // Each track gets a fresh player given only that track, so each duration belongs to that
        // track alone.
        audio::MusicPlayer music{backend};
        // The row's group is passed as the track's second field.
        ASSERT_TRUE(music.init({{row->path, row->group, "", ""}})) << row->path;
        EXPECT_GE(music.durationSeconds(), 60.0) << row->path;
        music.shutdown();
    }
    // The effects player shuts down before the log check, so any messages from shutdown are
    // checked too.
    sfx.shutdown();
    expectQuiet(log, "sounds");
}

} // namespace
} // namespace vendrel::quoravel::content
