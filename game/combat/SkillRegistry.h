#pragma once

#include "game/combat/SkillBehavior.h"
#include "game/combat/SkillDefinition.h"
#include "game/combat/SkillVfxInterfaces.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vendrel::quoravel::combat {

// Every castable skill by id: its definition, the behaviour that carries out its cast and the provider
// of its visual effects. Filled once at world entry. Pointers handed out stay valid until the entry is
// removed or the registry destroyed. Lookups of unknown ids return null; callers then do nothing.
class SkillRegistry {
public:
    struct RegisteredSkill {
        SkillDefinition definition;
        std::unique_ptr<ISkillBehavior> behavior; // may be null
        std::unique_ptr<ISkillVfxProvider> vfx;   // may be null
        // Members destroy in reverse: effect provider, behaviour, definition.
    };

    // Stores a copy of the definition and takes both objects. False (nothing logged, registry unchanged,
    // both objects destroyed) when the id is 0 or already registered.
    bool registerSkill(const SkillDefinition& definition, std::unique_ptr<ISkillBehavior> behavior,
                       std::unique_ptr<ISkillVfxProvider> vfx);
    // As above with a new ProfileDrivenSkillVfx as the effect provider.
    bool registerSkill(const SkillDefinition& definition, std::unique_ptr<ISkillBehavior> behavior);

    const SkillDefinition* find(SkillId id) const;
    ISkillBehavior* behaviorFor(SkillId id);
    ISkillVfxProvider* vfxFor(SkillId id);

    // Every definition, ascending by key (byte-wise; a prefix sorts first).
    std::vector<const SkillDefinition*> definitionsSortedByKey() const;
    std::size_t registeredSkillCount() const;

    void clearAllForTesting();

private:
    std::unordered_map<uint32_t, RegisteredSkill> skills;
};

} // namespace vendrel::quoravel::combat
