#pragma once

// Small records held by GameplayState: filled by gameplay code, drawn by the HUD or sent by the
// network system.

#include "engine/core/Math.h"
#include "game/combat/EquipmentLoot.h"
#include "game/profiles/SkillId.h"
#include "game/state/ResourceKind.h"
#include "game/world/TownId.h"

#include <cstdint>
#include <string>

namespace vendrel::quoravel {

// Channel 2 carries system lines.
struct ChatMessage {
    uint8_t channel = 0;
    std::string sender;
    std::string text;
};

// A world-space text. A zero initialLife takes life when the HUD first draws it; with an anchor
// entity the text follows that entity plus anchorOffset instead of staying at position.
struct FloatingText {
    core::Vec3 position;
    std::string text;
    float life = 0.0f; // seconds left
    core::Vec3 color;
    uint32_t anchorEntity = 0;
    core::Vec3 anchorOffset;
    float initialLife = 0.0f;
    float size = 0.0f;
    float riseSpeed = 0.0f; // metres per second of age
    float maxRise = 0.0f;
};

// The resource notice; shown while secondsLeft > 0.
struct CollectionNotification {
    std::string text;
    float secondsLeft = 0.0f;
    shared::ResourceKind kind = shared::ResourceKind::None; // icon; None shows a loot pouch
    int32_t negative = 0;                                   // 1 draws the warning border
};

// One item lying on the ground: loot when isEquipment, otherwise amount of kind.
struct DroppedResourceItem {
    shared::ResourceKind kind = shared::ResourceKind::None;
    int32_t amount = 0;
    shared::AnimalSpecies species = shared::AnimalSpecies::Rooster; // names the meat
    uint32_t dropId = 0; // the server's drop id; 0 for a drop that exists on this client only
    combat::EquipmentLoot loot;
    bool isEquipment = false;
};

// Tier (0 to 4) and loot seed of one animal, kept by entity.
struct AnimalLootIdentity {
    uint8_t tier = 0;
    uint32_t seed = 0;
};

struct WorldChestRecord {
    bool opened = false;
    shared::ResourceKind kind = shared::ResourceKind::None;
    int32_t amount = 0;
};

// A drop to spawn at the next gameplay update.
struct LootDropRequest {
    shared::ResourceKind kind = shared::ResourceKind::None;
    int32_t amount = 0;
    core::Vec3 position;
    const char* modelPath = nullptr; // explicit model, or null; always text of a constant table
    shared::AnimalSpecies species = shared::AnimalSpecies::Rooster;
    uint32_t dropId = 0; // 0 for a local drop
    combat::EquipmentLoot loot;
    bool isEquipment = false;
};

// A hit rectangle the HUD registers each frame; world clicks over any of them are ignored.
struct UIButton {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    uint32_t action = 0; // a UIButtonAction value
};
// What a press on a UIButton does in the next gameplay update; any other value, like None, only keeps
// the press away from the world.
enum class UIButtonAction : uint32_t {
    None = 0,
    DismissCraftingResult = 15, // hides the craft result card
    MineStone = 31,             // closes the world context menu and starts the stone-mining craft
    CloseWorldContextMenu = 32,
};

// Modal ids of activeModal, modalOrder and the HUD's modal frames.
enum ModalId : int32_t {
    kModalMission = 0,
    kModalStorageChest = 1,
    kModalWorldMap = 6,
    kModalPkStatus = 12,
    kModalBattlefield = 13,
    kModalGuild = 14,
    kModalCharacterSheet = 15,
    kModalBag = 16,
    kModalSkillTree = 17,
    kModalPlayerShop = 18,
    kModalCashShop = 20,
    kModalHelp = 21,
    kModalSettings = 22,
};

struct SkillSlot {
    combat::SkillId skillId{};
    std::string iconName;
};

struct PendingHit {
    uint32_t entity = 0;
    float damage = 0.0f;
};

struct PendingChatMessage {
    uint8_t channel = 0;
    std::string text;
};

struct HarvestReport {
    uint8_t kind = 0; // node kind: 0 tree, 1 shell, 2 coconut
    uint32_t entity = 0;
};

struct SavedLocation {
    uint8_t known = 0;
    shared::TownId town = shared::TownId::BlueDragonContinent;
    core::Vec3 position;
    float yaw = 0.0f;
};

// Width 0 means the window's size.
struct RenderSizeOverride {
    uint32_t width = 0;
    uint32_t height = 0;
};

} // namespace vendrel::quoravel
