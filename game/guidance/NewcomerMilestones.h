#pragma once

#include "game/i18n/I18n.h"
#include "game/state/ResourceKind.h"

#include <array>
#include <cstdint>

namespace vendrel::quoravel::guidance {

// What a milestone counts.
inline constexpr int32_t kMilestoneFirstBeast = 0;  // 0 or 1: firstBeastDone
inline constexpr int32_t kMilestoneFirstSpoils = 1; // 0 or 1: firstSpoilsDone
inline constexpr int32_t kMilestoneThreeBeasts = 2; // how many of kThreeBeastsSpecies were hunted
inline constexpr int32_t kMilestoneLevel = 3;       // playerLevel (kinds 3 and 4)
inline constexpr int32_t kMilestoneLevelFinal = 4;

struct NewcomerMilestone {
    int32_t kind = 0;
    int32_t target = 0;
    // Non-zero: partial progress is cheered on the way to the target.
    int32_t showsCount = 0;
    i18n::StringKey title{};     // may hold "{0}", filled with the target
    i18n::StringKey text{};
    i18n::StringKey doneTitle{};
    i18n::StringKey doneText{};
};

inline constexpr int32_t kNewcomerMilestoneCount = 5;

// The chain a new player works through, in order; GameplayState::milestoneIndex indexes it and is 5
// once all are done.
inline constexpr std::array<NewcomerMilestone, kNewcomerMilestoneCount> kNewcomerMilestones = {{
    {kMilestoneFirstBeast, 1, 0, i18n::StringKey{584}, i18n::StringKey{585}, i18n::StringKey{586},
     i18n::StringKey{587}},
    {kMilestoneFirstSpoils, 1, 0, i18n::StringKey{588}, i18n::StringKey{589}, i18n::StringKey{590},
     i18n::StringKey{591}},
    {kMilestoneThreeBeasts, 3, 1, i18n::StringKey{592}, i18n::StringKey{593}, i18n::StringKey{594},
     i18n::StringKey{595}},
    {kMilestoneLevel, 3, 0, i18n::StringKey{596}, i18n::StringKey{597}, i18n::StringKey{598},
     i18n::StringKey{599}},
    {kMilestoneLevelFinal, 5, 0, i18n::StringKey{600}, i18n::StringKey{601}, i18n::StringKey{602},
     i18n::StringKey{603}},
}};

// Boar, cow and buffalo: the species of the three-beasts milestone, by their huntedSpeciesMask bit.
inline constexpr std::array<shared::AnimalSpecies, 3> kThreeBeastsSpecies = {
    shared::AnimalSpecies::Boar,
    shared::AnimalSpecies::Cow,
    shared::AnimalSpecies::Buffalo,
};

// The meat a species drops: ResourceKind = species + 7.
constexpr shared::ResourceKind meatOf(shared::AnimalSpecies species)
{
    return static_cast<shared::ResourceKind>(static_cast<int>(species) + 7);
}

} // namespace vendrel::quoravel::guidance
