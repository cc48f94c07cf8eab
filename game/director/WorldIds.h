#pragma once

// The town and animal numbering the director's sequence files name; the world and gameplay modules
// own the enumerations.
#include "game/state/ResourceKind.h"
#include "game/world/TownId.h"
