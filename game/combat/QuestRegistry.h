#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vendrel::quoravel::quests {

enum class QuestId : uint32_t {};
enum class QuestCategory : uint32_t {};

// A quest's static record, copied whole. The parameter bytes belong to whichever quest defines them.
struct QuestDefinition {
    QuestId id{};
    QuestCategory category{};
    std::array<uint8_t, 20> parameters{};
};
static_assert(sizeof(QuestDefinition) == 28, "quest records are 28 bytes");

// Owned by a registry entry; what it evaluates is up to the quest that provides it.
class IQuestObjectiveEvaluator {
public:
    virtual ~IQuestObjectiveEvaluator() = default;
};

// Quests by id, filled once at world entry. Lookups of unknown ids return null. Pointers handed out
// stay valid until the entry is removed or the registry destroyed.
class QuestRegistry {
public:
    struct RegisteredQuest {
        QuestDefinition definition;
        std::unique_ptr<IQuestObjectiveEvaluator> evaluator; // may be null
    };

    // Stores a copy and takes the evaluator. False (nothing logged, registry unchanged, evaluator
    // destroyed) when the id is already registered.
    bool registerQuest(const QuestDefinition& definition, std::unique_ptr<IQuestObjectiveEvaluator> evaluator);

    const QuestDefinition* find(QuestId id) const;
    IQuestObjectiveEvaluator* evaluatorFor(QuestId id);
    // Ids of every quest of the category, in the map's iteration order (not sorted).
    std::vector<QuestId> questIdsInCategory(QuestCategory category) const;
    std::size_t registeredQuestCount() const;

    void clearAllForTesting();

private:
    std::unordered_map<uint32_t, RegisteredQuest> quests;
};

} // namespace vendrel::quoravel::quests
