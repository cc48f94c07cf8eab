// The effect director looks up each flying arrow's provider and profile every frame. Compared with a
// linear scan over the same fifteen skills, the naive table a registry this small might use.
#include "game/combat/ProfileDrivenSkillVfx.h"
#include "game/combat/SkillRegistry.h"
#include "game/profiles/ProfileStore.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vendrel::quoravel;

// Builds the fifteen keys the benchmarks share: four core action keys followed by eleven numbered
// skill keys, so arrowSkills picks each arrow's skill by its index modulo fifteen.
std::vector<std::string> skillKeys()
{
    std::vector<std::string> keys = {"core_actions.normal_shoot", "core_actions.jump", "core_actions.cluster_shoot",
                                     "core_actions.normal_attack"};
    // The inclusive bound gives eleven keys, wuxia_skill_1 to wuxia_skill_11, bringing the list to
    // fifteen.
    for (int i = 1; i <= 11; ++i) {
        keys.push_back("wuxia_skill_" + std::to_string(i));
    }
    return keys;
}

// 64 arrows in flight, each tagged with one of the skills, plus an untagged one every eighth arrow.
std::vector<combat::SkillId> arrowSkills(const std::vector<std::string>& keys)
{
    std::vector<combat::SkillId> arrows;
    for (size_t i = 0; i < 64; ++i) {
        // Arrows 7, 15, …, 63 get SkillId{0}, which makes eight untagged arrows. Every other arrow
        // takes keys[i % 15]; for example arrow 16 takes keys[1], the jump key, and arrow 20 takes
        // keys[5], wuxia_skill_2.
        arrows.push_back(i % 8 == 7 ? combat::SkillId{0} : combat::skillIdFromKey(keys[i % keys.size()]));
    }
    return arrows;
}

// Registers every key with a null provider and a default-constructed definition. It then copies
// that definition's defaultVfx into the store under the id cast to uint32_t, so each tagged arrow
// has an entry in both tables.
void BM_RegistryAndStoreLookup(benchmark::State& state)
{
    const std::vector<std::string> keys = skillKeys();
    combat::SkillRegistry registry;
    profiles::ProfileStore store;
    for (const std::string& key : keys) {
        combat::SkillDefinition definition;
        definition.id = combat::skillIdFromKey(key);
        definition.key = key;
        registry.registerSkill(definition, nullptr);
        store.skillVfx[static_cast<uint32_t>(definition.id)] = definition.defaultVfx;
    }
    const std::vector<combat::SkillId> arrows = arrowSkills(keys);
    for (auto _ : state) {
        for (const combat::SkillId id : arrows) {
            // Both results go through DoNotOptimize, so neither lookup can be dropped as unused.
            // The profile is passed by address because skillVfxFor hands back a reference.
            benchmark::DoNotOptimize(registry.vfxFor(id));
            benchmark::DoNotOptimize(&store.skillVfxFor(id));
        }
    }
    // Counts one item per arrow per iteration, 64 in all, so this benchmark and the linear scan
    // report comparable per-lookup rates.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(arrows.size()));
}
BENCHMARK(BM_RegistryAndStoreLookup);

void BM_BaselineLinearScan(benchmark::State& state)
{
    const std::vector<std::string> keys = skillKeys();
    combat::ProfileDrivenSkillVfx provider;
    combat::SkillVfxProfile fallback;
    struct Entry {
        combat::SkillId id;
        combat::ISkillVfxProvider* vfx;
        combat::SkillVfxProfile profile;
    };
    std::vector<Entry> table;
    for (const std::string& key : keys) {
        // Every entry points at the one local provider and carries an empty profile; only the ids
        // differ, in the same order as the keys.
        table.push_back({combat::skillIdFromKey(key), &provider, {}});
    }
    const std::vector<combat::SkillId> arrows = arrowSkills(keys);
    for (auto _ : state) {
        for (const combat::SkillId id : arrows) {
            // These are the answers for an id that is not in the table. An untagged arrow, for
            // example, scans all fifteen entries and leaves the null provider and the fallback
            // profile in place.
            combat::ISkillVfxProvider* vfx = nullptr;
            const combat::SkillVfxProfile* profile = &fallback;
            // The scan stops at the first matching id, so a tagged arrow costs between one and
            // fifteen comparisons depending on where its key sits in the list.
            for (const Entry& entry : table) {
                if (entry.id == id) {
                    vfx = entry.vfx;
                    profile = &entry.profile;
                    break;
                }
            }
            benchmark::DoNotOptimize(vfx);
            benchmark::DoNotOptimize(profile);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(arrows.size()));
}
BENCHMARK(BM_BaselineLinearScan);

} // namespace
