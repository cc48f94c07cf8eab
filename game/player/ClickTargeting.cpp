/*
 * Turns a screen pointer into a world ray and finds the nearest clickable sphere the ray enters
 * before the click ground plane. It also classifies an entity by the first gameplay list that
 * holds it. The same ray search decides where a dropped stack lands. clickableDropPoint tries the
 * drawn spot, then other ground directions, then farther reaches, until a point lies outside the
 * campfire and storage-chest circles and, when a view is given, every aimed click from the eye
 * would pick it. pushPositionOutsideColliders moves a point out of segment colliders in the ground
 * plane.
 */
#include "game/player/ClickTargeting.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/PickBounds.h"
#include "game/combat/PickSphere.h"
#include "game/state/GameplayComponents.h"
#include "game/state/GameplayState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace vendrel::systems {

namespace {

bool contains(const std::vector<uint32_t>& list, uint32_t entity)
{
    return std::find(list.begin(), list.end(), entity) != list.end();
}

// Keeps the closest entry distance seen so far. A test replaces the pick only when strictly
// nearer, so on a tie the entity tested first stays.
struct ClickSearch {
    ecs::Registry& registry;
    const core::Vec3& origin;
    const core::Vec3& direction;
    float groundDistance; // no sphere entered farther than this is hit
    ClickPick pick;
    float best = std::numeric_limits<float>::max();

    void testSphere(uint32_t entity, const core::Vec3& centre, float radius)
    {
        // Only a positive entry distance that is nearer than best and not past the ground limit
        // counts.
        const float t = rayEntryDistance(origin, direction, centre, radius);
        if (t > 0.0f && t < best && t <= groundDistance) {
            best = t;
            pick.entity = entity;
            pick.pickRadius = radius;
            // centreOffset holds the sphere centre relative to the entity's position, so a caller
            // can rebuild the centre, as stackSeenFrom does.
            pick.centreOffset = centre - registry.getComponent<ecs::Transform>(entity).position;
        }
    }

    void testAtPosition(uint32_t entity, float radius)
    {
        // Entity 0 means none here, so an unset campfire or chest id is skipped.
        if (entity != 0 && registry.hasComponent<ecs::Transform>(entity)) {
            testSphere(entity, registry.getComponent<ecs::Transform>(entity).position, radius);
        }
    }

    void testAnimal(uint32_t entity)
    {
        if (!registry.hasComponent<ecs::Transform>(entity)) {
            return;
        }
        const PickSphere sphere = resolvePickSphere(registry, entity, 2.0f);
        const core::Vec3& position = registry.getComponent<ecs::Transform>(entity).position;
        // The sphere is moved by the returned offset from the animal's position instead of being
        // centred on it.
        testSphere(entity, position + sphere.offset, sphere.radius);
    }
};

} // namespace

// The checks run in a fixed order and the first match decides. Remote players share the Animal
// class, and an entity in none of the lists, entity 0 included, falls through to Coconut.
int classifyPlayerTarget(const quoravel::GameplayState& state, uint32_t entity)
{
    if (state.droppedItems.count(entity) != 0) {
        return DroppedItem;
    }
    if (state.worldChests.count(entity) != 0) {
        return WorldChest;
    }
    if (entity == state.campfireEntity) {
        return Campfire;
    }
    if (entity == state.storageChestEntity) {
        return StorageChest;
    }
    if (entity == state.rockMountainEntity) {
        return RockMountain;
    }
    for (const std::vector<uint32_t>& species : state.animalsBySpecies) {
        if (contains(species, entity)) {
            return Animal;
        }
    }
    if (state.remotePlayerNames.count(entity) != 0) {
        return Animal;
    }
    if (contains(state.treeEntities, entity)) {
        return Tree;
    }
    if (contains(state.shellEntities, entity)) {
        return Shell;
    }
    if (contains(state.stoneEntities, entity)) {
        return Stone;
    }
    return Coconut;
}

float clickGroundDistance(const core::Vec3& origin, const core::Vec3& direction)
{
    // A ray that is not pointing down (y at or above -0.0001) never meets the plane and gives -1.
    if (direction.y >= -0.0001f) {
        return -1.0f;
    }
    // Solves origin.y + t * direction.y = plane height: for an origin 10 above the plane and
    // direction y -0.5, t is 20.
    const float t = (kClickGroundPlaneY - origin.y) / direction.y;
    return t > 0.0f ? t : -1.0f;
}

ClickPick pickClickTargetEntity(ecs::Registry& registry, quoravel::GameplayState& state, const core::Vec3& origin,
                                const core::Vec3& direction)
{
    const float ground = clickGroundDistance(origin, direction);
    // A ray that never meets the ground gets no distance limit.
    ClickSearch search{registry, origin, direction, ground > 0.0f ? ground : std::numeric_limits<float>::max(), {}};
    // Lists are tested in this order and a tie keeps the earlier entity, so at an equal distance a
    // coconut beats loot, and loot beats a shell.
    for (const uint32_t entity : state.coconutEntities) {
        search.testAtPosition(entity, 1.0f);
    }
    for (const uint32_t entity : state.lootDropEntities) {
        search.testAtPosition(entity, kDroppedItemPickRadius);
    }
    for (const uint32_t entity : state.shellEntities) {
        search.testAtPosition(entity, 1.0f);
    }
    for (const uint32_t entity : state.worldChestEntities) {
        search.testAtPosition(entity, 1.1f);
    }
    for (const std::vector<uint32_t>& species : state.animalsBySpecies) {
        for (const uint32_t entity : species) {
            search.testAnimal(entity);
        }
    }
    search.testAtPosition(state.campfireEntity, kCampfirePickRadius);
    search.testAtPosition(state.storageChestEntity, kStorageChestPickRadius);
    for (const auto& [entity, name] : state.remotePlayerNames) {
        search.testAtPosition(entity, 2.0f);
    }
    // storeOf returns null when no NPC component store exists, and then NPCs are skipped.
    if (ecs::ComponentArray<quoravel::npc::NpcIdentity>* npcs = registry.storeOf<quoravel::npc::NpcIdentity>()) {
        for (const ecs::Entity npc : npcs->entities) {
            search.testAtPosition(npc, 2.0f);
        }
    }
    return search.pick;
}

core::Vec3 computeMouseRayDir(const ecs::Transform& camera, float pointerX, float pointerY, uint32_t viewportWidth,
                              uint32_t viewportHeight)
{
    // The half-angle tangent gives a vertical field of view of 45 degrees.
    constexpr float kTanHalfFov = 0.41421357f; // tan 22.5 degrees
    const float pitch = camera.rotation.x;
    const float yaw = camera.rotation.y;
    // forward comes from camera pitch and yaw, with yaw measured in the x-z plane.
    const core::Vec3 forward{std::cos(pitch) * std::cos(yaw), std::sin(pitch), std::cos(pitch) * std::sin(yaw)};
    // right is the horizontal part of forward turned a quarter turn about the vertical axis, and
    // up is square to both.
    const core::Vec3 right = core::Vec3{-forward.z, 0.0f, forward.x}.normalize();
    const core::Vec3 up = core::cross(right, forward).normalize();
    const float w = static_cast<float>(viewportWidth);
    const float h = static_cast<float>(viewportHeight);
    // Pointer pixels map to -1..1 across the viewport, scaled by aspect and the half-angle
    // tangent: at the right edge of a 1600x900 view, sx = 1 * 1.778 * 0.414, about 0.736. sy is
    // flipped because pointer y grows downwards.
    const float sx = (2.0f * pointerX / w - 1.0f) * (w / h) * kTanHalfFov;
    const float sy = (1.0f - 2.0f * pointerY / h) * kTanHalfFov;
    return (forward + right * sx + up * sy).normalize();
}

} // namespace vendrel::systems

namespace vendrel::quoravel {

// Projects the point onto the segment centre plus or minus h in the ground plane, clamped to its
// ends, and keeps the centre's y. For centre (0,0,0), h (2,0,0) and point (5,0,1), t is 2.5,
// clamped to 1, which gives (2,0,0). A segment with squared length under 0.0001 collapses to its
// centre.
core::Vec3 closestPointOnCollider(const core::Vec3& centre, const core::Vec3& h, const core::Vec3& point)
{
    const float lengthSquared = h.x * h.x + h.z * h.z;
    float t = 0.0f;
    if (lengthSquared > 0.0001f) {
        t = std::clamp(((point.x - centre.x) * h.x + (point.z - centre.z) * h.z) / lengthSquared, -1.0f, 1.0f);
    }
    return {centre.x + h.x * t, centre.y, centre.z + h.z * t};
}

namespace {

struct FlatSphere {
    float x = 0.0f;
    float z = 0.0f;
    float radius = 0.0f;
};

// How far (x, z) lies outside the sphere's flat circle; negative inside.
float clearanceOf(const FlatSphere& s, float x, float z)
{
    return std::hypot(x - s.x, z - s.z) - s.radius;
}

float clearanceOfAll(const FlatSphere* spheres, size_t count, float x, float z)
{
    // With no spheres the result stays at float max, so every point counts as clear.
    float least = std::numeric_limits<float>::max();
    for (size_t i = 0; i < count; ++i) {
        least = std::min(least, clearanceOf(spheres[i], x, z));
    }
    return least;
}

// A unit direction in the ground plane.
struct Line {
    float dx = 0.0f;
    float dz = 0.0f;
};

// Where clicks on a drawn stack are tried, in units of its reach, square to the view through its model's
// origin: the origin, a ring of eight at the reach and one at half of it, turned half a step between them.
struct AimOffset {
    float right = 0.0f;
    float up = 0.0f;
};

// Index 0 stays at the origin {0,0}, 1..8 hold the outer ring, and 9..16 hold the inner ring at
// half reach. Each inner point is an outer one rotated by a sixteenth of a turn, e.g. {1,0}
// becomes about {0.462, 0.191}.
constexpr std::array<AimOffset, 17> kStackAimOffsets = [] {
    std::array<AimOffset, 17> offsets{};
    constexpr float kDiagonal = 0.70710678f;
    constexpr AimOffset kOuter[8] = {{1, 0}, {kDiagonal, kDiagonal}, {0, 1}, {-kDiagonal, kDiagonal},
                                     {-1, 0}, {-kDiagonal, -kDiagonal}, {0, -1}, {kDiagonal, -kDiagonal}};
    constexpr float kCos = 0.92387953f; // an eighth of a turn halved
    constexpr float kSin = 0.38268343f;
    for (size_t i = 0; i < 8; ++i) {
        offsets[1 + i] = kOuter[i];
        const AimOffset& o = kOuter[i];
        offsets[9 + i] = {0.5f * (o.right * kCos - o.up * kSin), 0.5f * (o.right * kSin + o.up * kCos)};
    }
    return offsets;
}();

// Whether every click from the eye aimed at the stack drawn over `spot` picks it: each aimed ray enters
// the stack's own sphere (kDroppedItemPickRadius round its model's origin) before it meets the click
// ground plane and before every other click sphere (on an equal distance the other one may be listed
// first). The aims: the origin and two rings round it (kStackAimOffsets).
bool stackSeenFrom(ecs::Registry& registry, GameplayState& state, const DropView& view, const core::Vec3& spot)
{
    const core::Vec3& eye = view.eye;
    // The stack's model origin sits view.lift above the click ground plane at the spot's x and z.
    const core::Vec3 origin{spot.x, systems::kClickGroundPlaneY + view.lift, spot.z};
    const core::Vec3 toOrigin = origin - eye;
    const float length = toOrigin.length();
    if (length <= systems::kDroppedItemPickRadius) {
        return false; // a ray from inside a sphere does not pick it
    }
    const core::Vec3 forward = toOrigin * (1.0f / length);
    // right lies in the ground plane; when the eye looks straight down, its length is zero and x
    // is used instead.
    core::Vec3 right{-forward.z, 0.0f, forward.x};
    right = right.length() > 0.0001f ? right.normalize() : core::Vec3{1.0f, 0.0f, 0.0f};
    const core::Vec3 up = core::cross(right, forward).normalize();
    for (const AimOffset& aim : kStackAimOffsets) {
        // Aims are spread over view.reach round the origin, square to the line of sight, so an
        // outer aim lies a full reach from the centre.
        const core::Vec3 target = origin + right * (aim.right * view.reach) + up * (aim.up * view.reach);
        const core::Vec3 direction = (target - eye).normalize();
        const float own = systems::rayEntryDistance(eye, direction, origin, systems::kDroppedItemPickRadius);
        const float ground = systems::clickGroundDistance(eye, direction);
        // The aimed ray must enter the stack's sphere, and not past where it meets the ground.
        if (own <= 0.0f || (ground > 0.0f && own > ground)) {
            return false;
        }
        // The full click search runs again for each of the 17 aims, so each spot tested costs 17
        // searches.
        const systems::ClickPick other = systems::pickClickTargetEntity(registry, state, eye, direction);
        if (other.entity == 0) {
            continue;
        }
        const core::Vec3 centre =
            registry.getComponent<ecs::Transform>(other.entity).position + other.centreOffset;
        // The negated less-than also fails on an equal distance, since the other entity could then
        // win the tie by being listed first.
        if (!(own < systems::rayEntryDistance(eye, direction, centre, other.pickRadius))) {
            return false;
        }
    }
    return true;
}

} // namespace

// Only the campfire and storage chest count as obstacles. Tries, in order: the drawn spot; up to
// 363 ground directions at the drawn distance, clearest first; then stepped reaches out to
// kDropFarthestReach. When no view is given or nothing is seen, it falls back to a point pushed
// out of the circles.
core::Vec3 clickableDropPoint(ecs::Registry& registry, GameplayState& state, const core::Vec3& from,
                              float angle, float distance, const std::optional<DropView>& view)
{
    FlatSphere spheres[2];
    size_t count = 0;
    // spheres has two entries, one per add call below, so count never passes the array.
    const auto add = [&](uint32_t entity, float radius) {
        if (entity != 0 && registry.hasComponent<ecs::Transform>(entity)) {
            const core::Vec3& centre = registry.getComponent<ecs::Transform>(entity).position;
            spheres[count++] = FlatSphere{centre.x, centre.z, radius};
        }
    };
    add(state.campfireEntity, systems::kCampfirePickRadius);
    add(state.storageChestEntity, systems::kStorageChestPickRadius);

    const auto along = [&](const Line& line, float reach) {
        return core::Vec3{from.x + line.dx * reach, from.y, from.z + line.dz * reach};
    };
    const auto seen = [&](const core::Vec3& point) {
        // Without a view every point counts as seen, so only clearance decides.
        return !view.has_value() || stackSeenFrom(registry, state, *view, point);
    };
    const auto clearanceAt = [&](const Line& line) {
        const core::Vec3 p = along(line, distance);
        return clearanceOfAll(spheres, count, p.x, p.z);
    };

    const Line drawn{std::cos(angle), std::sin(angle)};
    // The drawn spot is returned when it is outside every circle and seen; clearance is its
    // distance outside the nearest circle.
    const float drawnClearance = clearanceAt(drawn);
    if (drawnClearance >= 0.0f && seen(along(drawn, distance))) {
        return along(drawn, distance);
    }

    // The drawn angle, straight away from each sphere, then every whole degree, for where two spheres
    // meet; farthest out of the circles first, an earlier one first on a tie.
    struct Turn {
        Line line;
        float clearance = 0.0f;
    };
    // Room for the drawn line, one line away from each of at most two spheres, and the 360 degree
    // lines.
    std::array<Turn, 3 + 360> turns;
    size_t turnCount = 0;
    turns[turnCount++] = Turn{drawn, drawnClearance};
    const auto consider = [&](float x, float z) {
        const float length = std::hypot(x, z);
        // A line is skipped when `from` sits on a sphere centre, since there is no direction away
        // from it.
        if (length > 0.0001f) {
            const Line line{x / length, z / length};
            turns[turnCount++] = Turn{line, clearanceAt(line)};
        }
    };
    for (size_t i = 0; i < count; ++i) {
        consider(from.x - spheres[i].x, from.z - spheres[i].z);
    }
    for (int degree = 0; degree < 360; ++degree) {
        const float a = static_cast<float>(degree) * std::numbers::pi_v<float> / 180.0f;
        consider(std::cos(a), std::sin(a));
    }
    // stable_sort keeps insertion order on an equal clearance, so the drawn line wins ties, then
    // the lines away from spheres, then the lower degrees.
    std::stable_sort(turns.begin(), turns.begin() + static_cast<std::ptrdiff_t>(turnCount),
                     [](const Turn& a, const Turn& b) { return a.clearance > b.clearance; });
    // Sorted by falling clearance, so the loop stops at the first line still inside a circle;
    // every later one is too.
    for (size_t i = 0; i < turnCount && turns[i].clearance >= 0.0f; ++i) {
        if (seen(along(turns[i].line, distance))) {
            return along(turns[i].line, distance);
        }
    }

    // How far a line goes before every sphere it lies in is left by the clearance: the drawn distance when
    // it is out of them there.
    const auto reachOut = [&](const Line& line) {
        float reach = distance;
        // Two passes, because leaving one circle can land inside the other, and the second pass
        // pushes out of that one as well.
        for (int pass = 0; pass < 2; ++pass) {
            const core::Vec3 p = along(line, reach);
            if (clearanceOfAll(spheres, count, p.x, p.z) >= 0.0f) {
                break;
            }
            for (size_t i = 0; i < count; ++i) {
                const FlatSphere& s = spheres[i];
                const float px = from.x + line.dx * reach - s.x;
                const float pz = from.z + line.dz * reach - s.z;
                const float edge = s.radius + kDropPickSphereClearance;
                if (px * px + pz * pz >= edge * edge) {
                    continue;
                }
                // The line's exit from the circle of radius `edge`, measured from `from`.
                const float ox = from.x - s.x;
                const float oz = from.z - s.z;
                const float b = ox * line.dx + oz * line.dz;
                const float c = ox * ox + oz * oz - edge * edge;
                // Solves |o + t*d|^2 = edge^2 for the larger t with d a unit vector; max keeps
                // reach from shrinking. From a sphere centre with edge 1.5, b is 0 and c is -2.25,
                // so reach becomes 1.5.
                reach = std::max(reach, -b + std::sqrt(std::max(0.0f, b * b - c)));
            }
        }
        return reach;
    };
    const auto landsWithoutView = [&]() {
        if (drawnClearance >= 0.0f) {
            return along(drawn, distance);
        }
        // turns[0] is the clearest line; if even it is inside a circle at the drawn distance,
        // reachOut moves it out.
        return along(turns[0].line, turns[0].clearance >= 0.0f ? distance : reachOut(turns[0].line));
    };
    if (!view.has_value()) {
        return landsWithoutView();
    }

    // Nothing at the drawn distance is seen: the nearest spot out of the circles that is, along any line
    // from where it leaves them, in steps out to kDropFarthestReach; on an equal reach the line farthest out.
    struct Spot {
        float reach = 0.0f;
        uint16_t turn = 0;
    };
    // The number of steps on one line, counting its start; the reserve sizes the vector for every
    // line at once.
    constexpr size_t kStepsPerLine = static_cast<size_t>(kDropFarthestReach / kDropReachStep) + 1;
    std::vector<Spot> spots;
    spots.reserve(turnCount * kStepsPerLine);
    for (size_t i = 0; i < turnCount; ++i) {
        // A line out of the circles at the drawn distance was tried there above.
        const float first = turns[i].clearance >= 0.0f ? distance + kDropReachStep : reachOut(turns[i].line);
        // Reaches go up in kDropReachStep steps, so spots land on a grid along each line rather
        // than at exact exits.
        for (float reach = first; reach <= kDropFarthestReach; reach += kDropReachStep) {
            const core::Vec3 p = along(turns[i].line, reach);
            // A stepped point may lie inside the other circle, and is then skipped.
            if (clearanceOfAll(spheres, count, p.x, p.z) >= 0.0f) {
                spots.push_back({reach, static_cast<uint16_t>(i)});
            }
        }
    }
    // Because turns are already sorted by clearance and the sort is stable, on an equal reach the
    // clearer line comes first.
    std::stable_sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) { return a.reach < b.reach; });
    for (const Spot& spot : spots) {
        const core::Vec3 p = along(turns[spot.turn].line, spot.reach);
        if (seen(p)) {
            return p;
        }
    }
    // Hidden everywhere: where it lands without the camera.
    return landsWithoutView();
}

// Colliders are tested once, in list order, each against the point as moved by the ones before; y
// is never changed. An ignoredOwner of 0 skips nothing, since colliders with owner 0 are always
// tested.
core::Vec3 pushPositionOutsideColliders(core::Vec3 p, const GameplayState& state, uint32_t ignoredOwner)
{
    for (const Collider& collider : state.colliders) {
        if (collider.owner != 0 && collider.owner == ignoredOwner) {
            continue;
        }
        const core::Vec3 q = closestPointOnCollider(collider.center, collider.halfSegment, p);
        const float reach = collider.radius + kColliderClearance;
        const float ex = p.x - q.x;
        const float ez = p.z - q.z;
        const float distanceSquared = ex * ex + ez * ez;
        if (distanceSquared >= reach * reach) {
            continue;
        }
        const float distance = std::sqrt(distanceSquared);
        // A point on the segment itself has no away direction, so it is pushed along +x by the
        // full reach.
        if (distance <= 0.0001f) {
            p.x = q.x + reach;
            p.z = q.z;
        } else {
            // Otherwise the point moves straight away from q to exactly reach: with reach 1, a
            // point 0.4 away along z ends 1 away along z.
            p.x = q.x + ex / distance * reach;
            p.z = q.z + ez / distance * reach;
        }
    }
    return p;
}

} // namespace vendrel::quoravel
