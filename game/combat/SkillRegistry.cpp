/*
 * Holds every skill by its numeric id in one map, with the definition copied in and the behaviour
 * and effect provider owned alongside it. Lookups return pointers into the map entry, or null for
 * an unknown id, and one method lists the definitions sorted by key.
 */
#include "game/combat/SkillRegistry.h"

#include "game/combat/ProfileDrivenSkillVfx.h"

#include <algorithm>
#include <string>

namespace vendrel::quoravel::combat {

bool SkillRegistry::registerSkill(const SkillDefinition& definition, std::unique_ptr<ISkillBehavior> behavior,
                                  std::unique_ptr<ISkillVfxProvider> vfx)
{
    const uint32_t id = static_cast<uint32_t>(definition.id);
    // Refused without a line: the game registers its skills once and ignores the result.
    if (id == 0 || skills.contains(id)) {
        // Both owned objects are destroyed when the parameters go out of scope on this return.
        return false;
    }
    skills.emplace(id, RegisteredSkill{definition, std::move(behavior), std::move(vfx)});
    return true;
}

bool SkillRegistry::registerSkill(const SkillDefinition& definition, std::unique_ptr<ISkillBehavior> behavior)
{
    return registerSkill(definition, std::move(behavior), std::make_unique<ProfileDrivenSkillVfx>());
}

const SkillDefinition* SkillRegistry::find(SkillId id) const
{
    const auto entry = skills.find(static_cast<uint32_t>(id));
    return entry != skills.end() ? &entry->second.definition : nullptr;
}

ISkillBehavior* SkillRegistry::behaviorFor(SkillId id)
{
    const auto entry = skills.find(static_cast<uint32_t>(id));
    return entry != skills.end() ? entry->second.behavior.get() : nullptr;
}

ISkillVfxProvider* SkillRegistry::vfxFor(SkillId id)
{
    const auto entry = skills.find(static_cast<uint32_t>(id));
    return entry != skills.end() ? entry->second.vfx.get() : nullptr;
}

std::vector<const SkillDefinition*> SkillRegistry::definitionsSortedByKey() const
{
    std::vector<const SkillDefinition*> sorted;
    sorted.reserve(skills.size());
    // Pointers to map values stay valid across later insertions, since unordered_map does not move
    // its elements on rehash.
    for (const auto& [id, skill] : skills) {
        sorted.push_back(&skill.definition);
    }
    // Sorted here because the map's iteration order is unspecified; equal keys end up in no set
    // order.
    std::sort(sorted.begin(), sorted.end(),
              [](const SkillDefinition* a, const SkillDefinition* b) { return a->key < b->key; });
    return sorted;
}

std::size_t SkillRegistry::registeredSkillCount() const
{
    return skills.size();
}

void SkillRegistry::clearAllForTesting()
{
    skills.clear();
}

} // namespace vendrel::quoravel::combat
