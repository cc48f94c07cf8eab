/*
 * Runs one frame of play in a fixed order: crafting timers, HUD button presses and quest progress,
 * then world clicks, attack requests and player movement (only while no modal or panel is open),
 * then casts, skinning, projectile and effect systems, NPC conversations, ground rebuilds, camera
 * and hover. The helpers talk to each other only through GameplayState fields, so their order
 * matters. A button hit sets pointerOverUi before the world click reads it. A click on an NPC
 * leaves pendingNpcInteraction for handleNpcConversation later in the same frame, and an attack
 * without a target sets castPending for advanceCast.
 */
#include "game/systems/GameplayUpdateCoordinator.h"

#include "engine/core/Logger.h"
#include "engine/ecs/Components.h"
#include "game/combat/QuestInterfaces.h"
#include "game/combat/RangedCombatSystem.h"
#include "game/camera/GameplayCamera.h"
#include "game/combat/SkillBehavior.h"
#include "game/devtools/CharacterDebugTargetPick.h"
#include "game/effects/PlayerAuraRandomizer.h"
#include "game/guidance/NewcomerGuidance.h"
#include "game/i18n/I18n.h"
#include "game/player/ClickTargeting.h"
#include "game/player/DroppedItems.h"
#include "game/player/PlayerControllerSystem.h"
#include "engine/systems/SkinningSystem.h"
#include "game/render/GameContext.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayComponents.h"
#include "game/state/GameplayState.h"
#include "game/systems/CraftingSystem.h"
#include "game/systems/GameSystems.h"
#include "game/world/RiverbankBand.h"
#include "game/world/TownGround.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vendrel::quoravel {

namespace {

// Both ids are computed from their keys at compile time. Normal shoot is the default whenever no
// other skill is pending, and every finished cast resets pendingSkillId to it.
constexpr combat::SkillId kNormalShootSkill = combat::skillIdFromKey("core_actions.normal_shoot");
constexpr combat::SkillId kClusterShootSkill = combat::skillIdFromKey("core_actions.cluster_shoot");

// The engine key code that attacks wherever a window produces it (the desktop key map does not).
constexpr std::size_t kAttackKeyCode = 246;

// A craft runs this long from its start; kCraftResultSeconds is how long the result card then
// stays up unless a button dismisses it.
constexpr float kCraftSeconds = 3.0f;
constexpr float kCraftResultSeconds = 3.0f;
constexpr float kCraftFinishLift = 2.5f; // the finish happens this far above the player

constexpr core::Vec3 kTargetMarkerColor{1.0f, 0.25f, 0.15f};
constexpr float kAttackMarkerSize = 2.0f / 0.75f;
constexpr core::Vec3 kGroundMarkerColor{0.35f, 1.0f, 0.4f};
constexpr float kMarkerSizeDivisor = 0.75f;
constexpr float kGroundMarkerSize = 0.5f / kMarkerSizeDivisor;
// While a duel runs, clicking the duel opponent attacks instead of setting the interaction target;
// once the state reaches kDuelEnded, update clears the state, the target and the opponent.
constexpr int32_t kDuelRunning = 2;

// The channel and string keys used for the NPC greetings that are posted as system chat messages.
constexpr uint8_t kSystemChatChannel = 2;
constexpr int32_t kSystemSenderKey = 75;
constexpr int32_t kMerchantGreetingKey = 297;
constexpr int32_t kSectElderGreetingKey = 298;

constexpr int32_t kDuelEnded = 3;

// Entity 0 is the "none" value throughout this file, so it is rejected before the registry is
// asked.
bool hasTransform(ecs::Registry& registry, uint32_t entity)
{
    return entity != 0 && registry.isAlive(entity) && registry.hasComponent<ecs::Transform>(entity);
}

bool containsPointer(const UIButton& button, float x, float y)
{
    return x >= button.x && x <= button.x + button.w && y >= button.y && y <= button.y + button.h;
}

// Drives two countdowns: the craft itself and the result card it opens. When the craft's time runs
// out, the success cue plays, the card opens for kCraftResultSeconds, and the handler registered
// for craftKind (if any) runs at the player's position raised by kCraftFinishLift. Without a
// player Transform, that position is a default Vec3 raised the same way. An unregistered kind
// still shows the card.
void advanceCraft(ecs::Registry& registry, float dt, GameContext& context, GameplayState& state)
{
    if (state.craftInProgress != 0) {
        state.craftSeconds -= dt;
        if (state.craftSeconds <= 0.0f) {
            state.craftInProgress = 0;
            sfx::requestCue(sfx::SfxCue::CraftSuccess);
            state.craftResultShown = 1;
            state.craftResultSeconds = kCraftResultSeconds;
            const auto handler = vendrel::systems::CraftingSystem::kFinishHandlers.find(state.craftKind);
            if (handler != vendrel::systems::CraftingSystem::kFinishHandlers.end()) {
                core::Vec3 position;
                if (hasTransform(registry, state.playerEntity)) {
                    position = registry.getComponent<ecs::Transform>(state.playerEntity).position;
                }
                position.y += kCraftFinishLift;
                handler->second(registry, state, context, position);
            }
        }
    }
    // Also in the frame the card appeared.
    if (state.craftResultShown != 0) {
        // The craft's overshoot is not carried over. With dt 0.1 and 0.05 s left, the craft ends
        // and the card drops from 3.0 to 2.9 in that same frame.
        state.craftResultSeconds -= dt;
        if (state.craftResultSeconds <= 0.0f) {
            state.craftResultShown = 0;
            state.craftKind = 0;
        }
    }
}

// A fresh press over HUD buttons: any hit keeps the press from the world; the three actions run in
// a fixed order, each at most once, so dismissing the result card lets a mining craft start at once.
void performButtonActions(GameplayState& state, const platform::InputState& input)
{
    // The flags collect every button under the pointer, so overlapping buttons all act. Applying
    // them after the loop keeps the order fixed, whatever order the buttons are listed in.
    bool dismissResult = false;
    bool mineStone = false;
    bool closeMenu = false;
    for (const UIButton& button : state.uiButtons) {
        if (!containsPointer(button, input.mouseX, input.mouseY)) {
            continue;
        }
        state.pointerOverUi = 1;
        switch (static_cast<UIButtonAction>(button.action)) {
        case UIButtonAction::DismissCraftingResult: dismissResult = true; break;
        case UIButtonAction::MineStone: mineStone = true; break;
        case UIButtonAction::CloseWorldContextMenu: closeMenu = true; break;
        default: break;
        }
    }
    if (dismissResult && state.craftResultShown != 0) {
        state.craftResultShown = 0;
        state.craftKind = 0;
    }
    // Choosing mine closes the context menu even while a craft is running or a card is up; in that
    // case the press starts nothing.
    if (mineStone && state.worldContextMenuTarget != 0) {
        state.worldContextMenuTarget = 0;
        if (state.craftInProgress == 0 && state.craftResultShown == 0) {
            state.craftInProgress = 1;
            sfx::requestCue(sfx::SfxCue::MineStone);
            state.craftSeconds = kCraftSeconds;
            state.craftKind = vendrel::systems::CraftingSystem::kMineStoneCraftKind;
        }
    }
    if (closeMenu && state.worldContextMenuTarget != 0) {
        state.worldContextMenuTarget = 0;
    }
}

// Completes at most one quest per frame: the next quest is only checked on the following frame.
// When the index lands on a quest not yet shown, the mission panel closes and the objective timer
// restarts at dt. Otherwise a non-negative timer keeps counting (also past the last quest), and a
// negative one is left as it is.
void advanceQuestProgress(GameplayState& state, quests::QuestManager& quests, float dt)
{
    if (quests::IQuest* quest = quests.questAt(state.activeQuestIndex); quest != nullptr && quest->isComplete(state)) {
        quest->onComplete(state);
        sfx::requestCue(sfx::SfxCue::QuestComplete);
        ++state.activeQuestIndex;
    }
    const bool indexValid =
        state.activeQuestIndex >= 0 && static_cast<std::size_t>(state.activeQuestIndex) < quests.quests.size();
    if (indexValid && state.activeQuestIndex != state.shownQuestIndex) {
        state.shownQuestIndex = state.activeQuestIndex;
        state.missionPanelOpen = 0;
        state.questObjectiveSeconds = dt;
    } else if (state.questObjectiveSeconds >= 0.0f) {
        state.questObjectiveSeconds += dt;
    }
}

// The attack key (on its press) or the HUD's attack buttons of the previous frame: aim at the nearest
// target in reach, or cast straight ahead when there is none.
void handleAttackRequests(ecs::Registry& registry, const platform::InputState& input, GameplayState& state,
                          GameSystems& systems)
{
    // attackKeyHeld remembers last frame's key, so holding the key attacks once per press. It only
    // changes while this function runs, which is only while no modal or panel is open.
    const bool keyDown = input.keys[kAttackKeyCode] != 0;
    const bool keyPressed = keyDown && state.attackKeyHeld == 0;
    state.attackKeyHeld = keyDown ? 1 : 0;

    bool attack = false;
    combat::SkillId skill = kNormalShootSkill;
    // Priority: a key press fires normal shoot. Otherwise a HUD attack request fires the pending
    // skill (normal shoot if none is set), and otherwise cluster shoot. Lower-priority requests
    // from the same frame are lost, because both flags are cleared below.
    if (keyPressed) {
        attack = true;
    } else if (state.attackRequested != 0) {
        attack = true;
        if (state.pendingSkillId != combat::SkillId{}) {
            skill = state.pendingSkillId;
        }
    } else if (state.clusterShootRequested != 0) {
        attack = true;
        skill = kClusterShootSkill;
    }
    state.attackRequested = 0;
    state.clusterShootRequested = 0;
    // Requests are consumed even without a player, so they never queue up for later frames.
    if (!attack || !hasTransform(registry, state.playerEntity)) {
        return;
    }
    state.pendingSkillId = skill;
    const core::Vec3 from = registry.getComponent<ecs::Transform>(state.playerEntity).position;
    // A found target is only marked here, with no cast started. Without a target the cast starts
    // at once, and advanceCast aims it ahead of the player.
    const uint32_t target = chooseAttackTarget(registry, state, from);
    state.walkingToDestination = 0;
    state.stuckSeconds = 0.0f;
    state.worldContextMenuTarget = 0;
    if (target != 0) {
        state.targetEntity = target;
        systems.clickMarker.start(registry.getComponent<ecs::Transform>(target).position, kTargetMarkerColor,
                                  kAttackMarkerSize);
    } else {
        state.targetEntity = 0;
        state.castPending = 1;
    }
}

// A ground click walks the player toward the clicked point, at most kGroundClickMaxDistance away.
void clickGround(ecs::Registry& registry, GameplayState& state, GameSystems& systems, const core::Vec3& origin,
                 const core::Vec3& direction)
{
    // A non-positive distance means the ray does not reach the ground in front of the camera, so
    // the click does nothing.
    const float t = vendrel::systems::clickGroundDistance(origin, direction);
    if (t <= 0.0f || !hasTransform(registry, state.playerEntity)) {
        return;
    }
    core::Vec3 point = origin + direction * t;
    const core::Vec3& player = registry.getComponent<ecs::Transform>(state.playerEntity).position;
    const float dx = point.x - player.x;
    const float dz = point.z - player.z;
    const float distance = std::sqrt(dx * dx + dz * dz);
    // Clamping keeps the direction but limits the horizontal offset: a click at dx 12, dz 16 (20
    // m) becomes dx 6, dz 8 (10 m), and the hit's y is kept. Requiring distance > 10 also rules
    // out a division by zero.
    if (distance > kGroundClickMaxDistance) {
        point.x = player.x + dx / distance * kGroundClickMaxDistance;
        point.z = player.z + dz / distance * kGroundClickMaxDistance;
    }
    state.gathering = 0;
    state.targetEntity = 0;
    state.stuckSeconds = 0.0f;
    state.walkingToDestination = 1;
    state.moveDestination = pushPositionOutsideColliders(point, state, 0);
    state.worldContextMenuTarget = 0;
    systems.clickMarker.start(state.moveDestination, kGroundMarkerColor, kGroundMarkerSize);
}

// A fresh press into the world: another player to interact with, an NPC to talk to, an entity to
// approach or attack, or the ground to walk to.
void handleWorldClick(ecs::Registry& registry, const platform::InputState& input, GameplayState& state,
                      GameSystems& systems, uint32_t camera, int viewportWidth, int viewportHeight)
{
    // pointerOverUi was set by performButtonActions earlier in this frame, so a press on a HUD
    // button never also reaches the world. The viewport check stops the ray from being built for a
    // zero or negative size.
    if (state.pointerOverUi != 0 || !hasTransform(registry, camera) || viewportWidth <= 0 || viewportHeight <= 0) {
        return;
    }
    const ecs::Transform& eye = registry.getComponent<ecs::Transform>(camera);
    const core::Vec3 direction =
        vendrel::systems::computeMouseRayDir(eye, input.mouseX, input.mouseY, static_cast<uint32_t>(viewportWidth),
                                             static_cast<uint32_t>(viewportHeight));
    const vendrel::systems::ClickPick pick =
        vendrel::systems::pickClickTargetEntity(registry, state, eye.position, direction);
    const uint32_t hit = pick.entity;
    if (hit == 0) {
        clickGround(registry, state, systems, eye.position, direction);
        return;
    }
    // The marker sits at the centre of the pick sphere rather than at the entity's origin.
    const core::Vec3 sphereCentre = registry.getComponent<ecs::Transform>(hit).position + pick.centreOffset;
    const float markerSize = pick.pickRadius / kMarkerSizeDivisor;
    // Another player's avatar becomes the interaction target, and the press is marked as taken by
    // the UI. The one exception is the opponent of a running duel, which falls through and is
    // handled like any other attack target.
    if (state.remotePlayerNames.count(hit) != 0) {
        if (!(state.playerInteractionState == kDuelRunning && hit == state.duelOpponent)) {
            state.playerInteractionTarget = hit;
            state.pointerOverUi = 1;
            return;
        }
    }
    // NPCs are neither approached nor attacked here; the conversation opens in
    // handleNpcConversation later in this frame.
    if (registry.hasComponent<npc::NpcIdentity>(hit)) {
        state.pendingNpcInteraction = hit;
        state.targetEntity = 0;
        state.walkingToDestination = 0;
        systems.clickMarker.start(sphereCentre, kTargetMarkerColor, markerSize);
        return;
    }
    // Anything else becomes the target with normal shoot; this does not set castPending.
    state.targetEntity = hit;
    state.walkingToDestination = 0;
    state.stuckSeconds = 0.0f;
    state.pendingSkillId = kNormalShootSkill;
    systems.clickMarker.start(sphereCentre, kTargetMarkerColor, markerSize);
    state.worldContextMenuTarget = 0;
}

// The wind-up of the pending skill: face the target (or aim ahead), the draw cue on its first frame,
// and the cast once the skill's profile wind-up has passed.
void advanceCast(ecs::Registry& registry, float dt, GameContext& context, GameplayState& state, GameSystems& systems)
{
    // castSeconds stays 0 while nothing is pending, so each new cast starts its wind-up from zero
    // and plays the draw cue once.
    if (state.castPending == 0) {
        state.castSeconds = 0.0f;
        return;
    }
    if (!hasTransform(registry, state.playerEntity)) {
        state.castPending = 0;
        state.targetEntity = 0;
        return;
    }
    // A target that vanishes during the wind-up turns the cast into an untargeted one aimed ahead,
    // rather than cancelling it.
    if (state.targetEntity != 0 && !hasTransform(registry, state.targetEntity)) {
        state.targetEntity = 0;
    }
    ecs::Transform& player = registry.getComponent<ecs::Transform>(state.playerEntity);
    core::Vec3 aim;
    if (state.targetEntity != 0) {
        aim = registry.getComponent<ecs::Transform>(state.targetEntity).position;
        const float dx = aim.x - player.position.x;
        const float dz = aim.z - player.position.z;
        // The yaw changes only when the target is more than about 3 cm away horizontally. Standing
        // on the target keeps the current facing instead of taking atan2 of near-zero values.
        if (dx * dx + dz * dz > 0.001f) {
            player.rotation.y = std::atan2(dx, dz);
        }
    } else {
        // With yaw 0 the aim is 10 m along +z; with yaw π/2 it is 10 m along +x.
        const float yaw = player.rotation.y;
        aim = player.position + core::Vec3{std::sin(yaw) * kUntargetedCastDistance, 0.0f,
                                           std::cos(yaw) * kUntargetedCastDistance};
    }
    if (state.castSeconds == 0.0f) {
        sfx::requestCue(sfx::SfxCue::BowDraw);
    }
    state.castSeconds += dt;
    // The wind-up length comes from the pending skill's profile; a wind-up of 0 casts on the first
    // frame.
    if (state.castSeconds < state.profiles.skillVfxFor(state.pendingSkillId).windupDurationSeconds) {
        return;
    }
    // Copied first: the cast may add components, which can move the player's Transform.
    const core::Vec3 origin = player.position;
    // A skill with no registered behaviour still ends the cast below, so the attack is spent
    // without effect.
    if (combat::ISkillBehavior* behavior = systems.skillRegistry.behaviorFor(state.pendingSkillId)) {
        behavior->onCast(combat::SkillCastContext{registry, state, context.device, origin, aim, state.targetEntity});
    }
    state.castSeconds = 0.0f;
    state.castPending = 0;
    state.targetEntity = 0;
    state.pendingSkillId = kNormalShootSkill;
}

void appendSystemChat(GameplayState& state, int32_t textKey)
{
    appendChatMessage(state, ChatMessage{kSystemChatChannel, i18n::get(i18n::StringKey{kSystemSenderKey}),
                                             i18n::get(i18n::StringKey{textKey})});
}

// Each pending interaction is consumed once, even when the NPC is no longer alive. An NPC with
// both links opens the shop and the guild panel, each with its greeting.
void handleNpcConversation(ecs::Registry& registry, GameplayState& state)
{
    const uint32_t npc = state.pendingNpcInteraction;
    if (npc == 0) {
        return;
    }
    state.pendingNpcInteraction = 0;
    if (!registry.isAlive(npc)) {
        return;
    }
    if (registry.hasComponent<npc::NpcMerchantLink>(npc)) {
        state.merchantShopOpen = 1;
        appendSystemChat(state, kMerchantGreetingKey);
        core::Logger::log(core::LogLevel::Info, "NpcConversation: the merchant opens the cash shop");
    }
    if (registry.hasComponent<npc::NpcSectElderLink>(npc)) {
        state.sectElderPanelOpen = 1;
        state.sectElderPage = 0;
        appendSystemChat(state, kSectElderGreetingKey);
        core::Logger::log(core::LogLevel::Info, "NpcConversation: the sect elder opens the guild panel");
    }
}

} // namespace

// Animals are considered before other players, and the later candidate wins ties, so at an equal
// distance a player beats an animal. The range is inclusive: a candidate exactly 15 m away counts.
uint32_t chooseAttackTarget(ecs::Registry& registry, const GameplayState& state, const core::Vec3& from)
{
    constexpr float kRangeSquared = kAttackTargetRange * kAttackTargetRange;
    uint32_t best = 0;
    float bestDistanceSquared = std::numeric_limits<float>::max();
    const auto consider = [&](uint32_t entity) {
        if (!hasTransform(registry, entity)) {
            return;
        }
        const core::Vec3& position = registry.getComponent<ecs::Transform>(entity).position;
        const float dx = position.x - from.x;
        const float dz = position.z - from.z;
        const float distanceSquared = dx * dx + dz * dz;
        // At an equal distance the later candidate wins.
        if (distanceSquared <= kRangeSquared && distanceSquared <= bestDistanceSquared) {
            best = entity;
            bestDistanceSquared = distanceSquared;
        }
    };
    for (const std::vector<uint32_t>& species : state.animalsBySpecies) {
        for (const uint32_t animal : species) {
            consider(animal);
        }
    }
    for (const auto& [avatar, name] : state.remotePlayerNames) {
        consider(avatar);
    }
    return best;
}

void GameplayUpdateCoordinator::update(ecs::Registry& registry, float dt, const platform::InputState& input,
                                       GameContext& context, GameplayState& state, GameSystems& systems,
                                       quests::QuestManager& quests, unsigned int camera, int viewportWidth,
                                       int viewportHeight, platform::Window* /*window*/)
{
    // A press counts only on the frame the left button goes down; previousMouseLeftDown is not
    // updated in this function.
    const bool freshPress = input.mouseLeftDown && state.previousMouseLeftDown == 0;

    PlayerAuraRandomizer::rerollWhenRequested(context, registry, systems.playerAura, state);
    // Cleared every frame before the button tests, which are the first code here to set it.
    state.pointerOverUi = 0;
    // Crafting, button presses and quest progress run even while a modal or panel is open.
    advanceCraft(registry, dt, context, state);
    if (freshPress) {
        performButtonActions(state, input);
    }
    advanceQuestProgress(state, quests, dt);

    if (!isAnyModalOrPanelOpen(state)) {
        if (freshPress) {
            handleWorldClick(registry, input, state, systems, camera, viewportWidth, viewportHeight);
        }
        handleAttackRequests(registry, input, state, systems);
        systems.playerController.update(registry, dt, input, state.playerEntity, camera, state);
    }
    systems.characterDebugDriver.update(registry, state, systems.skillRegistry, context.device, dt);

    // With the debug studio open, advanceCast does not run, so a pending cast neither winds up nor
    // fires; sky drops still advance.
    if (state.characterDebugStudioOpen != 0) {
        debugtools::pickCharacterDebugTarget(registry, input, state, camera, viewportWidth, viewportHeight);
        vendrel::systems::combat::RangedCombatSystem::processSkyDrops(registry, dt, state, context.device);
    } else {
        vendrel::systems::combat::RangedCombatSystem::processSkyDrops(registry, dt, state, context.device);
        advanceCast(registry, dt, context, state, systems);
    }

    vendrel::systems::SkinningSystem::update(registry, context.device, dt);
    const vendrel::systems::skillvfx::SkillParticlePools pools{&systems.skillGlowParticles.particles,
                                                               &systems.skillFireParticles.particles};
    systems.attachment.update(registry, state, pools, dt);
    systems.arrows.update(registry, dt, state);
    systems.skillVfxLights.update(registry, state, systems.skillRegistry, pools, dt);
    systems.visualProjectiles.update(registry, dt, systems.skillGlowParticles, systems.skillFireParticles);

    // A finished duel is reset here, after this frame's combat systems have run.
    if (state.playerInteractionState == kDuelEnded) {
        state.playerInteractionState = 0;
        state.playerInteractionTarget = 0;
        state.duelOpponent = 0;
    }
    handleNpcConversation(registry, state);
    if (state.collectionNotice.secondsLeft > 0.0f) {
        state.collectionNotice.secondsLeft -= dt;
    }
    guidance::updateNewcomerGuidance(state, dt);
    // A rebuild request rebuilds both the ground mesh and the riverbank band mesh, once, and is
    // then cleared.
    if (state.groundRebuildRequested != 0) {
        state.groundRebuildRequested = 0;
        rebuildGroundMesh(context, state);
        rebuildRiverbankBandMesh(context, state);
    }
    updateDroppedItemsAndGlow(context, state, systems.ambientGlowParticles, systems.lootGlowParticles, dt);
    systems.lightPillars.update(registry, state, dt);
    // The camera updates after every system that moves the player this frame.
    updateGameplayCamera(registry, dt, input, state, camera, systems.clickMarker, systems.colliderOutlines);
    if (!isAnyModalOrPanelOpen(state)) {
        // Negative viewport sizes are clamped to 0 before the conversion to unsigned.
        systems.hover.update(registry, dt, input, static_cast<uint32_t>(std::max(viewportWidth, 0)),
                             static_cast<uint32_t>(std::max(viewportHeight, 0)), camera, state);
    }
}

} // namespace vendrel::quoravel
