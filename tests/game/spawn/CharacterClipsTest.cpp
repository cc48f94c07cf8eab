/*
 * Checks how the player skin and player animation clips are loaded into an AnimationLibrary.
 * detail::appendRenamedClip reads one clip file, takes its first clip under a new name and appends
 * it. Its longer form also sets looping, adds an euler offset to joint 0 and can drop root motion.
 * detail::loadPlayerSkinAndClips loads the skin, lowers it, and fills a shared library from eight
 * files in a fixed order. It fails only when the skin or every clip cannot be read, and each
 * failure is checked through the error lines LogCapture records.
 */
#include "game/spawn/CharacterClips.h"

#include "engine/asset/SkinLoader.h"
#include "tests/game/spawn/SpawnTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vendrel::quoravel {
namespace {

using asset::AnimationLibrary;
using test::RigKind;
using test::writeRig;

// One expected library entry: the name it is given, the file it is read from, whether it loops,
// and whether its root motion survives.
struct PlayerClip {
    const char* name;
    const char* file;
    bool loop;
    bool keepsRootMotion;
};

// Order matters because PlayerGetsItsEightClipsInOrder compares library index i with row i. The
// run clip is read from main.glb, the same file the skin comes from, and only the last two rows
// are one-shot clips without root motion.
const PlayerClip kExpectedClips[] = {
    {"idle", "assets/models/main-char/idle.glb", true, true},
    {"jump", "assets/models/main-char/jump.glb", true, true},
    {"run", "assets/models/main-char/main.glb", true, true},
    {"collect", "assets/models/main-char/collect.glb", true, true},
    {"swimming", "assets/models/main-char/swimming.glb", true, true},
    {"sitting", "assets/models/main-char/Sitting.glb", true, true},
    {"draw_arrow", "assets/models/main-char/StandingDrawArrow.glb", false, false},
    {"hit_reaction", "assets/models/main-char/HitReaction.glb", false, false},
};

class CharacterClipsTest : public test::SpawnFixture {};

TEST_F(CharacterClipsTest, PlainFormTakesOnlyTheFirstClipRenamedAndLooping)
{
    ASSERT_TRUE(scratch.placeTestData("spawn/two_clips.anim", "clips/two_clips.anim"));
    AnimationLibrary library;
    ASSERT_TRUE(detail::appendRenamedClip("clips/two_clips.anim", "wave", library));
    ASSERT_EQ(library.clips.size(), 1u);
    const asset::AnimationClip& clip = library.clips[0];
    EXPECT_EQ(clip.name, "wave");
    EXPECT_TRUE(clip.loop); // the file says "once"
    // Duration and the track, root-motion and event counts are those of the file's first clip; the
    // plain form keeps root motion and events as read.
    EXPECT_FLOAT_EQ(clip.duration, 2.0f);
    EXPECT_EQ(clip.tracks.size(), 2u);
    EXPECT_EQ(clip.rootMotion.size(), 2u);
    EXPECT_EQ(clip.events.size(), 1u);
}

TEST_F(CharacterClipsTest, FullFormDropsRootMotionAndTurnsOnlyJointZero)
{
    ASSERT_TRUE(scratch.placeTestData("spawn/two_clips.anim", "clips/two_clips.anim"));
    AnimationLibrary library;
    // A plain copy appended first is the reference the turned copy is compared with, key by key.
    ASSERT_TRUE(detail::appendRenamedClip("clips/two_clips.anim", "first", library));
    // The trailing arguments are true, an euler offset and false; together they must give a clip
    // that does not loop and has no root motion.
    ASSERT_TRUE(detail::appendRenamedClip("clips/two_clips.anim", "turned", library, true, {0.1f, 0.2f, 0.3f}, false));
    ASSERT_EQ(library.clips.size(), 2u);
    const asset::AnimationClip& plain = library.clips[0];
    const asset::AnimationClip& turned = library.clips[1];
    EXPECT_EQ(turned.name, "turned");
    EXPECT_FALSE(turned.loop);
    EXPECT_TRUE(turned.rootMotion.empty());
    EXPECT_EQ(turned.events.size(), 1u);
    ASSERT_EQ(turned.tracks.size(), plain.tracks.size());
    // Only tracks of joint 0 get the offset: a joint-0 key with euler (0.5, 0, 0) is expected at
    // (0.6, 0.2, 0.3), and every other key is unchanged.
    for (size_t t = 0; t < turned.tracks.size(); ++t) {
        const bool root = turned.tracks[t].joint == 0;
        ASSERT_EQ(turned.tracks[t].keys.size(), plain.tracks[t].keys.size());
        for (size_t k = 0; k < turned.tracks[t].keys.size(); ++k) {
            const core::Vec3 before = plain.tracks[t].keys[k].euler;
            const core::Vec3 after = turned.tracks[t].keys[k].euler;
            EXPECT_FLOAT_EQ(after.x, before.x + (root ? 0.1f : 0.0f));
            EXPECT_FLOAT_EQ(after.y, before.y + (root ? 0.2f : 0.0f));
            EXPECT_FLOAT_EQ(after.z, before.z + (root ? 0.3f : 0.0f));
        }
    }
}

TEST_F(CharacterClipsTest, UnreadableOrEmptyClipFileAddsNothing)
{
    ASSERT_TRUE(scratch.writeText("clips/empty.anim", "# no clip here\nversion 1\n"));
    // Three ways to fail: a text path with no file, a file whose content holds no clip, and a glb
    // path with no file. Each must return false, append nothing and log the path.
    for (const char* path : {"clips/missing.anim", "clips/empty.anim", "clips/missing.glb"}) {
        SCOPED_TRACE(path);
        AnimationLibrary library;
        vendrel::test::LogCapture log;
        EXPECT_FALSE(detail::appendRenamedClip(path, "idle", library));
        EXPECT_TRUE(library.clips.empty());
        EXPECT_TRUE(log.hasError(std::string("Failed to load player animation clip from: ") + path));
    }
}

TEST_F(CharacterClipsTest, PlayerGetsItsEightClipsInOrder)
{
    for (const PlayerClip& clip : kExpectedClips) {
        ASSERT_TRUE(writeRig(clip.file));
    }
    asset::SkinData skin;
    std::shared_ptr<AnimationLibrary> library;
    vendrel::test::LogCapture log;
    ASSERT_TRUE(detail::loadPlayerSkinAndClips(skin, library));
    EXPECT_FALSE(log.hasError(""));
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->clips.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(kExpectedClips[i].name);
        EXPECT_EQ(library->clips[i].name, kExpectedClips[i].name);
        EXPECT_EQ(library->clips[i].loop, kExpectedClips[i].loop);
        EXPECT_EQ(library->clips[i].rootMotion.empty(), !kExpectedClips[i].keepsRootMotion);
    }
}

TEST_F(CharacterClipsTest, PlayerSkinIsLoweredByOneMetre)
{
    ASSERT_TRUE(writeRig(kPlayerSkinPath));
    asset::SkinData original;
    // The same rig is read twice: once directly through SkinLoader as the untouched reference,
    // once by the code under test.
    ASSERT_TRUE(asset::SkinLoader::loadSKIN(kPlayerSkinPath, original));
    asset::SkinData skin;
    std::shared_ptr<AnimationLibrary> library;
    ASSERT_TRUE(detail::loadPlayerSkinAndClips(skin, library));
    ASSERT_EQ(skin.joints.size, 2u);
    ASSERT_EQ(skin.mesh.vertices.size, original.mesh.vertices.size);
    for (uint64_t v = 0; v < skin.mesh.vertices.size; ++v) {
        EXPECT_FLOAT_EQ(skin.mesh.vertices[v].position.y, original.mesh.vertices[v].position.y - 1.0f);
    }
    // Of the two joints only joint 0's bind position moves down; joint 1's stays as loaded.
    EXPECT_FLOAT_EQ(skin.joints[0].bindPosition.y, original.joints[0].bindPosition.y - 1.0f);
    EXPECT_FLOAT_EQ(skin.joints[1].bindPosition.y, original.joints[1].bindPosition.y);
}

TEST_F(CharacterClipsTest, RunAloneIsEnough)
{
    // Only main.glb exists, and it serves as both the skin and the run clip. The library therefore
    // holds just run, while the seven other files each log one failure; loading still succeeds
    // because one clip was read.
    ASSERT_TRUE(writeRig(kPlayerSkinPath));
    asset::SkinData skin;
    std::shared_ptr<AnimationLibrary> library;
    vendrel::test::LogCapture log;
    ASSERT_TRUE(detail::loadPlayerSkinAndClips(skin, library));
    ASSERT_EQ(library->clips.size(), 1u);
    EXPECT_EQ(library->clips[0].name, "run");
    EXPECT_EQ(log.count("Failed to load player animation clip from: "), 7);
    EXPECT_TRUE(log.hasError("Failed to load player animation clip from: assets/models/main-char/HitReaction.glb"));
}

TEST_F(CharacterClipsTest, MissingSkinOrNoClipFails)
{
    {
        // Nothing is written here, so the skin load fails and the library pointer stays null.
        asset::SkinData skin;
        std::shared_ptr<AnimationLibrary> library;
        vendrel::test::LogCapture log;
        EXPECT_FALSE(detail::loadPlayerSkinAndClips(skin, library));
        EXPECT_TRUE(log.hasError("Failed to load player skin: assets/models/main-char/main.glb"));
        EXPECT_EQ(library, nullptr);
    }
    // An unanimated rig gives a valid skin but no clip from any of the eight files, which fails
    // the whole load.
    ASSERT_TRUE(writeRig(kPlayerSkinPath, RigKind::Unanimated));
    asset::SkinData skin;
    std::shared_ptr<AnimationLibrary> library;
    vendrel::test::LogCapture log;
    EXPECT_FALSE(detail::loadPlayerSkinAndClips(skin, library));
    EXPECT_TRUE(log.hasError("Failed to load any player animation clips"));
}

} // namespace
} // namespace vendrel::quoravel
