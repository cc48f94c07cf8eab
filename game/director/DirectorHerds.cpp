// Herds: animals a shot puts on stage that charge toward a point and burst into fire when an arrow
// reaches them. They are the server animals' models, but not networked and without health.

#include "game/director/DirectorMode.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/ecs/View.h"
#include "engine/systems/ParticleSystem.h"
#include "game/combat/ArrowComponent.h"
#include "game/director/DirectorModeDetail.h"
#include "game/render/GameRenderResources.h"
#include "game/sfx/CueQueue.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vendrel::quoravel::director {

using core::Vec3;

namespace {

// Successive animals of a disc herd turn by the golden angle in radians, so the spiral fills the
// disc without lining up in spokes.
constexpr float kGoldenAngle = 2.3999631f;
// Height each herd animal is put at on spawn and while it moves; the charge ignores the target's
// y.
constexpr float kStandingY = 0.4f;
// Offsets from the herd centre shrink to this share at the destination, so the herd closes up: an
// animal 2 out aims 0.9 off chargeTo.
constexpr float kContraction = 0.45f;
// Within this distance the animal stops moving but stays in the herd and can still be hit.
constexpr float kArrivedDistance = 0.5f;
// Under a heading length of 0.01 the rotation is kept, since atan2 of a near-zero vector gives an
// arbitrary turn.
constexpr float kKeepHeadingSquared = 1e-4f;
constexpr float kHitLift = 0.8f;
constexpr float kHitRadiusSquared = 1.6f * 1.6f;
constexpr int kFireBursts = 10;

// The animal faces away from +Z by its model's convention: turned to look along (dx, dz).
void faceAlong(ecs::Transform& transform, float dx, float dz)
{
    if (dx * dx + dz * dz >= kKeepHeadingSquared) {
        // dx 0, dz 1 gives atan2 of 0, so rotation.y becomes pi.
        transform.rotation.y = std::atan2(dx, dz) + std::numbers::pi_v<float>;
    }
}

} // namespace

void HerdStage::markExtrasReachedByProjectiles(ecs::Registry& registry, std::vector<Extra>& extras)
{
    // Every arrow is tested against every extra each frame, against a point 0.8 above the animal
    // within radius 1.6; hit is only set here, never cleared, and arrows are left as they are.
    ecs::View<systems::combat::ArrowComponent, ecs::Transform>(registry).each(
        [&](uint32_t, systems::combat::ArrowComponent&, ecs::Transform& arrow) {
            const Vec3 a = arrow.position;
            for (Extra& extra : extras) {
                const ecs::Transform* animal = detail::transformOf(registry, extra.entity);
                if (animal == nullptr) {
                    continue;
                }
                const Vec3 p = animal->position;
                const float dx = p.x - a.x;
                const float dy = p.y + kHitLift - a.y;
                const float dz = p.z - a.z;
                if (dx * dx + dy * dy + dz * dz <= kHitRadiusSquared) {
                    extra.hit = true;
                }
            }
        });
}

void DirectorMode::destroyHerd(DirectorFrameTargets& targets)
{
    // Only extras whose entity still has a transform are destroyed; the list is emptied either
    // way.
    for (const HerdStage::Extra& extra : herdExtras) {
        if (detail::transformOf(targets.registry, extra.entity) != nullptr) {
            targets.registry.destroyEntity(extra.entity);
        }
    }
    herdExtras.clear();
}

void DirectorMode::castHerds(DirectorFrameTargets& targets)
{
    const Shot& shot = sequence.shots[shotIndex];
    if (!shot.herds) {
        return; // the herd on stage stays
    }
    // A shot that lists herds replaces the whole herd on stage, even when its list is empty.
    destroyHerd(targets);
    for (const HerdSpec& herd : *shot.herds) {
        const Vec3 centre = inWorld(targets, shot, herd.center);
        const Vec3 chargeTo = inWorld(targets, shot, herd.chargeTo);
        // The animal models load once, on the first herd cast with a context; without one the
        // spawn still runs with no assets.
        if (!animalsLoaded && targets.context != nullptr) {
            animals.load(*targets.context);
            animalsLoaded = true;
        }
        const int32_t n = herd.count;
        for (int32_t i = 0; i < n; ++i) {
            const auto fi = static_cast<float>(i);
            const auto fn = static_cast<float>(n);
            // Ring herds put every animal at the full spread with evenly split angles (n = 4: 0°,
            // 90°, 180°, 270°); disc herds take radius spread × √((i + 0.5)/n), e.g. spread 2, n =
            // 4, i = 0 gives 0.71, spreading them by equal area. A count of 0 skips the loop, so
            // fn is never 0 here.
            const float r = herd.ring ? herd.spread : herd.spread * std::sqrt((fi + 0.5f) / fn);
            const float a = herd.ring ? fi * 2.0f * std::numbers::pi_v<float> / fn : fi * kGoldenAngle;
            const float ox = std::cos(a) * r;
            const float oz = std::sin(a) * r;
            const uint32_t entity = animals.spawn(targets.registry, targets.device,
                                                  targets.context ? targets.context->assets : nullptr, herd.species);
            ecs::Transform* transform = detail::transformOf(targets.registry, entity);
            if (transform == nullptr) {
                continue;
            }
            transform->position = {centre.x + ox, kStandingY, centre.z + oz};
            transform->scale = transform->scale * herd.scale;
            const Vec3 target{chargeTo.x + kContraction * ox, chargeTo.y, chargeTo.z + kContraction * oz};
            faceAlong(*transform, target.x - transform->position.x, target.z - transform->position.z);
            herdExtras.push_back({entity, herd.species, target, herd.speed, false});
        }
    }
}

void DirectorMode::stepHerds(DirectorFrameTargets& targets, float dt)
{
    // Hits are marked first so they resolve this frame; survivors go into a new list that replaces
    // herdExtras.
    HerdStage::markExtrasReachedByProjectiles(targets.registry, herdExtras);
    std::vector<HerdStage::Extra> kept;
    kept.reserve(herdExtras.size());
    for (HerdStage::Extra& extra : herdExtras) {
        ecs::Transform* transform = detail::transformOf(targets.registry, extra.entity);
        if (transform == nullptr) {
            continue; // removed by another system
        }
        // A hit animal gets ten fire spawns and a death cue at its position, is destroyed and is
        // left out of the kept list.
        if (extra.hit) {
            const Vec3 at = transform->position;
            for (int i = 0; i < kFireBursts; ++i) {
                systems::spawnFireParticles(targets.fireParticles, systems::kMaxParticles, at);
            }
            sfx::requestCueAt(sfx::SfxCue::MonsterDie, at);
            targets.registry.destroyEntity(extra.entity);
            continue;
        }
        const float dx = extra.target.x - transform->position.x;
        const float dz = extra.target.z - transform->position.z;
        const float distance = std::sqrt(dx * dx + dz * dz);
        if (distance > kArrivedDistance) {
            transform->position.y = kStandingY;
            // step is the share of the remaining distance to cover, capped at 1 so it never
            // overshoots: distance 4, speed 3, dt 0.5 gives 1.5 / 4 = 0.375. distance is above 0.5
            // here, so it never divides by zero.
            const float step = std::min(distance, extra.speed * dt) / distance;
            transform->position.x += dx * step;
            transform->position.z += dz * step;
            faceAlong(*transform, extra.target.x - transform->position.x, extra.target.z - transform->position.z);
        }
        kept.push_back(extra);
    }
    herdExtras = std::move(kept);
}

} // namespace vendrel::quoravel::director
