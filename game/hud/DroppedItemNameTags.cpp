/*
 * Draws a floating name over dropped loot entities listed in GameplayState, taking each one's
 * position from the ECS registry and its record from droppedItems. droppedItemTagText picks
 * localized text by the item's category. The draw loop fades tags by distance to the player,
 * projects a point above the item and centres the text on it.
 */
#include "game/hud/DroppedItemNameTags.h"

#include "engine/ecs/Components.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/HudText.h"
#include "game/hud/OverheadProjection.h"
#include "game/inventory/ResourceInvLabel.h"
#include "engine/systems/hud/WorldOverlayPalette.h"
#include "game/i18n/I18n.h"

#include <algorithm>
#include <cmath>

namespace vendrel::systems::hud {

namespace {

constexpr int32_t kEquipmentNameKeys[] = {332, 333, 334, 335, 336, 337}; // sword, bow, hat, robe, cloak, pendant
constexpr int32_t kMeatNameKeys[] = {72, 73, 74, 125, 126};               // by animal species
constexpr float kTagSize = 14.0f;
constexpr float kTagLift = 1.0f;

// An index past the table falls back to its first key: index 6 in the six equipment keys gives the
// first entry.
template <size_t N>
const char* keyedText(const int32_t (&keys)[N], size_t index)
{
    return quoravel::i18n::get(quoravel::i18n::StringKey{keys[index < N ? index : 0]});
}

bool isMeat(quoravel::shared::ResourceKind kind)
{
    const int value = static_cast<int>(kind);
    // Meat is the contiguous range 7 to 11 inclusive of the kind's values.
    return value >= 7 && value <= 11;
}

} // namespace

const char* droppedItemTagText(const quoravel::DroppedResourceItem& item)
{
    // Equipment is checked before the meat range, so an equipment record never shows a species
    // name.
    if (item.isEquipment) {
        return keyedText(kEquipmentNameKeys, item.loot.kind);
    }
    if (isMeat(item.kind)) {
        return keyedText(kMeatNameKeys, static_cast<size_t>(item.species));
    }
    return resourceInvLabelText(item.kind);
}

void drawDroppedItemNameTags(UITextSystem& layer, ecs::Registry& registry, const quoravel::GameplayState& state,
                             const core::Mat4& viewProjection, uint32_t screenWidth, uint32_t screenHeight)
{
    core::Vec3 reference;
    if (state.playerEntity != 0 && registry.hasComponent<ecs::Transform>(state.playerEntity)) {
        reference = registry.getComponent<ecs::Transform>(state.playerEntity).position;
    }
    for (const uint32_t entity : state.lootDropEntities) {
        if (entity == 0 || !registry.hasComponent<ecs::Transform>(entity)) {
            continue;
        }
        const auto record = state.droppedItems.find(entity);
        if (record == state.droppedItems.end()) {
            continue;
        }
        const core::Vec3 position = registry.getComponent<ecs::Transform>(entity).position;
        const core::Vec3 offset = position - reference;
        const float d = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        // Full opacity up to 7 units, then a linear fall to 0 at 10: for example, d = 8.5 gives 1
        // - 0.5 = 0.5.
        const float alpha = 1.0f - std::clamp((d - 7.0f) / 3.0f, 0.0f, 1.0f);
        // Written as !(alpha > 0) so that a NaN distance also skips the tag.
        if (!(alpha > 0.0f)) {
            continue;
        }
        const OverheadAnchor anchor = projectOverheadAnchor(viewProjection, position + core::Vec3{0.0f, kTagLift, 0.0f},
                                                            screenWidth, screenHeight);
        if (!anchor.visible) {
            continue;
        }
        const quoravel::DroppedResourceItem& item = record->second;
        const char* text = droppedItemTagText(item);
        const core::Vec3 colour = item.isEquipment ? hudRarityTierColor(item.loot.tier) : kDroppedItemNameTagColor;
        const float width = measureUiTextWidth(layer.atlas, text, kTagSize);
        // Centred on the anchor by subtracting half the measured width.
        drawOutlinedText(layer, text, anchor.x - width / 2.0f, anchor.y, kTagSize, colour, screenWidth, screenHeight,
                         alpha);
    }
}

} // namespace vendrel::systems::hud
