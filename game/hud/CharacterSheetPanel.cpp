/*
 * Draws the character sheet modal each frame and hands its model box to the renderer. The frame
 * with its close button comes first, then the left card with the equipment column, the centred
 * name, the model box and the auxiliary column, then the right inset with two sections of stat
 * rows from a per-language cache, and finally any slot tooltip on its own layer. Drawing stores
 * the box's pixel rectangle and sets characterPreviewRequested. submitCharacterSheetModelPreview
 * reads and clears that flag, so the preview is enabled only if the sheet was drawn since the
 * previous submit.
 */
#include "game/hud/CharacterSheetPanel.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/HudWidgets.h"
#include "game/hud/HudStrings.h"
#include "game/hud/MmoBagPanel.h"
#include "game/hud/MmoItemTooltip.h"
#include "game/hud/ModalFrames.h"
#include "engine/systems/hud/PanelPalette.h"
#include "game/i18n/I18n.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayComponents.h"

#include <algorithm>

namespace vendrel::systems::hud {

namespace i18n = quoravel::i18n;
using quoravel::GameplayState;

namespace {

// Only the label goes through the string table, so it follows the current language; the value text
// and the colour are used as given.
MockStatField row(int32_t key, const char* value, const core::Vec3& colour)
{
    return MockStatField{i18n::get(i18n::StringKey{key}), value, colour};
}

// Each label and value is placed 21*s below the running top, and top then moves down 33*s. It is
// taken by reference so the caller keeps going below the last row: ten combat rows at s = 1 move
// it 330 units.
void drawStatRows(UITextSystem& layer, const std::vector<MockStatField>& rows, float labelX, float valueX, float& top,
                  float s, uint32_t w, uint32_t h)
{
    for (const MockStatField& field : rows) {
        layer.drawText(field.label, labelX, top + 21.0f * s, 21.0f * s, kHudTextMuted, w, h);
        layer.drawText(field.value, valueX, top + 21.0f * s, 21.0f * s, field.color, w, h);
        top += 33.0f * s;
    }
}

} // namespace

std::vector<MockStatField> getMockCombatStats()
{
    const core::Vec3 light{0.85f, 0.85f, 0.85f};
    const core::Vec3 grey{0.7f, 0.7f, 0.7f};
    const core::Vec3 green{0.5f, 0.8f, 0.5f};
    return {row(131, "100574/100574", {1.0f, 0.3f, 0.3f}), row(132, "5428/5428", {0.3f, 0.5f, 1.0f}),
            row(133, "662-1080", light),    row(134, "2340-2954", light),
            row(135, "20", grey),           row(136, "3323", grey),
            row(137, "34%+126", green),     row(138, "33%+182", green),
            row(139, "3639", grey),         row(140, "33", grey)};
}

std::vector<MockStatField> getMockBaseAttributes()
{
    const core::Vec3 light{0.85f, 0.85f, 0.85f};
    return {row(141, "166+0", light), row(142, "181+25", light), row(132, "775+38", light),
            row(143, "518+15", light), row(144, "211+0", light)};
}

float characterSheetScale(uint32_t screenWidth)
{
    return modalDesignScale(screenWidth, 910.0f);
}

void drawDesktopCharacterSheetPanel(UITextSystem& layer, GameplayState& state, uint32_t w, uint32_t h,
                                    const platform::InputState& input, platform::Window* window, IconSpriteSet& icons,
                                    UITextSystem& tooltipLayer, IconSpriteSet& tooltipIcons)
{
    // The modal starts at (15, 75.4) plus the drag offset. The offset is passed on by reference so
    // the frame can move it.
    const float s = characterSheetScale(w);
    core::Vec2& offset = state.characterSheetOffset;
    const ModalGeometry g{15.0f + offset.x, 75.4f + offset.y, 910.0f * s, 710.0f * s, s};
    // Returning here skips setting characterPreviewRequested, so the next submit switches the
    // preview off.
    if (drawRightMenuModalFrame(layer, g, input, window, hudText(i18n::StringKey{155}), offset,
                                quoravel::kModalCharacterSheet, state, w, h)) {
        state.characterSheetOpen = 0;
        return;
    }
    // This flag guards only the rectangle fills here; the text calls run without it.
    const bool canDraw = layer.batchEntity != 0 && w != 0 && h != 0;
    HudCanvas canvas{&layer, &icons, w, h, s};
    // Content starts below the 44-unit title bar and a 15-unit gap. Its height removes those 59
    // units and a 10-unit bottom margin, giving 641 at s = 1.
    const float top = g.y + 44.0f * s + 15.0f * s;
    const float contentHeight = 710.0f * s - 59.0f * s - 10.0f * s;
    const float cardLeft = g.x + 10.0f * s;
    // Width is 910 minus two 10-unit margins, the 340-unit stats column and a 15-unit gap, which
    // is 535 at s = 1.
    const float cardWidth = 910.0f * s - 2.0f * 10.0f * s - 340.0f * s - 15.0f * s;
    drawHudPanelCard(canvas, HudRect{cardLeft, top, cardWidth, contentHeight});
    const float statsX = cardLeft + cardWidth + 15.0f * s;
    if (canDraw) {
        layer.drawRect(statsX, top, 340.0f * s, contentHeight, kHudInsetFill, w, h);
        layer.drawRect(statsX, top, 340.0f * s, contentHeight, kHudInsetBorder, w, h, 1.0f, false, 0.0f, 2.0f * s);
    }

    const float slot = 72.0f * s;
    // The centre column sits between two 72-unit slot columns with four 15-unit gaps: at s = 1
    // that is 535 - 144 - 60 = 331 units wide.
    const float centreLeft = cardLeft + 15.0f * s + slot + 15.0f * s;
    const float centreWidth = cardWidth - 2.0f * slot - 4.0f * 15.0f * s;
    // An empty player name falls back to string key 130.
    const std::string_view name =
        state.playerName.empty() ? std::string_view(i18n::get(i18n::StringKey{130})) : state.playerName;
    const float nameSize = 24.0f * s;
    layer.drawText(name, centreLeft + centreWidth / 2.0f - measureUiTextWidth(layer.atlas, name, nameSize) / 2.0f,
                   top + 25.0f * s, nameSize, kCharacterSheetNameColor, w, h);
    const float boxY = top + 50.0f * s;
    const float boxHeight = contentHeight - 50.0f * s - 15.0f * s;
    if (canDraw) {
        layer.drawRect(centreLeft, boxY, centreWidth, boxHeight, kCharacterSheetModelBoxFill, w, h, 0.5f);
    }
    // The rectangle is kept in screen pixels, and the wish is raised on every frame the sheet gets
    // this far.
    state.characterPreviewRect = {centreLeft, boxY, centreWidth, boxHeight};
    state.characterPreviewRequested = 1;

    const MockMmoItem* tooltip = nullptr;
    const int equipCue = static_cast<int>(quoravel::sfx::SfxCue::ItemEquip);
    // Slots are spaced 84*s apart, a 72*s slot plus a 12*s gap. Each slot's hover result and index
    // go to the pointer handler together with the shared tooltip and the equip cue.
    const auto column = [&](ItemContainer container, float x, int count) {
        for (int i = 0; i < count; ++i) {
            const float y = top + 15.0f * s + static_cast<float>(i) * 84.0f * s;
            const MockMmoItem* item = itemContainerSlot(state, container, i);
            const bool hovered = drawMmoItemSlot(layer, icons, x, y, slot, s, item, input, w, h);
            handleItemSlotPointer(state, input, container, i, hovered, tooltip, equipCue);
        }
    };
    column(ItemContainer::Equipment, cardLeft + 15.0f * s, quoravel::kEquipmentSlotCount);
    column(ItemContainer::Auxiliary, centreLeft + centreWidth + 15.0f * s, quoravel::kEquipmentExtraSlotCount);

    float rowTop = top + 20.0f * s;
    // The rows carry texts of the current language: built again when it changes, kept otherwise, so a
    // warm frame allocates nothing.
    static MockCharacterData data;
    // Starting at -1 makes the first frame build the rows, since no language casts to -1.
    static int32_t dataLanguage = -1;
    const int32_t language = static_cast<int32_t>(i18n::getLanguage());
    if (language != dataLanguage) {
        data.combatStats = getMockCombatStats();
        data.baseAttributes = getMockBaseAttributes();
        dataLanguage = language;
    }
    drawStatRows(layer, data.combatStats, statsX + 20.0f * s, statsX + 160.0f * s, rowTop, s, w, h);
    // A 15*s gap, a 2*s divider, then another 15*s gap separate the combat rows from the
    // attributes.
    rowTop += 15.0f * s;
    layer.drawRect(statsX + 20.0f * s, rowTop, 300.0f * s, 2.0f * s, kHudDividerColor, w, h);
    rowTop += 15.0f * s;
    drawStatRows(layer, data.baseAttributes, statsX + 20.0f * s, statsX + 160.0f * s, rowTop, s, w, h);

    // The tooltip is drawn last, on its own layer, at the pointer.
    if (tooltip != nullptr) {
        drawMmoItemTooltipNearPointer(tooltipLayer, tooltipIcons, *tooltip, input.mouseX, input.mouseY, s, w, h);
    }
}

void submitCharacterSheetModelPreview(renderer::ForwardRenderer& renderer, ecs::Registry& registry,
                                      GameplayState& state, uint32_t playerEntity, int32_t uiSortOrder, uint32_t w,
                                      uint32_t h)
{
    const bool requested = state.characterPreviewRequested != 0;
    // Clearing the wish here means that on any frame where the sheet is not drawn, the live
    // request is turned off.
    state.characterPreviewRequested = 0;
    renderer::UiModelPreviewRequest& request = renderer.uiModelPreviewRequest;
    if (!requested || playerEntity == 0 || w == 0 || h == 0) {
        if (request.enabled) {
            request.enabled = false;
            request.extraEntities.clear();
            // Turning the preview off also releases the extra-entity storage. While the preview
            // stays on, the vector is only cleared, so it keeps its capacity.
            request.extraEntities.shrink_to_fit();
        }
        return;
    }
    request.extraEntities.clear();
    // The attached gear is previewed with the player only when the entity has a BowAttachment;
    // otherwise the extras stay empty.
    if (registry.hasComponent<quoravel::BowAttachment>(playerEntity)) {
        const quoravel::BowAttachment& gear = registry.getComponent<quoravel::BowAttachment>(playerEntity);
        request.extraEntities.assign({gear.bowEntity, gear.arrowEntity, gear.rightWingEntity, gear.leftWingEntity});
    }
    const std::array<float, 4>& r = state.characterPreviewRect;
    const float sw = static_cast<float>(w);
    const float sh = static_cast<float>(h);
    request.subjectEntity = playerEntity;
    // The rectangle becomes a normalised centre and size. For example, {100, 200, 400, 300} on a
    // 1000x800 screen gives a centre of (0.3, 0.4375) and a size of (0.4, 0.375).
    request.viewportRect[0] = (r[0] + r[2] / 2.0f) / sw;
    request.viewportRect[1] = (r[1] + r[3] / 2.0f) / sh;
    request.viewportRect[2] = r[2] / sw;
    request.viewportRect[3] = r[3] / sh;
    request.uiSortOrder = uiSortOrder;
    // The camera yaw, look-at height offset and framed height are fixed values, whatever the
    // player entity.
    request.yawRadians = 0.35f;
    request.lookAtHeightOffset = -0.15f;
    request.framedHeight = 2.5f;
    request.enabled = true;
}

} // namespace vendrel::systems::hud
