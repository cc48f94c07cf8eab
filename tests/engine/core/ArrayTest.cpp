/*
 * Checks that Array grows in doubling steps and constructs and destroys each element exactly once,
 * including across moves. It also checks that self-move, and pushing a reference to one of its own
 * elements, keep the contents intact.
 */
#include "engine/core/Array.h"

#include <gtest/gtest.h>

#include <string>

using vendrel::core::Array;

namespace {

// Counts live instances: every constructor adds one and the destructor removes one, so a final
// count of zero shows that no element or temporary was leaked or destroyed twice.
struct Counted {
    static inline int alive = 0;
    int value = 0;
    explicit Counted(int v) : value(v) { ++alive; }
    Counted(const Counted& o) : value(o.value) { ++alive; }
    Counted(Counted&& o) noexcept : value(o.value) { ++alive; }
    ~Counted() { --alive; }
};

} // namespace

TEST(Array, CapacityDoublesFromEight)
{
    const struct {
        int pushes;
        uint64_t capacity;
    } cases[] = {{0, 0}, {1, 8}, {8, 8}, {9, 16}, {17, 32}};
    for (const auto& c : cases) {
        Array<int> a;
        for (int i = 0; i < c.pushes; ++i) {
            a.push_back(i);
        }
        EXPECT_EQ(a.capacity, c.capacity) << c.pushes;
        EXPECT_EQ(a.size, static_cast<uint64_t>(c.pushes));
        EXPECT_EQ(a.data == nullptr, c.pushes == 0);
        for (int i = 0; i < c.pushes; ++i) {
            EXPECT_EQ(a[i], i);
        }
    }
}

TEST(Array, ElementLifetimesAreExact)
{
    Counted::alive = 0;
    {
        Array<Counted> a;
        for (int i = 0; i < 9; ++i) {
            a.push_back(Counted(i));
        }
        EXPECT_EQ(Counted::alive, 9);
        Array<Counted> b;
        b.push_back(Counted(100));
        b = std::move(a); // frees b's one element, takes a's nine
        EXPECT_EQ(Counted::alive, 9);
        EXPECT_EQ(a.size, 0u);
        EXPECT_EQ(a.data, nullptr);
        EXPECT_EQ(b[8].value, 8);
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST(Array, SelfMoveIsNoOp)
{
    Array<std::string> a;
    a.push_back("x");
    a.push_back(std::string(40, 'y'));
    Array<std::string>& alias = a;
    a = std::move(alias);
    ASSERT_EQ(a.size, 2u);
    EXPECT_EQ(a[0], "x");
    EXPECT_EQ(a[1], std::string(40, 'y'));
}

TEST(Array, PushBackOfOwnElementSurvivesGrowth)
{
    Array<std::string> a;
    // Eight pushes fill the first block of 8 exactly, so the ninth push below must reallocate.
    for (int i = 0; i < 8; ++i) {
        a.push_back(std::string(32, static_cast<char>('a' + i)));
    }
    a.push_back(a[0]); // reallocates while reading from the old block
    EXPECT_EQ(a[8], std::string(32, 'a'));
}
