#pragma once

#include "game/combat/SkillVfxInterfaces.h"

namespace vendrel::quoravel::combat {

// Emits exactly what the phase's profile settings enable, at the request position plus the anchor
// offset. Flight lights are left to the arrows that carry them. Holds no state.
class ProfileDrivenSkillVfx final : public ISkillVfxProvider {
public:
    void emitPhase(const SkillPhaseVfxRequest& request, ISkillVfxEmitter& emitter) override;
};

} // namespace vendrel::quoravel::combat
