/*
 * Registers every component type the game uses with the ECS registry in one fixed sequence. Engine
 * components come first and the game's own follow, so each type's id is its position in this list.
 */
#include "game/state/RegisterGameplayComponents.h"

#include "engine/ecs/Components.h"
#include "engine/systems/PickBounds.h"
#include "game/combat/ArrowComponent.h"
#include "game/state/GameplayComponents.h"

namespace vendrel::quoravel {

void registerGameplayComponents(ecs::Registry& registry)
{
    // The order is the type ids: nothing may ask for an id before this runs.
    registry.registerComponent<ecs::Transform>();
    registry.registerComponent<ecs::MeshRenderer>();
    registry.registerComponent<ecs::InstancedVegetationBatch>();
    registry.registerComponent<ecs::Camera>();
    registry.registerComponent<ecs::CameraControllerComponent>();
    registry.registerComponent<ecs::Light>();
    registry.registerComponent<ecs::SkinnedMesh>();
    // Inserting, removing or reordering any line here shifts the ids of every type after it, so
    // the header's id list must change with it.
    registry.registerComponent<WindSway>();
    registry.registerComponent<ecs::Health>();
    registry.registerComponent<systems::combat::ArrowComponent>();
    registry.registerComponent<BowAttachment>();
    registry.registerComponent<VisualProjectile>();
    registry.registerComponent<npc::NpcIdentity>();
    registry.registerComponent<npc::NpcMerchantLink>();
    registry.registerComponent<npc::NpcSectElderLink>();
    registry.registerComponent<systems::PickBounds>();
}

} // namespace vendrel::quoravel
