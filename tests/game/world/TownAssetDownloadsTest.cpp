/*
 * Tests TownAssetDownloads, which reads a manifest of deferred model files, groups its lines under
 * the deferred directories that towns need, and asks an injected downloader for each file. It also
 * tests the TownLifecycleCoordinator login gate built on top of it. ScratchDirectory gives each
 * test real manifest files on disk. ScriptedDownloader answers either at once or holds its
 * callbacks until answerAll, which lets tests observe the in-between states. Tests read public
 * state directly: manifestLoaded, and per directory an entry with files, state, pending and
 * anyFailed. Directory states move from Idle through Downloading to Done or Failed, and a later
 * request retries only Failed directories.
 */
#include "game/world/TownAssetDownloads.h"
#include "game/world/TownLifecycleCoordinator.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include <unistd.h>

namespace vendrel::quoravel {
namespace {

using shared::TownId;

// None of these has a trailing slash. The manifest cases show that a line only belongs to a
// directory when a slash follows its name.
const std::string kMekong = "assets/models/mekong_town";
const std::string kMist = "assets/models/mist_village";
const std::string kGoldenSand = "assets/models/golden_sand_village";
const std::string kStorm = "assets/models/storm_town";
const std::string kWhiteStone = "assets/models/white_stone_town";
const std::string kGoldenContinent = "assets/models/golden_continent";

// Used to request, or ask the status of, every named town in one loop.
constexpr TownId kAllTowns[] = {TownId::CoconutGroveTown, TownId::WhiteStoneTown, TownId::StormTown,
                                TownId::GoldenSandTown,   TownId::MistTown,       TownId::BlueDragonContinent,
                                TownId::GoldenContinent,  TownId::PineForest};

// A fresh temporary directory, removed with everything in it.
class ScratchDirectory {
public:
    ScratchDirectory()
    {
        // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, NUL-terminated
        // copy of the pattern. If it fails, root stays empty.
        std::string pattern = (std::filesystem::temp_directory_path() / "quoravel-towns-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr) {
            root = buffer.data();
        }
    }
    ~ScratchDirectory()
    {
        // The error_code overload keeps remove_all from throwing out of a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // Creates missing parent directories and writes in binary mode, so "\r\n" reaches the file
    // unchanged. An existing file is truncated and replaced, and the full path is returned.
    std::string write(const std::string& relative, const std::string& bytes) const
    {
        const std::filesystem::path target = root / relative;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << bytes;
        return target.string();
    }
    // Only builds the path, creating nothing. Tests use it for a manifest that does not exist.
    std::string path(const std::string& relative) const { return (root / relative).string(); }

    std::filesystem::path root;
};

// Answers downloads from a script: a path listed in `missing` answers false, any other true. With
// `deferAnswers` the answers wait in `queued` until `answerAll`, as a real download would.
struct ScriptedDownloader {
    // Every requested path, in call order, including those answered false.
    std::vector<std::string> requested;
    std::vector<std::string> missing;
    bool deferAnswers = false;
    // Each held callback is paired with the answer already chosen when its path was requested.
    // Changing `missing` later therefore does not change queued answers.
    std::vector<std::pair<std::function<void(bool)>, bool>> queued;

    DeferredAssetDownloader bind()
    {
        // The lambda captures this, so the script must outlive every TownAssetDownloads bound to
        // it. The fixture's member script outlives the locals of each test body.
        return [this](const std::string& path, std::function<void(bool)> done) {
            requested.push_back(path);
            const bool ok = std::find(missing.begin(), missing.end(), path) == missing.end();
            if (deferAnswers) {
                queued.emplace_back(std::move(done), ok);
            } else {
                done(ok);
            }
        };
    }
    void answerAll()
    {
        // Moving the queue out first means a callback that triggers new downloads adds to a fresh
        // queue, not to the vector being iterated. The clear makes that fresh queue start empty.
        auto answers = std::move(queued);
        queued.clear();
        for (auto& [done, ok] : answers) {
            done(ok);
        }
    }
};

class TownAssetDownloadsTest : public ::testing::Test {
protected:
    // Every call rewrites the same file. In looping tests, each case therefore replaces the
    // previous manifest.
    std::string manifestWith(const std::string& text) { return scratch.write("deferred_town_assets.txt", text); }

    ScratchDirectory scratch;
    ScriptedDownloader script;
};

std::vector<std::string> filesOf(const TownAssetDownloads& downloads, const std::string& dir)
{
    const auto found = downloads.entries.find(dir);
    // A directory without an entry reads as an empty list, so "no entry" and "no files" compare
    // alike.
    return found == downloads.entries.end() ? std::vector<std::string>{} : found->second.files;
}

TEST(DeferredModelDirs, EachTownNeedsItsDirectoriesInOrder)
{
    // Each caller gets a list of its own, not a view of the table.
    static_assert(std::is_same_v<decltype(deferredModelDirsForTown(TownId::MistTown)), std::vector<std::string>>);
    // Values past the named towns, such as 8 and 255, need no directories.
    const std::map<TownId, std::vector<std::string>> expected = {
        {TownId::CoconutGroveTown, {kMekong}},
        {TownId::WhiteStoneTown, {kWhiteStone}},
        {TownId::StormTown, {kStorm, kGoldenSand}},
        {TownId::GoldenSandTown, {kGoldenSand, kMekong}},
        {TownId::MistTown, {kMist, kMekong}},
        {TownId::BlueDragonContinent, {}},
        {TownId::GoldenContinent, {kGoldenContinent}},
        {TownId::PineForest, {}},
        {static_cast<TownId>(8), {}},
        {static_cast<TownId>(255), {}},
    };
    for (const auto& [town, dirs] : expected) {
        EXPECT_EQ(deferredModelDirsForTown(town), dirs) << "town " << static_cast<int>(town);
    }
    // mekong_town appears once, although three towns need it.
    EXPECT_EQ(TownAssetDownloads::allDeferredDirs(),
              (std::vector<std::string>{kMekong, kMist, kGoldenSand, kStorm, kWhiteStone, kGoldenContinent}));
}

TEST_F(TownAssetDownloadsTest, ManifestLinesGroupByDirectory)
{
    struct Case {
        const char* name;
        std::string manifest;
        std::map<std::string, std::vector<std::string>> files; // directories with lines; all others have none
    };
    // Taken together, these cases show that lines are kept verbatim. There is no trimming and no
    // comment syntax, while blank lines are skipped and a trailing '\r' is dropped. Duplicates are
    // kept, and a directory match needs the slash after its name.
    const Case cases[] = {
        {"plain lines in manifest order",
         "assets/models/mekong_town/b.glb\nassets/models/storm_town/pier.glb\nassets/models/mekong_town/a.glb\n",
         {{kMekong, {"assets/models/mekong_town/b.glb", "assets/models/mekong_town/a.glb"}},
          {kStorm, {"assets/models/storm_town/pier.glb"}}}},
        {"blank lines and a missing last line feed",
         "\n\nassets/models/mist_village/hut.glb\n\n\nassets/models/mist_village/gate.glb",
         {{kMist, {"assets/models/mist_village/hut.glb", "assets/models/mist_village/gate.glb"}}}},
        {"windows line ends",
         "assets/models/golden_continent/rail.glb\r\n\r\nassets/models/golden_continent/fort.glb\r\n",
         {{kGoldenContinent, {"assets/models/golden_continent/rail.glb", "assets/models/golden_continent/fort.glb"}}}},
        {"a repeated line is kept twice",
         "assets/models/white_stone_town/arch.glb\nassets/models/white_stone_town/arch.glb\n",
         {{kWhiteStone, {"assets/models/white_stone_town/arch.glb", "assets/models/white_stone_town/arch.glb"}}}},
        {"a letter after the directory name matches nothing",
         "assets/models/mekong_townhall/a.glb\nassets/models/mekong_town\n", {}},
        {"no trimming and no comments",
         " assets/models/mekong_town/a.glb\n# assets/models/mekong_town/b.glb\nassets/models/mekong_town/c.glb \n",
         {{kMekong, {"assets/models/mekong_town/c.glb "}}}},
        {"the directory with its slash alone belongs to it", "assets/models/storm_town/\n",
         {{kStorm, {"assets/models/storm_town/"}}}},
        {"lines of other folders are ignored", "assets/textures/sky.jpg\nassets/models/pine_forest/pine.glb\n", {}},
        {"dots inside a name are not a parent step", "assets/models/mist_village/roof..v2.glb\n",
         {{kMist, {"assets/models/mist_village/roof..v2.glb"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new downloads object over the rewritten manifest, but all cases share
        // the one script.
        TownAssetDownloads downloads(manifestWith(c.manifest), script.bind());
        downloads.loadManifestOnce();
        EXPECT_TRUE(downloads.manifestLoaded);
        // Directories with no lines get no entry at all.
        EXPECT_EQ(downloads.entries.size(), c.files.size());
        for (const std::string& dir : TownAssetDownloads::allDeferredDirs()) {
            const auto want = c.files.find(dir);
            EXPECT_EQ(filesOf(downloads, dir), want == c.files.end() ? std::vector<std::string>{} : want->second)
                << dir;
        }
        for (const auto& [dir, entry] : downloads.entries) {
            EXPECT_EQ(entry.state, TownDirDownloadState::Idle) << dir;
        }
    }
    EXPECT_TRUE(script.requested.empty());
}

TEST_F(TownAssetDownloadsTest, HostileManifestLinesAreRefusedSilently)
{
    // Cases include parent steps, backslash paths, absolute paths, UNC paths, drive letters and an
    // embedded NUL.
    const std::string hostile[] = {
        "assets/models/mekong_town/../../../etc/passwd",
        "assets/models/mekong_town/..",
        "assets/models/mekong_town/a/../../../b.glb",
        "assets/models/mekong_town/..\\..\\..\\windows\\win.ini",
        "/assets/models/mekong_town/a.glb",
        "/etc/passwd",
        "\\\\server\\share\\assets/models/mekong_town/a.glb",
        "C:\\assets/models/mekong_town/a.glb",
        std::string("assets/models/mekong_town/a.glb") + std::string(1, '\0') + ".glb",
    };
    for (const std::string& line : hostile) {
        SCOPED_TRACE(line);
        test::LogCapture log;
        // The valid line after each refused one shows that parsing goes on past a refusal.
        TownAssetDownloads downloads(manifestWith(line + "\nassets/models/mekong_town/ok.glb\n"), script.bind());
        downloads.request(TownId::CoconutGroveTown);
        EXPECT_EQ(log.all(), "");
        EXPECT_EQ(filesOf(downloads, kMekong), std::vector<std::string>{"assets/models/mekong_town/ok.glb"});
    }
    // Exactly one ok path per case, nine in all, so no refused line ever reaches the downloader.
    EXPECT_EQ(script.requested, std::vector<std::string>(std::size(hostile), "assets/models/mekong_town/ok.glb"));
}

TEST_F(TownAssetDownloadsTest, MissingManifestMakesEveryTownReadyAndIsReadOnce)
{
    TownAssetDownloads downloads(scratch.path("no_such_manifest.txt"), script.bind());
    for (TownId town : kAllTowns) {
        // status before any request already settles on Ready, and the requests that follow
        // download nothing.
        EXPECT_EQ(downloads.status(town), TownDownloadStatus::Ready) << static_cast<int>(town);
        downloads.request(town);
    }
    EXPECT_TRUE(downloads.manifestLoaded);
    EXPECT_TRUE(downloads.entries.empty());
    EXPECT_TRUE(script.requested.empty());

    // A manifest that appears later is never read.
    scratch.write("no_such_manifest.txt", "assets/models/mekong_town/a.glb\n");
    EXPECT_EQ(downloads.status(TownId::CoconutGroveTown), TownDownloadStatus::Ready);
    EXPECT_TRUE(downloads.entries.empty());
}

// storm_town and golden_sand_village get two files each, and mekong_town gets one.
// white_stone_town, mist_village and golden_continent get none.
constexpr const char* kStormAndSandManifest = "assets/models/storm_town/pier.glb\n"
                                              "assets/models/storm_town/lighthouse.glb\n"
                                              "assets/models/golden_sand_village/hut.glb\n"
                                              "assets/models/golden_sand_village/well.glb\n"
                                              "assets/models/mekong_town/house.glb\n";

TEST_F(TownAssetDownloadsTest, RequestedTownTurnsReadyWhenEveryFileAnswersTrue)
{
    TownAssetDownloads downloads(manifestWith(kStormAndSandManifest), script.bind());
    // Before any request, a town whose directories have lines reports Downloading, not Ready.
    EXPECT_EQ(downloads.status(TownId::StormTown), TownDownloadStatus::Downloading);

    downloads.request(TownId::StormTown);
    // Files are requested in the town's directory order, storm_town then golden_sand_village, and
    // in manifest order within each directory. Immediate answers settle both directories inside
    // request.
    EXPECT_EQ(script.requested, (std::vector<std::string>{"assets/models/storm_town/pier.glb",
                                                          "assets/models/storm_town/lighthouse.glb",
                                                          "assets/models/golden_sand_village/hut.glb",
                                                          "assets/models/golden_sand_village/well.glb"}));
    EXPECT_EQ(downloads.status(TownId::StormTown), TownDownloadStatus::Ready);
    EXPECT_EQ(downloads.entries.at(kStorm).state, TownDirDownloadState::Done);
    EXPECT_EQ(downloads.entries.at(kStorm).pending, 0u);
    // GoldenSand shares golden_sand_village (done) but also needs mekong_town, never requested.
    EXPECT_EQ(downloads.status(TownId::GoldenSandTown), TownDownloadStatus::Downloading);
    EXPECT_EQ(downloads.entries.at(kMekong).state, TownDirDownloadState::Idle);

    // Done is final: a second request starts nothing.
    downloads.request(TownId::StormTown);
    EXPECT_EQ(script.requested.size(), 4u);
}

TEST_F(TownAssetDownloadsTest, OneMissingFileFailsItsDirectoryForEveryTownThatNeedsIt)
{
    script.missing = {"assets/models/golden_sand_village/well.glb"};
    TownAssetDownloads downloads(manifestWith(kStormAndSandManifest), script.bind());
    downloads.request(TownId::StormTown);

    EXPECT_EQ(downloads.entries.at(kStorm).state, TownDirDownloadState::Done);
    EXPECT_EQ(downloads.entries.at(kGoldenSand).state, TownDirDownloadState::Failed);
    EXPECT_EQ(downloads.status(TownId::StormTown), TownDownloadStatus::Failed);
    EXPECT_EQ(downloads.status(TownId::GoldenSandTown), TownDownloadStatus::Failed);
    // CoconutGroveTown needs only mekong_town, which was never requested, so the failure elsewhere
    // leaves it Downloading.
    EXPECT_EQ(downloads.status(TownId::CoconutGroveTown), TownDownloadStatus::Downloading);

    // A new request starts every file of the failed directory again, the good one included, and
    // leaves the done directory alone.
    script.requested.clear();
    script.missing.clear();
    downloads.request(TownId::StormTown);
    EXPECT_EQ(script.requested, (std::vector<std::string>{"assets/models/golden_sand_village/hut.glb",
                                                          "assets/models/golden_sand_village/well.glb"}));
    EXPECT_EQ(downloads.entries.at(kGoldenSand).state, TownDirDownloadState::Done);
    // A successful retry clears the failure mark.
    EXPECT_FALSE(downloads.entries.at(kGoldenSand).anyFailed);
    EXPECT_EQ(downloads.status(TownId::StormTown), TownDownloadStatus::Ready);
}

TEST_F(TownAssetDownloadsTest, LateAnswersSettleTheSameWayAndARequestWhileDownloadingStartsNothing)
{
    script.deferAnswers = true;
    script.missing = {"assets/models/storm_town/pier.glb"};
    TownAssetDownloads downloads(manifestWith(kStormAndSandManifest), script.bind());
    downloads.request(TownId::StormTown);
    EXPECT_EQ(downloads.entries.at(kStorm).state, TownDirDownloadState::Downloading);
    // Both storm_town callbacks are still outstanding.
    EXPECT_EQ(downloads.entries.at(kStorm).pending, 2u);
    EXPECT_EQ(downloads.status(TownId::StormTown), TownDownloadStatus::Downloading);

    downloads.request(TownId::StormTown);
    downloads.request(TownId::GoldenSandTown); // only mekong_town is new
    // That is four files from the first request plus mekong's one. Directories already Downloading
    // add nothing.
    EXPECT_EQ(script.requested.size(), 5u);
    EXPECT_EQ(script.requested.back(), "assets/models/mekong_town/house.glb");

    script.answerAll();
    EXPECT_EQ(downloads.entries.at(kStorm).state, TownDirDownloadState::Failed);
    EXPECT_EQ(downloads.entries.at(kGoldenSand).state, TownDirDownloadState::Done);
    EXPECT_EQ(downloads.status(TownId::StormTown), TownDownloadStatus::Failed);
    // GoldenSandTown is Ready because both golden_sand_village and mekong_town answered true.
    EXPECT_EQ(downloads.status(TownId::GoldenSandTown), TownDownloadStatus::Ready);
}

TEST_F(TownAssetDownloadsTest, AnAnswerBeyondTheRequestedFilesIsIgnored)
{
    script.deferAnswers = true;
    TownAssetDownloads downloads(manifestWith("assets/models/golden_continent/fort.glb\n"), script.bind());
    downloads.request(TownId::GoldenContinent);
    ASSERT_EQ(script.queued.size(), 1u);
    // Copied before answerAll moves the queue away, so that the same callback can be called a
    // second time below.
    std::function<void(bool)> done = script.queued.front().first;
    script.answerAll();
    EXPECT_EQ(downloads.entries.at(kGoldenContinent).state, TownDirDownloadState::Done);

    test::LogCapture log;
    done(false);
    EXPECT_EQ(log.all(), "");
    EXPECT_EQ(downloads.entries.at(kGoldenContinent).state, TownDirDownloadState::Done);
    // The stray false answer neither fails the Done directory nor drives pending below zero.
    EXPECT_EQ(downloads.entries.at(kGoldenContinent).pending, 0u);
}

TEST_F(TownAssetDownloadsTest, WithoutADownloaderEveryRequestedDirectoryFailsSilently)
{
    test::LogCapture log;
    // An empty downloader function: each requested directory ends Failed with nothing outstanding.
    TownAssetDownloads downloads(manifestWith(kStormAndSandManifest), DeferredAssetDownloader{});
    downloads.request(TownId::StormTown);
    EXPECT_EQ(downloads.entries.at(kStorm).state, TownDirDownloadState::Failed);
    EXPECT_EQ(downloads.entries.at(kStorm).pending, 0u);
    EXPECT_EQ(downloads.status(TownId::StormTown), TownDownloadStatus::Failed);
    EXPECT_EQ(log.all(), "");
}

TEST_F(TownAssetDownloadsTest, TownsWithoutDeferredDirectoriesAreAlwaysReady)
{
    script.missing = {"assets/models/mekong_town/house.glb"};
    TownAssetDownloads downloads(manifestWith(kStormAndSandManifest), script.bind());
    for (TownId town : kAllTowns) {
        downloads.request(town);
    }
    for (TownId town : {TownId::BlueDragonContinent, TownId::PineForest, static_cast<TownId>(200)}) {
        EXPECT_EQ(downloads.status(town), TownDownloadStatus::Ready) << static_cast<int>(town);
    }
    // Towns whose directories have no manifest lines are ready at once.
    EXPECT_EQ(downloads.status(TownId::WhiteStoneTown), TownDownloadStatus::Ready);
    // MistTown fails because it also needs mekong_town, whose only file is missing. Its own
    // mist_village has no lines.
    EXPECT_EQ(downloads.status(TownId::MistTown), TownDownloadStatus::Failed);
}

TEST(TownAssetDownloadsPlatform, DesktopDownloadTestsFilesBesideTheWorkingDirectory)
{
    ScratchDirectory scratch;
    // The default constructor reads assets/deferred_town_assets.txt relative to the working
    // directory. A file counts as downloaded when it exists there. arch.glb is written but hut.glb
    // is not, so white stone turns Ready and mist turns Failed.
    scratch.write("assets/deferred_town_assets.txt",
                  "assets/models/white_stone_town/arch.glb\nassets/models/mist_village/hut.glb\n");
    scratch.write("assets/models/white_stone_town/arch.glb", "glTF");
    const std::filesystem::path previous = std::filesystem::current_path();
    // The checks below use EXPECT, not ASSERT, so the working directory is always restored
    // afterwards. The inner scope ends the downloads object before that restore.
    std::filesystem::current_path(scratch.root);
    {
        TownAssetDownloads downloads;
        downloads.request(TownId::WhiteStoneTown);
        downloads.request(TownId::MistTown);
        EXPECT_EQ(downloads.status(TownId::WhiteStoneTown), TownDownloadStatus::Ready);
        EXPECT_EQ(downloads.status(TownId::MistTown), TownDownloadStatus::Failed);
    }
    std::filesystem::current_path(previous);
}

// The login gate polled once per frame, as the pre-game phase does while the login connects.
TEST_F(TownAssetDownloadsTest, LoginTownSettlesOnlyOnceItsDownloadsHaveAnswered)
{
    script.deferAnswers = true;
    TownLifecycleCoordinator coordinator(manifestWith(kStormAndSandManifest), script.bind());
    // Nothing is requested before the first poll.
    EXPECT_FALSE(coordinator.loginRequestIssued);

    for (int frame = 0; frame < 3; ++frame) {
        // While answers are outstanding, each poll returns nullopt.
        EXPECT_EQ(coordinator.loginTownOnceAssetsSettled(TownId::GoldenSandTown), std::nullopt) << frame;
    }
    EXPECT_TRUE(coordinator.loginRequestIssued);
    // Two golden_sand_village files plus one mekong_town file make three.
    EXPECT_EQ(script.requested.size(), 3u); // requested on the first frame only

    script.answerAll();
    EXPECT_EQ(coordinator.loginTownOnceAssetsSettled(TownId::GoldenSandTown), TownId::GoldenSandTown);
    // Once settled, a poll keeps returning the town and starts no new downloads.
    EXPECT_EQ(coordinator.loginTownOnceAssetsSettled(TownId::GoldenSandTown), TownId::GoldenSandTown);
    EXPECT_EQ(script.requested.size(), 3u);
}

TEST_F(TownAssetDownloadsTest, LoginTownFallsBackToBlueDragonWhenADownloadFails)
{
    script.deferAnswers = true;
    script.missing = {"assets/models/mekong_town/house.glb"};
    TownLifecycleCoordinator coordinator(manifestWith(kStormAndSandManifest), script.bind());
    EXPECT_EQ(coordinator.loginTownOnceAssetsSettled(TownId::CoconutGroveTown), std::nullopt);
    script.answerAll();
    // A failed download makes the gate answer BlueDragonContinent instead of the town asked for.
    EXPECT_EQ(coordinator.loginTownOnceAssetsSettled(TownId::CoconutGroveTown), TownId::BlueDragonContinent);
}

TEST_F(TownAssetDownloadsTest, LoginTownWithoutDeferredDirectoriesSettlesAtOnce)
{
    struct Case {
        TownId town;
        std::optional<TownId> settled;
    };
    // An out-of-range value such as 9 is handed back unchanged, like the named towns with nothing
    // to fetch.
    const Case cases[] = {
        {TownId::BlueDragonContinent, TownId::BlueDragonContinent},
        {TownId::PineForest, TownId::PineForest},
        {static_cast<TownId>(9), static_cast<TownId>(9)},
        {TownId::WhiteStoneTown, TownId::WhiteStoneTown}, // its directory has no manifest lines
    };
    for (const Case& c : cases) {
        script.deferAnswers = true;
        TownLifecycleCoordinator coordinator(manifestWith(kStormAndSandManifest), script.bind());
        EXPECT_EQ(coordinator.loginTownOnceAssetsSettled(c.town), c.settled) << static_cast<int>(c.town);
    }
    // Towns with nothing to fetch settle on the first poll, even with deferAnswers on, and never
    // reach the downloader.
    EXPECT_TRUE(script.requested.empty());

    // Without any manifest the login town settles on the first frame.
    TownLifecycleCoordinator coordinator(scratch.path("absent.txt"), script.bind());
    // With no manifest, every town is Ready, so even MistTown settles at once.
    EXPECT_EQ(coordinator.loginTownOnceAssetsSettled(TownId::MistTown), TownId::MistTown);
}

} // namespace
} // namespace vendrel::quoravel
