/*
 * Tests how the attachment system places a character's bow, arrow and two wings from its skinned
 * joints each frame. Characters have identity joint matrices and a BowAttachment pointing at four
 * gear entities. Each gear entity draws one instance at a translation of 9, so a placed piece
 * differs from that start and a hidden one holds kHiddenInstanceMatrix. The local player aims
 * through the state's castPending, other characters through the component's aiming flag. Only the
 * local player gets the grip light and the wings.
 */
#include "game/player/AttachmentSystem.h"

#include "engine/ecs/Components.h"
#include "engine/systems/ParticleSystem.h"
#include "game/state/GameplayComponents.h"
#include "game/state/GameplayState.h"
#include "game/state/RegisterGameplayComponents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace vendrel::systems {
namespace {

// Compares the raw matrix entries bit for bit, so only the exact hidden matrix counts as hidden.
bool hidden(const core::Mat4& m) { return std::memcmp(m.m, kHiddenInstanceMatrix.m, sizeof m.m) == 0; }

// A character whose joint globals are all identity, with bow, arrow and two wings that draw.
struct HeldGearTest : ::testing::Test {
    HeldGearTest()
    {
        quoravel::registerGameplayComponents(registry);
        state = std::make_unique<quoravel::GameplayState>();
    }

    // joints sets how many joint matrices the skin has; local makes this entity the state's
    // player.
    uint32_t character(size_t joints, bool local)
    {
        const uint32_t e = registry.createEntity();
        registry.addComponent(e, ecs::Transform{});
        ecs::SkinnedMesh skinned;
        skinned.jointMatrices.assign(joints, core::Mat4{});
        registry.addComponent(e, std::move(skinned));
        quoravel::BowAttachment gear{gearEntity(), gearEntity(), gearEntity(), gearEntity(), 0};
        registry.addComponent(e, gear);
        if (local) {
            state->playerEntity = e;
        }
        return e;
    }

    uint32_t gearEntity()
    {
        const uint32_t e = registry.createEntity();
        ecs::MeshRenderer renderer;
        // The translation of 9 marks an instance the system has not yet written.
        renderer.instanceTransforms = {core::Mat4::translate({9.0f, 9.0f, 9.0f})};
        registry.addComponent(e, std::move(renderer));
        return e;
    }

    const std::vector<core::Mat4>& instances(uint32_t entity)
    {
        return registry.getComponent<ecs::MeshRenderer>(entity).instanceTransforms;
    }
    const quoravel::BowAttachment& gearOf(uint32_t e) { return registry.getComponent<quoravel::BowAttachment>(e); }

    // Both particle systems are handed in, and the tests below only sum them.
    void frame() { attachment.update(registry, *state, {&glow.particles, &fire.particles}, 1.0f / 60.0f); }

    ecs::Registry registry;
    std::unique_ptr<quoravel::GameplayState> state;
    AttachmentSystem attachment;
    ParticleSystem glow;
    ParticleSystem fire;
};

TEST_F(HeldGearTest, JointCountDecidesBowAndArrow)
{
    struct Case {
        size_t joints;
        bool bowPlaced;
        bool arrowShown;
    };
    // 13 joints is too few for the bow and 14 is enough; the arrow needs 37, so between the two
    // the bow is placed and the arrow stays hidden.
    const Case cases[] = {{13, false, false}, {14, true, false}, {36, true, false}, {37, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.joints);
        // Each case makes a new character and sets it as the player, so castPending applies to it.
        const uint32_t e = character(c.joints, true);
        state->castPending = 1; // aiming
        frame();
        const core::Mat4& bow = instances(gearOf(e).bowEntity).at(0);
        // If m[12] still holds 9, the bow instance was left untouched.
        EXPECT_EQ(bow.m[12] == 9.0f, !c.bowPlaced); // left as it was when not placed
        ASSERT_EQ(instances(gearOf(e).arrowEntity).size(), 1u);
        EXPECT_EQ(!hidden(instances(gearOf(e).arrowEntity)[0]), c.arrowShown);
    }
}

TEST_F(HeldGearTest, ArrowOnlyWhileAimingAndItsGlowLightsOnlyForTheLocalPlayer)
{
    const uint32_t local = character(40, true);
    const uint32_t remote = character(40, false);
    // The remote character aims through its own component, without castPending.
    registry.getComponent<quoravel::BowAttachment>(remote).aiming = 1;
    frame();
    EXPECT_TRUE(hidden(instances(gearOf(local).arrowEntity)[0]));
    EXPECT_FALSE(hidden(instances(gearOf(remote).arrowEntity)[0]));
    EXPECT_EQ(attachment.bowGripLight.entity, 0u); // a remote character makes no lights
    const size_t remoteSparks = glow.particles.size() + fire.particles.size();
    // Sparks appear after this frame even though no light was made.
    EXPECT_GT(remoteSparks, 0u);

    state->castPending = 1;
    frame();
    // castPending sets the local component's aiming flag.
    EXPECT_EQ(gearOf(local).aiming, 1);
    EXPECT_FALSE(hidden(instances(gearOf(local).arrowEntity)[0]));
    EXPECT_NE(attachment.bowGripLight.entity, 0u);
    const uint32_t light = attachment.bowGripLight.entity;
    state->castPending = 0;
    frame();
    // When aiming stops, the light is removed and its entity destroyed.
    EXPECT_EQ(attachment.bowGripLight.entity, 0u);
    EXPECT_FALSE(registry.isAlive(light));
}

TEST_F(HeldGearTest, WingsShowOnlyOnTheLocalPlayerWithAngelWings)
{
    const uint32_t local = character(20, true);
    const uint32_t remote = character(20, false);
    frame();
    EXPECT_TRUE(hidden(instances(gearOf(local).rightWingEntity)[0]));
    // Equipping angel wings in extra slot 1 shows both wings, but only on the local player.
    state->equipmentSlotsExtra[1].iconName = "angel_wings";
    frame();
    EXPECT_FALSE(hidden(instances(gearOf(local).rightWingEntity)[0]));
    EXPECT_FALSE(hidden(instances(gearOf(local).leftWingEntity)[0]));
    EXPECT_TRUE(hidden(instances(gearOf(remote).rightWingEntity)[0]));
}

} // namespace
} // namespace vendrel::systems
