#include "server/PeerWorldInternal.h"

#include "engine/core/HashFmix32.h"

#include <algorithm>
#include <cmath>

namespace vendrel::quoravel::peer {

using namespace world;

namespace {

constexpr float kAnimalSpeed = 0.4f; // metres per second
constexpr float kAnimalRange = 30.0f;

// The first id given to an animal that comes back to life, above those of the first spawn (at most 200
// a town), and the last before the count starts over: drop ids, eight per animal, must fit 32 bits.
constexpr uint32_t kFirstRespawnId = uint32_t(kTownCount) * 1000 + 1;
constexpr uint32_t kLastAnimalId = UINT32_MAX / 8;

float tierHealth(uint8_t tier) {
    return 40.0f + 30.0f * float(tier);
}

using core::fmix32; // the clients' loot roll steps through it

} // namespace

std::vector<uint32_t> world::killDropIds(const AnimalRecord& animal) {
    // The clients' roll: a tier drops tier to tier + 1 items (a tier beyond the table 0 or 1), the count
    // taken from its second hash step; the meat's id is the animal's first, the items' the next ones.
    constexpr uint32_t kGoldenRatio = 0x9E3779B9u;
    const uint32_t fewest = animal.tier < 5 ? animal.tier : 0;
    const uint32_t count = fewest + fmix32(animal.lootSeed + 2 * kGoldenRatio) % 2;
    std::vector<uint32_t> ids{animal.id * 8};
    for (uint32_t k = 0; k < count; ++k) {
        ids.push_back(animal.id * 8 + 1 + k);
    }
    return ids;
}

void PeerWorld::handleAnimalHit(Player& player, const TargetDamage& hit) {
    if (hit.damage <= 0.0f) {
        return;
    }
    for (Animal& animal : animalList) {
        if (animal.record.id != hit.target) {
            continue;
        }
        if (!animal.alive || animal.town != player.town) {
            return;
        }
        animal.record.health -= hit.damage;
        if (animal.record.health > 0.0f) {
            return;
        }
        animal.record.health = 0.0f;
        animal.alive = false;
        animal.respawnAt = std::max(lastTick, 0.0) + kAnimalRespawnSeconds;
        sendToTown(animal.town, encodeAnimalDied(animal.record, player.id), 0);
        return;
    }
}

void PeerWorld::spawnAnimals() {
    nextAnimalId = kFirstRespawnId;
    for (uint8_t town = 0; town < kTownCount; ++town) {
        for (int i = 0; i < options.animals; ++i) {
            Animal animal;
            animal.town = town;
            animal.record.id = uint32_t(town) * 1000 + uint32_t(i) + 1;
            animal.record.species = uint8_t(i % 5);
            animal.record.tier = uint8_t((i / 5) % 5);
            animal.record.maxHealth = tierHealth(animal.record.tier);
            animal.record.health = animal.record.maxHealth;
            animal.record.lootSeed = uint32_t(osRandom64());
            const float angle = 2.39996f * float(i); // spread around the spawn point
            const float radius = 10.0f + float(i % 4) * 4.0f;
            animal.record.position = Vec3f{kTownSpawn[town].first + radius * std::cos(angle), kAnimalHeight,
                                           kTownSpawn[town].second + radius * std::sin(angle)};
            animal.heading = angle;
            animal.record.yaw = angle;
            animalList.push_back(animal);
        }
    }
}

bool PeerWorld::pinAnimal(uint32_t id, Vec3f position, std::optional<float> yaw) {
    for (Animal& animal : animalList) {
        if (animal.record.id == id) {
            animal.record.position = position;
            if (yaw) {
                animal.record.yaw = *yaw;
            }
            animal.pinned = true;
            return true;
        }
    }
    return false;
}

void PeerWorld::moveAnimals(float dt) {
    for (Animal& animal : animalList) {
        if (!animal.alive) {
            if (lastTick >= animal.respawnAt) {
                animal.alive = true;
                // A new animal to the clients: the drops of the last one keep their ids.
                animal.record.id = nextAnimalId;
                nextAnimalId = nextAnimalId == kLastAnimalId ? kFirstRespawnId : nextAnimalId + 1;
                animal.record.health = animal.record.maxHealth;
                animal.record.lootSeed = uint32_t(osRandom64());
            }
            continue;
        }
        if (animal.pinned) {
            continue;
        }
        // A slow turn now and then; back towards the spawn point when too far.
        randomState ^= randomState << 13;
        randomState ^= randomState >> 7;
        randomState ^= randomState << 17;
        animal.heading += (float(randomState % 1000) / 1000.0f - 0.5f) * 0.4f;
        const float cx = kTownSpawn[animal.town].first;
        const float cz = kTownSpawn[animal.town].second;
        float& x = animal.record.position.x;
        float& z = animal.record.position.z;
        if (std::hypot(x - cx, z - cz) > kAnimalRange) {
            animal.heading = std::atan2(cz - z, cx - x);
        }
        x += std::cos(animal.heading) * kAnimalSpeed * dt;
        z += std::sin(animal.heading) * kAnimalSpeed * dt;
        animal.record.yaw = std::atan2(std::cos(animal.heading), std::sin(animal.heading));
    }
}

} // namespace vendrel::quoravel::peer
