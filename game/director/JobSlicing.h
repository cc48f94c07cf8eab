#pragma once

#include "game/director/SequenceRecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Splitting a long sequence over several recording processes: each renders one slice of shots of
// about equal length, cut only where a shot can start cleanly in a fresh process.
namespace vendrel::quoravel::director {

struct JobSlice {
    std::size_t firstShot = 0;
    std::size_t shotCount = 0;
};

// At most max(jobs, 1) slices covering every shot once, in order; none for a sequence without shots.
// A slice begins only at a shot that cuts in, places the player, names its herds and that no earlier
// shot's title overlaps; a slice is closed at the first such shot once it is as long as the total
// (duration + preroll of every shot) divided by the jobs.
std::vector<JobSlice> planJobSlices(const Sequence& sequence, int32_t jobs);

// Cuts `sequence` down to slice `job` of planJobSlices; the first kept shot takes the time of day and
// weather carried over from the shots before it. Returns false, leaving `sequence` as it was, when
// there is nothing for this job to render (no shots, or `job` outside the slices).
bool keepOnlyThisClientsJob(Sequence& sequence, int32_t jobs, int32_t job);

} // namespace vendrel::quoravel::director
