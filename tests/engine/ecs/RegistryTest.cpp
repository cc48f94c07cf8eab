/*
 * Exercises the ECS registry and its views using three small component types that the fixture
 * registers. Entity handles pack an index and a generation. The tests trace creation, destruction,
 * index reuse, refusal of stale handles with an exact log line, and generation wrap. Each store
 * keeps dense entities and components arrays plus a paged sparse lookup, and removals are checked
 * to keep these consistent. Views are compared with per-entity lookups, covering visiting order
 * and skipping entities that lack a type.
 */
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/ecs/View.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vendrel::ecs;
using vendrel::test::LogCapture;

namespace {

struct Position {
    // The non-zero defaults on Velocity and Tag let a test tell a component read as the default
    // from one that was stored.
    float x = 0;
};
struct Velocity {
    float v = 7;
};
struct Tag {
    int id = -1;
};

struct RegistryFixture : ::testing::Test {
    Registry registry;
    RegistryFixture()
    {
        // Every test starts with these three types registered, and the Unregistered test depends
        // on its own type not being among them.
        registry.registerComponent<Position>();
        registry.registerComponent<Velocity>();
        registry.registerComponent<Tag>();
    }
};

std::string staleLine(const char* op, uint32_t index, uint32_t requested, uint32_t current)
{
    // Builds the exact stale-handle error text. For example, staleLine("destroyEntity", 2, 0, 1)
    // gives "destroyEntity: stale handle index=2 requestedGeneration=0 currentGeneration=1".
    return std::string(op) + ": stale handle index=" + std::to_string(index) +
           " requestedGeneration=" + std::to_string(requested) + " currentGeneration=" + std::to_string(current);
}

} // namespace

TEST_F(RegistryFixture, HandlesGenerationsAndStaleHandles)
{
    const Entity a = registry.createEntity();
    const Entity b = registry.createEntity();
    const Entity c = registry.createEntity();
    // Indices start at 1, so handle 0 is never live.
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(c, 3u);
    EXPECT_EQ(registry.aliveCount, 3u);

    registry.destroyEntity(b);
    const Entity reused = registry.createEntity();
    // Index 2 comes back with generation 1, stored from bit 18 upward: (1<<18)|2 = 262146.
    EXPECT_EQ(reused, (1u << 18) | 2u);
    EXPECT_FALSE(registry.isAlive(b));
    EXPECT_TRUE(registry.isAlive(reused));

    struct StaleCase {
        Entity handle;
        uint32_t index, requested, current;
    };
    // b asks for generation 0 where index 2 is now at 1. Handle 0 names index 0, which is never
    // issued. 500000 masked to the low 18 bits is index 237856, beyond any created entity.
    const StaleCase stale[] = {
        {b, 2, 0, 1},
        {0, 0, 0, 0},
        {500000u & 0x3FFFF, 500000u & 0x3FFFF, 0, 0}, // never handed out
    };
    for (const StaleCase& s : stale) {
        LogCapture log;
        const uint32_t alive = registry.aliveCount;
        registry.destroyEntity(s.handle);
        EXPECT_TRUE(log.hasError(staleLine("destroyEntity", s.index, s.requested, s.current))) << log.err();
        // A refused destroy leaves the alive count untouched.
        EXPECT_EQ(registry.aliveCount, alive);
    }
    EXPECT_TRUE(registry.isAlive(reused));
}

TEST_F(RegistryFixture, FreedIndicesAreReusedLastInFirstOut)
{
    std::vector<Entity> e;
    for (int i = 0; i < 4; ++i) {
        e.push_back(registry.createEntity());
    }
    registry.destroyEntity(e[1]);
    registry.destroyEntity(e[3]);
    // Index 3 was freed last, so it comes back first.
    EXPECT_EQ(entityIndex(registry.createEntity()), entityIndex(e[3]));
    EXPECT_EQ(entityIndex(registry.createEntity()), entityIndex(e[1]));
}

TEST_F(RegistryFixture, GenerationWrapsAfter16384Reuses)
{
    Entity e = registry.createEntity();
    // Each destroy bumps index 1's generation. After 16384 rounds the generation is back to 0, so
    // the handle equals the first one.
    for (int i = 0; i < 16384; ++i) {
        registry.destroyEntity(e);
        e = registry.createEntity();
        ASSERT_TRUE(registry.isAlive(e));
    }
    EXPECT_EQ(e, 1u); // generation field repeats; the index is still accepted
    LogCapture log;
    registry.destroyEntity(e);
    // The empty error log shows the wrapped handle is still accepted as live.
    EXPECT_EQ(log.err(), "");
}

TEST_F(RegistryFixture, AddComponentRefusesStaleHandleInsteadOfOverwritingTheLiveEntity)
{
    const Entity old = registry.createEntity();
    registry.destroyEntity(old);
    const Entity live = registry.createEntity(); // same index, next generation
    registry.addComponent(live, Position{1});

    LogCapture log;
    // The old handle shares index 1 with live. Only the generation check stops this call from
    // overwriting live's Position.
    registry.addComponent(old, Position{99});
    EXPECT_TRUE(log.hasError(staleLine("addComponent", 1, 0, 1)));
    EXPECT_EQ(registry.getComponent<Position>(live).x, 1);
    EXPECT_FALSE(registry.hasComponent<Position>(old));
}

TEST_F(RegistryFixture, UnregisteredTypeIsRefusedAndReadsAsDefault)
{
    struct Unregistered {
        int v = 5;
    };
    const Entity e = registry.createEntity();
    LogCapture log;
    registry.addComponent(e, Unregistered{1});
    // The add logs an error and stores nothing. getComponent then returns the type's default (5,
    // not 1), and a view including the type visits nothing.
    EXPECT_TRUE(log.hasError("addComponent: component type id"));
    EXPECT_FALSE(registry.hasComponent<Unregistered>(e));
    EXPECT_EQ(registry.getComponent<Unregistered>(e).v, 5);
    int visits = 0;
    View<Position, Unregistered>(registry).each([&](Entity, Position&, Unregistered&) { ++visits; });
    EXPECT_EQ(visits, 0);
}

TEST_F(RegistryFixture, AddTwiceReplacesAndMissReturnsSharedDefault)
{
    const Entity e = registry.createEntity();
    registry.addComponent(e, Tag{1});
    registry.addComponent(e, Tag{2});
    // A second add on the same entity replaces its value in place, leaving one element.
    EXPECT_EQ(registry.storeOf<Tag>()->components.size(), 1u);
    EXPECT_EQ(registry.getComponent<Tag>(e).id, 2);

    const Entity other = registry.createEntity();
    Tag& miss1 = registry.getComponent<Tag>(other);
    Tag& miss2 = registry.getComponent<Tag>(registry.createEntity());
    // Every miss returns a reference to one shared default object rather than a fresh one.
    EXPECT_EQ(&miss1, &miss2);
    EXPECT_EQ(miss1.id, -1);
}

TEST_F(RegistryFixture, RemovalSwapsLastIntoHoleAndKeepsStoreConsistent)
{
    const Entity a = registry.createEntity();
    const Entity b = registry.createEntity();
    const Entity c = registry.createEntity();
    for (Entity e : {a, b, c}) {
        registry.addComponent(e, Tag{static_cast<int>(e)});
    }
    ComponentArray<Tag>& store = *registry.storeOf<Tag>();

    // Removing b moves c, the last element, into b's dense slot and updates c's sparse slot, so
    // looking up c still finds its own id.
    registry.destroyEntity(b); // middle
    EXPECT_EQ(store.entities, (std::vector<Entity>{a, c}));
    EXPECT_EQ(registry.getComponent<Tag>(c).id, static_cast<int>(c));

    registry.destroyEntity(c); // last
    EXPECT_EQ(store.entities, (std::vector<Entity>{a}));
    EXPECT_FALSE(registry.hasComponent<Tag>(c));

    registry.destroyEntity(a); // only
    EXPECT_TRUE(store.entities.empty());
    EXPECT_TRUE(store.components.empty());
    EXPECT_FALSE(registry.hasComponent<Tag>(a));

    // Every dense element's slot points back at it.
    const Entity d = registry.createEntity();
    registry.addComponent(d, Tag{4});
    // With the store emptied, d takes dense index 0 and its sparse slot points at it.
    EXPECT_EQ(store.sparseSlot(d), 0u);
}

// Entities holding different sets of types: destroying some leaves exactly the survivors' components in
// every store, and a reused index starts with none.
TEST_F(RegistryFixture, DestroyRemovesEachComponentTheEntityHasAndNoOther)
{
    std::vector<Entity> entities;
    for (int i = 0; i < 12; ++i) {
        const Entity e = registry.createEntity();
        if (i % 2 == 0) registry.addComponent(e, Position{static_cast<float>(i)});
        if (i % 3 == 0) registry.addComponent(e, Velocity{static_cast<float>(i)});
        if (i % 4 != 3) registry.addComponent(e, Tag{i});
        entities.push_back(e);
    }
    // The survivors are 1, 2, 4, 7, 8, 9 and 10, and the store sizes below follow from the add
    // rules.
    for (int i : {0, 3, 5, 6, 11}) {
        registry.destroyEntity(entities[i]);
    }
    for (int i = 0; i < 12; ++i) {
        const Entity e = entities[i];
        const bool alive = i != 0 && i != 3 && i != 5 && i != 6 && i != 11;
        EXPECT_EQ(registry.hasComponent<Position>(e), alive && i % 2 == 0) << i;
        EXPECT_EQ(registry.hasComponent<Velocity>(e), alive && i % 3 == 0) << i;
        EXPECT_EQ(registry.hasComponent<Tag>(e), alive && i % 4 != 3) << i;
        if (alive && i % 4 != 3) {
            EXPECT_EQ(registry.getComponent<Tag>(e).id, i);
        }
    }
    EXPECT_EQ(registry.storeOf<Position>()->entities.size(), 4u);  // 2 4 8 10
    EXPECT_EQ(registry.storeOf<Velocity>()->entities.size(), 1u);  // 9
    EXPECT_EQ(registry.storeOf<Tag>()->entities.size(), 6u);       // 1 2 4 8 9 10

    // 11 was destroyed last, so its index is reused first.
    const Entity reused = registry.createEntity(); // index of entities[11]
    EXPECT_EQ(entityIndex(reused), entityIndex(entities[11]));
    EXPECT_FALSE(registry.hasComponent<Position>(reused));
    EXPECT_FALSE(registry.hasComponent<Tag>(reused));
    registry.addComponent(reused, Velocity{1});
    registry.destroyEntity(reused);
    // Destroying reused takes its Velocity with it, leaving only 9's.
    EXPECT_EQ(registry.storeOf<Velocity>()->entities.size(), 1u);
}

TEST_F(RegistryFixture, SparsePagesAreAllocatedOnlyWhereUsed)
{
    Entity e = 0;
    for (int i = 0; i < 1024; ++i) {
        e = registry.createEntity();
    }
    // Index 1024 belongs to the 1024th entity because indices start at 1.
    ASSERT_EQ(entityIndex(e), 1024u);
    registry.addComponent(e, Position{3});
    const ComponentArray<Position>& store = *registry.storeOf<Position>();
    // Only the page holding index 1024 is allocated. Page 0 stays null because no lower index has
    // a Position.
    ASSERT_EQ(store.sparsePages.size(), 2u);
    EXPECT_EQ(store.sparsePages[0], nullptr);
    EXPECT_NE(store.sparsePages[1], nullptr);

    const Entity far = makeEntity(0, 200000);
    EXPECT_FALSE(registry.hasComponent<Position>(far));
    EXPECT_EQ(registry.getComponent<Position>(far).x, 0);
    // Lookups on an entity far beyond the allocated pages allocate nothing and read as the
    // default.
    EXPECT_EQ(store.sparsePages.size(), 2u);
}

TEST_F(RegistryFixture, ViewVisitsHoldersOfAllTypesInFirstTypesDenseOrder)
{
    const Entity a = registry.createEntity();
    const Entity b = registry.createEntity();
    const Entity c = registry.createEntity();
    const Entity onlyVelocity = registry.createEntity();
    registry.addComponent(c, Position{3});
    registry.addComponent(a, Position{1});
    registry.addComponent(b, Position{2});
    registry.addComponent(b, Velocity{20});
    registry.addComponent(c, Velocity{30});
    registry.addComponent(onlyVelocity, Velocity{40});

    std::vector<Entity> visited;
    View<Position, Velocity>(registry).each([&](Entity e, Position& p, Velocity& v) {
        visited.push_back(e);
        p.x += v.v; // walks may change values
    });
    // Position's dense order is c, a, b. a has no Velocity and onlyVelocity has no Position, so c
    // then b are visited, and c's x becomes 3+30 = 33.
    EXPECT_EQ(visited, (std::vector<Entity>{c, b}));
    EXPECT_EQ(registry.getComponent<Position>(c).x, 33);
    EXPECT_EQ(registry.getComponent<Position>(a).x, 1);
}

TEST_F(RegistryFixture, DestroyingEntityReleasesItsMeshRendererBuffers)
{
    // Counts live instances so the test can see whether the registry released the last shared_ptr.
    struct CountedBuffer : vendrel::rhi::Buffer {
        int* alive;
        explicit CountedBuffer(int* a) : alive(a) { ++*alive; }
        ~CountedBuffer() override { --*alive; }
    };
    registry.registerComponent<MeshRenderer>();
    int alive = 0;
    const Entity e = registry.createEntity();
    MeshRenderer renderer;
    renderer.vertexBuffer = std::make_shared<CountedBuffer>(&alive);
    // The renderer is moved in, so the registry's copy holds the only reference to the buffer.
    registry.addComponent(e, std::move(renderer));
    EXPECT_EQ(alive, 1);
    registry.destroyEntity(e);
    EXPECT_EQ(alive, 0);
}

TEST_F(RegistryFixture, ViewAgreesWithLookupsOnLargeMixedStores)
{
    // Big enough for several walk chunks; removals make some chunks line up and others not.
    std::vector<Entity> all;
    for (int i = 0; i < 1500; ++i) {
        const Entity e = registry.createEntity();
        registry.addComponent(e, Position{static_cast<float>(i)});
        // Every entity below 600 gets a Velocity; from 600 on, those with i % 7 == 3 go without.
        if (i % 7 != 3 || i < 600) {
            registry.addComponent(e, Velocity{1});
        }
        all.push_back(e);
    }
    // Destroying every 11th entity from 900 (900, 911, ...) removes it from both stores, and each
    // swap-and-pop reorders the dense arrays.
    for (size_t i = 900; i < all.size(); i += 11) {
        registry.destroyEntity(all[i]);
    }
    size_t expected = 0;
    for (Entity e : all) {
        expected += registry.hasComponent<Position>(e) && registry.hasComponent<Velocity>(e);
    }
    size_t visited = 0;
    View<Position, Velocity>(registry).each([&](Entity e, Position& p, Velocity&) {
        EXPECT_TRUE(registry.hasComponent<Velocity>(e));
        // The view must hand out the very Position object that a lookup finds.
        EXPECT_EQ(&p, &registry.getComponent<Position>(e));
        ++visited;
    });
    EXPECT_EQ(visited, expected);
}
