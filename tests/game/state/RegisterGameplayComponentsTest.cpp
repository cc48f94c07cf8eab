/*
 * Registering the gameplay components assigns the sixteen component type ids 0 through 15 in a set
 * order and creates an array for each, leaving the seventeenth slot empty. The first test also
 * adds one of every type to a single entity and expects no logged error. The second test shows
 * that a repeat registration drops stored components but keeps the type ids. Type ids are handed
 * out on first request for the whole process, so the first test depends on registration being the
 * first request.
 */
#include "game/state/RegisterGameplayComponents.h"

#include "engine/ecs/Components.h"
#include "engine/systems/PickBounds.h"
#include "game/combat/ArrowComponent.h"
#include "game/state/GameplayComponents.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace vendrel;
using namespace vendrel::quoravel;
using ecs::detail::componentTypeId;

// Registration must be the first thing in this process that asks for a component type id.
TEST(RegisterGameplayComponentsTest, FixesTheSixteenTypeIdsInOrderAndAllowsAddingEachType)
{
    ecs::Registry registry;
    registerGameplayComponents(registry);

    // Read after registration, these calls return ids already handed out, so their order here must
    // match the registration order the loop checks index by index.
    const unsigned ids[] = {
        componentTypeId<ecs::Transform>(),
        componentTypeId<ecs::MeshRenderer>(),
        componentTypeId<ecs::InstancedVegetationBatch>(),
        componentTypeId<ecs::Camera>(),
        componentTypeId<ecs::CameraControllerComponent>(),
        componentTypeId<ecs::Light>(),
        componentTypeId<ecs::SkinnedMesh>(),
        componentTypeId<WindSway>(),
        componentTypeId<ecs::Health>(),
        componentTypeId<systems::combat::ArrowComponent>(),
        componentTypeId<BowAttachment>(),
        componentTypeId<VisualProjectile>(),
        componentTypeId<npc::NpcIdentity>(),
        componentTypeId<npc::NpcMerchantLink>(),
        componentTypeId<npc::NpcSectElderLink>(),
        componentTypeId<systems::PickBounds>(),
    };
    // Position i must hold id i and a non-null array; index 16 is one past the last registered
    // type, so its array stays null.
    for (unsigned expected = 0; expected < 16; ++expected) {
        EXPECT_EQ(ids[expected], expected) << "position " << expected;
        EXPECT_NE(registry.componentArrays[expected], nullptr) << "position " << expected;
    }
    EXPECT_EQ(registry.componentArrays[16], nullptr);

    // Every type takes a component right away, before any system exists.
    vendrel::test::LogCapture log;
    // One entity takes all sixteen components; any type without an array would show up as an
    // addComponent error in the capture.
    const ecs::Entity e = registry.createEntity();
    registry.addComponent(e, ecs::Transform{});
    registry.addComponent(e, ecs::MeshRenderer{});
    registry.addComponent(e, ecs::InstancedVegetationBatch{});
    registry.addComponent(e, ecs::Camera{});
    registry.addComponent(e, ecs::CameraControllerComponent{});
    registry.addComponent(e, ecs::Light{});
    registry.addComponent(e, ecs::SkinnedMesh{});
    registry.addComponent(e, WindSway{});
    registry.addComponent(e, ecs::Health{});
    registry.addComponent(e, systems::combat::ArrowComponent{});
    // The fourth field is leftWingEntity, read back as 10 below.
    registry.addComponent(e, BowAttachment{7, 8, 9, 10, 0});
    registry.addComponent(e, VisualProjectile{});
    registry.addComponent(e, npc::NpcIdentity{1, 0, 295});
    // The second field is linkValue, read back as 50 below.
    registry.addComponent(e, npc::NpcMerchantLink{1, 50});
    registry.addComponent(e, npc::NpcSectElderLink{});
    registry.addComponent(e, systems::PickBounds{{0.0f, 0.5f, 0.0f}, {0.4f, 0.5f, 0.3f}, 0.5f});
    EXPECT_FALSE(log.hasError("addComponent"));
    EXPECT_TRUE(registry.hasComponent<ecs::Transform>(e));
    EXPECT_TRUE(registry.hasComponent<systems::PickBounds>(e));
    EXPECT_EQ(registry.getComponent<BowAttachment>(e).leftWingEntity, 10u);
    EXPECT_EQ(registry.getComponent<npc::NpcMerchantLink>(e).linkValue, 50u);

    // A missing arrow reads as the default arrow, whose damage is 10.
    EXPECT_FLOAT_EQ(registry.getComponent<systems::combat::ArrowComponent>(ecs::Entity{0}).damage, 10.0f);
}

// A second registration empties every store, so the WindSway added before it is gone, yet WindSway
// keeps type id 7, its place in the order.
TEST(RegisterGameplayComponentsTest, SecondCallDropsEveryComponent)
{
    ecs::Registry registry;
    registerGameplayComponents(registry);
    const ecs::Entity e = registry.createEntity();
    registry.addComponent(e, WindSway{{0.0f, 1.0f, 0.0f}, 0.5f, 0.1f, 2.0f});
    ASSERT_TRUE(registry.hasComponent<WindSway>(e));

    registerGameplayComponents(registry);
    EXPECT_FALSE(registry.hasComponent<WindSway>(e));
    EXPECT_EQ(componentTypeId<WindSway>(), 7u);
}

} // namespace
