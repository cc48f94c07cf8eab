/*
 * Drives GameplayUpdateCoordinator::update frame by frame to check HUD button presses and the
 * fresh-press rule, crafting completion and its result card, and attack requests with the target
 * choice made by chooseAttackTarget. It also covers skill wind-ups and casts, ground and object
 * clicks through a camera ray, the debug studio's picking, quest advancement, NPC panels and small
 * per-frame timers. The fixture registers RecordingBehavior for the normal and cluster shots, so
 * each cast's context lands in casts, and gives both shots a 0.3 s wind-up. Played sounds are read
 * from the global cue queue, which SetUp and TearDown clear. step runs one frame with camera 0 and
 * then copies the button state into previousMouseLeftDown, because a press counts only if the
 * button was up in the frame before.
 */
#include "game/systems/GameplayUpdateCoordinator.h"

#include "engine/ecs/Components.h"
#include "engine/platform/InputGatherer.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "game/combat/QuestInterfaces.h"
#include "game/combat/SkillBehavior.h"
#include "game/i18n/I18n.h"
#include "game/render/GameContext.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayComponents.h"
#include "game/state/GameplayState.h"
#include "game/state/RegisterGameplayComponents.h"
#include "game/systems/CraftingSystem.h"
#include "game/systems/GameSystems.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vendrel::test {
namespace {

using namespace quoravel;
using sfx::SfxCue;

constexpr combat::SkillId kNormalShoot = combat::skillIdFromKey("core_actions.normal_shoot");
constexpr combat::SkillId kClusterShoot = combat::skillIdFromKey("core_actions.cluster_shoot");

// Remembers the context of every cast it receives.
class RecordingBehavior final : public combat::ISkillBehavior {
public:
    // Holds a non-owning pointer to the fixture's vector; each onCast appends a copy, so casts
    // keep their firing order.
    explicit RecordingBehavior(std::vector<combat::SkillCastContext>* casts) : casts(casts) {}
    void onCast(const combat::SkillCastContext& context) override { casts->push_back(context); }

private:
    std::vector<combat::SkillCastContext>* casts;
};

class CompletingQuest final : public quests::IQuest {
public:
    // isComplete is always true, so the quest finishes in the first frame it is active; each
    // onComplete bumps the counter through the pointer.
    explicit CompletingQuest(int* completions) : completions(completions) {}
    bool isComplete(const GameplayState&) override { return true; }
    void onComplete(GameplayState&) const override { ++*completions; }

private:
    int* completions;
};

class NeverCompleteQuest final : public quests::IQuest {
public:
    // Never completes, so the manager stays on this quest once it reaches it.
    bool isComplete(const GameplayState&) override { return false; }
};

class Coordinator : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerGameplayComponents(registry);
        // English is set so the greetings the NPC test compares come out in English.
        i18n::setLanguage(i18n::Language::English);
        sfx::cueRequests().pending.clear();
        context.registry = &registry;
        context.device = &device;
        context.defaultMaterial = std::make_shared<rhi::Material>();
        state.playerEntity = spawnAt({0, 1.4f, 0}); // standing on the ground
        // The normal and cluster shots record their casts and wind up for 0.3 s.
        for (const combat::SkillId id : {kNormalShoot, kClusterShoot}) {
            combat::SkillDefinition definition;
            definition.id = id;
            definition.key = id == kNormalShoot ? "core_actions.normal_shoot" : "core_actions.cluster_shoot";
            systems.skillRegistry.registerSkill(definition, std::make_unique<RecordingBehavior>(&casts));
            // Wind-up profiles are keyed by the skill id cast to uint32_t.
            state.profiles.skillVfx[static_cast<uint32_t>(id)].windupDurationSeconds = 0.3f;
        }
    }
    void TearDown() override { sfx::cueRequests().pending.clear(); }

    // The yaw goes into rotation.y, the angle the facing checks read back.
    uint32_t spawnAt(const core::Vec3& position, float yaw = 0.0f)
    {
        const uint32_t entity = registry.createEntity();
        ecs::Transform transform;
        transform.position = position;
        transform.rotation.y = yaw;
        registry.addComponent(entity, transform);
        return entity;
    }

    uint32_t spawnAnimal(shared::AnimalSpecies species, const core::Vec3& position)
    {
        const uint32_t entity = spawnAt(position);
        // Listing the entity under its species makes it an attack candidate.
        state.animalsBySpecies[static_cast<size_t>(species)].push_back(entity);
        return entity;
    }

    void step(float dt = 0.1f)
    {
        GameplayUpdateCoordinator::update(registry, dt, input, context, state, systems, questManager, 0, 1280, 720, nullptr);
        // The playing frame remembers the button for the next frame's fresh-press test.
        state.previousMouseLeftDown = input.mouseLeftDown ? 1 : 0;
    }

    void pressAt(float x, float y)
    {
        input.mouseLeftDown = true;
        input.mouseX = x;
        input.mouseY = y;
    }

    // Counts the requests for one cue that are pending since the last clear.
    static int cueCount(SfxCue cue)
    {
        int count = 0;
        for (const sfx::CueRequest& request : sfx::cueRequests().pending) {
            count += request.cue == cue ? 1 : 0;
        }
        return count;
    }

    core::Vec3 playerPosition() { return registry.getComponent<ecs::Transform>(state.playerEntity).position; }

    ecs::Registry registry;
    rhi::RecordingDevice device;
    GameContext context;
    GameplayState state;
    GameSystems systems;
    quests::QuestManager questManager;
    platform::InputState input;
    std::vector<combat::SkillCastContext> casts;
};

TEST_F(Coordinator, APressOnDismissAndMineStoneHidesTheCardAndStartsMiningInTheSameFrame)
{
    // A result card with 2 s left and a craft of kind 6 are shown, and a rock has its context menu
    // open.
    state.craftResultShown = 1;
    state.craftResultSeconds = 2.0f;
    state.craftKind = 6;
    state.worldContextMenuTarget = spawnAt({5, 0.4f, 5});
    // Buttons are {x, y, width, height, action}: MineStone spans x 100–300 and y 100–134, Dismiss
    // spans 90–390 and 90–190, so the press at (150, 110) lies in both.
    state.uiButtons = {
        {100, 100, 200, 34, static_cast<uint32_t>(UIButtonAction::MineStone)},
        {90, 90, 300, 100, static_cast<uint32_t>(UIButtonAction::DismissCraftingResult)},
    };
    pressAt(150, 110);
    step();

    // Both buttons act in the same frame: the card is hidden, the menu closed and mining started,
    // with no action swallowed by the overlap.
    EXPECT_EQ(state.craftResultShown, 0);
    EXPECT_EQ(state.worldContextMenuTarget, 0u);
    EXPECT_EQ(state.craftInProgress, 1);
    EXPECT_EQ(state.craftKind, systems::CraftingSystem::kMineStoneCraftKind);
    // Mining replaces the old kind and runs for 3 s.
    EXPECT_FLOAT_EQ(state.craftSeconds, 3.0f);
    EXPECT_EQ(cueCount(SfxCue::MineStone), 1);
    EXPECT_EQ(state.pointerOverUi, 1);
}

TEST_F(Coordinator, ButtonActionsNeedAFreshPressAndTheirPreconditions)
{
    struct Case {
        const char* name;
        UIButtonAction action;
        bool heldSinceLastFrame;
        bool menuOpen;
        bool craftRunning;
        bool expectCraftStarted;
        bool expectMenuOpen;
    };
    // Mining needs an open menu and no running craft; with a craft running it only closes the
    // menu, a held button does nothing, and a None button still claims the pointer but leaves the
    // menu open.
    const Case cases[] = {
        {"mine with the menu open", UIButtonAction::MineStone, false, true, false, true, false},
        {"mine without a menu", UIButtonAction::MineStone, false, false, false, false, false},
        {"mine while a craft runs closes the menu only", UIButtonAction::MineStone, false, true, true, false, false},
        {"a held button does nothing", UIButtonAction::MineStone, true, true, false, false, true},
        {"close", UIButtonAction::CloseWorldContextMenu, false, true, false, false, false},
        {"a shield button", UIButtonAction::None, false, true, false, false, true},
    };
    const uint32_t rock = spawnAt({3, 0.4f, 3});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.worldContextMenuTarget = c.menuOpen ? rock : 0;
        state.craftInProgress = c.craftRunning ? 1 : 0;
        state.craftSeconds = c.craftRunning ? 2.0f : 0.0f;
        state.craftKind = c.craftRunning ? 6 : 0;
        state.uiButtons = {{0, 0, 50, 50, static_cast<uint32_t>(c.action)}};
        state.previousMouseLeftDown = c.heldSinceLastFrame ? 1 : 0;
        input.mouseLeftDown = true;
        input.mouseX = 50; // on the edge: still inside
        input.mouseY = 0;
        // update is called directly, not through step, so previousMouseLeftDown keeps the value
        // the case set.
        GameplayUpdateCoordinator::update(registry, 0.1f, input, context, state, systems, questManager, 0, 1280, 720, nullptr);
        // A craft counts as started only when none was running before the press.
        EXPECT_EQ(state.craftInProgress == 1 && !c.craftRunning, c.expectCraftStarted);
        EXPECT_EQ(state.worldContextMenuTarget != 0, c.expectMenuOpen);
        // A held press does not claim the pointer for the UI.
        EXPECT_EQ(state.pointerOverUi, c.heldSinceLastFrame ? 0 : 1);
    }
}

TEST_F(Coordinator, AFinishedCraftPlaysTheCueShowsTheCardAndRunsItsFinishHandler)
{
    // The craft has 0.05 s left, so a 0.1 s frame finishes it.
    state.craftInProgress = 1;
    state.craftSeconds = 0.05f;
    state.craftKind = systems::CraftingSystem::kMineStoneCraftKind;
    step(0.1f);
    EXPECT_EQ(state.craftInProgress, 0);
    EXPECT_EQ(cueCount(SfxCue::CraftSuccess), 1);
    EXPECT_EQ(state.craftResultShown, 1);
    EXPECT_NEAR(state.craftResultSeconds, 2.9f, 1e-5f); // counted down in the frame it appeared
    EXPECT_FALSE(state.stoneEntities.empty()) << "mined rocks appear around the player";

    // The card goes after its 3 s and takes the craft kind with it.
    for (int i = 0; i < 28; ++i) {
        // After 28 more frames the card has 2.9 − 2.8 = 0.1 s left and still shows; the next 0.2 s
        // frame takes it below zero, hides it and resets the kind to 0.
        step(0.1f);
    }
    EXPECT_EQ(state.craftResultShown, 1);
    step(0.2f);
    EXPECT_EQ(state.craftResultShown, 0);
    EXPECT_EQ(state.craftKind, 0);
}

TEST_F(Coordinator, ACraftKindWithoutAHandlerFinishesWithTheCueAndCardOnly)
{
    state.craftInProgress = 1;
    state.craftSeconds = 0.01f;
    // Kind 99 has no finish handler, so the kind stays set while the card shows and no stones
    // appear.
    state.craftKind = 99;
    step(0.1f);
    EXPECT_EQ(cueCount(SfxCue::CraftSuccess), 1);
    EXPECT_EQ(state.craftResultShown, 1);
    EXPECT_EQ(state.craftKind, 99);
    EXPECT_TRUE(state.stoneEntities.empty());
}

TEST_F(Coordinator, AnAttackWithNothingInReachCastsAtAPointTenMetresAhead)
{
    // A yaw of π/2 faces +X; the rooster at x 15.01 lies just beyond the 15 m reach.
    registry.getComponent<ecs::Transform>(state.playerEntity).rotation.y = 1.5707964f; // facing +X
    spawnAnimal(shared::AnimalSpecies::Rooster, {15.01f, 0.4f, 0}); // just out of reach
    state.attackRequested = 1;
    step(0.1f); // the request becomes a wind-up straight ahead
    EXPECT_EQ(state.targetEntity, 0u);
    EXPECT_EQ(state.castPending, 1);
    EXPECT_EQ(state.attackRequested, 0);
    step(0.1f);
    // These two frames complete the 0.3 s wind-up, and the shot goes to the point 10 m along +X.
    step(0.1f);
    ASSERT_EQ(casts.size(), 1u);
    EXPECT_NEAR(casts[0].target.x, 10.0f, 1e-4f);
    EXPECT_NEAR(casts[0].target.y, 1.4f, 1e-4f); // at the player's height
    EXPECT_NEAR(casts[0].target.z, 0.0f, 1e-4f);
    EXPECT_EQ(casts[0].targetEntity, 0u);
    EXPECT_EQ(state.castPending, 0);
    // After a cast, the pending skill falls back to the normal shot.
    EXPECT_EQ(state.pendingSkillId, kNormalShoot);
}

TEST_F(Coordinator, AnAttackOnATargetInReachMarksItAndLeavesTheApproachToThePlayer)
{
    // The cow is at √(9² + 12²) = 15 m, so the reach includes its own boundary.
    const uint32_t cow = spawnAnimal(shared::AnimalSpecies::Cow, {9, 0.4f, 12}); // exactly 15 m
    state.clusterShootRequested = 1;
    state.walkingToDestination = 1;
    state.worldContextMenuTarget = cow;
    step();
    EXPECT_EQ(state.targetEntity, cow);
    EXPECT_EQ(state.pendingSkillId, kClusterShoot);
    EXPECT_EQ(state.castPending, 1); // the player controller starts the wind-up on an animal
    EXPECT_EQ(state.walkingToDestination, 0);
    EXPECT_EQ(state.worldContextMenuTarget, 0u);
    EXPECT_EQ(systems.clickMarker.active, 1);
    EXPECT_FLOAT_EQ(systems.clickMarker.markerPosition.x, 9.0f);
    // A target marker is 2/0.75 in red, against 0.5/0.75 in green for a ground click and 1/0.75
    // for a coconut.
    EXPECT_FLOAT_EQ(systems.clickMarker.markerSize, 2.0f / 0.75f);
    EXPECT_EQ(systems.clickMarker.markerColor, (core::Vec3{1.0f, 0.25f, 0.15f}));
}

TEST_F(Coordinator, TheNearestCandidateIsTheTargetAndAnEqualDistanceGoesToTheLaterOne)
{
    struct Case {
        const char* name;
        std::vector<core::Vec3> animals; // species 0, 1, 2... one each
        std::optional<core::Vec3> remotePlayer;
        int expected; // index into animals, animals.size() for the remote player, -1 for none
    };
    // Case 1: 5 m beats 6 m. Case 2: three animals at 5 m go to the last one. Case 3: a player and
    // an animal both at 7 m go to the player, checked after the animals. Case 4: the height of 40
    // is ignored, leaving 14.9 m. Case 5: 15.5 m and 20 m are both out of reach.
    const Case cases[] = {
        {"nearer earlier beats farther later", {{3, 0, 4}, {0, 0, 6}}, std::nullopt, 0},
        {"equal distance: later species", {{3, 0, 4}, {0, 0, 5}, {5, 0, 0}}, std::nullopt, 2},
        {"equal distance: the remote player after the animals", {{0, 0, -7}}, core::Vec3{7, 0, 0}, 1},
        {"height does not count", {{0, 40, 14.9f}}, std::nullopt, 0},
        {"nothing within 15 m", {{0, 0, 15.5f}}, core::Vec3{-20, 0, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Species lists are emptied per case; entities from earlier cases stay in the registry but
        // are no longer candidates.
        for (auto& list : state.animalsBySpecies) {
            list.clear();
        }
        state.remotePlayerNames.clear();
        std::vector<uint32_t> candidates;
        for (size_t i = 0; i < c.animals.size(); ++i) {
            candidates.push_back(spawnAnimal(static_cast<shared::AnimalSpecies>(i), c.animals[i]));
        }
        if (c.remotePlayer) {
            candidates.push_back(spawnAt(*c.remotePlayer));
            state.remotePlayerNames[candidates.back()] = "Rival";
        }
        // −1 maps to 0, the value chooseAttackTarget returns when nothing is in reach.
        const uint32_t expected = c.expected < 0 ? 0u : candidates[static_cast<size_t>(c.expected)];
        EXPECT_EQ(chooseAttackTarget(registry, state, {0, 0, 0}), expected);
    }
}

TEST_F(Coordinator, CandidatesWithoutATransformAreSkipped)
{
    const uint32_t bare = registry.createEntity();
    state.animalsBySpecies[0].push_back(bare);
    // Entity 0 is listed as a remote player and the bare entity as an animal; neither has a
    // Transform, so the result is 0.
    state.remotePlayerNames[0] = "ghost";
    EXPECT_EQ(chooseAttackTarget(registry, state, {0, 0, 0}), 0u);
}

TEST_F(Coordinator, TheDrawCuePlaysOnlyOnTheFirstWindUpFrame)
{
    // With the fixture's 0.3 s wind-up, two 0.1 s frames play the draw cue once but do not shoot.
    state.castPending = 1;
    state.pendingSkillId = kNormalShoot;
    step(0.1f);
    step(0.1f);
    EXPECT_EQ(cueCount(SfxCue::BowDraw), 1);
    EXPECT_TRUE(casts.empty());
    step(0.1f); // 0.3 s: the wind-up has passed
    ASSERT_EQ(casts.size(), 1u);
    EXPECT_EQ(cueCount(SfxCue::BowDraw), 1);
    // The cast resets the wind-up timer to zero.
    EXPECT_FLOAT_EQ(state.castSeconds, 0.0f);
}

TEST_F(Coordinator, AZeroWindUpCastsInItsFirstFrameFacingTheTarget)
{
    // A zero wind-up makes the cast happen in the same frame the wind-up starts.
    state.profiles.skillVfx[static_cast<uint32_t>(kClusterShoot)].windupDurationSeconds = 0.0f;
    const uint32_t boar = spawnAnimal(shared::AnimalSpecies::Boar, {-4, 0.4f, 0});
    state.castPending = 1;
    state.pendingSkillId = kClusterShoot;
    state.targetEntity = boar;
    step(0.1f);
    ASSERT_EQ(casts.size(), 1u);
    EXPECT_EQ(casts[0].targetEntity, boar);
    EXPECT_EQ(casts[0].target, (core::Vec3{-4, 0.4f, 0}));
    EXPECT_EQ(casts[0].origin, playerPosition());
    // The boar lies on −X, so the player turns to a yaw of −π/2, the opposite of the +X facing at
    // π/2.
    EXPECT_NEAR(registry.getComponent<ecs::Transform>(state.playerEntity).rotation.y, -1.5707964f, 1e-5f);
    EXPECT_EQ(state.targetEntity, 0u);
    EXPECT_EQ(state.pendingSkillId, kNormalShoot);
}

TEST_F(Coordinator, AWindUpWithoutAPlayerEndsAndAGoneTargetEndsItWithoutAShot)
{
    // A target destroyed before the frame cancels the wind-up with no shot.
    const uint32_t target = spawnAt({0, 0.4f, 6});
    state.castPending = 1;
    state.pendingSkillId = kNormalShoot;
    state.targetEntity = target;
    registry.destroyEntity(target);
    step(0.3f); // the player controller forgets the target and the wind-up with it
    EXPECT_TRUE(casts.empty());
    EXPECT_EQ(state.castPending, 0);
    EXPECT_EQ(state.targetEntity, 0u);

    // With the player destroyed, a pending wind-up also ends and clears its target without
    // casting.
    registry.destroyEntity(state.playerEntity);
    state.castPending = 1;
    state.targetEntity = spawnAt({1, 0, 1});
    step(0.3f);
    EXPECT_EQ(state.castPending, 0);
    EXPECT_EQ(state.targetEntity, 0u);
    EXPECT_TRUE(casts.empty());
}

TEST_F(Coordinator, AGroundClickWalksThereAtMostTenMetresAndAClickOnACoconutTargetsIt)
{
    // A camera looking along +Z, 45 degrees down; the pointer at the viewport's centre.
    const auto clickFrom = [&](const core::Vec3& eye) {
        const uint32_t camera = spawnAt(eye);
        registry.getComponent<ecs::Transform>(camera).rotation = {-0.7853982f, 1.5707964f, 0.0f};
        pressAt(640.0f, 360.0f);
        GameplayUpdateCoordinator::update(registry, 0.0f, input, context, state, systems, questManager, camera, 1280,
                                          720, nullptr);
        // Releasing the button and clearing the previous state makes the next click a fresh press.
        input.mouseLeftDown = false;
        state.previousMouseLeftDown = 0;
        registry.destroyEntity(camera);
    };

    // From a height of 6.4 at 45 degrees down, the ray falls 6 to reach y 0.4 after 6 m of travel,
    // so it lands at z −4.
    clickFrom({0.0f, 6.4f, -10.0f}); // the ray meets the ground 4 m behind the player
    EXPECT_EQ(state.walkingToDestination, 1);
    EXPECT_NEAR(state.moveDestination.z, -4.0f, 1e-3f);
    EXPECT_EQ(systems.clickMarker.active, 1);
    EXPECT_EQ(systems.clickMarker.markerColor, (core::Vec3{0.35f, 1.0f, 0.4f}));
    EXPECT_FLOAT_EQ(systems.clickMarker.markerSize, 0.5f / 0.75f);
    step(0.1f);
    // At 15 m/s, a 0.1 s frame moves the player 1.5 m toward z −4.
    EXPECT_NEAR(playerPosition().z, -1.5f, 1e-3f); // walking there at 15 m/s

    // The ray drops 50 and lands at z −30, which is 28.5 m from the player at z −1.5; the walk is
    // clamped to 10 m along that line, ending at z −11.5.
    clickFrom({0.0f, 50.4f, -80.0f}); // the ground 28.5 m away: the destination is 10 m off on that line
    EXPECT_NEAR(state.moveDestination.z, -1.5f - 10.0f, 1e-3f);

    // A coconut near the ray is picked ahead of the ground: it becomes the target, no walk starts,
    // and the marker turns to the attack colour at size 1/0.75.
    const uint32_t coconut = spawnAt({0.0f, 1.0f, -6.0f});
    state.coconutEntities.push_back(coconut);
    clickFrom({0.0f, 6.4f, -10.0f});
    EXPECT_EQ(state.targetEntity, coconut);
    EXPECT_EQ(state.walkingToDestination, 0);
    EXPECT_EQ(systems.clickMarker.markerColor, (core::Vec3{1.0f, 0.25f, 0.15f}));
    EXPECT_FLOAT_EQ(systems.clickMarker.markerSize, 1.0f / 0.75f);
}

// The window's events as the input gatherer turns them into frames: however the pointer's arrival, the
// press and the release fall into frames (all in one slow frame, or each in its own), the click walks to
// the ground under the pointer exactly once.
TEST_F(Coordinator, AGroundClickWalksOnceHoweverItsEventsFallIntoFrames)
{
    using Events = std::function<void(platform::InputGatherer&)>;
    // Each lambda feeds the gatherer the window events for one part of a click.
    const Events move = [](platform::InputGatherer& g) { g.pointerMoved(640, 360); };
    const Events press = [](platform::InputGatherer& g) { g.mouseButton(platform::InputGatherer::kButtonLeft, true); };
    const Events release = [](platform::InputGatherer& g) {
        g.mouseButton(platform::InputGatherer::kButtonLeft, false);
    };
    const Events moveAndClick = [&](platform::InputGatherer& g) {
        move(g);
        press(g);
        release(g);
    };
    const Events clickOnly = [&](platform::InputGatherer& g) {
        press(g);
        release(g);
    };
    const Events none = [](platform::InputGatherer&) {};
    const struct {
        const char* name;
        std::vector<Events> frames;
    } cases[] = {
        {"pointer, press and release in one frame", {moveAndClick, none, none}},
        {"pointer first, then press and release in one frame", {move, clickOnly, none, none}},
        {"each in a frame of its own", {move, press, release, none}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        registry.getComponent<ecs::Transform>(state.playerEntity).position = {0.0f, 1.4f, 0.0f};
        const uint32_t camera = spawnAt({0.0f, 6.4f, -10.0f}); // looking along +Z, 45 degrees down
        registry.getComponent<ecs::Transform>(camera).rotation = {-0.7853982f, 1.5707964f, 0.0f};
        platform::InputGatherer gatherer;
        gatherer.setCursorLocked(false); // as the program plays
        gatherer.focusChanged(true);
        state.walkingToDestination = 0;
        state.previousMouseLeftDown = 0;
        int walksStarted = 0;
        for (const Events& events : c.frames) {
            // Each frame opens an update, feeds that frame's events, publishes, and hands the
            // published snapshot to the coordinator.
            gatherer.beginUpdate();
            events(gatherer);
            gatherer.publish();
            GameplayUpdateCoordinator::update(registry, 0.0f, gatherer.snapshot(), context, state, systems,
                                              questManager, camera, 1280, 720, nullptr);
            // The previous-button state comes from the same snapshot, as in the running game.
            state.previousMouseLeftDown = gatherer.snapshot().mouseLeftDown ? 1 : 0;
            if (state.walkingToDestination != 0) {
                ++walksStarted;
                EXPECT_NEAR(state.moveDestination.x, 0.0f, 1e-3f);
                EXPECT_NEAR(state.moveDestination.z, -4.0f, 1e-3f); // the ground under the centre pixel
                // The flag is reset so that a second walk in a later frame would be counted.
                state.walkingToDestination = 0;
            }
        }
        EXPECT_EQ(walksStarted, 1);
        registry.destroyEntity(camera);
    }
}

TEST_F(Coordinator, WithTheStudioOpenAWorldClickOnAnAnimalOrAPlayerBecomesItsTargetAndNothingElse)
{
    // The camera looks along +Z, 45 degrees down; the pointer at the viewport's centre passes (0, 2.4, -6).
    const uint32_t camera = spawnAt({0.0f, 6.4f, -10.0f});
    registry.getComponent<ecs::Transform>(camera).rotation = {-0.7853982f, 1.5707964f, 0.0f};
    // The studio is both open and shown, which puts world clicks into studio picking.
    state.characterDebugStudioOpen = 1;
    state.characterDebugStudioShown = 1;
    enum class Kind { AnimalWithHealth, AnimalWithoutHealth, RemotePlayer, Coconut };
    struct Case {
        Kind kind;
        bool overUi;
        bool held; // the button was already down in the previous frame
        bool picked;
    };
    // Only an animal with Health or a remote player gets picked; a coconut, an animal without
    // Health, a button under the pointer or a held press all leave the earlier pick in place.
    const Case cases[] = {
        {Kind::AnimalWithHealth, false, false, true},  {Kind::RemotePlayer, false, false, true},
        {Kind::AnimalWithoutHealth, false, false, false}, {Kind::Coconut, false, false, false},
        {Kind::AnimalWithHealth, true, false, false},  {Kind::AnimalWithHealth, false, true, false},
    };
    for (const Case& c : cases) {
        // The earlier target is far from the ray, so it survives exactly when no pick happens.
        const uint32_t previous = spawnAt({50.0f, 0.0f, 50.0f});
        state.characterDebugTargetEntity = previous;
        const uint32_t entity = spawnAt({0.0f, 2.4f, -6.0f});
        switch (c.kind) {
        case Kind::AnimalWithHealth:
            registry.addComponent(entity, ecs::Health{});
            // An animal with Health falls through to be listed under species 0 as well.
            [[fallthrough]];
        case Kind::AnimalWithoutHealth:
            state.animalsBySpecies[0].push_back(entity);
            break;
        case Kind::RemotePlayer:
            state.remotePlayerNames[entity] = "Scout";
            break;
        case Kind::Coconut:
            state.coconutEntities.push_back(entity);
            break;
        }
        state.uiButtons.clear();
        if (c.overUi) {
            // This button covers x 600–680 and y 340–380, which contains the pointer at (640,
            // 360).
            state.uiButtons.push_back({600, 340, 80, 40, static_cast<uint32_t>(UIButtonAction::None)});
        }
        pressAt(640.0f, 360.0f);
        state.previousMouseLeftDown = c.held ? 1 : 0;
        GameplayUpdateCoordinator::update(registry, 0.0f, input, context, state, systems, questManager, camera, 1280,
                                          720, nullptr);
        EXPECT_EQ(state.characterDebugTargetEntity, c.picked ? entity : previous) << static_cast<int>(c.kind);
        EXPECT_EQ(state.targetEntity, 0u) << "no ordinary approach or attack";
        EXPECT_EQ(state.walkingToDestination, 0) << "no walk to the ground";
        EXPECT_EQ(state.playerInteractionTarget, 0u) << "no player interaction";

        input.mouseLeftDown = false;
        state.previousMouseLeftDown = 0;
        state.animalsBySpecies[0].clear();
        state.remotePlayerNames.clear();
        state.coconutEntities.clear();
        registry.destroyEntity(entity);
        registry.destroyEntity(previous);
    }
}

TEST_F(Coordinator, TheAttackKeyAttacksOncePerPressHoweverLongItIsHeld)
{
    // Key index 246 is held for 20 frames; with a zero wind-up the first frame casts, and holding
    // the key adds no further casts.
    input.keys[246] = 1;
    state.profiles.skillVfx[static_cast<uint32_t>(kNormalShoot)].windupDurationSeconds = 0.0f;
    for (int frame = 0; frame < 20; ++frame) {
        step(0.05f);
    }
    EXPECT_EQ(casts.size(), 1u);
    EXPECT_EQ(state.attackKeyHeld, 1);
    // Releasing the key for one frame lets the next press cast again.
    input.keys[246] = 0;
    step(0.05f);
    input.keys[246] = 1;
    step(0.05f);
    EXPECT_EQ(casts.size(), 2u);
}

TEST_F(Coordinator, WithAModalOpenAttackRequestsWaitAndThePlayerStandsStill)
{
    // While the bag is open the request stays unconsumed; once it closes, the next frame turns it
    // into a wind-up.
    state.bagOpen = 1;
    state.attackRequested = 1;
    step();
    EXPECT_EQ(state.attackRequested, 1);
    EXPECT_EQ(state.castPending, 0);
    state.bagOpen = 0;
    step();
    EXPECT_EQ(state.attackRequested, 0);
    EXPECT_EQ(state.castPending, 1);
}

TEST_F(Coordinator, AHudPressKeepsThePointerFromTheWorld)
{
    // The button spans x 10–110 and y 10–50, which contains the press at (60, 30).
    state.uiButtons = {{10, 10, 100, 40, static_cast<uint32_t>(UIButtonAction::None)}};
    state.targetEntity = 0;
    pressAt(60, 30);
    step();
    EXPECT_EQ(state.pointerOverUi, 1);
    EXPECT_EQ(state.walkingToDestination, 0);
    EXPECT_EQ(state.targetEntity, 0u);
    // A press beside every button leaves the pointer to the world.
    input.mouseLeftDown = false;
    // A frame with the button up comes first, so the next press is fresh.
    step();
    pressAt(200, 300);
    step();
    EXPECT_EQ(state.pointerOverUi, 0);
}

TEST_F(Coordinator, ACompletedQuestAdvancesWithItsCueAndTheNextOneIsShown)
{
    int completions = 0;
    // The first quest completes at once and the second never does, so the index stops at 1.
    questManager.quests.push_back(std::make_unique<CompletingQuest>(&completions));
    questManager.quests.push_back(std::make_unique<NeverCompleteQuest>());
    state.missionPanelOpen = 1;
    step(0.25f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(cueCount(SfxCue::QuestComplete), 1);
    EXPECT_EQ(state.activeQuestIndex, 1);
    EXPECT_EQ(state.shownQuestIndex, 1);
    EXPECT_EQ(state.missionPanelOpen, 0);
    // The objective timer of the newly shown quest counts this frame's 0.25 s, then 0.5 s after
    // the next frame, with no repeat completion.
    EXPECT_FLOAT_EQ(state.questObjectiveSeconds, 0.25f);
    step(0.25f);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(state.questObjectiveSeconds, 0.5f);
}

TEST_F(Coordinator, WithoutQuestsTheObjectiveTimerStaysOff)
{
    // With no quests, the shown index stays at −1 and the objective timer at −1.
    state.activeQuestIndex = 0;
    step();
    EXPECT_EQ(state.shownQuestIndex, -1);
    EXPECT_FLOAT_EQ(state.questObjectiveSeconds, -1.0f);
}

TEST_F(Coordinator, TalkingToTheMerchantAndTheElderOpensTheirPanelsWithAGreeting)
{
    const uint32_t merchant = spawnAt({2, 0, 2});
    registry.addComponent(merchant, npc::NpcMerchantLink{});
    const uint32_t elder = spawnAt({4, 0, 2});
    registry.addComponent(elder, npc::NpcSectElderLink{});
    // Opening the elder panel resets this page to 0, which is checked after the loop.
    state.sectElderPage = 3;
    const size_t before = state.chatMessages.size();

    // Each NPC opens its panel, which holds the world (an attack waits) until the panel's close clears
    // the same flag.
    struct Case {
        uint32_t npc;
        // A pointer to the member flag lets one loop open and close each panel.
        uint8_t GameplayState::* panel;
        const char* logged; // the line that tells the panel opened
    };
    for (const Case& c : {Case{merchant, &GameplayState::merchantShopOpen, "the merchant opens the cash shop"},
                          Case{elder, &GameplayState::sectElderPanelOpen, "the sect elder opens the guild panel"}}) {
        LogCapture log;
        state.pendingNpcInteraction = c.npc;
        step();
        EXPECT_EQ(state.*c.panel, 1);
        EXPECT_TRUE(log.hasInfo(c.logged));
        // Each opening logs exactly one NpcConversation line.
        EXPECT_EQ(log.count("NpcConversation: "), 1);
        EXPECT_EQ(state.pendingNpcInteraction, 0u);
        state.attackRequested = 1;
        step();
        EXPECT_EQ(state.castPending, 0) << "the open panel holds the world";
        // Clearing the flag stands in for the panel's close button.
        state.*c.panel = 0;
        step();
        EXPECT_EQ(state.castPending, 1) << "closing the panel gives the world back";
        // The wind-up and target are cleared so the next NPC's case starts idle.
        state.castPending = 0;
        state.targetEntity = 0;
    }
    EXPECT_EQ(state.sectElderPage, 0);

    // Each panel appended one greeting; the merchant's is on channel 2 from System.
    ASSERT_EQ(state.chatMessages.size(), before + 2);
    EXPECT_EQ(state.chatMessages[before].channel, 2);
    EXPECT_EQ(state.chatMessages[before].sender, "System");
    EXPECT_EQ(state.chatMessages[before].text, "You are trading with the Merchant.");
    EXPECT_EQ(state.chatMessages[before + 1].text, "Elder Lac Thuy: Come closer, castaway. I have words for you.");
}

TEST_F(Coordinator, AnEndedDuelIsClearedAndTheCollectionNoticeCountsDown)
{
    // An interaction in state 3 with its target and duel opponent is cleared within one frame,
    // while the notice loses the frame's 0.25 s.
    state.playerInteractionState = 3;
    state.playerInteractionTarget = 7;
    state.duelOpponent = 7;
    state.collectionNotice.secondsLeft = 1.0f;
    step(0.25f);
    EXPECT_EQ(state.playerInteractionState, 0);
    EXPECT_EQ(state.playerInteractionTarget, 0u);
    EXPECT_EQ(state.duelOpponent, 0u);
    EXPECT_FLOAT_EQ(state.collectionNotice.secondsLeft, 0.75f);
}

TEST_F(Coordinator, AnAuraRerollRequestIsConsumed)
{
    // The request is consumed and the rerolled indices land in range: ring 0–5, colour 0–7.
    state.auraRerollRequested = 1;
    step();
    EXPECT_EQ(state.auraRerollRequested, 0);
    EXPECT_GE(state.auraRingIndex, 0);
    EXPECT_LT(state.auraRingIndex, 6);
    EXPECT_GE(state.auraColorIndex, 0);
    EXPECT_LT(state.auraColorIndex, 8);
}

} // namespace
} // namespace vendrel::test
