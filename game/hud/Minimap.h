#pragma once

// The small map in the top-right corner: the town's name, a 96 x 96 px window onto the renderer's
// top-down capture centred on the player and turned with the camera (view direction up), a north
// pointer, the campfire, the player with its facing, and the coordinates. A click opens the world map.

#include "engine/ecs/Registry.h"
#include "engine/platform/InputState.h"
#include "engine/systems/UITextSystem.h"
#include "engine/systems/UiQuadBuilders.h"
#include "engine/systems/hud/HudWidgetTypes.h"
#include "game/state/GameplayState.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vendrel::systems::hud {

inline constexpr core::Vec3 kMinimapTitleColor{0.964706f, 0.835294f, 0.478431f};
inline constexpr core::Vec3 kMinimapMapImageTint{1.0f, 1.0f, 1.0f};
inline constexpr core::Vec3 kMinimapFaceColor{0.776471f, 0.694118f, 0.521569f};
inline constexpr core::Vec3 kMinimapGraticuleColor{0.164706f, 0.101961f, 0.054902f};
inline constexpr core::Vec3 kMinimapNorthPointerColor{0.847059f, 0.223529f, 0.168627f};
inline constexpr core::Vec3 kMinimapMarkerInkRingColor{0.164706f, 0.101961f, 0.054902f};
inline constexpr core::Vec3 kMinimapCampfireMarkerColor{1.0f, 0.55f, 0.1f};
inline constexpr core::Vec3 kMinimapPlayerMarkerColor{0.25f, 0.82f, 0.3f};
inline constexpr core::Vec3 kMinimapCoordinateColor{0.956863f, 0.901961f, 0.768627f};

// How the minimap turns the world: (s, c) are sin and cos of the camera's rotation about Y.
struct MinimapView {
    float mapX = 0.0f; // top-left corner of the 96 x 96 map in pixels
    float mapY = 0.0f;
    float playerX = 0.0f;
    float playerZ = 0.0f;
    float s = -1.0f;
    float c = 0.0f;

    // Pixel of a world point, clamped to the map square.
    core::Vec2 project(float worldX, float worldZ) const;
};

// The view for a screen `w` wide: centred on the player (or the origin without a Transform) and turned
// with the camera ((s, c) = (-1, 0) without a camera Transform or with a degenerate rotation).
MinimapView minimapView(ecs::Registry& registry, uint32_t playerEntity, uint32_t cameraEntity, uint32_t w);

// Texture coordinates of the map's corners (top-left, top-right, bottom-right, bottom-left) in a
// capture of `span` metres centred on the world origin.
UiSpriteCornerUvs minimapCornerUvs(const MinimapView& view, float span);

// The town name's key: the landmark row of the town, "Phu Giang Old Quarter" for an id above 7.
quoravel::i18n::StringKey minimapTownNameKey(quoravel::shared::TownId town);

// "Coordinates: x, z" with both values truncated toward zero, into `out` (emptied first; its capacity is
// kept). The key's text is never a printf format: its "%d" tokens are replaced.
void formatMinimapCoordinates(std::string& out, float x, float z);

// The 96 x 96 map square on a screen `w` wide: what the minimap layer draws, above the whole HUD layer.
HudRect minimapMapSquare(uint32_t w);

void drawMinimap(UITextSystem& hudLayer, UITextSystem& minimapLayer, bool hasMap, ecs::Registry& registry,
                 quoravel::GameplayState& state, uint32_t playerEntity, uint32_t cameraEntity,
                 const platform::InputState& input, uint32_t w, uint32_t h);

} // namespace vendrel::systems::hud
