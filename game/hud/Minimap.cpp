/*
 * Lays out and draws the minimap card in the top-right corner, and opens the world map when the
 * card is clicked. minimapView collects the player's position and the camera's yaw. Both project
 * and minimapCornerUvs rotate world offsets by that yaw at 0.96 px per metre, so a 100 m square
 * around the player fills the 96 px map. drawMinimap puts the card, title and coordinates on the
 * HUD layer, and the map image or plain face, the north pointer and the markers on the minimap
 * layer.
 */
#include "game/hud/Minimap.h"

#include "engine/ecs/Components.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/ChartScaleBandFrame.h"
#include "engine/systems/hud/HudPalette.h"
#include "game/hud/HudFrameLayout.h"
#include "engine/systems/hud/IconBadgePalette.h"
#include "game/world/TownThemes.h"
#include "game/world/WorldMapLandmarks.h"

#include <algorithm>
#include <cmath>

namespace vendrel::systems::hud {

namespace {

constexpr float kMapSize = 96.0f;
// 96 px for 100 m, the same square that minimapCornerUvs samples as 50 m either side of the
// player.
constexpr float kPixelsPerMetre = 0.96f;
constexpr float kPanelWidth = 108.8f;

const ecs::Transform* transformOf(ecs::Registry& registry, uint32_t entity)
{
    if (entity == 0 || !registry.isAlive(entity) || !registry.hasComponent<ecs::Transform>(entity)) {
        return nullptr;
    }
    return &registry.getComponent<ecs::Transform>(entity);
}

} // namespace

core::Vec2 MinimapView::project(float worldX, float worldZ) const
{
    const float dx = worldX - playerX;
    const float dz = worldZ - playerZ;
    // The offset is rotated by the camera yaw and centred on pixel 48. Clamping pins markers
    // beyond the map to its edge. Example with c 1 and s 0: dx 10 gives py 48 - 9.6 = 38.4, and dz
    // 60 gives px 105.6, which is clamped to 96.
    const float px = std::clamp(48.0f + kPixelsPerMetre * (c * dz - s * dx), 0.0f, kMapSize);
    const float py = std::clamp(48.0f - kPixelsPerMetre * (c * dx + s * dz), 0.0f, kMapSize);
    return core::Vec2{mapX + px, mapY + py};
}

HudRect minimapMapSquare(uint32_t w)
{
    // The map sits 6.4 px inside the panel's left edge, at w - 112.4; for w 1920 that is 1807.6.
    return HudRect{static_cast<float>(w) - kPanelWidth - 10.0f + 6.4f, 40.4f, kMapSize, kMapSize};
}

MinimapView minimapView(ecs::Registry& registry, uint32_t playerEntity, uint32_t cameraEntity, uint32_t w)
{
    MinimapView view;
    const HudRect square = minimapMapSquare(w);
    view.mapX = square.x;
    view.mapY = square.y;
    if (const ecs::Transform* player = transformOf(registry, playerEntity)) {
        view.playerX = player->position.x;
        view.playerZ = player->position.z;
    }
    if (const ecs::Transform* camera = transformOf(registry, cameraEntity)) {
        const float s = std::sin(camera->rotation.y);
        const float c = std::cos(camera->rotation.y);
        // The length is always 1 for a finite yaw. A non-finite yaw gives NaN, which fails the
        // test and keeps the view's default s and c.
        const float length = std::sqrt(s * s + c * c);
        if (length > 0.001f) {
            view.s = s / length;
            view.c = c / length;
        }
    }
    return view;
}

UiSpriteCornerUvs minimapCornerUvs(const MinimapView& v, float span)
{
    // Maps world coordinates so that the captured region, span wide and centred on the origin,
    // fills 0 to 1. With span 400, world (50, -50) becomes (0.625, 0.375).
    const auto uv = [span](float x, float z) { return core::Vec2{x / span + 0.5f, z / span + 0.5f}; };
    const float px = v.playerX;
    const float pz = v.playerZ;
    const float s = v.s;
    const float c = v.c;
    // The four corners of the 100 m square around the player, rotated by the camera yaw, so the
    // image turns with the view just as the markers from project do.
    return UiSpriteCornerUvs{uv(px + 50.0f * c + 50.0f * s, pz + 50.0f * s - 50.0f * c),
                             uv(px + 50.0f * c - 50.0f * s, pz + 50.0f * s + 50.0f * c),
                             uv(px - 50.0f * c - 50.0f * s, pz + 50.0f * c - 50.0f * s),
                             uv(px - 50.0f * c + 50.0f * s, pz - 50.0f * s - 50.0f * c)};
}

quoravel::i18n::StringKey minimapTownNameKey(quoravel::shared::TownId town)
{
    const size_t row = static_cast<size_t>(town);
    // The town id is used directly as a row in the landmark table; an id past the table falls back
    // to key 40.
    if (row < std::size(quoravel::worldmap::kWorldMapLandmarks)) {
        return quoravel::worldmap::kWorldMapLandmarks[row].nameKey;
    }
    return quoravel::i18n::StringKey{40};
}

void formatMinimapCoordinates(std::string& out, float x, float z)
{
    // static_cast truncates toward zero, so -3.7 is shown as -3.
    quoravel::i18n::formatIntegersInto(out, quoravel::i18n::StringKey{180},
                                       {static_cast<int>(x), static_cast<int>(z)});
}

void drawMinimap(UITextSystem& hudLayer, UITextSystem& minimapLayer, bool hasMap, ecs::Registry& registry,
                 quoravel::GameplayState& state, uint32_t playerEntity, uint32_t cameraEntity,
                 const platform::InputState& input, uint32_t w, uint32_t h)
{
    const float x0 = static_cast<float>(w) - kPanelWidth - 10.0f;
    const MinimapView view = minimapView(registry, playerEntity, cameraEntity, w);
    const float mx = view.mapX;
    const float my = view.mapY;
    const float centreX = mx + 48.0f;
    const float centreY = my + 48.0f;
    const bool drawable = w != 0 && h != 0;

    hudLayer.drawRect(x0, 10.0f, kPanelWidth, 155.2f, kChartCardBodyPigment, w, h, 1.0f, true, 0.0f);
    drawChartScaleBandFrame(hudLayer, ChartFrameRect{x0 - 4.0f, 6.0f, 116.8f, 163.2f}, 0.8f, w, h, 1.0f);
    const char* title = quoravel::i18n::get(minimapTownNameKey(state.currentTown));
    hudLayer.drawText(title, mx + (kMapSize - measureUiTextWidth(hudLayer.atlas, title, 12.8f)) / 2.0f, 30.8f, 12.8f,
                      kMinimapTitleColor, w, h, 1.0f);

    const quoravel::TownTheme& theme = quoravel::config::g_activeTownTheme;
    if (hasMap) {
        // The image quad is appended straight to the vertex buffer, so it is skipped when there is
        // no batch entity or the screen is empty.
        if (minimapLayer.batchEntity != 0 && drawable) {
            const float span = minimapCaptureRegion(theme.halfExtentX, theme.halfExtentZ).span;
            appendUiSpriteQuadWithCornerUvs(minimapLayer.vertices, mx, my, kMapSize, kMapSize,
                                            minimapCornerUvs(view, span), kMinimapMapImageTint, w, h, 1.0f);
        }
    } else {
        minimapLayer.drawRect(mx, my, kMapSize, kMapSize, kMinimapFaceColor, w, h, 1.0f);
        // Without a map image, lines at 24, 48 and 72 px divide the face into quarters each way.
        for (int i = 1; i <= 3; ++i) {
            const float step = 24.0f * static_cast<float>(i);
            minimapLayer.drawRect(mx + step, my, 0.8f, kMapSize, kMinimapGraticuleColor, w, h, 0.28f);
            minimapLayer.drawRect(mx, my + step, kMapSize, 0.8f, kMinimapGraticuleColor, w, h, 0.28f);
        }
    }

    // North (-Z) points along (-c, s) on the map.
    if (minimapLayer.batchEntity != 0 && drawable) {
        // The pointer runs from 36.8 to 44.8 px out from the centre, just inside the 48 px
        // half-width.
        appendUiRoundCappedLineQuad(minimapLayer.vertices, centreX - 36.8f * view.c, centreY + 36.8f * view.s,
                                    centreX - 44.8f * view.c, centreY + 44.8f * view.s, 2.4f,
                                    kMinimapNorthPointerColor, w, h, 1.0f);
    }
    minimapLayer.drawRect(mx, my, kMapSize, kMapSize, kChartInkDark, w, h, 1.0f, false, 0.0f, 1.2f);

    const core::Vec2 fire = view.project(theme.campfirePosition.x, theme.campfirePosition.z);
    minimapLayer.drawCircle(fire.x, fire.y, 3.2f, kMinimapMarkerInkRingColor, w, h, 1.0f);
    minimapLayer.drawCircle(fire.x, fire.y, 2.0f, kMinimapCampfireMarkerColor, w, h, 1.0f);

    if (const ecs::Transform* player = transformOf(registry, playerEntity)) {
        const float a = player->rotation.y;
        // This is (cos, -sin) of the camera yaw plus the player yaw, so the heading tick is drawn
        // relative to the rotated map. The player always sits at the map centre.
        const float fx = view.c * std::cos(a) - view.s * std::sin(a);
        const float fy = -(view.s * std::cos(a) + view.c * std::sin(a));
        if (minimapLayer.batchEntity != 0 && drawable) {
            appendUiRoundCappedLineQuad(minimapLayer.vertices, centreX, centreY, centreX + 8.8f * fx,
                                        centreY + 8.8f * fy, 2.4f, kMinimapMarkerInkRingColor, w, h, 1.0f);
        }
        minimapLayer.drawCircle(centreX, centreY, 4.4f, kMinimapMarkerInkRingColor, w, h, 1.0f);
        minimapLayer.drawCircle(centreX, centreY, 2.8f, kMinimapPlayerMarkerColor, w, h, 1.0f);

        static std::string coordinates; // kept across frames: a warm frame allocates nothing
        formatMinimapCoordinates(coordinates, player->position.x, player->position.z);
        const float width = measureUiTextWidth(hudLayer.atlas, coordinates, 12.8f);
        hudLayer.drawText(coordinates, mx + (kMapSize - width) / 2.0f, 155.6f, 12.8f, kMinimapCoordinateColor, w, h,
                          1.0f);
    }

    // This is true only on the frame the left button goes down, so holding the button opens the
    // world map once.
    const bool click = input.mouseLeftDown && state.previousMouseLeftDown == 0;
    if (click && hudPointInRect(input.mouseX, input.mouseY, x0 - 4.0f, 6.0f, 116.8f, 163.2f)) {
        state.worldMapOpen = 1;
        state.pointerOverUi = 1;
    }
    // The card's rectangle is registered every frame, whether or not it was clicked.
    state.uiButtons.push_back({x0 - 4.0f, 6.0f, 116.8f, 163.2f, 0});
}

} // namespace vendrel::systems::hud
