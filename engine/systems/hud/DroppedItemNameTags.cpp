/*
 * Builds and draws floating name tags for items lying on the ground. droppedItemTagText picks the
 * label: equipment takes the name of the bag item built from its loot, and resources take a
 * localised name from a key table plus their amount. drawDroppedItemNameTags walks the gameplay
 * state's dropped items and projects a point above each entity's Transform to the screen. It then
 * draws the label there as outlined text, horizontally centred on the projected point.
 */
#include "engine/systems/hud/DroppedItemNameTags.h"

#include "engine/ecs/Components.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/EquipmentLootItem.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/HudText.h"
#include "engine/systems/hud/OverheadProjection.h"
#include "game/i18n/I18n.h"

#include <string_view>

namespace vendrel::systems::hud {

namespace {

// Resource kinds 1 to 11 in order: the six counter labels (read without their ": ") and the meats.
constexpr int32_t kResourceNameKeys[] = {11, 12, 13, 14, 15, 16, 72, 73, 74, 125, 126};

// Kind k reads table entry k - 1. Kind 0, negative kinds and kinds past the table's end return an
// empty string, which the callers treat as no tag.
std::string resourceName(quoravel::shared::ResourceKind kind)
{
    const int index = static_cast<int>(kind) - 1;
    if (index < 0 || index >= static_cast<int>(std::size(kResourceNameKeys))) {
        return std::string();
    }
    std::string_view text = quoravel::i18n::get(quoravel::i18n::StringKey{kResourceNameKeys[index]});
    // Trailing spaces and colons are stripped one character at a time, so a label ending in ": "
    // loses both characters and can serve as an item name.
    while (!text.empty() && (text.back() == ' ' || text.back() == ':')) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

} // namespace

std::string droppedItemTagText(const quoravel::DroppedResourceItem& item)
{
    if (item.isEquipment) {
        return buildBagItemFromEquipmentLoot(item.loot).name;
    }
    // An unnamed resource returns here, before the amount is appended, so it yields "" and is
    // skipped rather than drawn as a bare " x<amount>".
    std::string name = resourceName(item.kind);
    if (name.empty()) {
        return name;
    }
    // For example, amount 3 gives "<name> x3".
    return name + " x" + std::to_string(item.amount);
}

void drawDroppedItemNameTags(UITextSystem& layer, ecs::Registry& registry, const quoravel::GameplayState& state,
                             const core::Mat4& viewProjection, uint32_t screenWidth, uint32_t screenHeight)
{
    constexpr float kSize = 13.0f;
    for (const auto& [entity, item] : state.droppedItems) {
        if (!registry.hasComponent<ecs::Transform>(entity)) {
            continue;
        }
        const core::Vec3 point = registry.getComponent<ecs::Transform>(entity).position + core::Vec3{0.0f, 0.8f, 0.0f};
        const OverheadAnchor anchor = projectOverheadAnchor(viewProjection, point, screenWidth, screenHeight);
        if (!anchor.visible) {
            continue;
        }
        const std::string text = droppedItemTagText(item);
        if (text.empty()) {
            continue;
        }
        const core::Vec3 colour = item.isEquipment ? hudRarityTierColor(item.loot.tier) : kChartIvory;
        const float width = measureUiTextWidth(layer.atlas, text, kSize);
        // Starting at anchor.x minus half the measured width centres the tag on the projected
        // point. The anchor's y is used directly as the text baseline.
        drawOutlinedText(layer, text, anchor.x - width / 2.0f, anchor.y, kSize, colour, screenWidth, screenHeight,
                         1.0f, 1.0f);
    }
}

} // namespace vendrel::systems::hud
