/*
 * Draws the bottom-bar row of right-menu buttons and turns clicks on them into open/close toggles
 * in GameplayState. Each entry's id picks its open flag through rightMenuOpenFlag, and the button
 * reads that flag to choose its border and fill. A click toggles the flag, and opening entry 2 or
 * 8 also raises the cash shop catalogue request. Every entry is pushed into state.uiButtons each
 * frame, whether or not it was clicked.
 */
#include "game/hud/RightMenu.h"

#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/IconBadgePalette.h"

#include <string>

namespace vendrel::systems::hud {

namespace {

using quoravel::i18n::StringKey;

// Each button is 25.6 px square, and buttons start every 36.4 px, leaving 10.8 px between them.
constexpr float kButtonSize = 25.6f;
constexpr float kButtonPitch = 36.4f;

// The inventory and mission entries carry the "Storage Chest" and "Missions" keys as abbreviations:
// the tables hold no two-letter code for them, and no entry of this table draws its abbreviation.
constexpr RightMenuButtonDef kAllDefs[] = {
    {1, "menu_character", StringKey{90}, StringKey{91}},
    {2, "menu_inventory", StringKey{56}, StringKey{92}},
    {3, "menu_martial_arts", StringKey{93}, StringKey{94}},
    {4, "menu_mission", StringKey{55}, StringKey{95}},
    {5, "menu_pk_status", StringKey{96}, StringKey{97}},
    {6, "menu_battlefield", StringKey{98}, StringKey{99}},
    {7, "menu_guild", StringKey{100}, StringKey{101}},
    {8, "menu_cash_shop", StringKey{102}, StringKey{103}},
    {9, "menu_help", StringKey{104}, StringKey{105}},
    {10, "menu_settings", StringKey{106}, StringKey{107}},
};

} // namespace

const std::vector<RightMenuButtonDef>& rightMenuButtonDefs()
{
    // Function-local static: copied from the table on the first call, and the same vector is
    // returned afterwards.
    static const std::vector<RightMenuButtonDef> kDefs(std::begin(kAllDefs), std::end(kAllDefs));
    return kDefs;
}

// Ids 1..10 follow the order of kAllDefs. A new entry needs a case here, or it draws but never
// toggles.
uint8_t* rightMenuOpenFlag(quoravel::GameplayState& state, uint32_t id)
{
    switch (id) {
    case 1: return &state.characterSheetOpen;
    case 2: return &state.bagOpen;
    case 3: return &state.skillTreeOpen;
    case 4: return &state.missionPanelOpen;
    case 5: return &state.pkStatusOpen;
    case 6: return &state.battlefieldOpen;
    case 7: return &state.sectElderPanelOpen;
    case 8: return &state.merchantShopOpen;
    case 9: return &state.helpPanelOpen;
    case 10: return &state.settingsModalOpen;
    default: return nullptr;
    }
}

void drawRightMenuPanel(UITextSystem& hudLayer, quoravel::GameplayState& state, IconSpriteSet& hudIcons,
                        const platform::InputState& input, float x, uint32_t w, uint32_t h)
{
    // 36 px above the bottom edge: h - 46.4 + 10.4.
    const float y = static_cast<float>(h) - 46.4f + 10.4f;
    const bool click = input.mouseLeftDown && state.previousMouseLeftDown == 0;
    // Small bar in the ping colour at the left end, in the slot before the first button.
    hudLayer.drawRect(x + 8.0f, y + 10.8f, 9.6f, 4.0f, kPingQualityGoodColor, w, h, 1.0f, false, 2.0f);
    const std::vector<RightMenuButtonDef>& defs = rightMenuButtonDefs();
    for (size_t i = 0; i < defs.size(); ++i) {
        const RightMenuButtonDef& def = defs[i];
        // Button i starts at x + 36.4 x (i + 1), leaving the first pitch for the bar.
        const float bx = x + kButtonPitch * static_cast<float>(i + 1);
        const float by = y;
        const bool hovered = hudPointInRect(input.mouseX, input.mouseY, bx, by, kButtonSize, kButtonSize);
        uint8_t* flag = rightMenuOpenFlag(state, def.id);
        const bool open = flag != nullptr && *flag != 0;
        hudLayer.drawRect(bx + 3.0f, by + 3.0f, kButtonSize, kButtonSize, kIconBadgeShadowColor, w, h, 0.5f, false,
                          5.0f);
        // Hover takes precedence over the open state; only a closed, unhovered button gets the
        // gold border.
        const core::Vec3& border =
            hovered ? kIconBadgeHoveredBorderColor : (open ? kIconBadgeActiveBorderColor : kChartGoldLeaf);
        hudLayer.drawRect(bx - 3.0f, by - 3.0f, kButtonSize + 6.0f, kButtonSize + 6.0f, border, w, h, 1.0f, true, 8.0f,
                          3.0f);
        if (open) {
            hudLayer.drawRect(bx, by, kButtonSize, kButtonSize, kIconBadgeActiveFillColor, w, h, 0.15f, false, 5.0f);
        } else {
            hudLayer.drawRect(bx, by, kButtonSize, kButtonSize, kIconBadgeFillColor, w, h, 0.5f, false, 5.0f);
        }
        if (def.iconName != nullptr) {
            // Centred at half the 25.6 px button.
            hudIcons.drawIcon(def.iconName, bx + 12.8f, by + 12.8f, 23.552f, w, h, false, 1.0f);
        } else {
            const char* text = quoravel::i18n::get(def.abbreviation);
            const float width = measureUiTextWidth(hudLayer.atlas, text, 12.0f);
            hudLayer.drawText(text, bx + 12.8f - width / 2.0f, by + 17.0f, 12.0f, kRightMenuAbbreviationColor, w, h,
                              1.0f);
        }
        if (click && hovered) {
            if (flag != nullptr) {
                *flag = *flag != 0 ? 0 : 1;
                // The catalogue request is raised only on opening, not on closing.
                if ((def.id == 2 || def.id == 8) && *flag != 0) {
                    state.cashShopCatalogRequested = 1;
                }
            }
            state.pointerOverUi = 1;
        }
        // Pushed with action 0 each frame, even when clicks do not act.
        state.uiButtons.push_back({bx, by, kButtonSize, kButtonSize, 0});
    }
}

} // namespace vendrel::systems::hud
