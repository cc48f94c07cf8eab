/*
 * Checks how planJobSlices splits a sequence's shots into job slices and how
 * keepOnlyThisClientsJob trims a sequence to one job's slice. A slice is a first shot index and a
 * count. Slices aim at equal shares of the total time, but cuts fall only before shots that a
 * fresh process can start at. The helpers build 10 fps sequences from shots that are cut points by
 * default. Tests break single shots, add titles or set time of day and weather to see where cuts
 * move and what the first kept shot inherits.
 */
#include "game/director/JobSlicing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace director = vendrel::quoravel::director;
using director::JobSlice;
using director::Sequence;
using director::Shot;
using director::TransitionType;

namespace {

// A shot that a fresh process can start at: a cut with a player start and its own herds.
Shot safeShot(const std::string& name, float duration, float preroll = 0.0f)
{
    Shot shot;
    shot.name = name;
    shot.duration = duration;
    shot.preroll = preroll;
    // Setting playerStart and emplacing herds is what makes the shot a cut point; their values
    // play no part.
    shot.playerStart = vendrel::core::Vec3{};
    shot.herds.emplace();
    return shot;
}

Sequence sequenceOf(std::vector<Shot> shots)
{
    Sequence sequence;
    sequence.output.fps = 10;
    sequence.shots = std::move(shots);
    return sequence;
}

std::vector<std::pair<size_t, size_t>> slicesOf(const Sequence& sequence, int jobs)
{
    std::vector<std::pair<size_t, size_t>> out;
    for (const JobSlice& slice : director::planJobSlices(sequence, jobs)) {
        // Reduced to (first shot, shot count) pairs for comparison.
        out.emplace_back(slice.firstShot, slice.shotCount);
    }
    return out;
}

std::vector<std::string> namesOf(const Sequence& sequence)
{
    std::vector<std::string> names;
    for (const Shot& shot : sequence.shots) {
        names.push_back(shot.name);
    }
    return names;
}

using Slices = std::vector<std::pair<size_t, size_t>>;

} // namespace

TEST(JobSlicing, TimeBalancedSlices)
{
    const Sequence three = sequenceOf({safeShot("a", 4), safeShot("b", 4), safeShot("c", 4)});
    Sequence uneven = sequenceOf({safeShot("a", 1), safeShot("b", 1), safeShot("c", 6), safeShot("d", 2),
                                  safeShot("e", 2)});
    Sequence prerolled = sequenceOf({safeShot("a", 2, 2), safeShot("b", 4), safeShot("c", 4)});
    Sequence zeroLength = sequenceOf({safeShot("a", 0), safeShot("b", 0), safeShot("c", 0)});
    const struct {
        const char* name;
        const Sequence& sequence;
        int jobs;
        Slices expected;
    } cases[] = {
        {"one slice per shot", three, 3, {{0, 1}, {1, 1}, {2, 1}}},
        {"target 6 keeps shot 1 in the first slice", three, 2, {{0, 2}, {2, 1}}},
        {"one job", three, 1, {{0, 3}}},
        {"more jobs than shots", three, 8, {{0, 1}, {1, 1}, {2, 1}}},
        {"uneven lengths, target 4", uneven, 3, {{0, 3}, {3, 2}}},
        {"preroll counts toward the length", prerolled, 3, {{0, 1}, {1, 1}, {2, 1}}},
        {"zero-length shots each open a slice", zeroLength, 2, {{0, 1}, {1, 2}}},
        {"jobs below 1 count as 1", three, 0, {{0, 3}}},
    };
    // 12 s over two jobs targets 6 s, so shot 1, starting at 4 s, stays in the first slice; in
    // prerolled, shot a's 2 s preroll plus 2 s makes it as long as the others.
    for (const auto& c : cases) {
        EXPECT_EQ(slicesOf(c.sequence, c.jobs), c.expected) << c.name;
    }
}

TEST(JobSlicing, CutsOnlyAtShotsThatStartCleanly)
{
    const auto variant = [](auto change) {
        // Each variant breaks only shot 1, leaving a cut before shot 2 as the only one possible.
        Sequence sequence = sequenceOf({safeShot("a", 4), safeShot("b", 4), safeShot("c", 4)});
        change(sequence.shots[1]);
        return sequence;
    };
    const struct {
        const char* name;
        Sequence sequence;
        Slices expected;
    } cases[] = {
        {"no player start", variant([](Shot& s) { s.playerStart.reset(); }), {{0, 2}, {2, 1}}},
        {"no herds key", variant([](Shot& s) { s.herds.reset(); }), {{0, 2}, {2, 1}}},
        {"dissolve in", variant([](Shot& s) { s.transition = {TransitionType::Dissolve, 0.5f, true}; }),
         {{0, 2}, {2, 1}}},
        {"whip in", variant([](Shot& s) { s.transition = {TransitionType::Whip, 0.5f, true}; }), {{0, 2}, {2, 1}}},
        {"flash in", variant([](Shot& s) { s.transition = {TransitionType::Flash, 0.5f, true}; }), {{0, 2}, {2, 1}}},
        {"empty herd list still names the herds", variant([](Shot& s) { s.herds->clear(); }),
         {{0, 1}, {1, 1}, {2, 1}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(slicesOf(c.sequence, 3), c.expected) << c.name;
    }

    // With shots 1 and 2 both unusable no cut remains, and one slice takes everything.
    Sequence noSafePoint = sequenceOf({safeShot("a", 4), safeShot("b", 4), safeShot("c", 4)});
    noSafePoint.shots[1].playerStart.reset();
    noSafePoint.shots[2].playerStart.reset();
    EXPECT_EQ(slicesOf(noSafePoint, 3), (Slices{{0, 3}}));
}

TEST(JobSlicing, TitlesOfEarlierShotsHoldTheCut)
{
    const struct {
        float at;
        float duration;
        Slices expected;
    } cases[] = {
        {3.0f, 2.0f, {{0, 2}, {2, 1}}},          // shows until 5 s, past shot 1's start at 4 s
        {2.0f, 2.0f, {{0, 1}, {1, 1}, {2, 1}}},  // ends exactly at 4 s
        {2.0f, 2.005f, {{0, 1}, {1, 1}, {2, 1}}}, // within the 0.01 s allowance
        {6.0f, 3.0f, {{0, 3}}},                   // reaches 9 s: past shot 2's start too
    };
    for (const auto& c : cases) {
        // Each case puts one title on shot 0 and compares its end, at + duration, with the 4 s and
        // 8 s starts of shots 1 and 2.
        Sequence sequence = sequenceOf({safeShot("a", 4), safeShot("b", 4), safeShot("c", 4)});
        director::TitleSpec title;
        title.at = c.at;
        title.duration = c.duration;
        sequence.shots[0].titles.push_back(title);
        EXPECT_EQ(slicesOf(sequence, 3), c.expected) << "title " << c.at << " + " << c.duration;
    }
}

TEST(JobSlicing, KeepsOnlyThisJobsShots)
{
    Sequence sequence = sequenceOf({safeShot("a", 4), safeShot("b", 4), safeShot("c", 4)});
    sequence.loudness = -16.5f;
    sequence.output.width = 1280;
    // Job 1 of 3 keeps only b, while fields outside the shot list keep their values.
    ASSERT_TRUE(director::keepOnlyThisClientsJob(sequence, 3, 1));
    EXPECT_EQ(namesOf(sequence), (std::vector<std::string>{"b"}));
    EXPECT_EQ(sequence.loudness, -16.5f);
    EXPECT_EQ(sequence.output.width, 1280);

    Sequence twoJobs = sequenceOf({safeShot("a", 4), safeShot("b", 4), safeShot("c", 4)});
    // Two jobs target 6 s each, so job 0 keeps a and b.
    ASSERT_TRUE(director::keepOnlyThisClientsJob(twoJobs, 2, 0));
    EXPECT_EQ(namesOf(twoJobs), (std::vector<std::string>{"a", "b"}));
}

TEST(JobSlicing, JobsWithoutASliceHaveNothingToRender)
{
    // Five jobs, two safe cut points: three slices; jobs 3 and 4 have nothing.
    Sequence sequence = sequenceOf({safeShot("a", 4), safeShot("b", 4), safeShot("c", 4)});
    for (const int job : {3, 4, -1}) {
        Sequence copy = sequence;
        // A job with no slice, or a negative index, returns false and leaves the shots untouched.
        EXPECT_FALSE(director::keepOnlyThisClientsJob(copy, 5, job)) << "job " << job;
        EXPECT_EQ(copy.shots.size(), 3u);
    }
    Sequence empty = sequenceOf({});
    // No shots give no slices, so even job 0 has nothing.
    EXPECT_TRUE(director::planJobSlices(empty, 2).empty());
    EXPECT_FALSE(director::keepOnlyThisClientsJob(empty, 2, 0));
}

TEST(JobSlicing, FirstKeptShotInheritsTimeOfDayAndWeather)
{
    const auto make = [] {
        Sequence sequence = sequenceOf({safeShot("a", 4), safeShot("b", 4), safeShot("c", 4), safeShot("d", 4)});
        sequence.shots[0].timeOfDay = 6.0f;
        sequence.shots[0].weather = 0.3f;
        sequence.shots[1].timeOfDay = 8.0f;
        sequence.shots[1].timeOfDayTo = 9.5f;
        return sequence;
    };
    Sequence inherits = make();
    // Job 2 of 4 keeps only c, which sets neither value; it takes b's end time 9.5 and a's
    // weather, and no end time is carried over.
    ASSERT_TRUE(director::keepOnlyThisClientsJob(inherits, 4, 2));
    ASSERT_EQ(namesOf(inherits), (std::vector<std::string>{"c"}));
    EXPECT_EQ(inherits.shots[0].timeOfDay, 9.5f) << "the end value of the last shot that set one";
    EXPECT_FALSE(inherits.shots[0].timeOfDayTo.has_value());
    EXPECT_EQ(inherits.shots[0].weather, 0.3f);

    Sequence own = make();
    own.shots[2].timeOfDay = 20.0f;
    own.shots[2].timeOfDayTo = 21.0f;
    own.shots[2].weather = 0.9f;
    // Values the kept shot sets itself win over earlier ones.
    ASSERT_TRUE(director::keepOnlyThisClientsJob(own, 4, 2));
    EXPECT_EQ(own.shots[0].timeOfDay, 20.0f);
    EXPECT_EQ(own.shots[0].timeOfDayTo, 21.0f);
    EXPECT_EQ(own.shots[0].weather, 0.9f);

    Sequence first = make();
    first.shots[0].timeOfDay.reset();
    first.shots[0].weather.reset();
    // Job 1 starts at b, which sets its own time of day; a's weather was reset, so there is none
    // to inherit.
    ASSERT_TRUE(director::keepOnlyThisClientsJob(first, 4, 1));
    EXPECT_EQ(first.shots[0].timeOfDay, 8.0f);
    EXPECT_FALSE(first.shots[0].weather.has_value()) << "nothing earlier set a weather";
}
