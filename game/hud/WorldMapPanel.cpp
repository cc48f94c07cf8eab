/*
 * Places and draws the world map modal: a frame holding a picture, with one marker per landmark
 * positioned by the landmark's fractional map coordinates. worldMapLayout is the single source of
 * the panel and picture rectangles, used both by the drawing and by worldMapLandmarkPoint, so
 * their positions agree. Drawing also handles the header's drag and close and pulses the current
 * town. A click on a landmark with travel enabled queues travel to it and closes the map.
 */
#include "game/hud/WorldMapPanel.h"

#include "engine/systems/UiQuadBuilders.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/ModalBackdrop.h"
#include "game/hud/HudStrings.h"
#include "game/hud/ModalFrames.h"
#include "game/world/WorldMapLandmarks.h"

#include <algorithm>
#include <cmath>

namespace vendrel::systems::hud {

namespace {

namespace worldmap = quoravel::worldmap;

struct MapLayout {
    ModalGeometry geometry;
    float innerX, innerY, innerW, innerH; // the picture
};

MapLayout worldMapLayout(const quoravel::GameplayState& state, uint32_t w, uint32_t h)
{
    const float e = worldMapScale(w);
    const core::Vec2 offset = state.worldMapOffset;
    const float x = (static_cast<float>(w) - 900.0f * e) / 2.0f + offset.x;
    const float y = (static_cast<float>(h) - 640.0f * e) / 2.0f + offset.y;
    // The picture is inset 16 e at left and right, 44 e at the top below the header, and 16 e at
    // the bottom.
    return MapLayout{{x, y, 900.0f * e, 640.0f * e, e}, x + 16.0f * e, y + 44.0f * e, 900.0f * e - 32.0f * e,
                     640.0f * e - 60.0f * e};
}

core::Vec3 markerColour(worldmap::WorldMapLandmarkKind kind)
{
    // Kinds 1 to 3 have their own colours; any other kind uses the town colour.
    switch (static_cast<uint32_t>(kind)) {
    case 1: return kWorldMapContinentMarkerColor;
    case 2: return kWorldMapCityMarkerColor;
    case 3: return kWorldMapForestMarkerColor;
    default: return kWorldMapTownMarkerColor;
    }
}

void drawNameTag(UITextSystem& layer, const char* name, float f, float g, uint32_t w, uint32_t h)
{
    const float width = measureUiTextWidth(layer.atlas, name, 14.0f);
    // The tag is 8 wider than the text on each side and spans from 40 to 18 above the marker;
    // these sizes do not scale with the map.
    const float tagX = f - (16.0f + width) / 2.0f;
    layer.drawRect(tagX, g - 40.0f, 16.0f + width, 22.0f, kWorldMapLabelTagFillColor, w, h, 0.82f, false, 3.0f);
    layer.drawRect(tagX, g - 40.0f, 16.0f + width, 22.0f, kWorldMapLabelTagBorderColor, w, h, 0.7f, false, 3.0f, 1.0f);
    layer.drawText(name, f - width / 2.0f, g - 22.0f, 14.0f, kWorldMapLabelTextColor, w, h, 1.0f);
}

} // namespace

float worldMapScale(uint32_t w)
{
    // The scale is at most 0.8 and shrinks with the width below 940: at 640 wide it is 0.8 x
    // 600/900 ≈ 0.533. max(1, ...) keeps very small widths positive.
    return 0.8f * std::min(1.0f, std::max(1.0f, static_cast<float>(w) - 40.0f) / 900.0f);
}

core::Vec2 worldMapLandmarkPoint(const quoravel::GameplayState& state, size_t index, uint32_t w, uint32_t h)
{
    const MapLayout layout = worldMapLayout(state, w, h);
    const worldmap::WorldMapLandmark& landmark = worldmap::kWorldMapLandmarks[index];
    // This must match the marker formula in drawWorldMapPanel's loop for the points to line up.
    return core::Vec2{layout.innerX + landmark.mapU * layout.innerW, layout.innerY + landmark.mapV * layout.innerH};
}

void drawWorldMapPanel(UITextSystem& headerLayer, UITextSystem& mapLayer, quoravel::GameplayState& state,
                       const platform::InputState& input, float elapsedSeconds, uint32_t w, uint32_t h)
{
    const MapLayout layout = worldMapLayout(state, w, h);
    const ModalGeometry& geometry = layout.geometry;
    drawModalBackdrop(mapLayer, geometry, w, h);
    mapLayer.drawRect(geometry.x, geometry.y, geometry.width, geometry.height, kChartPanelFill, w, h, 1.0f, false, 6.0f);
    // The picture quad is appended only with a batch entity and a nonzero screen size.
    if (mapLayer.batchEntity != 0 && w != 0 && h != 0) {
        appendUiSpriteQuad(mapLayer.vertices, layout.innerX, layout.innerY, layout.innerW, layout.innerH,
                           core::Vec3{1.0f, 1.0f, 1.0f}, w, h, 1.0f, false, UiSpriteAlphaSource::ImageAlpha,
                           UiSpriteRegion{});
    }
    const bool closeHovered =
        drawModalHeader(headerLayer, geometry, hudText(quoravel::i18n::StringKey{161}), input, nullptr, w, h,
                        &state, &state.worldMapOffset, quoravel::kModalWorldMap);

    const bool click = input.mouseLeftDown && state.previousMouseLeftDown == 0;
    // The pulse swings between 0.65 and 1.35 with a period of π seconds, so the current town's
    // glow radius ranges from 10.4 to 21.6.
    const float pulse = 1.0f + 0.35f * std::sin(2.0f * elapsedSeconds);
    for (const worldmap::WorldMapLandmark& landmark : worldmap::kWorldMapLandmarks) {
        const float f = layout.innerX + landmark.mapU * layout.innerW;
        const float g = layout.innerY + landmark.mapV * layout.innerH;
        const float dx = input.mouseX - f;
        const float dy = input.mouseY - g;
        // A landmark counts as hovered within 28 px of its marker centre (28² = 784).
        const bool hovered = dx * dx + dy * dy <= 784.0f;
        const char* name = quoravel::i18n::get(landmark.nameKey);
        // Kind 2 landmarks are plain dots with a name tag only on hover; they skip the
        // current-town glow and travel handling.
        if (static_cast<uint32_t>(landmark.kind) == 2) {
            mapLayer.drawCircle(f, g, 8.0f, kWorldMapMarkerRingColor, w, h, 1.0f);
            mapLayer.drawCircle(f, g, 5.0f, kWorldMapCityMarkerColor, w, h, 1.0f);
            if (hovered) {
                drawNameTag(mapLayer, name, f, g, w, h);
            }
            continue;
        }
        if (landmark.townId == state.currentTown) {
            mapLayer.drawCircle(f, g, 16.0f * pulse, kWorldMapCurrentTownGlowColor, w, h, 0.35f);
            mapLayer.drawCircle(f, g, 8.0f, kWorldMapMarkerRingColor, w, h, 1.0f);
            mapLayer.drawCircle(f, g, 5.0f, kWorldMapCurrentTownMarkerColor, w, h, 1.0f);
        } else {
            if (landmark.travelEnabled != 0 && hovered) {
                mapLayer.drawCircle(f, g, 12.0f, kWorldMapTravelableHoverRingColor, w, h, 0.5f);
                // A click sets the travel flag and destination, queues the town id, and closes the
                // map; the loop still finishes drawing this frame.
                if (click) {
                    state.travelRequested = 1;
                    state.travelDestination = landmark.townId;
                    state.pendingTravelRequests.push_back(landmark.townId);
                    state.worldMapOpen = 0;
                    state.pointerOverUi = 1;
                }
            }
            mapLayer.drawCircle(f, g, 8.0f, kWorldMapMarkerRingColor, w, h, 1.0f);
            mapLayer.drawCircle(f, g, 5.0f, markerColour(landmark.kind), w, h, 1.0f);
        }
        drawNameTag(mapLayer, name, f, g, w, h);
    }

    // Close hover comes from the header drawn above, but it is acted on only after the markers.
    if (closeHovered && click) {
        state.worldMapOpen = 0;
        state.pointerOverUi = 1;
    }
    // A button over the whole panel keeps clicks on the map in the UI.
    state.uiButtons.push_back({geometry.x, geometry.y, geometry.width, geometry.height, 0});
}

} // namespace vendrel::systems::hud
