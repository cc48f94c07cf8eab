#pragma once

// The gameplay camera's live tuning: read every gameplay update, edited by the developer camera panel.

namespace vendrel::quoravel::tuning {

// A default-constructed record holds the start values.
struct OrbitCameraTuning {
    float targetHeightAboveRoot = 0.249f;        // look-at height above the player's root
    float minimumCameraHeightAboveFeet = 1.66f;  // floor of the camera height; the feet are 1 m below the root
    float minOrbitRadius = 1.5f;                 // raised to at least 8 by the gameplay camera
    float maxOrbitRadius = 60.0f;                // lowered to at most 24 by the gameplay camera
    float minPitchDegrees = -80.0f;              // not used by the gameplay camera
    float maxPitchDegrees = 3.7f;                // not used by the gameplay camera
    float yawDragSensitivity = 0.3f;             // degrees per unit of horizontal drag
    float pitchDragSensitivity = 0.3f;           // degrees per unit of vertical drag
    float zoomSensitivity = 20.0f;               // metres of radius per unit of zoom
    float panSensitivityAtReferenceRadius = 0.05f; // look-at shift per pixel of right-drag ...
    float panSensitivityReferenceRadius = 10.0f;   // ... at this radius
    float trackpadMinorAxisRatioThreshold = 0.85f; // axis lock ratio of a drag
};

// Game thread only.
extern OrbitCameraTuning g_activeOrbitCameraTuning;

} // namespace vendrel::quoravel::tuning
