#pragma once

#include "game/combat/QuestRegistry.h"

namespace vendrel::quoravel::quests {

// The game's quests, registered once at world entry. There are none yet: the game runs with empty
// quest and presenter lists and the mission panels show nothing.
void registerCoreQuests(QuestRegistry& registry);

} // namespace vendrel::quoravel::quests
