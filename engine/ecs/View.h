#pragma once

#include "engine/ecs/Registry.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>

namespace vendrel::ecs {

// Walks the entities of the first type, in its dense order, and calls fn(entity, Ts&...) for those
// that hold every type. The walk covers the entities present when it begins; fn must not add or
// remove components of the walked types, which lets the walk keep raw pointers into the stores.
template <typename First, typename... Rest>
class View {
public:
    explicit View(Registry& registry) : registry(registry) {}

    template <typename Fn>
    void each(Fn&& fn)
    {
        walk(fn, std::index_sequence_for<Rest...>{});
    }

private:
    template <typename T>
    struct Cursor {
        ComponentArray<T>* store = nullptr;
        const Entity* entities = nullptr;
        T* components = nullptr;
        size_t size = 0;

        explicit Cursor(ComponentArray<T>* s) : store(s)
        {
            if (s) {
                entities = s->entities.data();
                components = s->components.data();
                size = s->entities.size();
            }
        }

        // Stores filled in the same order share dense positions, often shifted by the entities only one
        // of them holds: try the walker's position plus the last shift seen first and fall back to the
        // sparse lookup, which sets the shift (unsigned arithmetic: a shift may be "negative").
        T* find(Entity entity, size_t walked)
        {
            const size_t hint = walked + shift;
            if (hint < size && entities[hint] == entity) {
                return components + hint;
            }
            const uint64_t position = store->densePosition(entity);
            if (position == ComponentArray<T>::kEmpty) {
                return nullptr;
            }
            shift = size_t(position) - walked;
            return components + position;
        }

        size_t shift = 0;
    };

    template <typename Fn, size_t... I>
    void walk(Fn& fn, std::index_sequence<I...>)
    {
        const Cursor<First> first(registry.storeOf<First>());
        std::tuple<Cursor<Rest>...> rest{Cursor<Rest>(registry.storeOf<Rest>())...};
        if (!first.store || ((std::get<I>(rest).store == nullptr) || ...)) {
            return; // an unregistered type holds no entity
        }
        constexpr size_t kChunk = 256;
        for (size_t begin = 0; begin < first.size; begin += kChunk) {
            const size_t end = std::min(first.size, begin + kChunk);
            // Where every store lists the same handles at the same positions, the chunk needs no
            // lookups at all: a straight loop the compiler can vectorise.
            const bool aligned = ((std::get<I>(rest).size >= end &&
                                   std::memcmp(first.entities + begin, std::get<I>(rest).entities + begin,
                                               (end - begin) * sizeof(Entity)) == 0) &&
                                  ...);
            if (aligned) {
                for (size_t i = begin; i < end; ++i) {
                    fn(first.entities[i], first.components[i], std::get<I>(rest).components[i]...);
                }
                continue;
            }
            for (size_t i = begin; i < end; ++i) {
                const Entity entity = first.entities[i];
                const std::tuple<Rest*...> found{std::get<I>(rest).find(entity, i)...};
                if (((std::get<I>(found) != nullptr) && ...)) {
                    fn(entity, first.components[i], *std::get<I>(found)...);
                }
            }
        }
    }

    Registry& registry;
};

} // namespace vendrel::ecs
