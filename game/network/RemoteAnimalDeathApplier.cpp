/*
 * Turns each queued AnimalDied record into effects and, for kills made by others, into loot.
 * applyPendingDeaths drains the queue. For each death it removes the animal through the snapshot
 * system and spawns fire and a death cue at ground height. Unless the kill is this client's own or
 * the drop cap is reached, it then calls queueNetworkedLootDrops. That call appends a meat drop
 * and the rolled equipment drops to GameplayState.pendingLootDrops.
 */
#include "game/network/RemoteAnimalDeathApplier.h"

#include "engine/core/Logger.h"
#include "game/combat/ArrowHitResolver.h"
#include "game/combat/MonsterKillLoot.h"
#include "game/network/PacketType.h"
#include "game/network/RemoteAnimalSnapshotSystem.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayState.h"

#include <cmath>
#include <numbers>
#include <string>

namespace vendrel::quoravel::network {
namespace {

// The resource and model of the meat that one species leaves.
struct MeatDrop {
    shared::ResourceKind kind;
    const char* modelPath;
};

// Switches on the raw species byte, so any value outside the listed cases, including one beyond
// the species table, falls to chicken meat.
MeatDrop meatDropFor(uint8_t species) {
    switch (shared::AnimalSpecies(species)) {
    case shared::AnimalSpecies::Rabbit:
        return {shared::ResourceKind::RabbitMeat, config::kRabbitMeatModelPath};
    case shared::AnimalSpecies::Boar:
    case shared::AnimalSpecies::Cow:
    case shared::AnimalSpecies::Buffalo:
        // Boar, cow and buffalo share the raw-meat model but get distinct resource kinds, offset
        // from the species value.
        return {shared::ResourceKind(7 + species), config::kRawMeatModelPath};
    default:
        return {shared::ResourceKind::ChickenMeat, config::kChickenMeatModelPath};
    }
}

} // namespace

void RemoteAnimalDeathApplier::queueNetworkedLootDrops(GameplayState& state, const AnimalDiedFields& death) {
    // The species names the meat's label downstream: one outside the table counts as a rooster.
    const shared::AnimalSpecies species = death.species < shared::kAnimalSpeciesCount
                                              ? shared::AnimalSpecies(death.species)
                                              : shared::AnimalSpecies::Rooster;
    const core::Vec3 p{death.x, kRemoteAnimalGroundY, death.z};
    // Animal 5 owns ids 40 to 47: its meat gets 40 and its equipment drops 41, 42 and so on. For
    // animal 0 every drop gets id 0.
    const uint32_t firstDropId = death.animalId * 8u;

    const MeatDrop meat = meatDropFor(death.species);
    LootDropRequest meatDrop;
    meatDrop.kind = meat.kind;
    meatDrop.amount = 1;
    meatDrop.position = p;
    meatDrop.modelPath = meat.modelPath;
    meatDrop.species = species;
    meatDrop.dropId = firstDropId;
    state.pendingLootDrops.push_back(meatDrop);

    const MonsterKillLoot loot = rollMonsterKillLoot(species, AnimalLootIdentity{death.tier, death.lootSeed});
    const size_t n = loot.drops.size();
    // Spreads the drops evenly round a circle of radius kEquipmentDropRadius, starting at a turn
    // taken from the seed. With three drops and seed 90, startTurn is 0.25, so the first drop
    // lands at (x, z + 1.6) and the others follow a third of a turn apart.
    const float startTurn = float(death.lootSeed % 360u) / 360.0f;
    for (size_t j = 0; j < n; ++j) {
        const float a = (float(j) / float(n) + startTurn) * 2.0f * std::numbers::pi_v<float>;
        LootDropRequest drop;
        drop.kind = shared::ResourceKind::None;
        drop.amount = 1;
        drop.position = core::Vec3{death.x + kEquipmentDropRadius * std::cos(a), kRemoteAnimalGroundY,
                                   death.z + kEquipmentDropRadius * std::sin(a)};
        drop.species = species;
        drop.dropId = death.animalId == 0 ? 0 : firstDropId + uint32_t(j) + 1u;
        drop.loot = loot.drops[j];
        drop.isEquipment = true;
        state.pendingLootDrops.push_back(drop);
    }
}

void RemoteAnimalDeathApplier::applyPendingDeaths(ecs::Registry& registry, GameplayState& state,
                                                  systems::ParticleSystem& particles, uint32_t ownNetworkId,
                                                  RemoteAnimalSnapshotSystem& animals) {
    for (const AnimalDiedRecord& record : deaths) {
        const AnimalDiedFields death = parseAnimalDied(record);
        // An animal this client never showed, or one already dead this frame, still dies in fire.
        animals.removeAnimal(registry, state, death.animalId);
        if (!std::isfinite(death.x) || !std::isfinite(death.z)) {
            core::Logger::log(core::LogLevel::Info, "RemoteAnimalDeathApplier: animalId=" +
                                                        std::to_string(death.animalId) +
                                                        " died at a position that is not finite, no effects or loot");
            continue;
        }
        const core::Vec3 p{death.x, kRemoteAnimalGroundY, death.z};
        for (int i = 0; i < kFireBursts; ++i) {
            systems::spawnFireParticles(particles.particles, kParticleLimit, p);
        }
        sfx::requestCueAt(sfx::SfxCue::MonsterDie, p);

        // An echo of this client's own kill gets the fire and cue but no loot, which avoids
        // repeating the drops spawned locally.
        if (death.killerId == ownNetworkId) {
            core::Logger::log(core::LogLevel::Info, "RemoteAnimalDeathApplier: animalId=" +
                                                        std::to_string(death.animalId) +
                                                        " AnimalDied echoed back to killer, skipping duplicate local spawn");
            continue;
        }
        // Counts drops on the ground and drops waiting to spawn. The check is made once per death,
        // before that death's meat and equipment are queued.
        if (state.lootDropEntities.size() + state.pendingLootDrops.size() >= kMaxLootDrops) {
            refused.drop(unsigned(shared::PacketType::AnimalDied),
                         "no loot for animalId=" + std::to_string(death.animalId) + ": " +
                             std::to_string(kMaxLootDrops) + " drops lie on the ground already");
            continue;
        }
        core::Logger::log(core::LogLevel::Info, "RemoteAnimalDeathApplier: queuing networked loot drop for animalId=" +
                                                    std::to_string(death.animalId) + " (killed by remote entity " +
                                                    std::to_string(death.killerId) + ")");
        queueNetworkedLootDrops(state, death);
    }
    // Cleared once after the loop, since every record was either applied or skipped; none is
    // replayed next frame.
    deaths.clear();
}

} // namespace vendrel::quoravel::network
