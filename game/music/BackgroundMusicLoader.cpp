/*
 * Downloads the menu and gameplay music one file at a time through the deferred asset download,
 * and starts a playlist on the player only once its files are through and the game has asked for
 * it. Requests record the wanted playlist and download completions mark playlists ready. Both then
 * call applyWantedPlaylist, which hands a playlist over once per change of the wanted one.
 */
#include "game/music/BackgroundMusicLoader.h"

#include "engine/core/Logger.h"
#include "engine/platform/DeferredAssetDownload.h"
#include "game/music/BackgroundMusicTracks.h"

#include <string>
#include <utility>

namespace vendrel::quoravel::music {

using core::Logger;
using core::LogLevel;

void BackgroundMusicLoader::downloadPlaylistFrom(const std::vector<audio::TrackInfo>& tracks, uint64_t startIndex,
                                                 std::function<void()> done)
{
    // Checked first because the chain would otherwise end by calling an empty function.
    if (!done) {
        Logger::log(LogLevel::Error, "BackgroundMusicLoader: playlist download has no completion callback");
        return;
    }
    // An empty list, or a start at or past the end, finishes at once without any download.
    if (startIndex >= tracks.size()) {
        done();
        return;
    }
    // A missing file is the music player's to report when it tries to open it; the walk goes on.
    platform::downloadDeferredAssetIntoFileSystem(
        tracks[startIndex].path, [&tracks, startIndex, done = std::move(done)](bool) mutable {
            if (startIndex + 1 < tracks.size()) {
                downloadPlaylistFrom(tracks, startIndex + 1, std::move(done));
            } else {
                done();
            }
        });
}

void BackgroundMusicLoader::beginDownloadingThemes()
{
    // Menu first, then gameplay: a gameplay request made at start-up waits until both walks have
    // finished.
    downloadPlaylistFrom(kBackgroundMusicTracks, 0, [this] {
        playlistReady[kMenuPlaylist] = true;
        applyWantedPlaylist();
        downloadPlaylistFrom(kGameplayBackgroundMusicTracks, 0, [this] {
            playlistReady[kGameplayPlaylist] = true;
            applyWantedPlaylist();
        });
    });
}

void BackgroundMusicLoader::requestPlaylist(uint32_t playlist, float gameplayFadeInSeconds)
{
    if (playlist >= playlistReady.size()) {
        Logger::log(LogLevel::Error, "BackgroundMusicLoader: unknown playlist " + std::to_string(playlist));
        return;
    }
    wantedPlaylist = playlist;
    if (playlist == kGameplayPlaylist) {
        // A menu request leaves the stored fade-in as it was.
        fadeInSeconds = gameplayFadeInSeconds;
    }
    applyWantedPlaylist();
}

void BackgroundMusicLoader::applyWantedPlaylist()
{
    // Nothing asked for, not yet downloaded, or already handed over: asking for gameplay twice
    // applies it only once.
    if (!wantedPlaylist || !playlistReady[*wantedPlaylist] || appliedPlaylist == wantedPlaylist) {
        return;
    }
    const uint32_t playlist = *wantedPlaylist;
    // Recorded before the player is called: a start that fails is not retried by a later application.
    appliedPlaylist = playlist;
    if (player == nullptr) {
        return;
    }
    if (playlist == kGameplayPlaylist) {
        // Gameplay switches the running player to the new list and fades in from silence; the menu
        // list goes through init instead.
        if (player->switchToPlaylist(kGameplayBackgroundMusicTracks)) {
            player->fadeInFromSilence(fadeInSeconds);
            player->play();
        }
    } else if (player->init(kBackgroundMusicTracks)) {
        player->play();
    }
}

} // namespace vendrel::quoravel::music
