#pragma once

#include "engine/audio/MusicPlayer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vendrel::quoravel::music {

// Playlist indices as the loader and its callers name them.
inline constexpr uint32_t kMenuPlaylist = 0;
inline constexpr uint32_t kGameplayPlaylist = 1;

// Points the music player at a playlist only once every file of that playlist went through the
// deferred asset download. Remembers the playlist the game wants and the one last handed to the
// player, and starts the wanted one as soon as it is ready. Game thread only; a download that reports
// on another thread must bring its completion back to the game thread first.
struct BackgroundMusicLoader {
    // Not owned; must outlive the loader. Null makes every application a no-op.
    explicit BackgroundMusicLoader(audio::MusicPlayer* player) : player(player) {}

    // Downloads tracks[startIndex..] one after the other, then runs `done` once. A track that cannot be
    // made available does not stop the walk. `tracks` must live until the walk ends. An empty `done`
    // is logged and nothing is downloaded.
    static void downloadPlaylistFrom(const std::vector<audio::TrackInfo>& tracks, uint64_t startIndex,
                                     std::function<void()> done);

    // Walks the menu playlist, then the gameplay playlist, applying the wanted playlist as each
    // becomes ready.
    void beginDownloadingThemes();

    // Wants `playlist` (0 menu, 1 gameplay; the fade-in is kept for the gameplay playlist only) and
    // applies it when ready. Any other index is logged and ignored.
    void requestPlaylist(uint32_t playlist, float gameplayFadeInSeconds = 0.0f);

    // Hands the wanted playlist to the player once, when it is ready and not applied yet. A failed
    // start still counts as applied, so asking again does not retry.
    void applyWantedPlaylist();

    audio::MusicPlayer* player = nullptr;
    std::array<bool, 2> playlistReady{};
    std::optional<uint32_t> wantedPlaylist;
    std::optional<uint32_t> appliedPlaylist;
    float fadeInSeconds = 0.0f;
};

} // namespace vendrel::quoravel::music
