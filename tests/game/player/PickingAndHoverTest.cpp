/*
 * Tests the click pick, the ground-plane cut-off, pick spheres, target classes, the mouse ray, the
 * collider push and the hover highlight, each against a registry with the gameplay components
 * registered and a fresh GameplayState. Entities carry only a Transform (plus PickBounds where a
 * test adds one), and what each one is comes only from the state list or field a test puts it in,
 * since the picker and classifier read those. A pick gives the entity whose sphere the ray enters
 * first, with that sphere's radius. HoverTest runs HoverSystem at 1/60 s a frame and reads its
 * fade, style and highlight entities.
 */
#include "game/player/ClickTargeting.h"
#include "game/player/HoverSystem.h"

#include "engine/ecs/Components.h"
#include "engine/platform/InputState.h"
#include "engine/systems/PickBounds.h"
#include "game/combat/PickSphere.h"
#include "game/state/GameplayState.h"
#include "game/state/RegisterGameplayComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace vendrel::systems {
namespace {

using core::Vec3;

// Radians per degree, with pi to float precision.
constexpr float kDegrees = 3.14159265f / 180.0f;

struct PickingTest : ::testing::Test {
    PickingTest()
    {
        quoravel::registerGameplayComponents(registry);
        state = std::make_unique<quoravel::GameplayState>();
    }

    // Makes an entity that has nothing but a Transform at the given place; it counts as a coconut,
    // item or chest only once a test puts it in that list of the state.
    uint32_t at(const Vec3& position)
    {
        const uint32_t e = registry.createEntity();
        ecs::Transform t;
        t.position = position;
        registry.addComponent(e, t);
        return e;
    }

    ecs::Registry registry;
    std::unique_ptr<quoravel::GameplayState> state;
};

TEST_F(PickingTest, ClickRayPicksTheNearerAndOnATieTheCoconut)
{
    const Vec3 origin{0.0f, 1.0f, 0.0f};
    const Vec3 along{1.0f, 0.0f, 0.0f};
    struct Case {
        const char* name;
        float coconutX;
        float itemX;
        bool coconutWins;
    };
    // Entry distances along the ray are centre minus radius: for "item nearer" the item is entered
    // at 6 - 1.75 = 4.25 m and the coconut at 9 m; for the tie, 10 - 1.0 and 10.75 - 1.75 both
    // give 9 m, and the coconut wins.
    const Case cases[] = {
        // The coconut's sphere is 1.0 m, the item's 1.75 m: their near faces decide.
        {"item nearer", 10.0f, 6.0f, false},
        {"coconut nearer", 5.0f, 10.0f, true},
        {"equal entry distance", 10.0f, 10.75f, true},
    };
    // Each case replaces the lists, so the last case's entities stay alive in the registry but are
    // out of every list the picker reads.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state->coconutEntities = {at({c.coconutX, 1.0f, 0.0f})};
        state->lootDropEntities = {at({c.itemX, 1.0f, 0.0f})};
        const ClickPick pick = pickClickTargetEntity(registry, *state, origin, along);
        EXPECT_EQ(pick.entity, c.coconutWins ? state->coconutEntities[0] : state->lootDropEntities[0]);
        EXPECT_FLOAT_EQ(pick.pickRadius, c.coconutWins ? 1.0f : 1.75f);
    }
}

// A click ray slanting down at 45 degrees from 10 m above the ground plane meets it 10 m ahead, x = 10;
// the storage chest's 3 m sphere sits on the plane at different distances along it.
TEST_F(PickingTest, ASphereTheRayEntersOnlyBeyondTheGroundPointIsHiddenByTheGround)
{
    const Vec3 down = Vec3{1.0f, -1.0f, 0.0f}.normalize();
    struct Case {
        const char* name;
        Vec3 origin;
        Vec3 direction;
        float chestX;
        bool picked;
    };
    // The ground plane lies at y 0.4, the chest's height, so a ray from y 10.4 slanting down at 45
    // degrees reaches it at x = 10, 10 * sqrt(2) = 14.1 m along.
    const Case cases[] = {
        {"centred on the ground point", {0, 10.4f, 0}, down, 10.0f, true},
        // Entered 12.9 m along the ray, before the ground point at 14.1 m: it stands above the ground there.
        {"bulging above the ground in front of the ground point", {0, 10.4f, 0}, down, 12.0f, true},
        // Entered 16.0 m along the ray: only its part under the ground beyond the ground point is met.
        {"met only under the ground beyond the ground point", {0, 10.4f, 0}, down, 14.0f, false},
        {"far behind the ground point", {0, 10.4f, 0}, down, 30.0f, false},
        // No ground point ahead: a level ray or one from under the plane picks as far as it reaches.
        {"level ray", {0, 1.0f, 0}, {1, 0, 0}, 40.0f, true},
        {"from under the plane", {0, 0.3f, 0}, Vec3{1.0f, -0.01f, 0.0f}.normalize(), 20.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state->storageChestEntity = at({c.chestX, 0.4f, 0.0f});
        const ClickPick pick = pickClickTargetEntity(registry, *state, c.origin, c.direction);
        EXPECT_EQ(pick.entity, c.picked ? state->storageChestEntity : 0u);
        // A miss reports the default 0.5 m radius, as it does with no target at all.
        EXPECT_FLOAT_EQ(pick.pickRadius, c.picked ? 3.0f : 0.5f);
    }
}

TEST(ClickGroundTest, TheGroundPointIsWhereTheRayMeetsThePlaneAheadAndNowhereElse)
{
    const Vec3 down = Vec3{1.0f, -1.0f, 0.0f}.normalize();
    // The result is the distance along the ray to the plane, here 14.14 m; a level ray, a rising
    // ray and a ray starting under the plane each give -1.
    EXPECT_NEAR(clickGroundDistance({0, 10.4f, 0}, down), 10.0f * std::sqrt(2.0f), 1e-4f);
    EXPECT_EQ(clickGroundDistance({0, 10.4f, 0}, {1, 0, 0}), -1.0f);
    EXPECT_EQ(clickGroundDistance({0, 10.4f, 0}, Vec3{1.0f, 1.0f, 0.0f}.normalize()), -1.0f);
    EXPECT_EQ(clickGroundDistance({0, 0.3f, 0}, down), -1.0f) << "under the plane the ray meets it behind";
}

TEST_F(PickingTest, NothingHitGivesHalfAMetreAndTreesAreNotClickable)
{
    // The tree sits in treeEntities right on the ray, yet the pick finds nothing, while
    // classifyPlayerTarget still calls it a Tree.
    const uint32_t tree = at({5.0f, 1.0f, 0.0f});
    state->treeEntities.push_back(tree);
    const ClickPick pick = pickClickTargetEntity(registry, *state, {0, 1, 0}, {1, 0, 0});
    EXPECT_EQ(pick.entity, 0u);
    EXPECT_FLOAT_EQ(pick.pickRadius, 0.5f);
    EXPECT_EQ(classifyPlayerTarget(*state, tree), Tree);
}

TEST_F(PickingTest, AnimalPickSphereComesFromItsScaledBoundsAndIsAtLeastTwoMetres)
{
    // Scale 2 doubles the bounds: a radius of 1.5 becomes 3.0 m, above the default, and the centre
    // offset of 1 m becomes 2 m, the height the ray runs at.
    const uint32_t cow = at({10.0f, 0.0f, 0.0f});
    registry.getComponent<ecs::Transform>(cow).scale = {2.0f, 2.0f, 2.0f};
    registry.addComponent(cow, PickBounds{{0.0f, 1.0f, 0.0f}, {1.5f, 1.0f, 1.5f}, 1.5f});
    state->animalsBySpecies[3].push_back(cow);
    const ClickPick pick = pickClickTargetEntity(registry, *state, {0, 2, 0}, {1, 0, 0});
    EXPECT_EQ(pick.entity, cow);
    EXPECT_FLOAT_EQ(pick.pickRadius, 3.0f);
    EXPECT_NEAR(pick.centreOffset.y, 2.0f, 1e-5f);
}

// The pick sphere itself tests with the larger of the scaled bounds and the default radius, and keeps
// the scaled bounds radius apart for the highlight's size.
TEST_F(PickingTest, PickSphereTestsWithTheLargerOfItsBoundsAndTheDefault)
{
    struct Case {
        const char* name;
        bool bounds;
        float boundsRadius;
        float scale;
        float radius;         // expected test radius
        float expectedBounds; // expected boundsRadius
        float offsetY;
    };
    // With no bounds both radii are the 2 m default; bounds of 0.5 m test with the 2 m default but
    // keep 0.5 for the highlight; bounds of 1.5 at scale 2 give 3 m for both, and the 1 m offset
    // becomes 2 m.
    const Case cases[] = {
        {"no bounds", false, 0.0f, 1.0f, 2.0f, 2.0f, 0.0f},
        {"bounds smaller than the default", true, 0.5f, 1.0f, 2.0f, 0.5f, 1.0f},
        {"scaled bounds larger than the default", true, 1.5f, 2.0f, 3.0f, 3.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t e = at({4.0f, 0.0f, 0.0f});
        registry.getComponent<ecs::Transform>(e).scale = {c.scale, c.scale, c.scale};
        if (c.bounds) {
            registry.addComponent(e, PickBounds{{0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, c.boundsRadius});
        }
        const PickSphere sphere = resolvePickSphere(registry, e, 2.0f);
        EXPECT_EQ(sphere.fromBounds, c.bounds);
        EXPECT_FLOAT_EQ(sphere.radius, c.radius);
        EXPECT_FLOAT_EQ(sphere.boundsRadius, c.expectedBounds);
        EXPECT_NEAR(sphere.offset.y, c.offsetY, 1e-5f);
    }
}

TEST_F(PickingTest, TargetClassesFollowTheListsInOrder)
{
    const uint32_t item = at({});
    state->droppedItems[item] = {};
    // The same entity is both a dropped item and the campfire, and it classifies as DroppedItem
    // because dropped items are checked first.
    state->campfireEntity = item; // a dropped item is tested first
    const uint32_t player = at({});
    state->remotePlayerNames[player] = "peer";
    const uint32_t rock = at({});
    state->rockMountainEntity = rock;
    const uint32_t chest = at({});
    state->worldChests[chest] = {};
    EXPECT_EQ(classifyPlayerTarget(*state, item), DroppedItem);
    EXPECT_EQ(classifyPlayerTarget(*state, player), Animal);
    EXPECT_EQ(classifyPlayerTarget(*state, rock), RockMountain);
    EXPECT_EQ(classifyPlayerTarget(*state, chest), WorldChest);
    // An entity that is in no list at all falls through to Coconut.
    EXPECT_EQ(classifyPlayerTarget(*state, at({})), Coconut);
}

TEST(MouseRayTest, CentrePixelIsTheForwardAndTheTopEdgeTwentyTwoAndAHalfDegreesAbove)
{
    ecs::Transform camera;
    // Rotation x is the pitch and y the yaw, in radians, from which the forward vector below is
    // built.
    camera.rotation = {-20.0f * kDegrees, 35.0f * kDegrees, 0.0f};
    const float pitch = camera.rotation.x;
    const float yaw = camera.rotation.y;
    const Vec3 forward{std::cos(pitch) * std::cos(yaw), std::sin(pitch), std::cos(pitch) * std::sin(yaw)};

    const Vec3 centre = computeMouseRayDir(camera, 640.0f, 360.0f, 1280, 720);
    EXPECT_NEAR(centre.x, forward.x, 1e-5f);
    EXPECT_NEAR(centre.y, forward.y, 1e-5f);
    EXPECT_NEAR(centre.z, forward.z, 1e-5f);

    // The top edge's ray lies 22.5 degrees above the forward one, straight up the screen, so the
    // vertical field of view is 45 degrees.
    const Vec3 top = computeMouseRayDir(camera, 640.0f, 0.0f, 1280, 720);
    EXPECT_NEAR(std::acos(core::dot(top, forward)), 22.5f * kDegrees, 1e-4f);
    EXPECT_NEAR(std::asin(top.y), pitch + 22.5f * kDegrees, 1e-4f); // straight up on the screen
    EXPECT_NEAR(top.length(), 1.0f, 1e-5f);
}

TEST(ColliderPushTest, GroundPointInsideACapsuleGoesHalfAMetreBeyondItsRadius)
{
    // The capsule's axis runs from x -4 to 4 along X with a 2 m radius; a point inside it goes out
    // to 2.5 m from the nearest point on the axis.
    auto state = std::make_unique<quoravel::GameplayState>();
    quoravel::Collider wall;
    wall.center = {0.0f, 0.0f, 0.0f};
    wall.radius = 2.0f;
    wall.halfSegment = {4.0f, 0.0f, 0.0f};
    wall.owner = 77;
    state->colliders.push_back(wall);
    // (3, 0.4, 1) is 1 m from the axis at (3, 0, 0), so it moves out along +Z to z 2.5; y is kept
    // as given.
    const Vec3 pushed = quoravel::pushPositionOutsideColliders({3.0f, 0.4f, 1.0f}, *state, 0);
    EXPECT_NEAR(pushed.x, 3.0f, 1e-5f);
    EXPECT_NEAR(pushed.z, 2.5f, 1e-5f);
    EXPECT_FLOAT_EQ(pushed.y, 0.4f);
    // A point on the axis has no outward direction and goes along +X: 1 + 2.5 = 3.5.
    const Vec3 onAxis = quoravel::pushPositionOutsideColliders({1.0f, 0.4f, 0.0f}, *state, 0);
    EXPECT_NEAR(onAxis.x, 3.5f, 1e-5f); // no direction: pushed along +X
    // Passing the collider's owner, 77, skips it and leaves the point where it was.
    const Vec3 ignored = quoravel::pushPositionOutsideColliders({3.0f, 0.4f, 1.0f}, *state, 77);
    EXPECT_FLOAT_EQ(ignored.z, 1.0f);
}

// A camera at the origin looking along +X (yaw 0, pitch 0), the pointer at the viewport's centre.
struct HoverTest : PickingTest {
    HoverTest()
    {
        camera = at({0.0f, 1.0f, 0.0f});
        // frames() passes an 800 by 600 viewport, so (400, 300) is its centre and the ray runs
        // straight along the camera's forward.
        pointer.mouseX = 400.0f;
        pointer.mouseY = 300.0f;
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            hover.update(registry, 1.0f / 60.0f, pointer, 800, 600, camera, *state);
        }
    }

    uint32_t camera = 0;
    platform::InputState pointer;
    HoverSystem hover;
};

TEST_F(HoverTest, TieKeepsTheEarlierCandidateAndADroppedItemShowsThePillar)
{
    // The shell (1.0 m) is tested after the coconut (1.0 m): at the same place the coconut stays.
    state->coconutEntities = {at({6.0f, 1.0f, 0.0f})};
    state->shellEntities = {at({6.0f, 1.0f, 0.0f})};
    frames(1);
    EXPECT_EQ(hover.picker.bestEntity, state->coconutEntities[0]);
    EXPECT_EQ(hover.style, hover::HoverHighlightStyle::Rings);

    // The loot drop, entered at 4 - 1.75 = 2.25 m, comes before the coconut's 5 m, and its ground
    // radius equals its 1.75 m pick sphere.
    state->lootDropEntities = {at({4.0f, 1.0f, 0.0f})};
    frames(1);
    EXPECT_EQ(hover.picker.bestEntity, state->lootDropEntities[0]);
    EXPECT_EQ(hover.style, hover::HoverHighlightStyle::LootPillar);
    EXPECT_FLOAT_EQ(hover.groundRadius, 1.75f);
}

TEST_F(HoverTest, CameraInsideASpherePicksNothing)
{
    // The camera at x 0 is 2 m from the fire's centre, inside its 4 m sphere, so nothing is picked
    // and the fade never rises.
    state->campfireEntity = at({2.0f, 1.0f, 0.0f}); // 4 m sphere around the camera
    frames(1);
    EXPECT_EQ(hover.picker.bestEntity, 0u);
    EXPECT_FLOAT_EQ(hover.fade, 0.0f);
}

TEST_F(HoverTest, HighlightFadesInAndAHiddenHudFadesItOutInPlace)
{
    // Plain entities stand in the effect's ring and glow slots so that the test can read the
    // scales the system writes to them.
    hover.effect.ringEntities = {at({}), at({}), at({})};
    hover.effect.glowEntity = at({});
    state->coconutEntities = {at({6.0f, 1.0f, 0.0f})};
    // Seven frames are 7/60 s; at 9 per second that makes 1.05, held at 1.
    frames(7); // +9 per second: full after about 1/9 s
    EXPECT_FLOAT_EQ(hover.fade, 1.0f);
    const Vec3 ringScale = registry.getComponent<ecs::Transform>(hover.effect.ringEntities[0]).scale;
    EXPECT_GT(ringScale.x, 0.0f);
    EXPECT_FALSE(hover.effect.motes.particles.empty());

    state->hudHidden = 1;
    // Six frames at -5 per second take 0.5 off, leaving the fade above zero.
    frames(6);
    EXPECT_GT(hover.fade, 0.0f);
    EXPECT_NEAR(hover.orbitCentre.x, 6.0f, 1e-5f); // stays where the target was
    // Fourteen frames in all are 0.23 s, over the 0.2 s it takes to reach zero, so the ring's and
    // glow's scales are zero too.
    frames(8); // -5 per second: gone after 1/5 s
    EXPECT_FLOAT_EQ(hover.fade, 0.0f);
    EXPECT_FLOAT_EQ(registry.getComponent<ecs::Transform>(hover.effect.ringEntities[0]).scale.x, 0.0f);
    EXPECT_FLOAT_EQ(registry.getComponent<ecs::Transform>(hover.effect.glowEntity).scale.y, 0.0f);
}

TEST(HoverMeshTest, RingGlowAndPillarMeshesCarryTheirColours)
{
    const core::MeshData ring = hover::buildHoverRingMesh();
    // 64 segments with two triangles each take 64 * 6 indices; 130 vertices fit two radii, 0.85
    // and 0.78 as the first pair shows, over 65 steps.
    EXPECT_EQ(ring.vertices.size, 130u);
    EXPECT_EQ(ring.indices.size, 64u * 6u);
    EXPECT_NEAR(ring.vertices[0].position.x, 0.85f, 1e-6f);
    EXPECT_NEAR(ring.vertices[1].position.x, 0.78f, 1e-6f);
    EXPECT_FLOAT_EQ(ring.vertices[5].color.y, 0.95f);
    const core::MeshData glow = hover::buildHoverGlowMesh();
    EXPECT_EQ(glow.vertices.size, 4u);
    EXPECT_FLOAT_EQ(glow.vertices[3].color.y, 0.78f);
    const core::MeshData pillar = hover::buildHoverPillarMesh();
    EXPECT_FLOAT_EQ(pillar.vertices[0].color.x, 0.8f * 1.0f); // brightest shell's foot
    EXPECT_FLOAT_EQ(pillar.vertices[2].color.x, 0.0f);        // its top
}

} // namespace
} // namespace vendrel::systems
