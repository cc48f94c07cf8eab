#pragma once

#include "engine/ecs/Entity.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vendrel::ecs {

class IComponentArray {
public:
    virtual ~IComponentArray() = default;
    virtual void entityDestroyed(Entity entity) = 0;
};

// Sparse set of T: dense components and their owning handles, plus a paged sparse map from entity
// index to dense position (pages of 1024 slots, allocated on first insert, never released).
// Removal swaps the last element into the hole, so dense order is insertion order except for those
// moves.
template <typename T>
class ComponentArray final : public IComponentArray {
public:
    static constexpr uint32_t kPageSize = 1024;
    static constexpr uint64_t kEmpty = ~uint64_t{0};
    using Page = std::array<uint64_t, kPageSize>;

    std::vector<T> components;
    std::vector<Entity> entities;
    std::vector<std::unique_ptr<Page>> sparsePages;

    // The slot of the entity's index, creating its page when missing.
    uint64_t& sparseSlot(Entity entity)
    {
        const uint32_t index = entityIndex(entity);
        const uint32_t page = index >> 10;
        if (page >= sparsePages.size()) {
            sparsePages.resize(page + 1);
        }
        if (!sparsePages[page]) {
            sparsePages[page] = std::make_unique<Page>();
            sparsePages[page]->fill(kEmpty);
        }
        return (*sparsePages[page])[index & (kPageSize - 1)];
    }

    void insertData(Entity entity, T value)
    {
        const uint64_t position = densePosition(entity);
        if (position != kEmpty) {
            components[position] = std::move(value);
            return;
        }
        sparseSlot(entity) = components.size();
        entities.push_back(entity);
        components.push_back(std::move(value));
    }

    // The entity's component, or a shared default for a miss. Never allocates; callers must treat a
    // miss as read-only.
    T& getData(Entity entity)
    {
        const uint64_t position = densePosition(entity);
        if (position == kEmpty) {
            static T dummy{};
            return dummy;
        }
        return components[position];
    }

    bool hasData(Entity entity) const { return densePosition(entity) != kEmpty; }

    // Removes the entity's component (none: nothing happens); its sparse slot is looked up once.
    void entityDestroyed(Entity entity) override
    {
        const uint32_t index = entityIndex(entity);
        const uint32_t page = index >> 10;
        if (page >= sparsePages.size() || !sparsePages[page]) {
            return;
        }
        uint64_t& slot = (*sparsePages[page])[index & (kPageSize - 1)];
        const uint64_t position = slot;
        if (position == kEmpty || position >= entities.size() || entities[position] != entity) {
            return;
        }
        const uint64_t last = components.size() - 1;
        if (position != last) {
            components[position] = std::move(components[last]);
            entities[position] = entities[last];
            // The moved handle's page exists: it was filled when that handle was inserted.
            const uint32_t moved = entityIndex(entities[position]);
            (*sparsePages[moved >> 10])[moved & (kPageSize - 1)] = position;
        }
        slot = kEmpty;
        components.pop_back();
        entities.pop_back();
    }

    // Dense position of the entity's component, or kEmpty (whole handle compared, generation included).
    uint64_t densePosition(Entity entity) const
    {
        const uint32_t index = entityIndex(entity);
        const uint32_t page = index >> 10;
        if (page >= sparsePages.size() || !sparsePages[page]) {
            return kEmpty;
        }
        const uint64_t position = (*sparsePages[page])[index & (kPageSize - 1)];
        if (position == kEmpty || position >= entities.size() || entities[position] != entity) {
            return kEmpty;
        }
        return position;
    }
};

} // namespace vendrel::ecs
