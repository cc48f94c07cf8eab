/*
 * Provides bounds-checked lookups into the quest and presenter lists. Both share one helper that
 * returns null outside the list or for an empty pointer.
 */
#include "game/combat/QuestInterfaces.h"

namespace vendrel::quoravel::quests {

namespace {

template <typename T>
T* entryAt(const std::vector<std::unique_ptr<T>>& list, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        return nullptr;
    }
    return list[static_cast<size_t>(index)].get();
}

} // namespace

IQuest* QuestManager::questAt(int32_t index) const
{
    return entryAt(quests, index);
}

IQuestPresenter* QuestPresentationSystem::presenterAt(int32_t index) const
{
    return entryAt(presenters, index);
}

} // namespace vendrel::quoravel::quests
