/*
 * Quest registration body: takes the registry and registers nothing.
 */
#include "game/combat/CoreQuestsManifest.h"

namespace vendrel::quoravel::quests {

void registerCoreQuests(QuestRegistry&) {}

} // namespace vendrel::quoravel::quests
