/*
 * Defines the two playlists the music loader walks: one menu track and one gameplay track.
 */
#include "game/music/BackgroundMusicTracks.h"

namespace vendrel::quoravel {

const std::vector<audio::TrackInfo> kBackgroundMusicTracks = {
    {"assets/music/khactenlenda.mp3", "Khắc Tên Lên Đá", "", ""},
};

const std::vector<audio::TrackInfo> kGameplayBackgroundMusicTracks = {
    {"assets/music/Drifting_Past_the_Reeds.mp3", "Drifting Past the Reeds", "", ""},
};

} // namespace vendrel::quoravel
