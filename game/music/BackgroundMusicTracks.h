/*
 * Declares the menu and gameplay track lists, whose contents are defined in the matching source
 * file.
 */
#pragma once

#include "engine/audio/MusicPlayer.h"

#include <vector>

namespace vendrel::quoravel {

extern const std::vector<audio::TrackInfo> kBackgroundMusicTracks;
extern const std::vector<audio::TrackInfo> kGameplayBackgroundMusicTracks;

} // namespace vendrel::quoravel
