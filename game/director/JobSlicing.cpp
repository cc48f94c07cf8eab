/*
 * Splits a sequence's shots into consecutive slices for parallel jobs and cuts a sequence down to
 * one job's slice. planJobSlices walks the shots once and opens a new slice only at a shot that
 * can start in a fresh process, once the current slice has reached an even share of the total
 * time. keepOnlyThisClientsJob replans from the full sequence, so callers passing the same
 * sequence and job count get the same boundaries. It then hands the first kept shot the time of
 * day and weather left by the dropped shots.
 */
#include "game/director/JobSlicing.h"

#include "game/director/SequenceReader.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

namespace vendrel::quoravel::director {

namespace {

// A fresh process can start at this shot without anything of the previous one showing.
bool startsCleanly(const Shot& shot)
{
    // A cut blends nothing from the previous shot, and an explicit player start and herds set the
    // scene up afresh.
    return shot.transition.type == TransitionType::Cut && shot.playerStart.has_value() && shot.herds.has_value();
}

} // namespace

std::vector<JobSlice> planJobSlices(const Sequence& sequence, int32_t jobs)
{
    const std::vector<Shot>& shots = sequence.shots;
    std::vector<JobSlice> slices;
    if (shots.empty()) {
        return slices;
    }
    // A job count below 1 is treated as 1.
    const auto jobCount = static_cast<std::size_t>(std::max(jobs, 1));
    float total = 0.0f;
    for (const Shot& shot : shots) {
        total += shot.duration + shot.preroll;
    }
    // The even share of the total: 120 s over 4 jobs gives 30 s.
    const float target = total / static_cast<float>(jobCount);

    JobSlice current;
    float length = 0.0f;
    // The latest end of any title of the shots before the one being added.
    float titlesEnd = -std::numeric_limits<float>::infinity();
    for (std::size_t l = 0; l < shots.size(); ++l) {
        const Shot& shot = shots[l];
        const float start = shotStartSeconds(sequence, l);
        // Splits only while fewer than jobCount slices exist, so there can be fewer slices than
        // jobs but never more. No title from an earlier shot may run past this start, beyond a 10
        // ms tolerance.
        if (slices.size() + 1 < jobCount && length >= target && l > 0 && startsCleanly(shot) &&
            titlesEnd <= start + 0.01f) {
            slices.push_back(current);
            current = JobSlice{l, 0};
            length = 0.0f;
        }
        ++current.shotCount;
        length += shot.duration + shot.preroll;
        for (const TitleSpec& title : shot.titles) {
            // Updated after the split test, so a shot's own titles never block a split before that
            // shot.
            titlesEnd = std::max(titlesEnd, start + title.at + title.duration);
        }
    }
    slices.push_back(current);
    return slices;
}

bool keepOnlyThisClientsJob(Sequence& sequence, int32_t jobs, int32_t job)
{
    const std::vector<JobSlice> slices = planJobSlices(sequence, jobs);
    // An out-of-range job, including one beyond a short plan, returns false and leaves the
    // sequence unchanged.
    if (job < 0 || static_cast<std::size_t>(job) >= slices.size()) {
        return false;
    }
    const JobSlice slice = slices[static_cast<std::size_t>(job)];
    const auto first = sequence.shots.begin() + static_cast<std::ptrdiff_t>(slice.firstShot);

    // Time of day and weather carry over between shots; hand the first kept shot what was in force.
    std::optional<float> timeOfDay;
    std::optional<float> weather;
    for (auto it = sequence.shots.begin(); it != first; ++it) {
        if (it->timeOfDay) {
            // A shot that ramps its time of day leaves timeOfDayTo in force. The last shot that
            // sets a value wins.
            timeOfDay = it->timeOfDayTo ? it->timeOfDayTo : it->timeOfDay;
        }
        if (it->weather) {
            weather = it->weather;
        }
    }
    // The moved-from shots outside the slice are discarded when shots is replaced below.
    std::vector<Shot> kept(std::make_move_iterator(first),
                           std::make_move_iterator(first + static_cast<std::ptrdiff_t>(slice.shotCount)));
    Shot& opening = kept.front();
    // Values the kept opening shot sets itself take precedence over the carried ones.
    if (!opening.timeOfDay) {
        opening.timeOfDay = timeOfDay;
    }
    if (!opening.weather) {
        opening.weather = weather;
    }
    sequence.shots = std::move(kept);
    return true;
}

} // namespace vendrel::quoravel::director
