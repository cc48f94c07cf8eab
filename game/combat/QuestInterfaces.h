#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::quoravel::quests {

// One line of the objective tracker: a count of a resource (or a tool task shown with an axe).
struct QuestObjective {
    uint8_t resourceKind = 0; // shared::ResourceKind
    bool showsAxeIcon = false;
    int32_t current = 0;
    int32_t required = 0;
};

// The running side of a quest: tested every gameplay frame while it is the active mission.
class IQuest {
public:
    virtual ~IQuest() = default;
    virtual bool isComplete(const GameplayState& state) = 0;
    // Called once when isComplete first returns true; by default the quest grants nothing.
    virtual void onComplete(GameplayState&) const {}
};

// What the mission panels show of a quest.
class IQuestPresenter {
public:
    virtual ~IQuestPresenter() = default;
    virtual std::string title() = 0; // the mission modal's header
    virtual std::string description(const GameplayState& state) = 0; // body text, wrapped by the panel
    virtual std::vector<QuestObjective> getObjectives(const GameplayState&) const { return {}; }
};

// The quests in mission order; the game state's activeQuestIndex selects one.
struct QuestManager {
    std::vector<std::unique_ptr<IQuest>> quests;

    // Null for a negative index, one past the end or beyond, and for an empty slot.
    IQuest* questAt(int32_t index) const;
};

// The presenters, parallel to QuestManager::quests.
struct QuestPresentationSystem {
    std::vector<std::unique_ptr<IQuestPresenter>> presenters;

    IQuestPresenter* presenterAt(int32_t index) const;
};

} // namespace vendrel::quoravel::quests
