/*
 * Tests how the profile store resolves a skill's visual-effect profile, and how the profile-driven
 * emitter turns one phase's settings into emitter calls. skillVfxFor returns the stored entry by
 * reference when the skill id has one. Otherwise it returns a single shared untagged-arrow
 * profile, and that is the same object across store instances. emitPhase reads the phase's
 * particle and light flags and calls an emitter. Here the emitter is a recording one, whose log
 * strings let each case compare both the calls and their positions in order.
 */
#include "game/combat/ProfileDrivenSkillVfx.h"
#include "game/profiles/ArrowSkillVfx.h"
#include "game/profiles/ProfileStore.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vendrel::quoravel;
using combat::SkillId;
using combat::SkillVfxPhase;
using vendrel::core::Vec3;

// Indexes the profile's phase array by the enum's underlying value, so the enum order must match
// the array layout.
const combat::SkillPhaseVfx& phaseOf(const combat::SkillVfxProfile& profile, SkillVfxPhase phase)
{
    return profile.phases[static_cast<size_t>(phase)];
}

TEST(SkillVfxForTest, SkillsWithoutAnEntryShareTheUntaggedArrowProfile)
{
    profiles::ProfileStore store;
    // A stored entry for id 7 must not change what any other id resolves to, including id 0.
    store.skillVfx[7].windupDurationSeconds = 0.3f;

    const combat::SkillVfxProfile& noSkill = store.skillVfxFor(SkillId{0});
    EXPECT_EQ(&noSkill, &store.skillVfxFor(SkillId{0}));
    EXPECT_EQ(&noSkill, &store.skillVfxFor(SkillId{0x5E08356B}));
    // A temporary store with no entry for 7 gives the same address as the fallback from store, so
    // the fallback does not live inside any one store.
    EXPECT_EQ(&noSkill, &profiles::ProfileStore{}.skillVfxFor(SkillId{7})); // one instance for every store

    // Only flight and impact differ from the record defaults: flight carries the glow light and
    // glow particles, and impact carries the fire burst without a light.
    EXPECT_FLOAT_EQ(noSkill.windupDurationSeconds, 1.2f);
    const combat::SkillPhaseVfx& flight = phaseOf(noSkill, SkillVfxPhase::Flight);
    EXPECT_TRUE(flight.light.enabled);
    EXPECT_EQ(flight.light.color, combat::skill_vfx_preset_values::kUntaggedArrowGlowColor);
    // The preset constant is pinned as well, so the comparison above can't pass by both sides
    // changing together.
    EXPECT_EQ(combat::skill_vfx_preset_values::kUntaggedArrowGlowColor, (Vec3{0.2f, 0.8f, 1.0f}));
    EXPECT_FLOAT_EQ(flight.light.intensity, 5.0f);
    EXPECT_FLOAT_EQ(flight.light.range, 10.0f);
    EXPECT_TRUE(flight.particles.enabled);
    EXPECT_EQ(flight.particles.pool, combat::SkillParticlePool::Glow);
    EXPECT_FLOAT_EQ(flight.particles.spreadSpeedSpan, 0.15f);
    EXPECT_FLOAT_EQ(flight.particles.lifetimeMin, 0.12f);

    const combat::SkillPhaseVfx& impact = phaseOf(noSkill, SkillVfxPhase::Impact);
    EXPECT_TRUE(impact.particles.enabled);
    EXPECT_EQ(impact.particles.pool, combat::SkillParticlePool::Fire);
    EXPECT_EQ(impact.particles.particlesPerEmission, 50);
    EXPECT_FLOAT_EQ(impact.particles.riseSpeedMin, 3.0f);
    EXPECT_FLOAT_EQ(impact.particles.startScale, 0.9f);
    EXPECT_FALSE(impact.light.enabled);

    // Wind-up and release stay at the record defaults.
    EXPECT_EQ(phaseOf(noSkill, SkillVfxPhase::Windup), combat::SkillPhaseVfx{});
    EXPECT_EQ(phaseOf(noSkill, SkillVfxPhase::Release), combat::SkillPhaseVfx{});
}

TEST(SkillVfxForTest, StoredProfileWins)
{
    profiles::ProfileStore store;
    store.skillVfx[7].windupDurationSeconds = 0.3f;
    const combat::SkillVfxProfile& stored = store.skillVfxFor(SkillId{7});
    // The stored entry comes back by reference into the map, at the same address as at(7).
    EXPECT_EQ(&stored, &store.skillVfx.at(7));
    EXPECT_FLOAT_EQ(stored.windupDurationSeconds, 0.3f);
}

// Records each emitter call as "<operation>@x,y,z".
class RecordingEmitter final : public combat::ISkillVfxEmitter {
public:
    // Calls are kept in the order made, so comparing the whole vector checks both which calls
    // happen and their order.
    std::vector<std::string> calls;

    void emitParticles(const combat::SkillParticleEmission&, const Vec3& p) override { record("particles", p); }
    void emitBurstLight(const combat::SkillPhaseLight&, const Vec3& p) override { record("burst", p); }
    void sustainCasterLight(const combat::SkillPhaseLight&, const Vec3& p) override { record("sustain", p); }

private:
    void record(const char* what, const Vec3& p)
    {
        // Coordinates are truncated to int, so expected strings hold whole numbers; 11,2,3 is the
        // base 1,2,4 plus the anchor offset 10,0,-1.
        calls.push_back(std::string(what) + "@" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + "," +
                        std::to_string(int(p.z)));
    }
};

struct EmitCase {
    SkillVfxPhase phase;
    bool particles;
    bool light;
    std::vector<std::string> expected;
};

TEST(ProfileDrivenSkillVfxTest, EmitsWhatThePhaseEnablesAtTheAnchoredPoint)
{
    // Wind-up sustains its light at the caster, while release and impact burst it, and flight
    // never emits light. Particles go out whenever they are enabled, and always before any light
    // call.
    const std::vector<EmitCase> cases = {
        {SkillVfxPhase::Windup, true, true, {"particles@11,2,3", "sustain@11,2,3"}},
        {SkillVfxPhase::Release, true, true, {"particles@11,2,3", "burst@11,2,3"}},
        {SkillVfxPhase::Impact, false, true, {"burst@11,2,3"}},
        {SkillVfxPhase::Flight, true, true, {"particles@11,2,3"}},
        {SkillVfxPhase::Flight, false, true, {}},
        {SkillVfxPhase::Impact, false, false, {}},
        {SkillVfxPhase::Windup, true, false, {"particles@11,2,3"}},
    };
    for (const EmitCase& c : cases) {
        combat::SkillPhaseVfx settings;
        settings.particles.enabled = c.particles;
        settings.light.enabled = c.light;
        settings.anchorOffset = {10.0f, 0.0f, -1.0f};
        RecordingEmitter emitter;
        // The request carries the phase, a pointer to the settings and the base position that the
        // anchor offset is added to.
        combat::ProfileDrivenSkillVfx{}.emitPhase({c.phase, &settings, {1.0f, 2.0f, 4.0f}}, emitter);
        EXPECT_EQ(emitter.calls, c.expected) << "phase " << int(c.phase) << " particles " << c.particles << " light "
                                             << c.light;
    }
}

TEST(ProfileDrivenSkillVfxTest, RequestWithoutSettingsEmitsNothing)
{
    vendrel::test::LogCapture log;
    RecordingEmitter emitter;
    // A null settings pointer is ignored quietly, with no emitter call and no log line.
    combat::ProfileDrivenSkillVfx{}.emitPhase({SkillVfxPhase::Impact, nullptr, {}}, emitter);
    EXPECT_TRUE(emitter.calls.empty());
    EXPECT_EQ(log.all(), "");
}

} // namespace
