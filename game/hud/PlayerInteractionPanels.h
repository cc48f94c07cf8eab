#pragma once

// The panels through which the player duels and trades with another player. Each one only raises the
// latches of the game connection (which sends them with the next frame's network update) and moves the
// local side of the duel and trade states; the server's answers move the rest. At most one panel shows,
// the first that applies:
//   Trade          an open trade (state 2 to 4): both offers, "Ready" / "Trade" and "Cancel"
//   TradeRequest   another player asks to trade: "Accept" / "Decline"
//   DuelChallenge  another player challenges us (outside a running duel): "Accept" / "Decline"
//   TradeWaiting   our own trade request waits for its answer: "Cancel"
//   PlayerMenu     a clicked player (playerInteractionTarget): "Challenge to Duel" / "Trade Request";
//                  a panel above it in this list closes it (the click stays spent, no menu waits behind)
// An offer is a stack of one resource kind (1 to 11) and an amount up to the bag count of that kind.
// A trade that ends shows its outcome ("Trade completed" / "Trade cancelled") as the collection notice.
// Game thread only.

#include "engine/platform/InputState.h"
#include "engine/platform/Window.h"
#include "engine/systems/UITextSystem.h"
#include "engine/systems/hud/HudWidgetTypes.h"
#include "engine/systems/hud/ModalBackdrop.h"
#include "game/state/GameplayState.h"

#include <cstdint>

namespace vendrel::systems::hud {

class IconSpriteSet;

enum class PlayerInteractionPanel : uint8_t {
    None,
    Trade,
    TradeRequest,
    DuelChallenge,
    TradeWaiting,
    PlayerMenu,
};

// Which panel the state calls for. A clicked player who is no longer in the world calls for none.
PlayerInteractionPanel activePlayerInteractionPanel(const quoravel::GameplayState& state);

// Where a panel and its controls lie on a w x h screen: the panel centred, scaled like the modals.
// `primary` is the left or upper button ("Challenge to Duel", "Accept", "Ready"/"Trade", "Cancel" of
// the waiting panel), `secondary` the other ("Trade Request", "Decline", "Cancel"); the four offer
// buttons exist only for the trade panel (zero elsewhere).
struct PlayerInteractionLayout {
    ModalGeometry frame;
    HudRect primary;
    HudRect secondary;
    HudRect offerKindDown;
    HudRect offerKindUp;
    HudRect offerLess;
    HudRect offerMore;
};
PlayerInteractionLayout playerInteractionLayout(PlayerInteractionPanel panel, uint32_t screenWidth,
                                                uint32_t screenHeight);

// Draws the panel the state calls for on `layer` with the resource icons of `icons` and acts on a fresh
// press (none in the frame a panel first shows), then notes the panel and the trade state for the next
// frame. Adds the panel's hit rectangle and sets pointerOverUi while the pointer is over it.
void drawPlayerInteractionPanels(UITextSystem& layer, IconSpriteSet& icons, quoravel::GameplayState& state,
                                 uint32_t screenWidth, uint32_t screenHeight, const platform::InputState& input,
                                 platform::Window* window);

} // namespace vendrel::systems::hud
