#pragma once

// The skill tree modal ("Martial Arts"): eleven fixed martial-art nodes on a grid joined to their
// prerequisites by elbow connectors, a level badge on each, and an information strip about the node under
// the pointer. Pressing a node picks its skill up for the hotbar, which binds it where the button is
// released. Game thread only.

#include "engine/core/Math.h"
#include "engine/platform/InputState.h"
#include "engine/platform/Window.h"
#include "engine/systems/hud/HudWidgetTypes.h"
#include "game/state/GameplayState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

class IconSpriteSet;

struct MockSkillNode {
    int32_t id = 0; // 1..11, also the number after "wuxia_skill_" in its skill's key
    std::string name;
    int32_t level = 0;
    float gridX = 0.0f;
    float gridY = 0.0f;
    std::string iconName; // empty: no icon
    std::vector<int32_t> prerequisiteIds;
};

// The eleven nodes, names in the current language.
std::vector<MockSkillNode> getMockSkillTree();

// The skill a node stands for: the id of "wuxia_skill_" + its decimal id.
quoravel::combat::SkillId skillTreeNodeSkillId(int32_t nodeId);

struct SkillTreeVisualConfig {
    float scale = 1.0f;
    float originX = 0.0f;     // modal x + 30 s
    float originY = 0.0f;     // modal y + 70 s
    float contentWidth = 0.0f; // 400 s
    float columnSpacing = 82.0f;
    float rowSpacing = 86.0f;
    float nodeSize = 56.0f;
    float connectorThickness = 2.0f;
    float levelTextSize = 15.0f;
    float infoPanelGap = 30.0f;
    float infoPanelHeight = 76.0f;
    float infoNameTextSize = 21.0f;
    float infoLevelTextSize = 16.0f;
    float infoHintTextSize = 15.0f;
};

// The modal's scale: 0.8 x min(max(W - 40, 1) / 460, 1).
float skillTreeScale(uint32_t screenWidth);

// The modal's layout for this frame: the config, the tree's left edge and top, and the square of a node.
struct SkillTreeLayout {
    SkillTreeVisualConfig config;
    float modalX = 0.0f;
    float modalY = 0.0f;
    float treeLeft = 0.0f;
    float treeTop = 0.0f;
    float treeBottom = 0.0f; // below the last row: where the information strip is placed from

    HudRect nodeSquare(const MockSkillNode& node) const;
};
SkillTreeLayout skillTreeLayout(const quoravel::GameplayState& state, uint32_t screenWidth, uint32_t screenHeight,
                                const std::vector<MockSkillNode>& nodes);

// The up to three rectangles joining a prerequisite's centre (qx, qy) to a node's centre (nx, ny) through
// their middle line; returns how many it wrote (2 when the centres share a column, else 3).
size_t skillTreeConnectorRects(HudRect (&out)[3], float qx, float qy, float nx, float ny, float scale);

// The strip below the tree: the hovered node's icon, name and level from x = left + strip height, or the
// drag hint when no node is hovered.
void drawSkillTreeInfoPanel(UITextSystem& layer, IconSpriteSet& icons, const MockSkillNode* node, float top,
                            const SkillTreeVisualConfig& config, uint32_t screenWidth, uint32_t screenHeight);

void drawMmoSkillTreeModal(UITextSystem& modalLayer, quoravel::GameplayState& state, const platform::InputState& input,
                           platform::Window* window, uint32_t screenWidth, uint32_t screenHeight,
                           IconSpriteSet& modalIcons, UITextSystem& topLayer);

} // namespace vendrel::systems::hud
