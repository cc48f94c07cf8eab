/*
 * Defines the single live tuning record; default construction gives the start values.
 */
#include "game/camera/OrbitCameraTuning.h"

namespace vendrel::quoravel::tuning {

OrbitCameraTuning g_activeOrbitCameraTuning;

} // namespace vendrel::quoravel::tuning
