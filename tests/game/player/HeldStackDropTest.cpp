// A stack taken out of the storage chest is dropped by a click into the world while the player still
// stands where the chest (or the campfire) was gathered at; it must land where a click reaches it, so
// that it can be picked up again. The bottom bar, the dropped-item spawn, the click pick and the player
// controller together, on the town's own chest and campfire.

#include "game/hud/BottomHudBar.h"

#include "engine/core/AssetManager.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/platform/InputState.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "engine/systems/ParticleSystem.h"
#include "engine/systems/UITextSystem.h"
#include "engine/systems/hud/IconSpriteSet.h"
#include "game/camera/GameplayCamera.h"
#include "game/player/ClickTargeting.h"
#include "game/player/DroppedItems.h"
#include "game/player/PlayerControllerSystem.h"
#include "game/render/GameRenderResources.h"
#include "game/spawn/SunAndCamera.h"
#include "game/state/GameplayState.h"
#include "game/state/RegisterGameplayComponents.h"
#include "game/world/TownCampfire.h"
#include "game/world/TownStorageChest.h"
#include "game/world/TownThemes.h"
#include "tests/engine/core/GltfTestWriter.h"
#include "tests/game/render/ScratchAssetsDirectory.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace vendrel::quoravel {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDegree = kPi / 180.0f;
constexpr uint32_t kW = 1280;
constexpr uint32_t kH = 720;
constexpr int32_t kWood = 12;

// A wood-sized model (some 0.15 m across) for the dropped stack, so that it lies as low as the game's;
// drawn five times its size, it stands and reaches this far above the ground.
constexpr float kSmallStackDrawnRadius = 0.75f;

std::string smallGlb()
{
    vendrel::test::GltfTestWriter w;
    const int positions = w.addFloats({-0.15f, 0, 0, 0.15f, 0, 0, 0, 0.1f, 0.05f}, "VEC3", 3);
    const int indices = w.addIndices(std::vector<uint16_t>{0, 1, 2});
    w.push("meshes", {{"primitives", {{{"attributes", {{"POSITION", positions}}}, {"indices", indices}}}}});
    w.push("nodes", {{"mesh", 0}});
    const std::vector<uint8_t> bytes = w.glbBytes();
    return {bytes.begin(), bytes.end()};
}

// The difference of two angles, wrapped into [0, pi].
float angleBetween(float a, float b)
{
    const float d = std::fmod(std::fabs(a - b), 2.0f * kPi);
    return d > kPi ? 2.0f * kPi - d : d;
}

struct Draws {
    unsigned seed = 0;
    float angle = 0.0f;    // radians
    float distance = 0.0f; // metres
};

// The drop's two draws come from rand(): a seed whose first two draws give an angle within 0.6 degrees
// and a distance within 5 cm of the wanted ones stands in for fixed draws.
Draws drawsNear(float angle, float distance)
{
    for (unsigned seed = 1; seed < 100'000'000u; ++seed) {
        std::srand(seed);
        const float a = static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX) * 2.0f * kPi;
        const float d = 1.5f + static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX) * 1.5f;
        if (angleBetween(a, angle) < 0.6f * kDegree && std::fabs(d - distance) < 0.05f) {
            return {seed, a, d};
        }
    }
    return {};
}

float flatDistance(const core::Vec3& a, const core::Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The corners of the small model above and their middle, as a dropped stack draws them: scaled about its
// Transform and turned by whichever spin it shows when the click comes.
std::vector<core::Vec3> drawnStackPoints(const ecs::Transform& stack)
{
    const core::Vec3 model[] = {
        {-0.15f, 0.0f, 0.0f}, {0.15f, 0.0f, 0.0f}, {0.0f, 0.1f, 0.05f}, {0.0f, 0.033f, 0.017f}};
    std::vector<core::Vec3> points;
    for (int eighth = 0; eighth < 8; ++eighth) {
        const float spin = static_cast<float>(eighth) * kPi / 4.0f;
        for (const core::Vec3& v : model) {
            const core::Vec3 s = v * stack.scale.x;
            points.push_back(stack.position + core::Vec3{s.x * std::cos(spin) + s.z * std::sin(spin), s.y,
                                                         -s.x * std::sin(spin) + s.z * std::cos(spin)});
        }
    }
    return points;
}

enum class Beside { Chest, Campfire };

struct Case {
    const char* name;
    Beside beside;
    float standing;  // metres from the centre of the thing, on the side of the player's spawn
    float turn;      // degrees of the drawn angle off the way from the player to the thing
    float distance;  // the drawn distance, metres
    float cameraOff; // degrees the camera looks off the way from the player to the thing
    bool fartherOut; // the camera sees the stack nowhere at the drawn distance
};

// The town's chest and campfire, standing where the town puts them.
class TownChestAndFire : public ::testing::Test {
protected:
    TownChestAndFire()
    {
        config::g_activeTownTheme = themeForTown(shared::TownId::BlueDragonContinent);
        scratch.writeText("assets/models/loot_drops/res_wood.glb", smallGlb());
        registerGameplayComponents(registry);
        resources.whiteTexture = GameRenderResources::createSolidTexture(&device, 255, 255, 255, 255);
        resources.flatNormalTexture = GameRenderResources::createSolidTexture(&device, 128, 128, 255, 255);
        resources.defaultRoughnessTexture = GameRenderResources::createSolidTexture(&device, 0, 255, 0, 255);
        resources.defaultMaterial = std::make_shared<rhi::Material>();
        context = resources.makeGameContext(registry, &device, &assets);
        state.riverbankGlowTuning.particlesPerFrame = 0.0f;
        state.campfireGlowTuning.particlesPerFrame = 0.0f;
        vendrel::test::LogCapture log; // the town's models are not in place: the things stand there all the same
        spawnCampfire(context, state);
        spawnStorageChest(context, state);
    }
    ~TownChestAndFire() override { config::g_activeTownTheme = savedTheme; }

    core::Vec3 positionOf(uint32_t entity) { return registry.getComponent<ecs::Transform>(entity).position; }

    // The player carries the chest's wood; a click into the world that nothing of the HUD takes drops it,
    // rand() seeded with `seed`, and the next gameplay update spawns the drop. Returns where the bar asked
    // it to land.
    core::Vec3 dropHeldWood(unsigned seed)
    {
        resourceCountRef(state, shared::ResourceKind::Wood) = kWood;
        state.selectedChestResource = static_cast<uint8_t>(shared::ResourceKind::Wood);
        state.previousMouseLeftDown = 0;
        state.pointerOverUi = 0;
        platform::InputState input;
        input.mouseX = 640.0f;
        input.mouseY = 120.0f;
        input.mouseLeftDown = 1;
        systems::UITextSystem layer;
        systems::UITextSystem badges;
        systems::hud::IconSpriteSet icons;
        std::srand(seed);
        systems::hud::drawBottomHudBar(layer, registry, state.playerEntity, state, kW, kH, input, icons, badges);
        const core::Vec3 landing = state.pendingLootDrops.empty() ? core::Vec3{} : state.pendingLootDrops[0].position;
        EXPECT_EQ(state.pendingLootDrops.size(), 1u);
        systems::ParticleSystem ambient;
        systems::ParticleSystem glow;
        updateDroppedItemsAndGlow(context, state, ambient, glow, 1.0f / 60.0f);
        return landing;
    }

    const TownTheme savedTheme = config::g_activeTownTheme;
    vendrel::test::ScratchAssetsDirectory scratch;
    rhi::RecordingDevice device;
    core::AssetManager assets{&device};
    ecs::Registry registry;
    GameRenderResources resources;
    GameContext context;
    GameplayState state;
};

class HeldStackDropTest : public TownChestAndFire, public ::testing::WithParamInterface<Case> {};

TEST_P(HeldStackDropTest, LandsOutsideTheClickSpheresWhereAClickReachesItAndIsGatheredAgain)
{
    const Case& c = GetParam();
    const uint32_t thing = c.beside == Beside::Chest ? state.storageChestEntity : state.campfireEntity;
    ASSERT_NE(thing, 0u);
    const core::Vec3 centre = positionOf(thing);
    const TownTheme& theme = config::g_activeTownTheme;
    const float towardsSpawn = std::atan2(theme.playerSpawn.y - centre.z, theme.playerSpawn.x - centre.x);

    // The player stands where the gather opened the chest (or fed the fire), carrying the chest's wood.
    state.playerEntity = registry.createEntity();
    ecs::Transform body;
    body.position = {centre.x + std::cos(towardsSpawn) * c.standing, systems::kPlayerGroundY,
                     centre.z + std::sin(towardsSpawn) * c.standing};
    registry.addComponent(state.playerEntity, body);
    const core::Vec3 player = body.position;
    const float towardsThing = towardsSpawn + kPi;
    const Draws draws = drawsNear(towardsThing + c.turn * kDegree, c.distance);
    ASSERT_NE(draws.seed, 0u) << "no seed draws that angle";

    // The camera follows the player as the town's orbit camera does, looking towards the thing.
    const uint32_t camera = registry.createEntity();
    registry.addComponent(camera, ecs::Transform{});
    registry.addComponent(camera, ecs::Camera{});
    ecs::CameraControllerComponent controller;
    controller.yawDegrees = (towardsThing + c.cameraOff * kDegree) / kDegree;
    registry.addComponent(camera, controller);
    updateOrbitCamera(registry, camera, {}, state, tuning::OrbitCameraTuning{});

    // A click into the world drops the held stack.
    const core::Vec3 landing = dropHeldWood(draws.seed);
    EXPECT_EQ(resourceCountRef(state, shared::ResourceKind::Wood), 0);
    ASSERT_EQ(state.lootDropEntities.size(), 1u);
    const uint32_t drop = state.lootDropEntities[0];
    const core::Vec3 lying = positionOf(drop);

    // Out of both spheres; the drawn distance stays unless the player stands too deep inside for any
    // turn to get out or the camera sees no spot there.
    const core::Vec3 chest = positionOf(state.storageChestEntity);
    const core::Vec3 fire = positionOf(state.campfireEntity);
    EXPECT_GE(flatDistance(lying, chest), systems::kStorageChestPickRadius);
    EXPECT_GE(flatDistance(lying, fire), systems::kCampfirePickRadius);
    const float radius = c.beside == Beside::Chest ? systems::kStorageChestPickRadius : systems::kCampfirePickRadius;
    if (c.fartherOut) {
        EXPECT_GT(flatDistance(landing, player), draws.distance + 0.25f);
        EXPECT_LE(flatDistance(landing, player), kDropFarthestReach + 1e-3f);
    } else if (c.standing + draws.distance > radius) {
        EXPECT_NEAR(flatDistance(landing, player), draws.distance, 1e-3f);
    } else {
        EXPECT_NEAR(flatDistance(landing, centre), radius + kDropPickSphereClearance, 1e-3f);
    }

    // A click on any part of what the player sees of the drop picks the drop.
    const core::Vec3 eye = positionOf(camera);
    for (const core::Vec3& point : drawnStackPoints(registry.getComponent<ecs::Transform>(drop))) {
        const uint32_t hit = systems::pickClickTargetEntity(registry, state, eye, (point - eye).normalize()).entity;
        ASSERT_EQ(hit, drop) << "the click picked " << hit << " (storage chest " << state.storageChestEntity
                             << ", campfire " << state.campfireEntity << "); drop at (" << lying.x << ", "
                             << lying.z << "), " << flatDistance(lying, centre) << " m from the centre";
    }

    // The click targets it; the player walks there and, standing still, gathers it.
    state.targetEntity = drop;
    systems::PlayerControllerSystem walker;
    for (int frame = 0; frame < 60 * 30 && !state.droppedItems.empty(); ++frame) {
        walker.update(registry, 1.0f / 60.0f, platform::InputState{}, state.playerEntity, camera, state);
    }
    EXPECT_TRUE(state.droppedItems.empty()) << "never gathered";
    EXPECT_TRUE(state.lootDropEntities.empty());
    EXPECT_FALSE(registry.isAlive(drop));
    EXPECT_EQ(resourceCountRef(state, shared::ResourceKind::Wood), kWood);
}

// The player reaches the chest within 2 m and the fire within 5 m; every draw below lands inside the
// chest's 3 m or the fire's 4 m click sphere where it points, or, for a camera turned round to look back
// over the chest, where the chest's sphere hides it (there, beyond the chest, wherever the stack would
// lie at the drawn distance).
const Case kCases[] = {
    {"straight at the chest", Beside::Chest, 1.9f, 0.0f, 2.2f, 0.0f, false},
    {"off to the left of the chest, camera to the right", Beside::Chest, 1.9f, 35.0f, 1.6f, -30.0f, false},
    {"off to the right of the chest, camera to the left", Beside::Chest, 1.9f, -40.0f, 2.8f, 30.0f, false},
    {"across the chest's front", Beside::Chest, 1.9f, 65.0f, 2.0f, 15.0f, false},
    {"beside the chest, too deep for a turn", Beside::Chest, 0.8f, 10.0f, 1.6f, 0.0f, false},
    {"beyond the chest, camera looking back over it", Beside::Chest, 1.9f, 90.0f, 2.9f, 140.0f, true},
    {"beyond the chest the other way, camera looking back over it", Beside::Chest, 1.9f, -80.0f, 3.0f, -150.0f,
     true},
    {"too deep for a turn, camera looking back over the chest", Beside::Chest, 0.8f, 10.0f, 1.6f, 180.0f, false},
    {"straight at the campfire", Beside::Campfire, 4.9f, 0.0f, 2.9f, 0.0f, false},
    {"off to the right of the campfire", Beside::Campfire, 4.9f, -10.0f, 2.95f, 20.0f, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, HeldStackDropTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != '\0'; ++p) {
                                 if (std::isalnum(static_cast<unsigned char>(*p))) {
                                     name += *p;
                                 }
                             }
                             return name;
                         });

// The player walks on past the chest with the town's camera following, so that the chest stands between
// the camera and the player, and drops the stack there: wherever it lands, a click on any part of it as
// drawn picks it, not the chest.
TEST_F(TownChestAndFire, AStackDroppedPastTheChestIsPickedByAClickAnywhereOnIt)
{
    struct Row {
        const char* name;
        float beyond;  // metres past the chest's centre, along the camera's view
        float aside;   // metres to the side of the camera's line through the chest
        float turn;    // degrees of the drawn angle off the camera's view
        float distance;
    };
    const Row rows[] = {
        {"right behind the chest, drawn straight on", 2.5f, 0.0f, 0.0f, 2.0f},
        {"out of the chest's circle, drawn straight on", 3.6f, 0.3f, 10.0f, 2.4f},
        {"a step aside, drawn away from the chest", 2.2f, 1.6f, 80.0f, 2.5f},
        {"a step aside, drawn towards the chest's side", 2.2f, 1.6f, -100.0f, 2.8f},
        {"further aside, drawn on", 3.0f, 2.5f, 30.0f, 1.6f},
    };
    const core::Vec3 chest = positionOf(state.storageChestEntity);
    const core::Vec3 fire = positionOf(state.campfireEntity);
    // The camera looks past the chest along the campfire's ring, the fire off to the side.
    const float view = std::atan2(chest.z - fire.z, chest.x - fire.x) + kPi / 2.0f;
    const core::Vec3 along{std::cos(view), 0.0f, std::sin(view)};
    const core::Vec3 side{-along.z, 0.0f, along.x};
    ecs::Entity camera = 0;
    ecs::Entity fillLight = 0;
    spawnSunAndCamera(context, state, camera, fillLight);
    ASSERT_NE(camera, 0u);
    registry.getComponent<ecs::CameraControllerComponent>(camera).yawDegrees = view / kDegree;
    state.playerEntity = registry.createEntity();
    registry.addComponent(state.playerEntity, ecs::Transform{});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        core::Vec3& player = registry.getComponent<ecs::Transform>(state.playerEntity).position;
        player = chest + along * row.beyond + side * row.aside;
        player.y = systems::kPlayerGroundY;
        updateOrbitCamera(registry, camera, {}, state, tuning::OrbitCameraTuning{});
        const core::Vec3 eye = positionOf(camera);
        ASSERT_GT(flatDistance(eye, player) - flatDistance(eye, chest), 1.0f) << "the chest is not in between";

        const Draws draws = drawsNear(view + row.turn * kDegree, row.distance);
        ASSERT_NE(draws.seed, 0u);
        dropHeldWood(draws.seed);
        ASSERT_EQ(state.lootDropEntities.size(), 1u);
        const uint32_t drop = state.lootDropEntities[0];
        const ecs::Transform stack = registry.getComponent<ecs::Transform>(drop);
        EXPECT_GE(flatDistance(stack.position, chest), systems::kStorageChestPickRadius);
        EXPECT_GE(flatDistance(stack.position, fire), systems::kCampfirePickRadius);
        EXPECT_LE(flatDistance(stack.position, player), kDropFarthestReach + 1e-3f);

        int reached = 0;
        int taken = 0;
        for (const core::Vec3& point : drawnStackPoints(stack)) {
            const uint32_t hit =
                systems::pickClickTargetEntity(registry, state, eye, (point - eye).normalize()).entity;
            reached += hit == drop ? 1 : 0;
            taken += hit == state.storageChestEntity ? 1 : 0;
        }
        EXPECT_EQ(reached, static_cast<int>(drawnStackPoints(stack).size()))
            << taken << " clicks on the stack went to the chest; it lies "
            << flatDistance(stack.position, chest) << " m from the chest, "
            << flatDistance(stack.position, player) << " m from the player";

        registry.destroyEntity(drop);
        state.lootDropEntities.clear();
        state.droppedItems.clear();
    }
}

// Beside the chest on the fire's side, the camera turned a little off the town's axis: no spot at the
// drawn distance is seen and the drop goes farther, where along some angles the first spot seen lies in
// the fire's circle, seen over the near side of its sphere. It goes on to a spot out of both circles.
TEST_F(TownChestAndFire, ADropThatGoesFartherToBeSeenStaysOutOfTheCircles)
{
    const core::Vec3 chest = positionOf(state.storageChestEntity);
    const core::Vec3 fire = positionOf(state.campfireEntity);
    ecs::Entity camera = 0;
    ecs::Entity fillLight = 0;
    spawnSunAndCamera(context, state, camera, fillLight);
    ASSERT_NE(camera, 0u);
    registry.getComponent<ecs::CameraControllerComponent>(camera).yawDegrees = 15.0f;
    state.playerEntity = registry.createEntity();
    registry.addComponent(state.playerEntity, ecs::Transform{});
    const core::Vec3 player{chest.x + 5.0f, systems::kPlayerGroundY, chest.z + 2.0f};
    registry.getComponent<ecs::Transform>(state.playerEntity).position = player;
    updateOrbitCamera(registry, camera, {}, state, tuning::OrbitCameraTuning{});
    const DropView view{positionOf(camera), 1.25f, 1.25f};

    for (int eighth = 0; eighth < 8; ++eighth) {
        const core::Vec3 landing =
            clickableDropPoint(registry, state, player, static_cast<float>(eighth) * kPi / 4.0f, 2.0f, view);
        EXPECT_GT(flatDistance(landing, player), 2.0f + 0.25f);
        EXPECT_GE(flatDistance(landing, fire), systems::kCampfirePickRadius);
        EXPECT_GE(flatDistance(landing, chest), systems::kStorageChestPickRadius);
    }
}

// Where no click from the camera reaches any landing, the drop still lands, where it would without the
// camera: out of the click spheres, found again once the camera sees it.
TEST_F(TownChestAndFire, ADropHiddenFromTheCameraEverywhereLandsAsWithoutTheCamera)
{
    struct Row {
        const char* name;
        float standing; // metres from the chest, on the side of the player's spawn
        float turn;     // degrees of the angle off the way from the player to the chest
        float distance;
    };
    const Row rows[] = {
        {"drawn out of the chest's circle", 1.9f, 90.0f, 2.9f},
        {"drawn into the chest's circle", 1.9f, 0.0f, 2.2f},
        {"too deep for a turn", 0.8f, 10.0f, 1.6f},
    };
    const core::Vec3 chest = positionOf(state.storageChestEntity);
    const TownTheme& theme = config::g_activeTownTheme;
    const float towardsSpawn = std::atan2(theme.playerSpawn.y - chest.z, theme.playerSpawn.x - chest.x);
    // Another player stands right in front of the camera: their 2 m click sphere hides everything the drop
    // could go to.
    const uint32_t other = registry.createEntity();
    registry.addComponent(other, ecs::Transform{});
    state.remotePlayerNames[other] = "Lan";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const core::Vec3 player{chest.x + std::cos(towardsSpawn) * row.standing, systems::kPlayerGroundY,
                                chest.z + std::sin(towardsSpawn) * row.standing};
        const core::Vec3 away{std::cos(towardsSpawn + 0.5f), 0.0f, std::sin(towardsSpawn + 0.5f)};
        const core::Vec3 eye = player + away * 12.0f + core::Vec3{0.0f, 0.66f, 0.0f};
        registry.getComponent<ecs::Transform>(other).position = eye - away * 2.1f;
        const float angle = towardsSpawn + kPi + row.turn * kDegree;
        const DropView view{eye, kSmallStackDrawnRadius, kSmallStackDrawnRadius};

        const core::Vec3 seen = clickableDropPoint(registry, state, player, angle, row.distance, view);
        const core::Vec3 unseen = clickableDropPoint(registry, state, player, angle, row.distance, std::nullopt);
        EXPECT_FLOAT_EQ(seen.x, unseen.x);
        EXPECT_FLOAT_EQ(seen.z, unseen.z);
        EXPECT_GE(flatDistance(seen, chest), systems::kStorageChestPickRadius);
        EXPECT_EQ(systems::pickClickTargetEntity(registry, state, eye, (seen - eye).normalize()).entity, other);
    }
}

} // namespace
} // namespace vendrel::quoravel
