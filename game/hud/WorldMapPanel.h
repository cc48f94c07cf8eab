#pragma once

// The world map modal: a draggable panel with the picture of the whole world and one marker and name
// tag per landmark. The current town glows; a click on another travelable landmark requests travel
// there (the playing frame carries it out, the game connection tells the server) and closes the map.

#include "engine/platform/InputState.h"
#include "engine/systems/UITextSystem.h"
#include "game/state/GameplayState.h"

#include <cstdint>

namespace vendrel::systems::hud {

inline constexpr core::Vec3 kWorldMapCurrentTownGlowColor{1.0f, 0.85f, 0.4f};
inline constexpr core::Vec3 kWorldMapMarkerRingColor{0.164706f, 0.101961f, 0.054902f};
inline constexpr core::Vec3 kWorldMapCurrentTownMarkerColor{1.0f, 0.878431f, 0.560784f};
inline constexpr core::Vec3 kWorldMapTravelableHoverRingColor{1.0f, 1.0f, 1.0f};
inline constexpr core::Vec3 kWorldMapTownMarkerColor{0.847059f, 0.223529f, 0.168627f};
inline constexpr core::Vec3 kWorldMapContinentMarkerColor{0.184314f, 0.435294f, 0.576471f};
inline constexpr core::Vec3 kWorldMapCityMarkerColor{0.619608f, 0.164706f, 0.121569f};
inline constexpr core::Vec3 kWorldMapForestMarkerColor{0.184314f, 0.419608f, 0.227451f};
inline constexpr core::Vec3 kWorldMapLabelTagFillColor{0.143451f, 0.0826667f, 0.038902f};
inline constexpr core::Vec3 kWorldMapLabelTagBorderColor{0.85098f, 0.643137f, 0.254902f};
inline constexpr core::Vec3 kWorldMapLabelTextColor{0.956863f, 0.901961f, 0.768627f};

// UI scale of the world map on a screen `w` wide: 0.8 up to 940 px, smaller below.
float worldMapScale(uint32_t w);

// Pixel of landmark `index` (table order) for the panel as placed this frame.
core::Vec2 worldMapLandmarkPoint(const quoravel::GameplayState& state, size_t index, uint32_t w, uint32_t h);

// Hover and clicks act with a zero screen size too; only the drawing is skipped.
void drawWorldMapPanel(UITextSystem& headerLayer, UITextSystem& mapLayer, quoravel::GameplayState& state,
                       const platform::InputState& input, float elapsedSeconds, uint32_t w, uint32_t h);

} // namespace vendrel::systems::hud
