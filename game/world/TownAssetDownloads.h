#pragma once

// Deferred town assets: the model directories a town's content needs may be missing when the
// program starts. The manifest "assets/deferred_town_assets.txt" lists every deferred file; a town
// may be entered once each of its directories has been made available by the platform.

#include "game/world/TownId.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vendrel::quoravel {

inline constexpr const char* kDeferredTownAssetManifestPath = "assets/deferred_town_assets.txt";

// The deferred model directories a town needs, in order; empty for BlueDragonContinent, PineForest
// and every value above 7.
std::vector<std::string> deferredModelDirsForTown(shared::TownId town);

enum class TownDirDownloadState : uint32_t {
    Idle = 0,        // never requested
    Downloading = 1,
    Done = 2,        // final
    Failed = 3,      // a later request starts every file again
};

enum class TownDownloadStatus : int32_t {
    Ready = 0,
    Downloading = 1,
    Failed = 2,
};

struct TownDirDownload {
    std::vector<std::string> files; // the directory's manifest lines, in manifest order
    TownDirDownloadState state = TownDirDownloadState::Idle;
    uint64_t pending = 0;   // answers still outstanding for the current request
    bool anyFailed = false; // a file of the current request answered false
};

// Makes one deferred file available and calls the completion exactly once with whether it now is;
// the call may come before the downloader returns or later, but always on the game thread.
using DeferredAssetDownloader = std::function<void(const std::string& path, std::function<void(bool)> done)>;

// Which towns' deferred directories are ready, downloading or failed. Game thread only.
// Completions refer back to this object, so it is neither copied nor moved, and it must outlive
// every download it started (the game object owns it for the whole run).
class TownAssetDownloads {
public:
    // The manifest at kDeferredTownAssetManifestPath, answered by the platform's deferred download.
    TownAssetDownloads();
    // Another manifest file and downloader (tests and tools).
    TownAssetDownloads(std::string manifestPath, DeferredAssetDownloader downloader);

    TownAssetDownloads(const TownAssetDownloads&) = delete;
    TownAssetDownloads& operator=(const TownAssetDownloads&) = delete;

    // Reads the manifest on the first call only; a missing or unreadable manifest leaves every
    // directory without files, so every town is Ready. Lines that are absolute paths, hold a ".."
    // component or a NUL byte are refused. Nothing here logs.
    void loadManifestOnce();

    // Failed when any of the town's directories failed, else Downloading when any is not Done,
    // else Ready. A directory without manifest lines counts as Done.
    TownDownloadStatus status(shared::TownId town);

    // Starts the town's directories that are Idle or Failed; Downloading and Done ones are left alone.
    void request(shared::TownId town);

    // The six deferred model directories in manifest-grouping order.
    static const std::vector<std::string>& allDeferredDirs();

    // Entries exist only for directories with at least one manifest line.
    std::unordered_map<std::string, TownDirDownload> entries;
    bool manifestLoaded = false;

private:
    void requestDir(const std::string& dir);
    void onFileAnswered(const std::string& dir, bool ok);

    std::string manifestPath;
    DeferredAssetDownloader downloader;
};

} // namespace vendrel::quoravel
