/*
 * Tests GameplayState's constructor defaults, the helpers that read or change it, and the memory
 * order of its parts. Numbers, containers and glow tunings are checked against the values a fresh
 * state must start with. defaultMockChatMessages is checked for its three localised lines.
 * resourceCountRef, isAnyModalOrPanelOpen and bringModalToTop are checked case by case. Each test
 * builds its own state, and the chat test sets the global language before constructing.
 */
#include "game/state/GameplayState.h"

#include "game/i18n/I18n.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace vendrel;
using namespace vendrel::quoravel;
using shared::ResourceKind;
using shared::TownId;

// Every member is widened to double so bools, enums, integers and floats share one table; the
// member name is printed on a mismatch.
struct NumberRow {
    const char* member;
    double actual;
    double expected;
};

// One representative zero per part and every member that does not start at zero.
TEST(GameplayStateTest, ConstructorSetsTheInitialNumbers)
{
    const GameplayState s;
    // Float defaults are written as float literals, so both sides widen the same float and exact
    // equality holds, e.g. 28.900043f for the world-map yaw.
    const NumberRow rows[] = {
        // leading
        {"playerEntity", double(s.playerEntity), 0},
        {"loginReplyId", double(s.loginReplyId), 0},
        // combat
        {"targetEntity", double(s.targetEntity), 0},
        {"campfireFuel", s.campfireFuel, 100},
        {"playerLevel", double(s.playerLevel), 1},
        {"hp", s.hp, 100},
        {"hpMax", s.hpMax, 100},
        {"mp", s.mp, 100},
        {"mpMax", s.mpMax, 100},
        {"stamina", s.stamina, 100},
        {"staminaMax", s.staminaMax, 100},
        {"experienceToNextLevel", s.experienceToNextLevel, 10},
        {"playerExperience", s.playerExperience, 0},
        {"activeQuestIndex", double(s.activeQuestIndex), 0},
        // ui and modals
        {"bagOpen", double(s.bagOpen), 0},
        {"dragSourceSlot", double(s.dragSourceSlot), -1},
        {"dragSourceArea", double(s.dragSourceArea), 0},
        {"shownQuestIndex", double(s.shownQuestIndex), -1},
        {"questObjectiveSeconds", s.questObjectiveSeconds, -1},
        {"selectedSkillSlot", double(s.selectedSkillSlot), -1},
        {"activeModal", double(s.activeModal), -1},
        {"heldSettingsSlider", double(s.heldSettingsSlider), 0},
        // world lists
        {"waterEntity", double(s.waterEntity), 0},
        {"groundRebuildRequested", double(s.groundRebuildRequested), 0},
        // chat and travel
        {"chatChannel", double(s.chatChannel), 0},
        {"currentTown", double(s.currentTown), 5},
        {"travelDestination", double(s.travelDestination), 5},
        {"travelActive", double(s.travelActive), 0},
        {"appliedSavedLocation.known", double(s.appliedSavedLocation.known), 0},
        {"appliedSavedLocation.town", double(s.appliedSavedLocation.town), 5},
        {"appliedSavedLocation.yaw", s.appliedSavedLocation.yaw, 0},
        {"worldMapCameraYawDegrees", s.worldMapCameraYawDegrees, 28.900043f},
        {"worldMapCameraPitchDegrees", s.worldMapCameraPitchDegrees, -15.199987f},
        {"worldMapCameraRadius", s.worldMapCameraRadius, 18.353271f},
        {"worldMapCameraPanX", s.worldMapCameraPanX, -0.219351f},
        {"worldMapCameraPanZ", s.worldMapCameraPanZ, -0.553611f},
        // network queues
        {"pendingCampfireFuel", s.pendingCampfireFuel, 0},
        // trailing
        {"auraRingIndex", double(s.auraRingIndex), -1},
        {"auraSparkIndex", double(s.auraSparkIndex), -1},
        {"auraColorIndex", double(s.auraColorIndex), -1},
        {"auraRingDiameter", s.auraRingDiameter, 5.471105f},
        {"auraRingHeightOffset", s.auraRingHeightOffset, 0.148638f},
        {"auraRingSpinSpeed", s.auraRingSpinSpeed, 0.8f},
        {"auraRingPulseSpeed", s.auraRingPulseSpeed, 2.2f},
        {"auraRingPulseAmplitude", s.auraRingPulseAmplitude, 0.06f},
        {"auraSparkSpawnInterval", s.auraSparkSpawnInterval, 0.163381f},
        {"auraSparkSpawnRadius", s.auraSparkSpawnRadius, 1.001562f},
        {"auraSparkHeightVariance", s.auraSparkHeightVariance, 2.790402f},
        {"debugInfoSelectedRow", double(s.debugInfoSelectedRow), -1},
        {"debugInfoSelectedColumn", double(s.debugInfoSelectedColumn), -1},
        {"colliderOutlinesVisible", double(s.colliderOutlinesVisible), 1},
        {"debugWingsScaleL.y", s.debugWingsScaleL.y, 1},
        {"debugWingsFlapSpeed", s.debugWingsFlapSpeed, 5},
        {"currentBanner.style", double(s.currentBanner.style), 0},
        {"killStreak", double(s.killStreak), 0},
        {"renderSizeOverride.width", double(s.renderSizeOverride.width), 0},
        {"offlineMode", double(s.offlineMode), 0},
    };
    // EXPECT keeps going after a mismatch, so one run reports every wrong default.
    for (const NumberRow& row : rows) {
        EXPECT_EQ(row.actual, row.expected) << row.member;
    }
}

TEST(GameplayStateTest, ConstructorStartsContainersEmptyExceptChatModalOrderAndProfiles)
{
    const GameplayState s;
    for (const auto& item : s.bagItems) {
        EXPECT_TRUE(item.name.empty());
    }
    for (const auto& item : s.equipmentSlots) {
        EXPECT_TRUE(item.name.empty());
    }
    for (const auto& item : s.equipmentSlotsExtra) {
        EXPECT_TRUE(item.name.empty());
    }
    EXPECT_TRUE(s.draggedItem.name.empty());
    // Skill slots start with a value-initialised SkillId and no icon.
    for (const SkillSlot& slot : s.skillSlots) {
        EXPECT_EQ(slot.skillId, combat::SkillId{});
        EXPECT_TRUE(slot.iconName.empty());
    }
    for (const int32_t count : s.resourceCounts) {
        EXPECT_EQ(count, 0);
    }
    for (const auto& animals : s.animalsBySpecies) {
        EXPECT_TRUE(animals.empty());
    }
    EXPECT_TRUE(s.collectionNotice.text.empty());
    EXPECT_EQ(s.collectionNotice.secondsLeft, 0.0f);
    EXPECT_TRUE(s.playerName.empty());
    EXPECT_TRUE(s.remotePlayerNames.empty());
    EXPECT_TRUE(s.townEntities.empty());
    EXPECT_TRUE(s.colliders.empty());
    EXPECT_TRUE(s.droppedItems.empty());
    EXPECT_TRUE(s.pendingLootDrops.empty());
    EXPECT_TRUE(s.pendingTravelRequests.empty());
    EXPECT_TRUE(s.guidanceBanners.empty());
    EXPECT_TRUE(s.pendingSkyDrops.empty());
    EXPECT_TRUE(s.customArrowMeshEntities.empty());

    // Only three containers start non-empty: the modal order, the three default chat lines, and
    // the built-in player and bow profiles.
    EXPECT_EQ(s.modalOrder, (std::vector<int32_t>{16, 18, 15}));
    EXPECT_EQ(s.chatMessages.size(), 3u);
    EXPECT_EQ(s.settings, settings::GameSettings{});
    // The built-in player and bow profiles, and no skill effect profiles until world entry.
    EXPECT_EQ(s.profiles.player.characterId, profiles::buildDefaultPlayerAnimationProfile().characterId);
    EXPECT_EQ(s.profiles.bow.weaponId, profiles::buildDefaultBowProfile().weaponId);
    EXPECT_TRUE(s.profiles.skillVfx.empty());
}

TEST(GameplayStateTest, GlowTuningsStartFromTheirDefaults)
{
    const GameplayState s;
    struct Row {
        const char* member;
        // A reference into s, valid only while s lives, which covers the whole loop.
        const ParticleGlowTuning& tuning;
        float particlesPerFrame, scatterRadius, startScale, endScale, lifetimeMin, lifetimeSpan, driftSpeedMax;
    };
    // The wing, riverbank and campfire tunings share one set of defaults, while the aura tuning
    // has its own. All four have the same wing tips, mirrored in the sign of x.
    const Row rows[] = {
        {"wingGlowTuning", s.wingGlowTuning, 12.185f, 1.133f, 0.021f, 0.0f, 0.432f, 0.005f, 0.067f},
        {"riverbankGlowTuning", s.riverbankGlowTuning, 12.185f, 1.133f, 0.021f, 0.0f, 0.432f, 0.005f, 0.067f},
        {"campfireGlowTuning", s.campfireGlowTuning, 12.185f, 1.133f, 0.021f, 0.0f, 0.432f, 0.005f, 0.067f},
        {"auraGlowTuning", s.auraGlowTuning, 12.105133f, 0.041462f, 0.094029f, 0.257176f, 0.709432f, 0.178728f,
         1.172723f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.member);
        EXPECT_FLOAT_EQ(row.tuning.particlesPerFrame, row.particlesPerFrame);
        EXPECT_FLOAT_EQ(row.tuning.scatterRadius, row.scatterRadius);
        EXPECT_FLOAT_EQ(row.tuning.startScale, row.startScale);
        EXPECT_FLOAT_EQ(row.tuning.endScale, row.endScale);
        EXPECT_FLOAT_EQ(row.tuning.lifetimeMin, row.lifetimeMin);
        EXPECT_FLOAT_EQ(row.tuning.lifetimeSpan, row.lifetimeSpan);
        EXPECT_FLOAT_EQ(row.tuning.driftSpeedMax, row.driftSpeedMax);
        EXPECT_FLOAT_EQ(row.tuning.leftWingTipLocal.x, 1.842f);
        EXPECT_FLOAT_EQ(row.tuning.leftWingTipLocal.y, -2.048f);
        EXPECT_FLOAT_EQ(row.tuning.leftWingTipLocal.z, 2.096f);
        EXPECT_FLOAT_EQ(row.tuning.rightWingTipLocal.x, -1.842f);
        EXPECT_FLOAT_EQ(row.tuning.rightWingTipLocal.y, -2.048f);
        EXPECT_FLOAT_EQ(row.tuning.rightWingTipLocal.z, 2.096f);
    }
}

TEST(GameplayStateTest, DefaultChatLinesAreTheThreeLocalisedLines)
{
    // The language is global, so it is set before building the lines for the expected English
    // texts to hold.
    i18n::setLanguage(i18n::Language::English);
    const std::vector<ChatMessage> lines = defaultMockChatMessages();
    ASSERT_EQ(lines.size(), 3u);
    // Each row is channel, sender and text, in that order.
    const ChatMessage expected[] = {
        {2, "System", "Welcome to the world of Quoravel!"},
        {1, "Nameless Valley Lord", "Recruiting a team to patrol the battlefield, message me to join!"},
        {3, "Guild Leader", "Everyone gather tonight for the Battlefield match."},
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].channel, expected[i].channel) << i;
        EXPECT_EQ(lines[i].sender, expected[i].sender) << i;
        EXPECT_EQ(lines[i].text, expected[i].text) << i;
    }
    const GameplayState state;
    ASSERT_EQ(state.chatMessages.size(), 3u);
    EXPECT_EQ(state.chatMessages[0].channel, 2);
    EXPECT_EQ(state.chatMessages[0].sender, "System");

    // Texts are taken in the language active at construction and keep it afterwards.
    i18n::setLanguage(i18n::Language::Vietnamese);
    const GameplayState vietnamese;
    // English is restored before the checks, and the Vietnamese state's texts still compare
    // against the Vietnamese table.
    i18n::setLanguage(i18n::Language::English);
    EXPECT_EQ(vietnamese.chatMessages[0].sender, i18n::g_stringsVI[75]);
    EXPECT_EQ(vietnamese.chatMessages[2].text, i18n::g_stringsVI[303]);
    // The same line differs between the two states, so the text depends on the language at
    // construction.
    EXPECT_NE(vietnamese.chatMessages[0].text, state.chatMessages[0].text);
}

TEST(GameplayStateTest, ResourceCountRefMapsKindsOneToElevenInOrder)
{
    GameplayState s;
    // Kinds 1 to 11 map to indices 0 to 10: kind 3 is written 30 and must show up in
    // resourceCounts[2].
    for (int kind = 1; kind <= 11; ++kind) {
        resourceCountRef(s, static_cast<ResourceKind>(kind)) = kind * 10;
    }
    for (int kind = 1; kind <= 11; ++kind) {
        EXPECT_EQ(s.resourceCounts[static_cast<size_t>(kind - 1)], kind * 10) << kind;
    }
    // The returned reference aliases the array element itself, with Coconut at the front and
    // BuffaloMeat at the back.
    EXPECT_EQ(&resourceCountRef(s, ResourceKind::Coconut), &s.resourceCounts[0]);
    EXPECT_EQ(&resourceCountRef(s, ResourceKind::BuffaloMeat), &s.resourceCounts[10]);
}

TEST(GameplayStateTest, ResourceCountRefOfAnUnknownKindIsAScratchThatForgetsWrites)
{
    GameplayState s;
    const std::vector<int32_t> before(s.resourceCounts.begin(), s.resourceCounts.end());
    // 0 lies below the known range, and 12 and 255 lie above it. Each call returns a reference
    // that reads 0 again even after += 7, so writes through it are lost.
    for (const int kind : {0, 12, 255}) {
        int32_t& scratch = resourceCountRef(s, static_cast<ResourceKind>(kind));
        EXPECT_EQ(scratch, 0) << kind;
        scratch += 7;
        EXPECT_EQ(resourceCountRef(s, static_cast<ResourceKind>(kind)), 0) << kind;
    }
    // The real counts are untouched by the scratch writes.
    EXPECT_EQ(std::vector<int32_t>(s.resourceCounts.begin(), s.resourceCounts.end()), before);
}

TEST(GameplayStateTest, NoModalOrPanelIsOpenOnAFreshStateAndEachFlagCounts)
{
    EXPECT_FALSE(isAnyModalOrPanelOpen(GameplayState{}));
    // Pointers to members let one loop switch each of the 21 flags on in turn.
    uint8_t GameplayState::* const flags[] = {
        &GameplayState::missionPanelOpen,   &GameplayState::storageChestOpen,
        &GameplayState::bagOpen,            &GameplayState::worldMapOpen,
        &GameplayState::characterSheetOpen, &GameplayState::skillTreeOpen,
        &GameplayState::pkStatusOpen,       &GameplayState::battlefieldOpen,
        &GameplayState::sectElderPanelOpen, &GameplayState::helpPanelOpen,
        &GameplayState::playerShopOpen,     &GameplayState::settingsModalOpen,
        &GameplayState::merchantShopOpen,   &GameplayState::debugInfoOpen,
        &GameplayState::wingsPanelOpen,    &GameplayState::glowPanelOpen,
        &GameplayState::colorGradePanelOpen, &GameplayState::environmentTuningOpen,
        &GameplayState::characterDebugStudioShown, &GameplayState::cameraTuningPanelOpen,
        &GameplayState::shadowPanelOpen,
    };
    GameplayState s;
    for (size_t i = 0; i < std::size(flags); ++i) {
        // Each flag is set alone and cleared right after, so every flag must count by itself.
        s.*flags[i] = 1;
        EXPECT_TRUE(isAnyModalOrPanelOpen(s)) << "flag " << i;
        s.*flags[i] = 0;
    }
    // Flags that are not modals: the studio's own flag is read through its copy.
    s.characterDebugStudioOpen = 1;
    s.bagSecondPageOpen = 1;
    s.chatInputFocused = 1;
    EXPECT_FALSE(isAnyModalOrPanelOpen(s));
}

TEST(GameplayStateTest, BringModalToTopMovesOrAppendsAndKeepsEachIdOnce)
{
    struct Case {
        const char* name;
        std::vector<int32_t> before;
        int raised;
        std::vector<int32_t> after;
    };
    // The cases show that bringModalToTop erases the first match of the id, appends the id and
    // makes it active, and that an absent id is just appended. In the duplicate case {0, 1, 0},
    // the first 0 is erased and a 0 appended, giving {1, 0, 0}.
    const Case cases[] = {
        {"raise from the initial order", {16, 18, 15}, 16, {18, 15, 16}},
        {"already last", {16, 18, 15}, 15, {16, 18, 15}},
        {"absent id appends", {16, 18, 15}, 20, {16, 18, 15, 20}},
        {"middle id", {16, 18, 15}, 18, {16, 15, 18}},
        {"empty order", {}, 6, {6}},
        {"only the first duplicate moves", {0, 1, 0}, 0, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        // The helper works on a bare GameplayUIModalState as well as on a whole GameplayState.
        GameplayUIModalState ui;
        ui.modalOrder = c.before;
        bringModalToTop(ui, c.raised);
        EXPECT_EQ(ui.modalOrder, c.after) << c.name;
        EXPECT_EQ(ui.activeModal, c.raised) << c.name;
    }

    GameplayState s;
    bringModalToTop(s, kModalBag);
    bringModalToTop(s, kModalCashShop);
    bringModalToTop(s, kModalBag);
    // From {16, 18, 15}, the bag moves to the end, the cash shop is appended, then the bag moves
    // to the end again. The result shows kModalBag is 16 and kModalCashShop is 20.
    EXPECT_EQ(s.modalOrder, (std::vector<int32_t>{18, 15, 20, 16}));
    EXPECT_EQ(s.activeModal, kModalBag);
}

// Construction follows the part order and destruction runs in reverse: trailing members first, then
// the parts from the network queues back to the leading members.
TEST(GameplayStateTest, PartsAreLaidOutInConstructionOrder)
{
    const GameplayState s;
    // Addresses are compared as integers. Within one object, later-declared members of the same
    // access sit at higher addresses, so increasing addresses show declaration order.
    const auto at = [](const void* p) { return reinterpret_cast<uintptr_t>(p); };
    // One member from each part, listed in the order the parts are built.
    const uintptr_t order[] = {
        at(&s.playerEntity),     at(&s.campfireLightEntity), at(&s.verticalVelocity), at(&s.activeQuestIndex),
        at(&s.bagItems),         at(&s.modalOrder),          at(&s.townEntities),     at(&s.glowBurstRequests),
        at(&s.chatMessages),     at(&s.lootDropEntities),    at(&s.pendingLootDrops), at(&s.pendingTravelRequests),
        at(&s.gold),             at(&s.wingsPanelOpen),     at(&s.customArrowMeshEntities),
    };
    for (size_t i = 1; i < std::size(order); ++i) {
        EXPECT_LT(order[i - 1], order[i]) << i;
    }
}

} // namespace
