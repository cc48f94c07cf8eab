/*
 * Keeps one point-light entity alive while a caster goes on sustaining it. sustain creates or
 * updates the entity with a Transform and a Light built by pointLightOf, and release destroys it.
 */
#include "game/combat/SustainedPointLight.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"

namespace vendrel::systems::skillvfx {

namespace {

ecs::Light pointLightOf(const quoravel::combat::SkillPhaseLight& light)
{
    ecs::Light out;
    out.color = light.color;
    out.intensity = light.intensity;
    out.type = 1;
    out.range = light.range;
    return out;
}

} // namespace

void SustainedPointLight::sustain(ecs::Registry& registry, const quoravel::combat::SkillPhaseLight& light,
                                  const core::Vec3& point)
{
    touchedThisFrame = true;
    // An alive entity is taken to still carry both components added at creation; only the position
    // and light values are rewritten.
    if (entity != 0 && registry.isAlive(entity)) {
        registry.getComponent<ecs::Transform>(entity).position = point;
        registry.getComponent<ecs::Light>(entity) = pointLightOf(light);
        return;
    }
    entity = registry.createEntity();
    // On failure entity stays 0 but the light counts as touched, and the next sustain tries to
    // create it again.
    if (entity == 0) {
        return; // the registry has logged why
    }
    ecs::Transform transform;
    transform.position = point;
    registry.addComponent(entity, transform);
    registry.addComponent(entity, pointLightOf(light));
}

void SustainedPointLight::release(ecs::Registry& registry)
{
    if (entity != 0 && registry.isAlive(entity)) {
        registry.destroyEntity(entity);
    }
    entity = 0;
}

} // namespace vendrel::systems::skillvfx
