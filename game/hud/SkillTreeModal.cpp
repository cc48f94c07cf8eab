/*
 * Builds the fixed skill-tree node list, lays it out inside a draggable modal, and draws it each
 * frame. getMockSkillTree turns a constant table into nodes carrying texts of the current
 * language. skillTreeLayout and SkillTreeLayout::nodeSquare turn grid positions into screen rects.
 * drawMmoSkillTreeModal draws the connectors first, then the nodes with their level pills, then
 * the info panel under the tree for the hovered node. A press on a node writes its skill id and
 * icon into GameplayState as the dragged skill.
 */
#include "game/hud/SkillTreeModal.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/HudText.h"
#include "engine/systems/hud/IconSpriteSet.h"
#include "game/hud/HudStrings.h"
#include "game/hud/ModalFrames.h"
#include "engine/systems/hud/PanelPalette.h"
#include "game/i18n/I18n.h"
#include "game/profiles/SkillId.h"

#include <algorithm>
#include <cmath>

namespace vendrel::systems::hud {

namespace i18n = quoravel::i18n;
using quoravel::GameplayState;

std::vector<MockSkillNode> getMockSkillTree()
{
    // One table row per node. gridX and gridY are grid cells, and fractional values such as 0.5 or
    // 3.5 place a node between columns.
    struct Row {
        int32_t id;
        int32_t nameKey;
        int32_t level;
        float gridX;
        float gridY;
        const char* icon;
        int32_t prerequisite; // 0 none
    };
    // Every prerequisite here sits exactly one grid row above its node. As a result, each
    // connector drawn from it runs downward with positive segment heights.
    static constexpr Row kRows[11] = {
        {1, 145, 4, 2.0f, 0.0f, "skill_basic_inner_power", 0},
        {2, 146, 10, 2.0f, 1.0f, "skill_vitality_recovery", 1},
        {3, 147, 1, 3.5f, 2.0f, "skill_palm_technique", 2},
        {4, 148, 1, 3.0f, 3.0f, "skill_sect_signature_art", 3},
        {5, 149, 7, 0.5f, 2.0f, "skill_lightness", 2},
        {6, 150, 7, 2.0f, 2.0f, "skill_basic_swordsmanship", 2},
        {7, 151, 7, 0.0f, 3.0f, "skill_fire_technique", 5},
        {8, 152, 7, 1.0f, 3.0f, "skill_earth_escape", 5},
        {9, 153, 1, 4.0f, 3.0f, "skill_diamond_body_guard", 3},
        {10, 154, 6, 2.0f, 3.0f, "skill_critical_strike", 6},
        {11, 316, 10, 2.0f, 4.0f, "skill_ultimate", 10},
    };
    std::vector<MockSkillNode> nodes;
    nodes.reserve(11);
    for (const Row& row : kRows) {
        MockSkillNode node;
        node.id = row.id;
        // The name is resolved at build time, so a node keeps the language that was current then.
        // drawMmoSkillTreeModal rebuilds the list when the language changes.
        node.name = i18n::get(i18n::StringKey{row.nameKey});
        node.level = row.level;
        node.gridX = row.gridX;
        node.gridY = row.gridY;
        node.iconName = row.icon;
        // A 0 in the table adds nothing, so each node here has at most one prerequisite.
        if (row.prerequisite != 0) {
            node.prerequisiteIds.push_back(row.prerequisite);
        }
        nodes.push_back(std::move(node));
    }
    return nodes;
}

quoravel::combat::SkillId skillTreeNodeSkillId(int32_t nodeId)
{
    // Example: node 7 becomes the key "wuxia_skill_7", which skillIdFromKey then maps to an id.
    return quoravel::combat::skillIdFromKey("wuxia_skill_" + std::to_string(nodeId));
}

float skillTreeScale(uint32_t screenWidth)
{
    return modalDesignScale(screenWidth, 460.0f);
}

HudRect SkillTreeLayout::nodeSquare(const MockSkillNode& node) const
{
    const float s = config.scale;
    // Grid cell to screen: the spacings and the node size are design units multiplied by the
    // scale, and the node is square.
    return HudRect{treeLeft + config.columnSpacing * s * node.gridX, treeTop + config.rowSpacing * s * node.gridY,
                   config.nodeSize * s, config.nodeSize * s};
}

SkillTreeLayout skillTreeLayout(const GameplayState& state, uint32_t w, uint32_t h,
                                const std::vector<MockSkillNode>& nodes)
{
    SkillTreeLayout layout;
    const float s = skillTreeScale(w);
    const core::Vec2 offset = state.skillTreeOffset;
    // The 460 x 600 design modal is centred on the screen and shifted by the drag offset.
    layout.modalX = (static_cast<float>(w) - 460.0f * s) / 2.0f + offset.x;
    layout.modalY = (static_cast<float>(h) - 600.0f * s) / 2.0f + offset.y;
    SkillTreeVisualConfig& c = layout.config;
    c.scale = s;
    // Content starts 30 s in and 70 s down. Its 400 s width leaves a 30 s margin on each side of
    // the 460 s modal.
    c.originX = layout.modalX + 30.0f * s;
    c.originY = layout.modalY + 70.0f * s;
    c.contentWidth = 400.0f * s;
    float maxX = 0.0f;
    float maxY = 0.0f;
    for (const MockSkillNode& node : nodes) {
        maxX = std::max(maxX, node.gridX);
        maxY = std::max(maxY, node.gridY);
    }
    // In design units the tree is columnSpacing x maxX + nodeSize wide, centred in the content
    // width. With this table maxX and maxY are both 4. An empty list still gets one node's extent,
    // since both maxima start at 0.
    layout.treeLeft = c.originX + (c.contentWidth - (c.columnSpacing * maxX + c.nodeSize) * s) / 2.0f;
    layout.treeTop = c.originY;
    // treeBottom is the lowest node's bottom edge; the info panel is placed from it.
    layout.treeBottom = layout.treeTop + (c.rowSpacing * maxY + c.nodeSize) * s;
    return layout;
}

// Builds an elbow connector from the prerequisite's centre (qx, qy) to the node's centre (nx, ny):
// down to the midpoint height m, across, then down. Each segment is 2 s thick and centred on its
// line.
size_t skillTreeConnectorRects(HudRect (&out)[3], float qx, float qy, float nx, float ny, float s)
{
    const float m = (qy + ny) / 2.0f;
    size_t n = 0;
    out[n++] = HudRect{qx - s, qy, 2.0f * s, m - qy};
    if (nx != qx) {
        // The horizontal segment spans both verticals plus s on either side so the corners close.
        // Example with s = 1, q = (100, 50) and n = (160, 150): m = 100, and the rects are {99,
        // 50, 2, 50}, {99, 99, 62, 2} and {159, 100, 2, 50}.
        out[n++] = HudRect{std::min(qx, nx) - s, m - s, std::fabs(nx - qx) + 2.0f * s, 2.0f * s};
    }
    out[n++] = HudRect{nx - s, m, 2.0f * s, ny - m};
    // Returns 3, or 2 when the centres share an x and the horizontal segment is skipped.
    return n;
}

void drawSkillTreeInfoPanel(UITextSystem& layer, IconSpriteSet& icons, const MockSkillNode* node, float top,
                            const SkillTreeVisualConfig& c, uint32_t w, uint32_t h)
{
    const float s = c.scale;
    const float panelX = c.originX;
    const float panelWidth = c.contentWidth;
    // The panel sits infoPanelGap below the tree's bottom and spans the full content width.
    const float py = top + c.infoPanelGap * s;
    const float ph = c.infoPanelHeight * s;
    layer.drawRect(panelX, py, panelWidth, ph, kSkillTreeInfoPanelFillColor, w, h, 0.6f, true, 8.0f * s);
    layer.drawRect(panelX, py, panelWidth, ph, kSkillTreeInfoPanelBorderColor, w, h, 0.7f, true, 8.0f * s, s);
    // With no hovered node, the panel shows only the hint (key 176), centred in it.
    if (node == nullptr) {
        const char* hint = i18n::get(i18n::StringKey{176});
        const float size = c.infoHintTextSize * s;
        layer.drawText(hint, panelX + panelWidth / 2.0f - measureUiTextWidth(layer.atlas, hint, size) / 2.0f,
                       py + ph / 2.0f + 0.35f * size, size, kSkillTreeInfoHintColor, w, h);
        return;
    }
    // A square of side ph on the left holds the icon at 72% of that side, and the text starts
    // right after it.
    if (!node->iconName.empty()) {
        icons.drawIcon(node->iconName, panelX + ph / 2.0f, py + ph / 2.0f, 0.72f * ph, w, h, false, 1.0f);
    }
    const float textX = panelX + ph;
    const float nameSize = c.infoNameTextSize * s;
    // The name's baseline is centred on a third of the panel height and the level's on 0.69 of it,
    // each with the 0.35-size offset.
    layer.drawText(node->name, textX, py + 0.33f * ph + 0.35f * nameSize, nameSize, kSkillTreeInfoNameColor, w, h);
    const float levelSize = c.infoLevelTextSize * s;
    static std::string level; // kept across frames: a warm frame allocates nothing
    // The level line is key 175's text followed by the number.
    level.assign(i18n::get(i18n::StringKey{175}));
    hudAppendInteger(level, node->level);
    layer.drawText(level, textX, py + 0.69f * ph + 0.35f * levelSize, levelSize, kSkillTreeInfoLevelColor, w, h);
}

void drawMmoSkillTreeModal(UITextSystem& layer, GameplayState& state, const platform::InputState& input,
                           platform::Window* window, uint32_t w, uint32_t h, IconSpriteSet& icons,
                           UITextSystem& topLayer)
{
    // A closed tree draws nothing and reads no input.
    if (!state.skillTreeOpen) {
        return;
    }
    // The nodes carry texts of the current language: built again when it changes, kept otherwise, so a
    // warm frame allocates nothing.
    static std::vector<MockSkillNode> nodes;
    static int32_t nodesLanguage = -1;
    const int32_t language = static_cast<int32_t>(i18n::getLanguage());
    if (language != nodesLanguage) {
        nodes = getMockSkillTree();
        nodesLanguage = language;
    }
    const SkillTreeLayout layout = skillTreeLayout(state, w, h, nodes);
    const float s = layout.config.scale;
    const ModalGeometry g{layout.modalX, layout.modalY, 460.0f * s, 600.0f * s, s};
    // When the frame reports a close, the tree is marked shut and the function returns before any
    // node is drawn.
    if (drawRightMenuModalFrame(layer, g, input, window, hudText(i18n::StringKey{160}),
                                state.skillTreeOffset, quoravel::kModalSkillTree, state, w,
                                h)) {
        state.skillTreeOpen = 0;
        return;
    }
    const auto centre = [&](const MockSkillNode& node) {
        const HudRect r = layout.nodeSquare(node);
        return core::Vec2{r.x + r.width / 2.0f, r.y + r.height / 2.0f};
    };
    // Connectors are drawn before the nodes, so node shadows and icons cover the line ends. For
    // each prerequisite id the whole list is scanned; an id with no matching node draws nothing.
    for (const MockSkillNode& node : nodes) {
        for (const int32_t p : node.prerequisiteIds) {
            for (const MockSkillNode& q : nodes) {
                if (q.id != p) {
                    continue;
                }
                HudRect rects[3];
                const core::Vec2 from = centre(q);
                const core::Vec2 to = centre(node);
                const size_t n = skillTreeConnectorRects(rects, from.x, from.y, to.x, to.y, s);
                for (size_t i = 0; i < n; ++i) {
                    layer.drawRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height,
                                   kSkillTreeConnectorLineColor, w, h, 1.0f, false, 6.0f);
                }
            }
        }
    }
    const MockSkillNode* hovered = nullptr;
    const bool press = input.mouseLeftDown && state.previousMouseLeftDown == 0;
    for (const MockSkillNode& node : nodes) {
        const HudRect r = layout.nodeSquare(node);
        const float d = r.width;
        const float cx = r.x + d / 2.0f;
        // Unlike the settings hit test, this one includes the right and bottom edges.
        const bool over =
            input.mouseX >= r.x && input.mouseX <= r.x + d && input.mouseY >= r.y && input.mouseY <= r.y + d;
        // The shadow is the node's size, offset down and right by 6% of its side, at half alpha.
        layer.drawRect(r.x + 0.06f * d, r.y + 0.06f * d, d, d, kSkillTreeNodeShadowColor, w, h, 0.5f, false, 0.2f * d);
        if (over) {
            // The hover ring is 14% larger than the node and centred on it, reaching 7% past each
            // side.
            layer.drawRect(r.x - 0.07f * d, r.y - 0.07f * d, 1.14f * d, 1.14f * d, kSkillTreeNodeHoverRingColor, w, h,
                           1.0f, false, 0.27f * d, 0.045f * d);
        }
        if (!node.iconName.empty()) {
            icons.drawIcon(node.iconName, cx, r.y + d / 2.0f, d, w, h, false, 1.0f);
        }
        // The level pill is sized from the level text size t: 2.1 t wide and 1.35 t tall. by puts
        // 55% of its height over the node's bottom edge and 45% below. It is drawn on topLayer,
        // not on the layer that holds the icons.
        const float t = layout.config.levelTextSize * s;
        const float bw = 2.1f * t;
        const float bh = 1.35f * t;
        const float bx = cx - bw / 2.0f;
        const float by = r.y + d - 0.55f * bh;
        // The border rect is s larger on every side, and its radius grows by s so it follows the
        // fill's rounding.
        topLayer.drawRect(bx - s, by - s, bw + 2.0f * s, bh + 2.0f * s, kSkillTreeLevelPillBorderColor, w, h, 1.0f,
                          false, s + bh / 2.0f);
        topLayer.drawRect(bx, by, bw, bh, kSkillTreeLevelPillFillColor, w, h, 1.0f, false, bh / 2.0f);
        const std::string level = std::to_string(node.level);
        topLayer.drawText(level, cx - measureUiTextWidth(topLayer.atlas, level, t) / 2.0f, by + bh / 2.0f + 0.35f * t,
                          t, kSkillTreeLevelTextColor, w, h);
        // If nodes overlapped, the last one under the pointer would win hovered.
        if (over) {
            hovered = &node;
            // Only the press frame starts a drag. It writes the node's skill id and icon into
            // state and marks the pointer as over the UI.
            if (press) {
                state.draggedSkillId = skillTreeNodeSkillId(node.id);
                state.draggedSkillIcon = node.iconName;
                state.pointerOverUi = 1;
            }
        }
    }
    // Drawn last, with the node under the pointer this frame, or the hint when there is none.
    drawSkillTreeInfoPanel(layer, icons, hovered, layout.treeBottom, layout.config, w, h);
}

} // namespace vendrel::systems::hud
