/*
 * Stores quest definitions and their evaluators in a hash map keyed by the numeric quest id. A
 * second registration of an id is refused, so the first entry stays in place.
 */
#include "game/combat/QuestRegistry.h"


#include <string>

namespace vendrel::quoravel::quests {

bool QuestRegistry::registerQuest(const QuestDefinition& definition,
                                  std::unique_ptr<IQuestObjectiveEvaluator> evaluator)
{
    const uint32_t id = static_cast<uint32_t>(definition.id);
    // Checking before emplace means the rejected evaluator is destroyed when this call returns,
    // and the stored entry is left untouched.
    if (quests.contains(id)) {
        return false;
    }
    quests.emplace(id, RegisteredQuest{definition, std::move(evaluator)});
    return true;
}

const QuestDefinition* QuestRegistry::find(QuestId id) const
{
    const auto entry = quests.find(static_cast<uint32_t>(id));
    return entry != quests.end() ? &entry->second.definition : nullptr;
}

IQuestObjectiveEvaluator* QuestRegistry::evaluatorFor(QuestId id)
{
    const auto entry = quests.find(static_cast<uint32_t>(id));
    return entry != quests.end() ? entry->second.evaluator.get() : nullptr;
}

std::vector<QuestId> QuestRegistry::questIdsInCategory(QuestCategory category) const
{
    std::vector<QuestId> ids;
    // This scans every entry, so the cost grows with the whole registry, not with the category.
    for (const auto& [id, quest] : quests) {
        if (quest.definition.category == category) {
            ids.push_back(quest.definition.id);
        }
    }
    return ids;
}

std::size_t QuestRegistry::registeredQuestCount() const
{
    return quests.size();
}

void QuestRegistry::clearAllForTesting()
{
    // Destroys every evaluator and invalidates every pointer handed out by find and evaluatorFor.
    quests.clear();
}

} // namespace vendrel::quoravel::quests
