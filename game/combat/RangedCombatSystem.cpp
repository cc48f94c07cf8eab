#include "game/combat/RangedCombatSystem.h"

#include "engine/systems/EffectRandom.h"
#include "game/combat/ArrowSpawnHelper.h"
#include "game/state/GameplayState.h"

#include <cmath>

namespace vendrel::systems::combat {

namespace {

constexpr float kDropHeight = 15.0f;
constexpr float kAimDepth = 10.0f;
constexpr float kScatterWidth = 10.0f;

float scatter(float centre)
{
    return centre + (randomFraction() - 0.5f) * kScatterWidth;
}

} // namespace

void RangedCombatSystem::processSkyDrops(ecs::Registry& registry, float dt, quoravel::GameplayState& state,
                                         rhi::Device* device)
{
    if (!std::isfinite(dt) || dt < 0.0f) {
        dt = 0.0f;
    }
    std::vector<quoravel::combat::SkyDropStream>& streams = state.pendingSkyDrops;
    size_t index = 0;
    while (index < streams.size()) {
        quoravel::combat::SkyDropStream* stream = &streams[index];
        stream->remainingSeconds -= dt;
        stream->accumulatorSeconds += dt;
        bool removed = false;
        while (stream->accumulatorSeconds >= stream->intervalSeconds) {
            if (stream->arrowsLeft <= 0) {
                streams.erase(streams.begin() + static_cast<std::ptrdiff_t>(index));
                removed = true;
                break;
            }
            stream->accumulatorSeconds -= stream->intervalSeconds;
            stream->arrowsLeft -= 1;
            // z first, then x: the order the drops have always been scattered in.
            const float oz = scatter(stream->centre.z);
            const float ox = scatter(stream->centre.x);
            // The volley appends only to other lists, so the stream's storage stays put.
            const quoravel::combat::ArrowVolleyParams params = stream->params;
            quoravel::combat::spawnArrowVolley(registry, state, device, {ox, stream->centre.y + kDropHeight, oz},
                                               {ox, stream->centre.y - kAimDepth, oz}, 0, params);
        }
        if (removed) {
            // The next stream now sits at this index; it is advanced in its own turn.
            continue;
        }
        if (stream->remainingSeconds <= 0.0f || stream->arrowsLeft <= 0) {
            streams.erase(streams.begin() + static_cast<std::ptrdiff_t>(index));
            continue;
        }
        ++index;
    }
}

} // namespace vendrel::systems::combat
