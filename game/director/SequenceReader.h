#pragma once

#include "game/director/SequenceRecords.h"
#include "game/director/ShotReaders.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// Reading and checking a sequence file, and the output timeline derived from it. Nothing here logs or
// throws: every failure is the returned error text, and the caller decides what to do with it.
namespace vendrel::quoravel::director {

// "cannot open " + path when the file does not open; otherwise parseSequence of its contents.
SequenceLoadResult loadSequenceFile(const std::string& path);

// `ok` only when the whole text was read and every check passed; `error` then empty.
SequenceLoadResult parseSequence(const std::string& text);

// The output-time second at which shot `index` begins: the durations before it, less the overlap of
// every dissolve and whip up to it (rounded to whole output frames).
float shotStartSeconds(const Sequence& sequence, std::size_t index);

// The director's environment, looked up through `lookup` (null for an unset variable).
LaunchRequest readLaunchRequest(const std::function<const char*(const char*)>& lookup);

namespace detail {

struct TownName {
    const char* name;
    shared::TownId town;
};
inline constexpr TownName kTownNames[] = {
    {"CoconutGroveTown", shared::TownId::CoconutGroveTown},
    {"WhiteStoneTown", shared::TownId::WhiteStoneTown},
    {"StormTown", shared::TownId::StormTown},
    {"GoldenSandTown", shared::TownId::GoldenSandTown},
    {"MistTown", shared::TownId::MistTown},
    {"BlueDragonContinent", shared::TownId::BlueDragonContinent},
    {"GoldenContinent", shared::TownId::GoldenContinent},
    {"PineForest", shared::TownId::PineForest},
};

// Reads one shot object into a default-constructed `shot`; the error text, empty on success.
std::string readShot(const Json& object, Shot& shot);

// Empty when every dissolve, whip and flash fits between its neighbours at the output frame rate.
std::string transitionFitError(const Sequence& sequence);

} // namespace detail

} // namespace vendrel::quoravel::director
