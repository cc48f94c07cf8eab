/*
 * Draws the active quest's modal and the objective tracker under its text. drawMissionModal gets
 * the presenter at state.activeQuestIndex and lays out a centred 480 x 360 design-unit modal. It
 * wraps the presenter's description into centred lines and passes any objectives to
 * drawMissionObjectiveTracker. The tracker places each tile with missionObjectiveTileX and colours
 * the drawn axe through resourceIconPaletteColour.
 */
#include "game/hud/MissionModal.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/IconSpriteSet.h"
#include "game/hud/MmoItemSlot.h"
#include "engine/systems/hud/ModalBackdrop.h"
#include "game/hud/ModalFrames.h"
#include "engine/systems/hud/PanelPalette.h"

#include <algorithm>
#include <string>

namespace vendrel::systems::hud {

using quoravel::GameplayState;
using quoravel::quests::QuestObjective;

namespace {

// Each channel is multiplied by 0.62, so 0.8 becomes 0.496. The min against 1 only matters for
// inputs above about 1.61.
core::Vec3 darkened(const core::Vec3& c)
{
    return core::Vec3{std::min(c.x * 0.62f, 1.0f), std::min(c.y * 0.62f, 1.0f), std::min(c.z * 0.62f, 1.0f)};
}

} // namespace

// Entries 3, 5 and 7 are darkened copies of 2, 4 and 6. kAxeIconShape uses entries 2, 12 and 13.
// Any other index, negative ones included, gives ivory.
core::Vec3 resourceIconPaletteColour(int32_t index)
{
    switch (index) {
    case 0: return kResourceIconPalmFrondPigment;
    case 1: return kResourceIconHullWoodPigment;
    case 2: return kResourceIconWoodPigment;
    case 3: return darkened(kResourceIconWoodPigment);
    case 4: return kChartIvory;
    case 5: return darkened(kChartIvory);
    case 6: return kResourceIconStonePigment;
    case 7: return darkened(kResourceIconStonePigment);
    case 8: return kResourceIconLeafPigment;
    case 9: return kChartPineNeedle;
    case 10: return kChartCrimsonAccent;
    case 11: return kResourceIconRosePigment;
    case 12: return kResourceIconSteelPigment;
    case 13: return kChartSteelLight;
    default: return kChartIvory;
    }
}

// Tiles are 100 x c apart and centred as a group on centreX. For example, with c = 1 and count 3,
// the tiles sit at centreX - 100, centreX and centreX + 100. count must be at least 1 because
// count - 1 is unsigned. The tracker's loop ensures this.
float missionObjectiveTileX(float centreX, size_t count, size_t index, float c)
{
    return centreX - static_cast<float>(count - 1) * 100.0f * c / 2.0f + static_cast<float>(index) * 100.0f * c;
}

void drawMissionObjectiveTracker(UITextSystem& layer, IconSpriteSet& icons, float centreX, float centreY, float c,
                                 uint32_t w, uint32_t h, const std::vector<QuestObjective>& objectives)
{
    // k turns axe icon units into pixels. At c = 1 the 32-unit handle is 48 px tall.
    const float k = 1.5f * c;
    for (size_t i = 0; i < objectives.size(); ++i) {
        const QuestObjective& objective = objectives[i];
        const float x = missionObjectiveTileX(centreX, objectives.size(), i, c);
        layer.drawRect(x - 28.0f * c, centreY - 28.0f * c, 56.0f * c, 56.0f * c, kMissionObjectiveIconOuterBoxColor, w,
                       h, 1.0f, true, 8.0f);
        layer.drawRect(x - 25.0f * c, centreY - 25.0f * c, 50.0f * c, 50.0f * c, kMissionObjectiveIconInnerBoxColor, w,
                       h, 1.0f, true, 6.0f);
        if (objective.showsAxeIcon) {
            // Each part is drawn three times: a dark outline 1.5 k wider on every side, the
            // palette fill, and a brightened band over its top 42 percent.
            for (const AxeIconPart& part : kAxeIconShape) {
                const float rx = x + part.x * k;
                const float ry = centreY + part.y * k;
                const float rw = part.width * k;
                const float rh = part.height * k;
                const core::Vec3 colour = resourceIconPaletteColour(part.palette);
                layer.drawRect(rx - 1.5f * k, ry - 1.5f * k, rw + 3.0f * k, rh + 3.0f * k, kChartInkDark, w, h, 1.0f,
                               true, 3.5f * k);
                layer.drawRect(rx, ry, rw, rh, colour, w, h, 1.0f, true, 2.0f * k);
                layer.drawRect(rx, ry, rw, 0.42f * rh, hudBrighten(colour), w, h, 1.0f, true, 2.0f * k);
            }
        } else {
            // Sprite size is 40 k, which is 60 px at c = 1.
            icons.drawIcon(resourceKindIconName(static_cast<int32_t>(objective.resourceKind)), x, centreY, 40.0f * k,
                           w, h, false, 1.0f);
        }
        // The label switches to the completed colour once current reaches required, and it keeps
        // that colour if current goes past required.
        const std::string progress = std::to_string(objective.current) + "/" + std::to_string(objective.required);
        const float size = 18.0f * c;
        layer.drawText(progress, x - measureUiTextWidth(layer.atlas, progress, size) / 2.0f, centreY + 45.0f * c, size,
                       objective.current < objective.required ? kMissionObjectivePendingTextColor
                                                              : kMissionObjectiveCompletedTextColor,
                       w, h);
    }
}

void drawMissionModal(UITextSystem& layer, IconSpriteSet& icons, GameplayState& state, uint32_t w, uint32_t h,
                      const platform::InputState& input,
                      const quoravel::quests::QuestPresentationSystem& presentation)
{
    // Without a presenter the function returns at once, so no close button and no uiButtons entry
    // is added this frame.
    quoravel::quests::IQuestPresenter* presenter = presentation.presenterAt(state.activeQuestIndex);
    if (presenter == nullptr) {
        state.missionPanelOpen = 0;
        return;
    }
    core::Vec2& offset = state.missionModalOffset;
    const ModalGeometry g = centredModalGeometry(w, h, 480.0f, 360.0f, offset);
    const float s = g.scale;
    drawModalBackdrop(layer, g, w, h);
    // closeHovered only reports hover. The click itself is handled at the end, after the body is
    // drawn.
    const bool closeHovered =
        drawModalHeader(layer, g, presenter->title(), input, nullptr, w, h, &state, &offset, quoravel::kModalMission);

    const float panelX = g.x + 26.0f * s;
    const float panelY = g.y + 68.0f * s;
    const float panelWidth = 480.0f * s - 52.0f * s;
    const float panelHeight = 268.0f * s;
    layer.drawRect(panelX, panelY, panelWidth, panelHeight, kMissionBodyColor, w, h, 0.7f, true, 6.0f);
    layer.drawRect(panelX, panelY, panelWidth, s, kMissionTopRuleColor, w, h);
    layer.drawRect(panelX, panelY + panelHeight - s, panelWidth, s, kMissionBottomRuleColor, w, h);

    const float size = 17.0f * s;
    const std::vector<std::string> lines =
        wrapUiTextIntoLines(layer.atlas, presenter->description(state), size, panelWidth - 36.0f * s);
    const std::vector<QuestObjective> objectives = presenter->getObjectives(state);
    // The text block and an 80-unit tracker reserve are centred together in the panel. For
    // example, at s = 1 with 3 lines the block is 72 + 80 = 152, so the first baseline is panelY +
    // (268 - 152) / 2 + 17 = panelY + 75.
    const float reserve = objectives.empty() ? 0.0f : 80.0f * s;
    float baseline =
        panelY + (panelHeight - (static_cast<float>(lines.size()) * 24.0f * s + reserve)) / 2.0f + 17.0f * s;
    for (const std::string& line : lines) {
        // Each line is centred on the modal's width, and the modal shares its centre with the
        // panel. Lines starting with "- " take the bullet colour.
        const bool bullet = line.size() >= 2 && line.compare(0, 2, "- ") == 0;
        layer.drawText(line, g.x + (480.0f * s - measureUiTextWidth(layer.atlas, line, size)) / 2.0f, baseline, size,
                       bullet ? kMissionBulletColor : kMissionTextColor, w, h);
        baseline += 24.0f * s;
    }
    if (!objectives.empty()) {
        drawMissionObjectiveTracker(layer, icons, g.x + 240.0f * s, baseline + 20.0f * s, s, w, h,
                                    objectives);
    }
    // The modal closes only on the press edge, when the button is down now and was up last frame,
    // so a held button does not close it again.
    if (closeHovered && input.mouseLeftDown && state.previousMouseLeftDown == 0) {
        state.missionPanelOpen = 0;
        state.pointerOverUi = 1;
    }
    state.uiButtons.push_back({g.x, g.y, g.width, g.height, 0});
}

} // namespace vendrel::systems::hud
