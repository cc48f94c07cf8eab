#pragma once

#include "game/director/SequenceRecords.h"
#include "game/profiles/JsonFieldIo.h"

#include <optional>
#include <string>

// Readers of a shot object's arrays. Each looks up its own key in the shot object and appends to the
// shot in array order; the ones that can fail return an error text without the shot's name (empty on
// success) and stop at the first failing element.
namespace vendrel::quoravel::director::detail {

using Json = profiles::json_io::OrderedJson;

// Engaged when the member is a JSON number of any kind (clamped to the f32 range).
std::optional<float> readOptionalFloat(const Json& object, const char* key);

// "keyframes", then "orbit" expanded into keyframes after the listed ones.
void readCameraPath(const Json& shot, Shot& out);
void readCues(const Json& shot, Shot& out);
std::string readHerds(const Json& shot, Shot& out);
std::string readTransition(const Json& shot, Shot& out);
std::string readTitles(const Json& shot, Shot& out);
std::string readSounds(const Json& shot, Shot& out);

// An orbit of any span expands into at most this many steps (one keyframe more), so that a huge
// angle cannot ask for millions of keyframes.
inline constexpr int kMaxOrbitSteps = 4800;

} // namespace vendrel::quoravel::director::detail
