#include "game/world/TownAssetDownloads.h"

#include "engine/platform/DeferredAssetDownload.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string_view>
#include <utility>

namespace vendrel::quoravel {

namespace {

constexpr const char* kMekongTownDir = "assets/models/mekong_town";
constexpr const char* kWhiteStoneTownDir = "assets/models/white_stone_town";
constexpr const char* kStormTownDir = "assets/models/storm_town";
constexpr const char* kGoldenSandVillageDir = "assets/models/golden_sand_village";
constexpr const char* kMistVillageDir = "assets/models/mist_village";
constexpr const char* kGoldenContinentDir = "assets/models/golden_continent";

// Manifest lines become file paths, so a line must stay inside the working directory: one holding
// a NUL byte, an absolute path or a ".." component is refused. Both slash kinds separate components:
// the manifest is written on Windows too.
bool refused(std::string_view line)
{
    if (line.find('\0') != std::string_view::npos) {
        return true;
    }
    const bool driveLetter = line.size() >= 2 && std::isalpha(static_cast<unsigned char>(line[0])) && line[1] == ':';
    if (line.front() == '/' || line.front() == '\\' || driveLetter) {
        return true;
    }
    size_t start = 0;
    while (start <= line.size()) {
        size_t end = line.find_first_of("/\\", start);
        if (end == std::string_view::npos) {
            end = line.size();
        }
        if (line.substr(start, end - start) == "..") {
            return true;
        }
        start = end + 1;
    }
    return false;
}

bool belongsToDir(const std::string& line, const std::string& dir)
{
    return line.size() > dir.size() && line.compare(0, dir.size(), dir) == 0 && line[dir.size()] == '/';
}

// The table behind deferredModelDirsForTown, read in place by the per-frame status checks.
const std::vector<std::string>& deferredModelDirsTable(shared::TownId town)
{
    static const std::vector<std::string> kByTown[] = {
        {kMekongTownDir},                          // CoconutGroveTown
        {kWhiteStoneTownDir},                      // WhiteStoneTown
        {kStormTownDir, kGoldenSandVillageDir},    // StormTown
        {kGoldenSandVillageDir, kMekongTownDir},   // GoldenSandTown
        {kMistVillageDir, kMekongTownDir},         // MistTown
        {},                                        // BlueDragonContinent
        {kGoldenContinentDir},                     // GoldenContinent
        {},                                        // PineForest
    };
    static const std::vector<std::string> kNone;
    const auto index = static_cast<size_t>(town);
    return index < std::size(kByTown) ? kByTown[index] : kNone;
}

} // namespace

std::vector<std::string> deferredModelDirsForTown(shared::TownId town)
{
    return deferredModelDirsTable(town);
}

TownAssetDownloads::TownAssetDownloads()
    : TownAssetDownloads(kDeferredTownAssetManifestPath, platform::downloadDeferredAssetIntoFileSystem)
{
}

TownAssetDownloads::TownAssetDownloads(std::string manifestPath, DeferredAssetDownloader downloader)
    : manifestPath(std::move(manifestPath)), downloader(std::move(downloader))
{
}

const std::vector<std::string>& TownAssetDownloads::allDeferredDirs()
{
    static const std::vector<std::string> kDirs = [] {
        std::vector<std::string> dirs;
        using shared::TownId;
        for (TownId town : {TownId::CoconutGroveTown, TownId::MistTown, TownId::GoldenSandTown, TownId::StormTown,
                            TownId::WhiteStoneTown, TownId::GoldenContinent}) {
            for (const std::string& dir : deferredModelDirsTable(town)) {
                if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) {
                    dirs.push_back(dir);
                }
            }
        }
        return dirs;
    }();
    return kDirs;
}

void TownAssetDownloads::loadManifestOnce()
{
    if (manifestLoaded) {
        return;
    }
    // Set before opening, so a missing manifest is never looked for again.
    manifestLoaded = true;

    std::ifstream file(manifestPath, std::ios::binary);
    if (!file) {
        return;
    }
    const std::vector<std::string>& dirs = allDeferredDirs();
    std::string line;
    while (std::getline(file, line)) {
        // The manifest may carry Windows line ends; a text-mode read there never sees the '\r'.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        if (refused(line)) {
            continue;
        }
        for (const std::string& dir : dirs) {
            if (belongsToDir(line, dir)) {
                entries[dir].files.push_back(line);
            }
        }
    }
}

TownDownloadStatus TownAssetDownloads::status(shared::TownId town)
{
    loadManifestOnce();
    TownDownloadStatus result = TownDownloadStatus::Ready;
    for (const std::string& dir : deferredModelDirsTable(town)) {
        const auto found = entries.find(dir);
        if (found == entries.end()) {
            continue;
        }
        if (found->second.state == TownDirDownloadState::Failed) {
            return TownDownloadStatus::Failed;
        }
        if (found->second.state != TownDirDownloadState::Done) {
            result = TownDownloadStatus::Downloading;
        }
    }
    return result;
}

void TownAssetDownloads::request(shared::TownId town)
{
    loadManifestOnce();
    for (const std::string& dir : deferredModelDirsTable(town)) {
        const auto found = entries.find(dir);
        if (found == entries.end()) {
            continue;
        }
        const TownDirDownloadState state = found->second.state;
        if (state == TownDirDownloadState::Idle || state == TownDirDownloadState::Failed) {
            requestDir(dir);
        }
    }
}

void TownAssetDownloads::requestDir(const std::string& dir)
{
    TownDirDownload& entry = entries[dir];
    entry.anyFailed = false;
    entry.state = TownDirDownloadState::Downloading;
    // Counted before the first download starts, so answers given inside the call and answers given
    // later end in the same state.
    entry.pending = entry.files.size();
    if (entry.files.empty()) {
        entry.state = TownDirDownloadState::Done;
        return;
    }
    if (!downloader) {
        entry.anyFailed = true;
        entry.pending = 0;
        entry.state = TownDirDownloadState::Failed;
        return;
    }
    // The file list is fixed once the manifest is read, so answers arriving inside the call leave it intact.
    for (const std::string& path : entry.files) {
        downloader(path, [this, dir](bool ok) { onFileAnswered(dir, ok); });
    }
}

void TownAssetDownloads::onFileAnswered(const std::string& dir, bool ok)
{
    const auto found = entries.find(dir);
    if (found == entries.end() || found->second.pending == 0) {
        // A second answer for one file would otherwise wrap the counter and never settle.
        return;
    }
    TownDirDownload& entry = found->second;
    if (!ok) {
        entry.anyFailed = true;
    }
    --entry.pending;
    if (entry.pending == 0) {
        entry.state = entry.anyFailed ? TownDirDownloadState::Failed : TownDirDownloadState::Done;
    }
}

} // namespace vendrel::quoravel
