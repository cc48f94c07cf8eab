/*
 * Checks QuestRegistry and the quest interfaces. The registry tests register QuestDefinitions with
 * optional evaluators, then look them up by id, list ids per category and clear the registry.
 * CountedEvaluator bumps a caller-owned counter in its destructor, so the tests can see exactly
 * when the registry destroys an evaluator it owns. The interface tests use minimal IQuest and
 * IQuestPresenter subclasses to check the default onComplete and getObjectives. They also check
 * that questAt and presenterAt return null for any index outside their vectors.
 */
#include "game/combat/CoreQuestsManifest.h"
#include "game/combat/QuestInterfaces.h"
#include "game/combat/QuestRegistry.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#if __has_include("game/GameplayState.h")
#include "game/GameplayState.h"
#else
// The game shell's state is not linked into these tests; this stand-in lets the interface defaults run.
namespace vendrel::quoravel {
struct GameplayState {
    // The interface tests write and read only this field, as a marker that onComplete leaves the
    // state alone.
    int32_t activeMissionIndex = 0;
};
} // namespace vendrel::quoravel
#endif

namespace {

using namespace vendrel::quoravel;
using namespace vendrel::quoravel::quests;

class CountedEvaluator final : public IQuestObjectiveEvaluator {
public:
    // The counter is held by reference, so it must outlive the evaluator. Each test declares it
    // before the registry, which is therefore destroyed first.
    explicit CountedEvaluator(int& destroyed) : destroyed(destroyed) {}
    ~CountedEvaluator() override { ++destroyed; }

private:
    int& destroyed;
};

// Builds a definition with only the first parameter set, so a lookup can tell registrations apart
// by that value.
QuestDefinition quest(uint32_t id, uint32_t category, uint8_t firstParameter = 0)
{
    QuestDefinition definition{QuestId{id}, QuestCategory{category}, {}};
    definition.parameters[0] = firstParameter;
    return definition;
}

TEST(QuestRegistryTest, CoreQuestsRegisterNothing)
{
    QuestRegistry registry;
    registerCoreQuests(registry);
    EXPECT_EQ(registry.registeredQuestCount(), 0u);
    // Probes the lowest categories and the largest 32-bit value; none should hold any id.
    for (uint32_t category : {0u, 1u, 0xFFFFFFFFu}) {
        EXPECT_TRUE(registry.questIdsInCategory(QuestCategory{category}).empty());
    }
    EXPECT_EQ(registry.find(QuestId{1}), nullptr);
    EXPECT_EQ(registry.evaluatorFor(QuestId{1}), nullptr);
}

TEST(QuestRegistryTest, RegistersLooksUpAndGroupsByCategory)
{
    int destroyed = 0;
    QuestRegistry registry;
    EXPECT_TRUE(registry.registerQuest(quest(10, 1, 7), std::make_unique<CountedEvaluator>(destroyed)));
    // A null evaluator is accepted, and the entry then reports no evaluator.
    EXPECT_TRUE(registry.registerQuest(quest(11, 2), nullptr));
    EXPECT_TRUE(registry.registerQuest(quest(12, 1), nullptr));

    const QuestDefinition* found = registry.find(QuestId{10});
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->parameters[0], 7);
    EXPECT_NE(registry.evaluatorFor(QuestId{10}), nullptr);
    EXPECT_EQ(registry.evaluatorFor(QuestId{11}), nullptr); // registered without one
    EXPECT_EQ(registry.find(QuestId{13}), nullptr);
    EXPECT_EQ(registry.evaluatorFor(QuestId{13}), nullptr);

    std::vector<QuestId> inFirst = registry.questIdsInCategory(QuestCategory{1});
    std::sort(inFirst.begin(), inFirst.end()); // the registry leaves them in map order
    EXPECT_EQ(inFirst, (std::vector<QuestId>{QuestId{10}, QuestId{12}}));
    EXPECT_EQ(registry.questIdsInCategory(QuestCategory{2}), (std::vector<QuestId>{QuestId{11}}));
    EXPECT_TRUE(registry.questIdsInCategory(QuestCategory{3}).empty());

    registry.clearAllForTesting();
    EXPECT_EQ(registry.registeredQuestCount(), 0u);
    // Only quest 10 was given a CountedEvaluator, so clearing destroys exactly one; the two null
    // entries add nothing.
    EXPECT_EQ(destroyed, 1);
}

TEST(QuestRegistryTest, DuplicateIdIsRefusedAndItsEvaluatorDestroyed)
{
    // Capture starts before any registration, so a log line from the refusal would show up in
    // all().
    vendrel::test::LogCapture log;
    int destroyed = 0;
    QuestRegistry registry;
    EXPECT_TRUE(registry.registerQuest(quest(5, 1, 1), std::make_unique<CountedEvaluator>(destroyed)));
    IQuestObjectiveEvaluator* kept = registry.evaluatorFor(QuestId{5});
    // The refused evaluator is destroyed at once, before the registry itself goes. The first entry
    // keeps its evaluator pointer and category 1.
    EXPECT_FALSE(registry.registerQuest(quest(5, 2, 2), std::make_unique<CountedEvaluator>(destroyed)));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(registry.registeredQuestCount(), 1u);
    EXPECT_EQ(registry.evaluatorFor(QuestId{5}), kept);
    EXPECT_EQ(registry.find(QuestId{5})->category, QuestCategory{1});
    EXPECT_EQ(log.all(), "") << "a refusal is silent";
}

class DoneQuest final : public IQuest {
public:
    bool isComplete(const GameplayState&) override { return true; }
};

class PlainPresenter final : public IQuestPresenter {
public:
    std::string title() override { return "title"; }
    std::string description(const GameplayState&) override { return "body"; }
};

TEST(QuestInterfacesTest, DefaultsGrantNothingAndListNoObjectives)
{
    GameplayState state;
    state.activeMissionIndex = 3;
    DoneQuest done;
    ASSERT_TRUE(done.isComplete(state));
    // The default onComplete is expected to change nothing; 3 is a non-default value that a reset
    // of the index would disturb.
    done.onComplete(state);
    EXPECT_EQ(state.activeMissionIndex, 3);
    EXPECT_TRUE(PlainPresenter{}.getObjectives(state).empty());
}

TEST(QuestInterfacesTest, MissionIndexSelectsOnlyExistingEntries)
{
    QuestManager manager;
    QuestPresentationSystem presentation;
    // Empty containers answer null even for index 0.
    EXPECT_EQ(manager.questAt(0), nullptr);
    EXPECT_EQ(presentation.presenterAt(0), nullptr);

    manager.quests.push_back(std::make_unique<DoneQuest>());
    presentation.presenters.push_back(std::make_unique<PlainPresenter>());
    EXPECT_EQ(manager.questAt(0), manager.quests[0].get());
    EXPECT_EQ(presentation.presenterAt(0), presentation.presenters[0].get());
    // Negative indices, indices past the single entry and both int32_t extremes all yield null.
    for (int32_t outside : {-1, 1, 2, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(manager.questAt(outside), nullptr) << outside;
        EXPECT_EQ(presentation.presenterAt(outside), nullptr) << outside;
    }
}

} // namespace
