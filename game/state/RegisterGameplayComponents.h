#pragma once

#include "engine/ecs/Registry.h"

namespace vendrel::quoravel {

// Creates a fresh empty array for each of the game's 16 component types, in one fixed order. Called
// once at start-up before anything else asks for a component type id, so that order fixes the ids:
// 0 Transform, 1 MeshRenderer, 2 InstancedVegetationBatch, 3 Camera, 4 CameraControllerComponent,
// 5 Light, 6 SkinnedMesh, 7 WindSway, 8 Health, 9 ArrowComponent, 10 BowAttachment,
// 11 VisualProjectile, 12 NpcIdentity, 13 NpcMerchantLink, 14 NpcSectElderLink, 15 PickBounds.
// A second call replaces every array with an empty one, dropping all components.
void registerGameplayComponents(ecs::Registry& registry);

} // namespace vendrel::quoravel
