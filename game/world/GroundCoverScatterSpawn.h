#pragma once

// The ground-cover scatter of one town spawn: the planned 8 m tiles as instanced batches per tile model
// and 32 m cell, clear of the town's roads, ponds and other flat pieces.

#include "game/render/GameContext.h"
#include "game/world/GroundCoverScatter.h"
#include "game/world/TownTheme.h"

#include <vector>

namespace vendrel::quoravel {

struct GameplayState;

namespace groundcover {

// The footprints, as world quads, of the flat pieces of every town content the theme spawns (its
// spawner flags, in content order), walked in each placement table's order.
std::vector<GroundScatterBlockedQuad> groundScatterBlockedQuads(const TownTheme& theme);

// Nothing for a theme without a ground-cover recipe (no log line). Otherwise plans the tiles of the square
// ±250 m around the blocked quads, and turns each group into batch entities of 32 m cells (at the town ground
// height, drawn up to the surface's draw distance, casting no shadow), listed in state.townEntities so that
// town teardown destroys them. A group whose tile model cannot be had is not drawn (the model loader reports
// it). Logs "spawnTownGroundCoverScatter: town=<slug> tiles=<planned tiles>" at INFO.
void spawnTownGroundCoverScatter(GameContext& context, GameplayState& state, const TownTheme& theme);

} // namespace groundcover

} // namespace vendrel::quoravel
