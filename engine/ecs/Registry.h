#pragma once

#include "engine/core/Logger.h"
#include "engine/ecs/ComponentArray.h"
#include "engine/ecs/Entity.h"

#include <array>
#include <bit>
#include <memory>
#include <string>
#include <vector>

namespace vendrel::ecs {

// Owns every entity and one component store per registered type. Game thread only.
// Walks (View::each) may change component values but must not add components to the walked types
// or destroy entities; collect handles and destroy after the walk.
class Registry {
public:
    std::vector<uint32_t> freeIndices; // LIFO
    std::vector<uint32_t> generations; // one destruction counter per index ever handed out
    std::vector<uint64_t> componentMasks; // per index: bit id set while the entity may hold that type
    uint32_t nextIndex = 1;
    uint32_t aliveCount = 0;
    std::array<std::shared_ptr<IComponentArray>, kMaxComponentTypes> componentArrays;

    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // A new live handle; 0 with an ERROR line when all 262143 indices are in use.
    Entity createEntity()
    {
        uint32_t index = 0;
        if (!freeIndices.empty()) {
            index = freeIndices.back();
            freeIndices.pop_back();
        } else {
            if (nextIndex > kEntityIndexMask) {
                core::Logger::log(core::LogLevel::Error,
                                  "createEntity: out of entity indices (" + std::to_string(kEntityIndexMask) +
                                      " in use)");
                return 0;
            }
            index = nextIndex++;
            if (index >= generations.size()) {
                generations.resize(index + 1, 0);
                componentMasks.resize(index + 1, 0);
            }
        }
        ++aliveCount;
        return makeEntity(generations[index], index);
    }

    bool isAlive(Entity entity) const
    {
        const uint32_t index = entityIndex(entity);
        return entity != 0 && index < generations.size() &&
               entityGeneration(entity) == (generations[index] & kEntityGenerationMask);
    }

    void destroyEntity(Entity entity)
    {
        if (!isAlive(entity)) {
            logStaleHandle("destroyEntity", entity);
            return;
        }
        // Only the stores the entity was given a component in: most entities hold a few of the types.
        const uint32_t index = entityIndex(entity);
        for (uint64_t mask = componentMasks[index]; mask != 0; mask &= mask - 1) {
            const unsigned id = static_cast<unsigned>(std::countr_zero(mask));
            if (IComponentArray* store = componentArrays[id].get()) {
                store->entityDestroyed(entity);
            }
        }
        componentMasks[index] = 0;
        ++generations[index];
        freeIndices.push_back(index);
        --aliveCount;
    }

    template <typename T>
    void registerComponent()
    {
        const unsigned id = detail::componentTypeId<T>();
        if (id >= kMaxComponentTypes) {
            logTooManyTypes("registerComponent", id);
            return;
        }
        componentArrays[id] = std::make_shared<ComponentArray<T>>();
    }

    // Stores or replaces the entity's T. A handle that is not live, or an unregistered type, is
    // refused with an ERROR line: writing through a reused index would corrupt the live entity.
    template <typename T>
    void addComponent(Entity entity, T value)
    {
        ComponentArray<T>* store = storeToChange<T>("addComponent", entity);
        if (!store) {
            return;
        }
        store->insertData(entity, std::move(value));
        componentMasks[entityIndex(entity)] |= uint64_t{1} << detail::componentTypeId<T>();
    }

    // The entity's T, or the type's shared read-only default on a miss.
    template <typename T>
    T& getComponent(Entity entity)
    {
        ComponentArray<T>* store = storeOf<T>();
        if (!store) {
            static T dummy{};
            return dummy;
        }
        return store->getData(entity);
    }

    template <typename T>
    bool hasComponent(Entity entity)
    {
        const ComponentArray<T>* store = storeOf<T>();
        return store && store->hasData(entity);
    }

    // Null when T was never registered.
    template <typename T>
    ComponentArray<T>* storeOf()
    {
        const unsigned id = detail::componentTypeId<T>();
        if (id >= kMaxComponentTypes) {
            return nullptr;
        }
        return static_cast<ComponentArray<T>*>(componentArrays[id].get());
    }

private:
    // The store an add may change, or null with an ERROR line for a stale handle or an
    // unregistered type.
    template <typename T>
    ComponentArray<T>* storeToChange(const char* operation, Entity entity)
    {
        if (!isAlive(entity)) {
            logStaleHandle(operation, entity);
            return nullptr;
        }
        ComponentArray<T>* store = storeOf<T>();
        if (!store) {
            logUnregistered(operation, detail::componentTypeId<T>());
        }
        return store;
    }

    void logStaleHandle(const char* operation, Entity entity) const
    {
        const uint32_t index = entityIndex(entity);
        const uint32_t current = index < generations.size() ? generations[index] : 0;
        core::Logger::log(core::LogLevel::Error, std::string(operation) + ": stale handle index=" +
                                                     std::to_string(index) +
                                                     " requestedGeneration=" + std::to_string(entityGeneration(entity)) +
                                                     " currentGeneration=" + std::to_string(current));
    }

    static void logTooManyTypes(const char* operation, unsigned id)
    {
        core::Logger::log(core::LogLevel::Error, std::string(operation) + ": component type id " + std::to_string(id) +
                                                     " exceeds the limit of " + std::to_string(kMaxComponentTypes));
    }

    static void logUnregistered(const char* operation, unsigned id)
    {
        core::Logger::log(core::LogLevel::Error, std::string(operation) + ": component type id " + std::to_string(id) +
                                                     " is not registered");
    }
};

} // namespace vendrel::ecs
