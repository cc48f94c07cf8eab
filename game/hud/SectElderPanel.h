#pragma once

// The sect elder's guild panel: the elder's profile card, two rail tabs (the four sects of the sea, the
// locked player guilds) and the content area of the chosen view. Fixed content from the string tables;
// the panel changes only its view. Opened by the right menu and the 'g' key. Game thread only.

#include "engine/platform/InputState.h"
#include "engine/platform/Window.h"
#include "engine/systems/hud/HudWidgetTypes.h"
#include "engine/systems/hud/ModalBackdrop.h"
#include "game/state/GameplayState.h"

#include <cstdint>
#include <string_view>

namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::quoravel::npc {

struct PlayableSect {
    int32_t sectId = 0;
    int32_t nameKey = 0;
    int32_t mottoKey = 0;
    int32_t weaponsKey = 0;
};

// The four playable sects; sect 2 is the elder's own.
inline constexpr PlayableSect kPlayableSectCatalog[4] = {
    {1, 558, 562, 566},
    {2, 559, 563, 567},
    {3, 560, 564, 568},
    {4, 561, 565, 569},
};

} // namespace vendrel::quoravel::npc

namespace vendrel::systems::hud {

class IconSpriteSet;

struct SectElderContentRects {
    HudRect banner;
    HudRect body;
    HudRect footer;
};

// The accent colour of a sect id; any other id reads the muted text colour.
core::Vec3 sectElderAccentColour(int32_t sectId);

// The guild explanation's and the sects footnote's wrapped lines, kept between frames so that a text is
// wrapped again only when it, its size or its width changes.
struct SectElderParagraphCaches {
    HudParagraphCache explanationCache;
    HudParagraphCache footnoteCache;
};
// The panel's one set; drawGuildPanel's arguments leave it nowhere else to live.
SectElderParagraphCaches& sectElderParagraphCaches();

// The height of one sect row: min(82 s, (body height - 30 s) / 4).
float sectElderSectRowHeight(float bodyHeight, float scale);

// The title shortened to fit maxWidth at `size` (whole UTF-8 characters, "..." appended), or "" when not
// even "..." fits.
std::string sectElderBannerTitle(const UITextSystem& layer, std::string_view title, float size, float maxWidth);

void drawSectElderProfileCard(HudCanvas& canvas, const HudRect& card);
void drawSectElderContentBanner(HudCanvas& canvas, const HudRect& row, std::string_view title, std::string_view badge,
                                const core::Vec3& badgeColour);
void drawSectElderSectsView(HudCanvas& canvas, const SectElderContentRects& rects);
void drawSectElderGuildView(HudCanvas& canvas, const SectElderContentRects& rects);

// The guild panel's rectangle: 824 x 500 at 0.8 x min(max(W - 40, 1) / 824, 1), centred plus offset.
ModalGeometry guildPanelGeometry(uint32_t screenWidth, uint32_t screenHeight, core::Vec2 offset);

void drawGuildPanel(UITextSystem& layer, quoravel::GameplayState& state, uint32_t screenWidth, uint32_t screenHeight,
                    const platform::InputState& input, IconSpriteSet& icons);

} // namespace vendrel::systems::hud
