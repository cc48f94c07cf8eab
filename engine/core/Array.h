/*
 * Keeps the elements in one malloc block with a public data pointer, size and capacity,
 * constructing them in place with placement new and destroying them by hand. Insertions go through
 * push_back or resize, which call reallocate when the block is full; reallocate moves the elements
 * into a fresh block and frees the old one, so any growth invalidates pointers and references into
 * the array.
 */
#pragma once

// Growable array on malloc/free for the loaders' bulk vertex and index data.
// First allocation holds 8 elements, then capacity doubles; it never shrinks and does no bounds
// checks. Allocation is treated as infallible.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace vendrel::core {

template <typename T>
class Array {
public:
    T* data = nullptr;
    uint64_t size = 0;
    uint64_t capacity = 0;

    Array() = default;
    ~Array() { release(); }

    Array(const Array& other) { copyFrom(other); }
    Array& operator=(const Array& other)
    {
        if (this != &other) {
            release();
            copyFrom(other);
        }
        return *this;
    }

    // Steals the block and leaves the source empty but reusable, so its destructor frees nothing.
    Array(Array&& other) noexcept : data(other.data), size(other.size), capacity(other.capacity)
    {
        other.data = nullptr;
        other.size = 0;
        other.capacity = 0;
    }
    Array& operator=(Array&& other) noexcept
    {
        if (this != &other) {
            release();
            data = other.data;
            size = other.size;
            capacity = other.capacity;
            other.data = nullptr;
            other.size = 0;
            other.capacity = 0;
        }
        return *this;
    }

    void push_back(const T& value)
    {
        if (size == capacity) {
            T copy(value); // value may live inside the block about to move
            grow();
            new (data + size) T(std::move(copy));
        } else {
            new (data + size) T(value);
        }
        ++size;
    }

    void push_back(T&& value)
    {
        // Moves the argument out first, since it may refer to an element of the block that grow is
        // about to free.
        if (size == capacity) {
            T moved(std::move(value));
            grow();
            new (data + size) T(std::move(moved));
        } else {
            new (data + size) T(std::move(value));
        }
        ++size;
    }

    // Makes room for at least `count` elements without changing size.
    void reserve(uint64_t count)
    {
        if (count > capacity) {
            reallocate(count);
        }
    }

    // Grows to `count` default-constructed elements (never shrinks).
    void resize(uint64_t count)
    {
        reserve(count);
        // Constructs only the new tail; a count at or below size changes nothing.
        for (; size < count; ++size) {
            new (data + size) T();
        }
    }

    void clear()
    {
        // Destroys the elements but keeps the block and capacity for reuse.
        destroyElements();
        size = 0;
    }

    bool empty() const { return size == 0; }
    T& operator[](uint64_t i) { return data[i]; }
    const T& operator[](uint64_t i) const { return data[i]; }
    T* begin() { return data; }
    T* end() { return data + size; }
    const T* begin() const { return data; }
    const T* end() const { return data + size; }

private:
    // Capacity goes 8, 16, 32 and so on; after reserve(10), a full array grows to 20.
    void grow() { reallocate(size == 0 ? 8 : size * 2); }

    void reallocate(uint64_t newCapacity)
    {
        T* block = static_cast<T*>(std::malloc(sizeof(T) * newCapacity));
        // Trivially copyable elements are copied with one memcpy; others are move-constructed one
        // by one and their old copies destroyed before the old block is freed.
        if constexpr (std::is_trivially_copyable_v<T>) {
            if (size > 0) {
                std::memcpy(static_cast<void*>(block), data, sizeof(T) * size);
            }
        } else {
            for (uint64_t i = 0; i < size; ++i) {
                new (block + i) T(std::move(data[i]));
                data[i].~T();
            }
        }
        std::free(data);
        data = block;
        capacity = newCapacity;
    }

    void destroyElements()
    {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (uint64_t i = 0; i < size; ++i) {
                data[i].~T();
            }
        }
    }

    void release()
    {
        destroyElements();
        std::free(data);
        data = nullptr;
        size = 0;
        capacity = 0;
    }

    void copyFrom(const Array& other)
    {
        if (other.size == 0) {
            return;
        }
        // Allocates the source's capacity, not just its size, so the copy keeps the same room to
        // grow; an empty source leaves this array without a block.
        data = static_cast<T*>(std::malloc(sizeof(T) * other.capacity));
        capacity = other.capacity;
        for (uint64_t i = 0; i < other.size; ++i) {
            new (data + i) T(other.data[i]);
        }
        size = other.size;
    }
};

} // namespace vendrel::core
