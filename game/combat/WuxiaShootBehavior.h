#pragma once

#include "game/combat/ArrowVolley.h"
#include "game/combat/SkillBehavior.h"

namespace vendrel::quoravel::combat {

// The arrow skills of the wuxia table. A cast is, in order of precedence: a timed drop of
// `params.count` single arrows over `streamSeconds` (when that is above 0), a ring of arrows around
// the caster (`fullRing`), or one volley at the aim point.
class WuxiaShootBehavior final : public ISkillBehavior {
public:
    WuxiaShootBehavior(const ArrowVolleyParams& params, bool fullRing, float streamSeconds);
    void onCast(const SkillCastContext& context) override;

    const ArrowVolleyParams& volley() const { return params; }
    bool isFullRing() const { return fullRing; }
    float streamDurationSeconds() const { return streamSeconds; }

private:
    ArrowVolleyParams params;
    bool fullRing = false;
    float streamSeconds = 0.0f;
};

} // namespace vendrel::quoravel::combat
