#pragma once

// All state of the running game: one record, owned by the game object, passed by reference to every
// system and read or written directly on the game thread. Its parts come in a fixed order (leading
// members, five named parts, trailing members); destruction runs in the reverse order.

#include "engine/core/Math.h"
#include "game/inventory/MockMmoItem.h"
#include "game/combat/ArrowVolley.h"
#include "game/combat/SkillVfxInterfaces.h"
#include "game/profiles/ProfileStore.h"
#include "game/profiles/SkillId.h"
#include "game/settings/GameSettings.h"
#include "game/state/CashShopListingView.h"
#include "game/state/GameplayRecords.h"
#include "game/state/GuidanceBanner.h"
#include "game/state/ParticleGlowTuning.h"
#include "game/state/ResourceKind.h"
#include "game/world/Collider.h"
#include "game/world/TownId.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace vendrel::quoravel {

inline constexpr int kBagSlotCount = 60;
inline constexpr int kEquipmentSlotCount = 6;
inline constexpr int kEquipmentExtraSlotCount = 4;
inline constexpr int kSkillSlotCount = 10;
inline constexpr int kResourceCounterCount = 11; // ResourceKind 1..11

// Entity handles of the player and the town fixtures, and the login identity.
struct GameplayLeadingState {
    uint32_t playerEntity = 0;
    uint32_t bowEntity = 0;
    uint32_t arrowEntity = 0;
    uint32_t cameraFillLightEntity = 0;
    uint32_t campfireEntity = 0;
    uint32_t storageChestEntity = 0;
    uint32_t pendingNpcInteraction = 0; // NPC clicked this frame; the gameplay update clears it
    std::string playerName;
    uint64_t loginReplyId = 0; // sent back when joining the game server
    std::unordered_map<uint32_t, std::string> remotePlayerNames;
    uint32_t campfireLightEntity = 0;
};

// Player action state, vitals and profiles.
struct GameplayCombatState {
    float verticalVelocity = 0.0f;
    uint8_t jumpKeyHeld = 0;
    uint8_t jumpRequested = 0;
    combat::SkillId pendingSkillId{};
    std::array<SkillSlot, kSkillSlotCount> skillSlots{};
    uint8_t previousMouseLeftDown = 0;
    uint8_t previousMouseRightDown = 0;
    uint8_t attackKeyHeld = 0;
    uint8_t clusterShootRequested = 0;
    uint8_t attackRequested = 0;
    uint8_t pointerOverUi = 0;
    uint8_t walkingToDestination = 0;
    core::Vec3 moveDestination;
    uint32_t targetEntity = 0;
    uint8_t gathering = 0;
    float gatherSeconds = 0.0f;
    float collectAnimSeconds = 0.0f;
    float hitReactionSeconds = 0.0f;
    uint8_t castPending = 0;
    float castSeconds = 0.0f;
    float stuckSeconds = 0.0f;
    profiles::ProfileStore profiles;
    std::vector<combat::SkillPhaseVfxEvent> pendingSkillPhaseRequests;
    uint8_t playerAnimationState = 0;
    // The duel's state: 0 none, 1 challenge pending, 2 duelling, 3 ended (cleared by the gameplay update).
    int32_t playerInteractionState = 0;
    uint32_t playerInteractionTarget = 0;
    uint32_t duelOpponent = 0; // local entity of the duel opponent, 0 none
    // Duel and trade details kept by the game connection. The `...Target` and `...Pending`/`tradeSend...`
    // fields are latches that the next network update sends and clears; entities are local, ids are
    // network ids.
    uint32_t duelChallengerEntity = 0;
    uint32_t duelId = 0; // 0 none
    bool duelChallengeIncoming = false;
    uint32_t duelChallengerId = 0;
    std::string duelChallengerName; // the name the challenger had when the challenge came; empty if unknown
    uint32_t duelChallengeTarget = 0;
    bool duelAnswerPending = false;
    uint8_t duelAnswerAccept = 0; // 1 accept, 0 decline
    uint32_t duelAnswerChallengerId = 0;
    bool duelWon = false;
    // 0 none, 1 request pending, 2 open, 3 own side ready, 4 both ready, 5 completed (within one message).
    int32_t tradeState = 0;
    uint32_t tradeRequesterEntity = 0;
    uint32_t tradePartnerEntity = 0;
    uint32_t tradeId = 0; // 0 none
    bool tradeRequestIncoming = false;
    uint32_t tradeRequesterId = 0;
    std::string tradeRequesterName; // the name the requester had when the request came; empty if unknown
    uint32_t tradeRequestTarget = 0;
    bool tradeAnswerPending = false;
    uint8_t tradeAnswerAccept = 0; // 1 accept, 0 decline
    uint32_t tradeAnswerRequesterId = 0;
    uint8_t tradeOwnOfferKind = 0;
    uint32_t tradeOwnOfferValue = 0;
    uint8_t tradePartnerOfferKind = 0;
    uint32_t tradePartnerOfferValue = 0;
    bool tradeOwnReady = false;
    bool tradePartnerReady = false;
    bool tradeSendOffer = false;
    bool tradeSendReady = false;
    bool tradeSendConfirm = false;
    bool tradeSendCancel = false;
    bool tradeCancelled = false;
    uint8_t tradeCancelReason = 0;
    int32_t tradeStateShown = 0; // the trade state the HUD saw last frame: a fall from 2 or more to 0 is an outcome
    uint8_t playerInteractionPanelShown = 0; // the duel/trade panel the HUD drew last frame, 0 none
    std::array<int32_t, kResourceCounterCount> resourceCounts{}; // reached through resourceCountRef
    float campfireFuel = 100.0f; // percent
    int32_t playerLevel = 1;
    float hp = 100.0f;
    float hpMax = 100.0f;
    float mp = 100.0f;
    float mpMax = 100.0f;
    float stamina = 100.0f;
    float staminaMax = 100.0f;
    uint8_t playerDead = 0;
    float respawnSeconds = 0.0f;
    float playerExperience = 0.0f;
    float experienceToNextLevel = 10.0f;
    float emberTimer = 0.0f;
    uint8_t nearCampfire = 0;
    uint8_t playerTooCloseToFire = 0; // set by the campfire update, shown over the player
    uint8_t meditating = 0;
    float recoverySeconds = 0.0f;
    uint8_t meditateKeyHeld = 0;
    uint32_t rockMountainEntity = 0;
    uint32_t worldContextMenuTarget = 0;
    uint32_t bossEntity = 0;
    int32_t activeQuestIndex = 0;
};

// Inventory, notices, modal and panel flags, the live settings.
struct GameplayUIModalState {
    std::array<systems::hud::MockMmoItem, kBagSlotCount> bagItems{};
    std::array<systems::hud::MockMmoItem, kEquipmentSlotCount> equipmentSlots{};
    std::array<systems::hud::MockMmoItem, kEquipmentExtraSlotCount> equipmentSlotsExtra{};
    uint8_t dragActive = 0;
    int32_t dragSourceSlot = -1;
    int32_t dragSourceArea = 0; // 0 none, 1 the bag, 2 and 3 the character sheet's equipment
    systems::hud::MockMmoItem draggedItem;
    core::Vec2 dragStartPointer;
    CollectionNotification collectionNotice;
    std::vector<UIButton> uiButtons; // rebuilt by the HUD every frame
    uint8_t clearWeatherRequest = 0;
    uint8_t craftInProgress = 0;
    float craftSeconds = 0.0f;
    uint8_t craftResultShown = 0;
    float craftResultSeconds = 0.0f;
    int32_t craftKind = 0;
    int32_t shownQuestIndex = -1;
    float questObjectiveSeconds = -1.0f; // counts only at 0 or more
    uint8_t missionPanelOpen = 0;
    uint8_t storageChestOpen = 0;
    uint8_t bagOpen = 0;
    uint8_t bagSecondPageOpen = 0;
    uint8_t worldMapOpen = 0;
    uint8_t characterSheetOpen = 0;
    // Set by the character sheet each frame it is drawn; the HUD frame turns it into the renderer's
    // model preview and clears it.
    uint8_t characterPreviewRequested = 0;
    std::array<float, 4> characterPreviewRect{}; // x, y, width, height in pixels
    uint8_t skillTreeOpen = 0;
    uint8_t pkStatusOpen = 0;
    uint8_t pkModeEnabled = 0;
    uint8_t battlefieldOpen = 0;
    uint8_t sectElderPanelOpen = 0; // the guild panel: menu entry 7, the 'g' key, the Elder
    uint8_t helpPanelOpen = 0;
    uint8_t playerShopOpen = 0;
    uint8_t settingsModalOpen = 0;
    settings::GameSettings settings;
    int32_t heldSettingsSlider = 0; // 0 = none
    int32_t settingsTab = 0;        // 0 Audio, 1 Graphics, 2 Camera, 3 Interface
    uint8_t merchantShopOpen = 0;   // the cash shop: menu entry 8, the 'c' key, the Merchant
    uint8_t activeChatTab = 0; // channel shown by the chat panel
    // Drag offsets of the modals from their anchored or centred places.
    core::Vec2 missionModalOffset;
    core::Vec2 storageChestOffset;
    core::Vec2 bagDragOffset;
    core::Vec2 worldMapOffset;
    core::Vec2 characterSheetOffset;
    core::Vec2 skillTreeOffset;
    core::Vec2 pkModalOffset;
    core::Vec2 battlefieldModalOffset;
    core::Vec2 guildPanelOffset;
    core::Vec2 helpModalOffset;
    core::Vec2 playerShopDragOffset;
    core::Vec2 settingsModalOffset;
    core::Vec2 cashShopOffset;
    int32_t selectedSkillSlot = -1; // the highlighted hotbar slot
    // A skill dragged out of the skill tree towards the hotbar; 0 none. Ends on the release frame.
    combat::SkillId draggedSkillId{};
    std::string draggedSkillIcon;
    int32_t draggedModalId = -1; // modal whose header is being dragged
    core::Vec2 modalDragGrabPointer;
    core::Vec2 modalDragStartOffset;
    int32_t activeModal = -1;
    std::vector<int32_t> modalOrder{kModalBag, kModalPlayerShop, kModalCharacterSheet}; // back to front
};

// Position, rotation in radians and scale: nine floats.
struct ChasmTransform {
    core::Vec3 position;
    core::Vec3 rotation;
    core::Vec3 scale{1.0f, 1.0f, 1.0f};
};

// Per-town content: emptied by the travel teardown, refilled by the town spawners.
struct GameplayWorldEntityListsState {
    std::vector<uint32_t> townEntities; // destroyed first by the teardown
    uint32_t groundEntity = 0;
    uint32_t riverbankBandEntity = 0;
    uint32_t waterEntity = 0;
    // The chasm placement the environment tuning panel writes; nothing else reads it.
    ChasmTransform chasmTransform;
    uint8_t groundRebuildRequested = 0;
    std::vector<uint32_t> coconutEntities;
    std::vector<uint32_t> treeEntities;
    std::vector<uint32_t> shellEntities;
    std::vector<uint32_t> stoneEntities;
    std::array<std::vector<uint32_t>, shared::kAnimalSpeciesCount> animalsBySpecies{};
    std::vector<Collider> colliders;
    std::vector<FloatingText> floatingTexts;
    std::vector<uint32_t> worldChestEntities;
    std::unordered_map<uint32_t, WorldChestRecord> worldChests;
    std::vector<core::Vec3> glowBurstRequests;
};

// Chat, town travel and dropped items.
struct GameplayChatAndTownTravelState {
    GameplayChatAndTownTravelState();

    std::vector<ChatMessage> chatMessages;
    uint8_t chatChannel = 0;
    std::string chatInput;
    uint8_t chatInputFocused = 0;
    shared::TownId currentTown = shared::TownId::BlueDragonContinent;
    uint8_t travelRequested = 0;
    shared::TownId travelDestination = shared::TownId::BlueDragonContinent;
    uint8_t travelActive = 0;
    float travelSeconds = 0.0f;
    uint8_t travelSpawned = 0;
    uint8_t savedLocationPending = 0;
    uint8_t savedLocationTravelIssued = 0; // never cleared: a saved location starts one travel per run
    SavedLocation appliedSavedLocation;
    float travelProgress = 0.0f;
    // A camera around the world map's viewport centre, edited and copied by the camera tuning panel.
    float worldMapCameraYawDegrees = 28.900043f;
    float worldMapCameraPitchDegrees = -15.199987f;
    float worldMapCameraRadius = 18.353271f;
    float worldMapCameraPanX = -0.219351f;
    float worldMapCameraPanZ = -0.553611f;
    uint8_t selectedChestResource = 0; // ResourceKind taken from the storage chest, 0 none
    std::unordered_map<uint32_t, DroppedResourceItem> droppedItems;
    std::vector<uint32_t> lootDropEntities;
};

// Filled by gameplay, drained by the network system (pendingLootDrops by the gameplay update).
struct GameplayNetworkPendingQueuesState {
    std::vector<LootDropRequest> pendingLootDrops;
    std::vector<uint32_t> pendingPickups; // server drop ids
    std::unordered_map<uint32_t, uint32_t> animalIdsByEntity;
    std::unordered_map<uint32_t, uint32_t> animalEntitiesById;
    std::unordered_map<uint32_t, AnimalLootIdentity> animalLootIdentities; // by animal entity
    std::vector<PendingHit> pendingPlayerHits;
    std::vector<PendingHit> pendingAnimalHits;
    std::vector<combat::VisualArrowRecord> pendingArrowVolleys;
    std::vector<PendingChatMessage> pendingChatMessages;
    float pendingCampfireFuel = 0.0f;
    std::vector<HarvestReport> pendingHarvestReports;
    std::vector<shared::TownId> pendingTravelRequests;
};

// The four glow emission records start from these; the aura's differ except for the wing tips.
ParticleGlowTuning defaultGlowTuning();
ParticleGlowTuning defaultAuraGlowTuning();

struct GameplayState : GameplayLeadingState,
                       GameplayCombatState,
                       GameplayUIModalState,
                       GameplayWorldEntityListsState,
                       GameplayChatAndTownTravelState,
                       GameplayNetworkPendingQueuesState {
    // Cash shop (online subsystem and HUD).
    uint64_t gold = 0;
    int32_t silverTaels = 0; // shown in the storage chest's footer
    int64_t diamondBalance = 0;
    uint8_t cashShopSelectedCategory = 0;
    uint32_t cashShopSelectedListingId = 0; // 0 none
    uint8_t cashShopConfirmOpen = 0;
    uint32_t cashShopPurchaseListingId = 0; // latch: sent as a purchase and zeroed by the network update
    uint8_t cashShopPurchaseInFlight = 0;
    double cashShopPurchaseRequestTime = 0.0; // steady-clock seconds of the confirm click
    std::vector<CashShopListingView> cashShopListings; // the last catalogue, in server order
    uint8_t cashShopCatalogReceived = 0;  // never cleared
    uint8_t cashShopCatalogRequested = 0; // latch: sent and cleared by the network update
    double cashShopCatalogRequestTime = 0.0;
    uint8_t cashShopOpenedOnce = 0;
    int32_t cashShopGridPage = 0;
    uint8_t cashShopTopUpRequested = 0; // latch: sent and cleared by the network update
    int32_t cashShopTopUpAmount = 0;

    // Wings tuning panel; the pose values are the wings' defaults.
    uint8_t wingsPanelOpen = 0;
    int32_t wingsPanelActiveSlider = -1;
    int32_t wingsPanelSelectedWing = 0; // 0 left, 1 right
    core::Vec2 wingsPanelPosition{40.0f, 40.0f};
    uint8_t wingsPanelDragging = 0;
    core::Vec2 wingsPanelGrabOffset;
    core::Vec3 debugWingsOffsetL{-0.062f, -0.171f, -0.317f};
    core::Vec3 debugWingsPivotL{0.033f, -0.127f, 0.241f};
    core::Vec3 debugWingsRotationRadiansL{-3.142f, -0.531f, -0.248f};
    core::Vec3 debugWingsScaleL{1.0f, 1.0f, 1.0f};
    core::Vec3 debugWingsOffsetR{0.073f, 0.13f, -0.246f};
    core::Vec3 debugWingsPivotR{0.193f, -0.367f, 0.13f};
    core::Vec3 debugWingsRotationRadiansR{-3.14f, 0.235f, 0.55f};
    core::Vec3 debugWingsScaleR{1.0f, 1.0f, 1.0f};
    float debugWingsFlapSpeed = 5.0f;
    float debugWingsFlapAmplitudeZ = 0.35f;
    float debugWingsFlapAmplitudeY = 0.15f;

    uint8_t glowPanelOpen = 0;
    int32_t glowPanelTab = 0;
    core::Vec2 glowPanelPosition{40.0f, 40.0f};
    uint8_t glowPanelDragging = 0;
    core::Vec2 glowPanelGrabOffset;

    ParticleGlowTuning wingGlowTuning = defaultGlowTuning();
    ParticleGlowTuning riverbankGlowTuning = defaultGlowTuning();
    ParticleGlowTuning campfireGlowTuning = defaultGlowTuning();
    ParticleGlowTuning auraGlowTuning = defaultAuraGlowTuning();

    int32_t auraRingIndex = -1; // -1 until the first equip
    int32_t auraSparkIndex = -1;
    int32_t auraColorIndex = -1;
    float auraRingDiameter = 5.471105f;
    float auraRingHeightOffset = 0.148638f;
    float auraRingSpinSpeed = 0.8f;
    float auraRingPulseSpeed = 2.2f;
    float auraRingPulseAmplitude = 0.06f;
    float auraSparkSpawnInterval = 0.163381f;
    float auraSparkSpawnRadius = 1.001562f;
    float auraSparkHeightVariance = 2.790402f;

    // System debug info panel: a negative corner coordinate is drawn at 20.
    float debugInfoX = -1.0f;
    float debugInfoY = -1.0f;
    uint8_t debugInfoDragging = 0;
    float debugInfoGrabX = 0.0f;
    float debugInfoGrabY = 0.0f;
    uint8_t debugInfoButtonLatch = 0; // the left button was down in the previous panel frame
    float debugInfoScroll = 0.0f;     // in [-(content height - visible height), 0]
    float debugInfoContentHeight = 0.0f;
    uint8_t debugInfoScrollbarDragging = 0;
    float debugInfoScrollbarGrab = 0.0f;
    int32_t debugInfoActiveTab = 0;
    int32_t debugInfoSelectedRow = -1;
    int32_t debugInfoSelectedColumn = -1;
    // Property row being dragged in a developer property list, shared by every such list; -1 none.
    int32_t activeDebugPropertyId = -1;
    uint8_t auraRerollRequested = 0;
    uint8_t debugInfoOpen = 0;
    uint8_t colliderOutlinesVisible = 1;
    uint8_t colorGradePanelOpen = 0;   // copies of the HUD's panel flags, rewritten every frame
    uint8_t environmentTuningOpen = 0;
    uint8_t characterDebugStudioShown = 0;
    uint8_t characterDebugStudioOpen = 0;
    // The character debug studio's settings, which its driver applies in every gameplay update.
    uint8_t characterDebugForceState = 0;
    uint8_t characterDebugForcedState = 0; // index into kCharacterStateKeys
    uint8_t characterDebugFreezeAnimation = 0;
    combat::SkillId characterDebugSkillId{}; // 0 none
    uint8_t characterDebugSkillMode = 0;     // 0 off, 1 auto repeat, 2 hold phase
    uint8_t characterDebugHoldPhase = 0;     // 0 windup, 1 release, 2 flight, 3 impact
    float characterDebugSecondsBetweenCasts = 0.8f;
    float characterDebugHeldFlightTimeScale = 0.1f;
    uint32_t characterDebugTargetEntity = 0; // 0 free aim
    uint8_t cameraTuningPanelOpen = 0;
    uint8_t shadowPanelOpen = 0;
    int32_t sectElderPage = 0;

    GuidanceBannerQueue guidanceBanners;
    GuidanceBanner currentBanner;
    uint8_t bannerShowing = 0;
    float bannerSeconds = 0.0f;
    // Cleared by every gameplay update.
    int32_t killsThisFrame = 0;
    uint32_t killedSpeciesThisFrame = 0;
    int32_t pickupsThisFrame = 0;
    int32_t levelUpsThisFrame = 0;
    int32_t milestoneIndex = 0;
    uint8_t challengeAnnounced = 0;
    uint8_t firstBeastDone = 0;
    uint8_t firstSpoilsDone = 0;
    uint32_t huntedSpeciesMask = 0;
    int32_t shownMilestoneProgress = 0;
    int32_t killStreak = 0;
    float killStreakIdleSeconds = 0.0f;
    uint8_t guidanceEnabled = 0;
    uint8_t saveStateSynced = 0;
    uint8_t levelSynced = 0; // the server's first LevelSync has been applied
    uint8_t deathBannerShown = 0;

    uint8_t hudHidden = 0;   // the director hides the HUD
    uint8_t offlineMode = 0; // no game server
    RenderSizeOverride renderSizeOverride;
    std::vector<combat::SkyDropStream> pendingSkyDrops;
    std::map<std::string, uint32_t> customArrowMeshEntities; // arrow model name -> instanced mesh entity
    float arrowTimeScale = 1.0f; // multiplies arrow movement per frame; a developer driver may change it
};

// The bag count of kind 1 (Coconut) to 11 (BuffaloMeat). Any other kind gets one shared scratch
// integer, zeroed on every such call: writes to it are lost.
int32_t& resourceCountRef(GameplayState& state, shared::ResourceKind kind);

// True while any modal, panel or developer panel is open.
bool isAnyModalOrPanelOpen(const GameplayState& state);

// Makes the modal the active one and moves it to the front (end) of modalOrder, keeping each id once.
void bringModalToTop(GameplayUIModalState& ui, int modalId);

// The three chat lines a new game starts with, in the current UI language.
std::vector<ChatMessage> defaultMockChatMessages();

// The chat log keeps the newest lines only: the server decides how many arrive.
inline constexpr size_t kMaxChatLines = 200;

// Appends one line to the chat log, dropping the oldest past kMaxChatLines.
void appendChatMessage(GameplayState& state, ChatMessage message);

} // namespace vendrel::quoravel
