#pragma once

// The two currency rows at the bottom of the bag panel, right-aligned: copper, silver and gold in the
// first row, Diamonds in the second.

#include "engine/systems/hud/ModalBackdrop.h"

#include <cstdint>

namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

class IconSpriteSet;

// Texts at 19.5 x scale in kMmoBagCurrencyTextColor on `layer`, icons 24 x scale from `icons`, laid out
// from the bag's right edge less 18 x scale. The first row's icons are centred 12 x scale below
// firstRowY; the second row sits 8 x scale + one icon lower. Copper and silver always read "0"; the
// whole money value stands in the gold slot. Both amounts are plain decimal, not grouped.
void drawMmoBagCurrencyFooter(UITextSystem& layer, IconSpriteSet& icons, const ModalGeometry& geometry,
                              float firstRowY, uint64_t money, uint64_t diamondBalance, uint32_t screenWidth,
                              uint32_t screenHeight);

// The diamond amount a panel shows for the signed balance the server reported: a negative balance
// reads 0 rather than wrapping to a twenty-digit number.
constexpr uint64_t diamondAmountForDisplay(int64_t balance)
{
    return balance < 0 ? 0u : static_cast<uint64_t>(balance);
}

} // namespace vendrel::systems::hud
