/*
 * Supplies a gtest fixture for arrow tests, built from a component registry, a fresh gameplay
 * state and a recording device, plus a per-axis vector comparison. SetUp registers the gameplay
 * components and empties the process-wide cue queue. TearDown empties that queue again, so cues
 * never carry over into another test. The helpers spawn positioned entities or species-indexed
 * animals and list the arrows now in the registry.
 */
#pragma once

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "game/combat/ArrowComponent.h"
#include "game/i18n/I18n.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayState.h"
#include "game/state/RegisterGameplayComponents.h"

#include <gtest/gtest.h>

#include <vector>

namespace vendrel::test {

// A registry with the game's component types, a fresh gameplay state, a recording device and an empty
// cue queue.
class ArrowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        quoravel::registerGameplayComponents(registry);
        // Fixing the language keeps any translated text the tested code produces the same in every
        // run.
        quoravel::i18n::setLanguage(quoravel::i18n::Language::English);
        quoravel::sfx::cueRequests().pending.clear();
    }
    void TearDown() override { quoravel::sfx::cueRequests().pending.clear(); }

    static const std::vector<quoravel::sfx::CueRequest>& cues() { return quoravel::sfx::cueRequests().pending; }

    std::vector<uint32_t> arrows()
    {
        std::vector<uint32_t> out;
        // A registry that has no ArrowComponent store yields an empty list rather than failing.
        if (auto* store = registry.storeOf<systems::combat::ArrowComponent>()) {
            out.assign(store->entities.begin(), store->entities.end());
        }
        return out;
    }

    uint32_t spawnAt(const core::Vec3& position)
    {
        const uint32_t entity = registry.createEntity();
        ecs::Transform transform;
        transform.position = position;
        registry.addComponent(entity, transform);
        return entity;
    }

    uint32_t spawnAnimal(quoravel::shared::AnimalSpecies species, const core::Vec3& position, float health)
    {
        const uint32_t entity = spawnAt(position);
        // Maximum health equals the starting health, so the animal begins unhurt.
        registry.addComponent(entity, ecs::Health{health, health});
        // Indexing by species lets code that reads state.animalsBySpecies find the animal.
        state.animalsBySpecies[static_cast<size_t>(species)].push_back(entity);
        return entity;
    }

    ecs::Registry registry;
    quoravel::GameplayState state;
    rhi::RecordingDevice device;
};

// Checks each axis on its own, so a failure names the component that is off.
inline void expectVecNear(const core::Vec3& actual, const core::Vec3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace vendrel::test
