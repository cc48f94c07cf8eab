/*
 * Checks where profile files live and how they are read and written. ProfileFileLocations maps ids
 * and skill keys to paths under a root and returns an empty path for ids that would leave their
 * folder. The overlay and load functions apply files onto profiles that already exist. The save
 * functions write the serialized text plus a newline, leaving no temporary file. The fixture gives
 * each test its own temporary root, named by process id and test name, and removes it before and
 * after the test.
 */
#include "game/profiles/ProfileFiles.h"

#include "game/profiles/CharacterAnimationProfileJson.h"
#include "game/profiles/SkillVfxProfileJson.h"
#include "game/profiles/WeaponProfileJson.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace vendrel::quoravel;
using namespace vendrel::quoravel::profiles;
namespace fs = std::filesystem;

namespace {

// Skill ids used as store keys. kUnregistered has a file on disk but no entry in the store.
constexpr combat::SkillId kNormalShoot{101};
constexpr combat::SkillId kWuxia{202};
constexpr combat::SkillId kUnregistered{303};

class ProfileFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and test name make the folder unique per process and per test. Removing
        // it first clears anything left behind by an earlier run that crashed.
        dir = fs::temp_directory_path() /
              ("quoravel_profiles_" + std::to_string(::getpid()) + "_" + std::string(info->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        locations.root = dir.string();
    }
    void TearDown() override { fs::remove_all(dir); }

    void writeFile(const fs::path& relative, const std::string& text)
    {
        fs::create_directories((dir / relative).parent_path());
        // Binary mode writes the bytes exactly as given, so the tests control line endings and
        // sizes precisely.
        std::ofstream(dir / relative, std::ios::binary) << text;
    }
    std::string readFile(const fs::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    fs::path dir;
    ProfileFileLocations locations;
};

} // namespace

TEST(ProfileFileLocations, PathsFollowTheIdsAndOnlyTheFirstDotSplitsAKey)
{
    // Runtime paths are relative to ".". Character profiles go in a folder per id, and weapon
    // profiles are one file per id.
    const ProfileFileLocations runtime = runtimeProfileFileLocations();
    EXPECT_EQ(runtime.root, ".");
    EXPECT_EQ(runtime.characterAnimationPath("player_default"),
              fs::path("./assets/characters/player_default/animation_profile.json"));
    EXPECT_EQ(runtime.weaponPath("bow_default"), fs::path("./assets/weapons/bow_default.json"));

    struct Case {
        const char* key;
        const char* path;
    };
    // Only the first dot separates the folder from the file name, so "a.b.c" gives folder "a" and
    // file "b.c.vfx.json". A key with no dot sits directly under skills, and empty parts are kept
    // as they are.
    const Case cases[] = {
        {"core_actions.normal_shoot", "r/assets/skills/core_actions/normal_shoot.vfx.json"},
        {"wuxia_skill_1", "r/assets/skills/wuxia_skill_1.vfx.json"},
        {"a.b.c", "r/assets/skills/a/b.c.vfx.json"},
        {"a.", "r/assets/skills/a/.vfx.json"},
        {"", "r/assets/skills/.vfx.json"},
    };
    const ProfileFileLocations r{"r"};
    for (const Case& c : cases) {
        EXPECT_EQ(r.skillVfxPath(c.key), fs::path(c.path)) << c.key;
    }

    // There is exactly one save target, the runtime root, and saving is reported as supported.
    ASSERT_EQ(profileSaveTargets().size(), 1u);
    EXPECT_EQ(profileSaveTargets()[0].root, ".");
    EXPECT_TRUE(profileFilesSupportSaving());
}

TEST(ProfileFileLocations, IdsThatWouldLeaveTheirFolderAreRefused)
{
    const ProfileFileLocations r{"r"};
    vendrel::test::LogCapture log;
    // Refused forms: "..", parent traversal, an absolute path, backslash traversal, ".." inside a
    // skill key, and an embedded NUL. Each gives an empty path and nothing is logged.
    EXPECT_TRUE(r.characterAnimationPath("..").empty());
    EXPECT_TRUE(r.characterAnimationPath("../../etc").empty());
    EXPECT_TRUE(r.weaponPath("/etc/passwd").empty());
    EXPECT_TRUE(r.weaponPath("..\\..\\x").empty());
    EXPECT_TRUE(r.skillVfxPath("core/../../x.y").empty());
    EXPECT_TRUE(r.skillVfxPath(std::string("a\0b", 3)).empty());
    EXPECT_EQ(log.all(), "") << "refusals are silent";
}

TEST_F(ProfileFilesTest, WithoutProfileFoldersEveryProfileKeepsItsBuiltInValue)
{
    // "assets" exists but holds no profile folders, so every profile, including the preset skill
    // entry, keeps its built-in value.
    fs::create_directories(dir / "assets");
    ProfileStore store;
    store.skillVfx[static_cast<uint32_t>(kNormalShoot)] = combat::SkillVfxProfile{};
    loadProfilesFromFiles(locations, {{kNormalShoot, "core_actions.normal_shoot"}}, store);
    EXPECT_EQ(store.player, buildDefaultPlayerAnimationProfile());
    EXPECT_EQ(store.bow, buildDefaultBowProfile());
    EXPECT_EQ(store.skillVfx.at(static_cast<uint32_t>(kNormalShoot)), combat::SkillVfxProfile{});
}

TEST_F(ProfileFilesTest, LoadOverlaysEachRegisteredSkillAndCreatesNoEntry)
{
    // Three skill files exist but only two are registered. Loading overlays only skill entries
    // already in the store, so the wuxia_skill_9 file adds nothing and the size stays 2.
    writeFile("assets/skills/core_actions/normal_shoot.vfx.json", R"({"windupDurationSeconds": 0.4})");
    writeFile("assets/skills/wuxia_skill_1.vfx.json", R"({"phases": {"impact": {"anchorOffset": [0, 2, 0]}}})");
    writeFile("assets/skills/wuxia_skill_9.vfx.json", R"({"windupDurationSeconds": 9})");
    writeFile("assets/characters/player_default/animation_profile.json", R"({"states": {"run": {"clip": "sprint"}}})");
    writeFile("assets/weapons/bow_default.json", R"({"projectile": {"speed": 45}})");

    ProfileStore store;
    store.skillVfx[static_cast<uint32_t>(kNormalShoot)] = combat::SkillVfxProfile{};
    store.skillVfx[static_cast<uint32_t>(kWuxia)] = combat::SkillVfxProfile{};
    loadProfilesFromFiles(locations,
                          {{kNormalShoot, "core_actions.normal_shoot"},
                           {kWuxia, "wuxia_skill_1"},
                           {kUnregistered, "wuxia_skill_9"}},
                          store);

    combat::SkillVfxProfile shoot;
    shoot.windupDurationSeconds = 0.4f;
    EXPECT_EQ(store.skillVfx.at(static_cast<uint32_t>(kNormalShoot)), shoot);
    combat::SkillVfxProfile wuxia;
    // The "impact" phase in the file is expected in phases[3]. Every other field keeps the value
    // of a default SkillVfxProfile.
    wuxia.phases[3].anchorOffset = {0.0f, 2.0f, 0.0f};
    EXPECT_EQ(store.skillVfx.at(static_cast<uint32_t>(kWuxia)), wuxia);
    EXPECT_EQ(store.skillVfx.size(), 2u);
    EXPECT_EQ(store.player.states[1].clip, "sprint");
    EXPECT_EQ(store.bow.projectile.speed, 45.0f);
}

TEST_F(ProfileFilesTest, UnreadableOrBrokenFilesLeaveTheProfile)
{
    struct Case {
        const char* name;
        bool asDirectory;
        const char* text;
    };
    // The cases are: a missing file, a folder with the file's name, an empty file, malformed JSON
    // and a top-level array. Each overlay is expected to return false and leave the profile
    // unchanged. weaponId is set to the case name so each case reads its own path.
    const Case cases[] = {
        {"missing", false, nullptr},
        {"directory", true, nullptr},
        {"empty", false, ""},
        {"malformed", false, R"({"projectile": {"speed": 45})"},
        {"array", false, R"([{"projectile": {"speed": 45}}])"},
    };
    for (const Case& c : cases) {
        WeaponProfile bow = buildDefaultBowProfile();
        bow.weaponId = c.name;
        if (c.asDirectory) {
            fs::create_directories(dir / "assets/weapons" / (std::string(c.name) + ".json"));
        } else if (c.text != nullptr) {
            writeFile(fs::path("assets/weapons") / (std::string(c.name) + ".json"), c.text);
        }
        const WeaponProfile before = bow;
        EXPECT_FALSE(overlayWeaponFromFile(locations, bow)) << c.name;
        EXPECT_EQ(bow, before) << c.name;
    }
}

TEST_F(ProfileFilesTest, AFileNamingAnotherIdRenamesTheProfile)
{
    // After the overlay, the profile's id is "archer". Saving then follows the new id into a
    // different folder.
    writeFile("assets/characters/player_default/animation_profile.json", R"({"characterId": "archer"})");
    CharacterAnimationProfile player = buildDefaultPlayerAnimationProfile();
    ASSERT_TRUE(overlayCharacterAnimationFromFile(locations, player));
    EXPECT_EQ(player.characterId, "archer");
    ASSERT_TRUE(saveCharacterAnimationProfile(locations, player));
    EXPECT_TRUE(fs::is_regular_file(dir / "assets/characters/archer/animation_profile.json"));
}

TEST_F(ProfileFilesTest, SaveCreatesFoldersAndEndsWithOneLineFeed)
{
    // The save creates the missing folders and writes the serialized text with exactly one
    // trailing newline. Reading it back must give an equal profile, and the folder must hold
    // exactly one entry.
    const WeaponProfile bow = buildDefaultBowProfile();
    ASSERT_TRUE(saveWeaponProfile(locations, bow));
    const std::string text = readFile(dir / "assets/weapons/bow_default.json");
    EXPECT_EQ(text, serializeWeaponProfile(bow) + "\n");

    WeaponProfile read;
    read.weaponId = "bow_default";
    ASSERT_TRUE(overlayWeaponFromFile(locations, read));
    EXPECT_EQ(read, bow);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "assets/weapons"), fs::directory_iterator()), 1)
        << "no temporary file is left";
}

TEST_F(ProfileFilesTest, SkillFilesGoToTheFolderOfTheKey)
{
    combat::SkillVfxProfile profile;
    profile.windupDurationSeconds = 0.75f;
    ASSERT_TRUE(saveSkillVfxProfile(locations, "wuxia_skill_1", profile));
    ASSERT_TRUE(saveSkillVfxProfile(locations, "a.b.c", profile));
    EXPECT_TRUE(fs::is_regular_file(dir / "assets/skills/wuxia_skill_1.vfx.json"));
    EXPECT_TRUE(fs::is_regular_file(dir / "assets/skills/a/b.c.vfx.json"));

    combat::SkillVfxProfile read;
    ASSERT_TRUE(overlaySkillVfxFromFile(locations, "a.b.c", read));
    EXPECT_EQ(read, profile);
}

TEST_F(ProfileFilesTest, SecondSaveReplacesTheFirstCompletely)
{
    CharacterAnimationProfile player = buildDefaultPlayerAnimationProfile();
    // The first save writes a 400-character clip. The later, shorter saves must not leave any tail
    // of that longer file behind.
    player.states[0].clip = std::string(400, 'x');
    ASSERT_TRUE(saveCharacterAnimationProfile(locations, player));
    player.states[0].clip = "idle";
    ASSERT_TRUE(saveCharacterAnimationProfile(locations, player));
    ASSERT_TRUE(saveCharacterAnimationProfile(locations, player));
    EXPECT_EQ(readFile(dir / "assets/characters/player_default/animation_profile.json"),
              serializeCharacterAnimationProfile(player) + "\n");
}

TEST_F(ProfileFilesTest, FailedSaveReportsFalseAndKeepsThePreviousFile)
{
    vendrel::test::LogCapture log;
    // The target path is a folder: nothing can be written there.
    fs::create_directories(dir / "assets/skills/blocked.vfx.json");
    EXPECT_FALSE(saveSkillVfxProfile(locations, "blocked", combat::SkillVfxProfile{}));
    EXPECT_TRUE(fs::is_directory(dir / "assets/skills/blocked.vfx.json"));

    // "assets" is a file, so the weapons folder cannot be created.
    ProfileFileLocations fileRoot{(dir / "plain").string()};
    writeFile("plain/assets", "not a folder");
    EXPECT_FALSE(saveWeaponProfile(fileRoot, buildDefaultBowProfile()));
    EXPECT_EQ(readFile(dir / "plain/assets"), "not a folder");

    // A full disk: the saved profile stays whole and no temporary file is left.
    const WeaponProfile bow = buildDefaultBowProfile();
    ASSERT_TRUE(saveWeaponProfile(locations, bow));
    WeaponProfile changed = bow;
    changed.projectile.speed = 99.0f;
    {
        // While disk is in scope, writes are limited to 64 bytes. ASSERT on active makes sure the
        // limit really took effect before the failure is checked.
        vendrel::test::FileSizeLimit disk(64);
        ASSERT_TRUE(disk.active);
        EXPECT_FALSE(saveWeaponProfile(locations, changed));
    }
    // After the failed save, the earlier file is still whole, only one entry is in the folder, and
    // nothing has been logged.
    EXPECT_EQ(readFile(dir / "assets/weapons/bow_default.json"), serializeWeaponProfile(bow) + "\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "assets/weapons"), fs::directory_iterator()), 1);
    EXPECT_EQ(log.all(), "") << "a failed save is reported by its result alone";
}

TEST_F(ProfileFilesTest, RefusedIdsNeitherReadNorWrite)
{
    vendrel::test::LogCapture log;
    WeaponProfile bow = buildDefaultBowProfile();
    // "../escaped" is refused for both saving and reading, and no file appears one level above the
    // weapons folder.
    bow.weaponId = "../escaped";
    EXPECT_FALSE(saveWeaponProfile(locations, bow));
    EXPECT_FALSE(overlayWeaponFromFile(locations, bow));
    EXPECT_FALSE(fs::exists(dir / "assets/escaped.json"));
    EXPECT_EQ(log.all(), "");
}

TEST_F(ProfileFilesTest, OversizedFileIsNotRead)
{
    // The file is padded with 5 MiB of id text. Reading it is refused, the profile keeps its
    // built-in values, and nothing is logged.
    writeFile("assets/weapons/bow_default.json", "{\"weaponId\": \"" + std::string(5u << 20, 'w') + "\"}");
    vendrel::test::LogCapture log;
    WeaponProfile bow = buildDefaultBowProfile();
    EXPECT_FALSE(overlayWeaponFromFile(locations, bow));
    EXPECT_EQ(bow, buildDefaultBowProfile());
    EXPECT_EQ(log.all(), "");
}
