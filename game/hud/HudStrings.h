#pragma once

// Localised texts as std::string for the widgets that take one. Game thread only.

#include "game/i18n/I18n.h"

#include <string>

namespace vendrel::systems::hud {

// The key's text in the current language; "" for a key outside the tables. Each text is copied once per
// language and kept for the run, so a text drawn every frame allocates nothing once warm.
const std::string& hudText(quoravel::i18n::StringKey key);

} // namespace vendrel::systems::hud
