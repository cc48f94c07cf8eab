/*
 * Draws three transient HUD overlays: the crafting progress bar, the crafting result card and the
 * collection notice. Each one appends quads and text to a single UI layer for the current frame.
 * Shapes are skipped when the layer has no batch entity or the screen has a zero dimension, but
 * text is still drawn. Only the success card writes back to state, and it does so by registering
 * its hit rectangles in state.uiButtons. The card and the notice scale by a factor f taken from
 * the screen width against a design width, capped at 0.8.
 */
#include "game/hud/ProgressNoticeOverlays.h"

#include "engine/systems/UiQuadBuilders.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/HudText.h"
#include "engine/systems/hud/IconSpriteSet.h"
#include "game/inventory/ResourceInvLabel.h"
#include "game/i18n/I18n.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace vendrel::systems::hud {

namespace {

namespace i18n = quoravel::i18n;

constexpr i18n::StringKey kSuccessTitleKey{8};
constexpr i18n::StringKey kGotItKey{34};
constexpr i18n::StringKey kMiningStoneKey{44};
constexpr i18n::StringKey kMinedRocksKey{45};

constexpr int32_t kMineStoneRecipe = 6;
constexpr uint32_t kActionNone = static_cast<uint32_t>(quoravel::UIButtonAction::None);
constexpr uint32_t kActionDismissCraftingResult = static_cast<uint32_t>(quoravel::UIButtonAction::DismissCraftingResult);

constexpr float kCraftSeconds = 3.0f;
constexpr float kRadius = 6.0f;

const core::Vec3 kWhite{1.0f, 1.0f, 1.0f};
const core::Vec3 kSuccessTitleColor{0.3f, 1.0f, 0.4f};
const core::Vec3 kGotItButtonColor{0.15f, 0.45f, 0.6f};
const core::Vec3 kRockLightColor{0.42f, 0.42f, 0.45f};
const core::Vec3 kRockDarkColor{0.36f, 0.36f, 0.4f};

// Gate for every quad in this file; text calls bypass it.
bool canDrawShapes(const UITextSystem& layer, uint32_t w, uint32_t h)
{
    return layer.batchEntity != 0 && w != 0 && h != 0;
}

// A rectangle whose corner radius is kept as given (the toolkit's flag set).
void keptRect(UITextSystem& layer, float x, float y, float rw, float rh, const core::Vec3& colour, uint32_t w,
              uint32_t h, float alpha = 1.0f)
{
    appendUiRectQuad(layer.vertices, x, y, rw, rh, colour, w, h, alpha, true, kRadius, 0.0f);
}

// A rectangle drawn with the flag cleared: its radius is stored negated.
void plainRect(UITextSystem& layer, float x, float y, float rw, float rh, const core::Vec3& colour, uint32_t w,
               uint32_t h, float alpha = 1.0f)
{
    appendUiRectQuad(layer.vertices, x, y, rw, rh, colour, w, h, alpha, false, kRadius, 0.0f);
}

// Centred by measuring at the drawn size.
void drawTextCentred(UITextSystem& layer, std::string_view text, float cx, float y, float size, const core::Vec3& colour,
                     uint32_t w, uint32_t h)
{
    const float width = measureUiTextWidth(layer.atlas, text, size);
    layer.drawText(text, cx - width / 2.0f, y, size, colour, w, h);
}

// The negated test sends NaN as well as values at or below zero to 0, then caps the result at 1.
float clampedProgress(float progress)
{
    if (!(progress > 0.0f)) {
        return 0.0f;
    }
    return std::min(progress, 1.0f);
}

} // namespace

const char* collectionNoticeIconName(uint32_t kind)
{
    // Kind 0 draws no icon. Kinds above 12 are clamped to 12 before the lookup.
    return kind == 0 ? "" : resourceKindIconName(static_cast<int32_t>(std::min<uint32_t>(kind, 12u)));
}

void drawCraftingProgressBar(UITextSystem& layer, const quoravel::GameplayState& state, uint32_t w, uint32_t h)
{
    const float W = static_cast<float>(w);
    const float H = static_cast<float>(h);
    const float x0 = W / 2.0f - 120.0f;
    const float y0 = H / 2.0f - 4.0f;
    if (canDrawShapes(layer, w, h)) {
        keptRect(layer, x0 - 2.0f, y0 - 2.0f, 244.0f, 12.0f, kChartGoldLeaf, w, h);
        plainRect(layer, x0, y0, 240.0f, 8.0f, kChartPanelFill, w, h);
        // With craftSeconds = 1.5 the fill is 1 - 0.5 = 0.5, which gives 120 px. A craftSeconds
        // above 3 would give a negative value, which is clamped to 0.
        const float done = clampedProgress(1.0f - state.craftSeconds / kCraftSeconds);
        keptRect(layer, x0, y0, done * 240.0f, 8.0f, kFullscreenTransitionBarFillColor, w, h);
    }
    // Only the stone-mining recipe has a label; any other kind measures and draws an empty string.
    const char* label = state.craftKind == kMineStoneRecipe ? i18n::get(kMiningStoneKey) : "";
    const float labelWidth = measureUiTextWidth(layer.atlas, label, 16.0f);
    drawOutlinedText(layer, label, W / 2.0f - labelWidth / 2.0f, y0 - 8.0f, 16.0f, kWhite, w, h, 1.0f);
}

void drawCraftingSuccessOverlay(UITextSystem& layer, quoravel::GameplayState& state, uint32_t w, uint32_t h)
{
    const float W = static_cast<float>(w);
    const float H = static_cast<float>(h);
    // Design width 550. At W = 1920, 1880 / 550 is capped at 1, so f = 0.8. At W = 500, f = 460 /
    // 550 x 0.8 ≈ 0.67.
    const float f = std::min(std::max(W - 40.0f, 1.0f) / 550.0f, 1.0f) * 0.8f;
    const float cx = W / 2.0f - 275.0f * f;
    const float cy = H / 2.0f - 110.0f * f;
    const bool shapes = canDrawShapes(layer, w, h);

    if (shapes) {
        keptRect(layer, cx - 4.0f * f, cy - 4.0f * f, 558.0f * f, 228.0f * f, kChartGoldLeaf, w, h);
        plainRect(layer, cx, cy, 550.0f * f, 220.0f * f, kChartPanelFill, w, h);
    }
    drawTextCentred(layer, i18n::get(kSuccessTitleKey), W / 2.0f, H / 2.0f - 35.0f * f, 28.0f * f,
                    kSuccessTitleColor, w, h);

    // The three rock rectangles and the second line appear only for the stone-mining recipe.
    if (state.craftKind == kMineStoneRecipe) {
        drawTextCentred(layer, i18n::get(kMinedRocksKey), W / 2.0f, H / 2.0f + 45.0f * f, 18.0f * f, kWhite, w, h);
        if (shapes) {
            keptRect(layer, W / 2.0f - 18.0f * f, H / 2.0f + 10.0f * f, 16.0f * f, 14.0f * f, kRockLightColor, w, h);
            keptRect(layer, W / 2.0f - 4.0f * f, H / 2.0f + 5.0f * f, 18.0f * f, 19.0f * f, kRockDarkColor, w, h);
            keptRect(layer, W / 2.0f + 12.0f * f, H / 2.0f + 13.0f * f, 12.0f * f, 11.0f * f, kRockLightColor, w, h);
        }
    }

    const char* label = i18n::get(kGotItKey);
    const float lw = measureUiTextWidth(layer.atlas, label, 16.0f * f);
    // The button grows with its label, with 20 x f of padding on each side, so it fits any
    // translation.
    const float bw = 40.0f * f + lw;
    const float bx = W / 2.0f - bw / 2.0f;
    const float by = H / 2.0f + 65.0f * f;
    if (shapes) {
        keptRect(layer, bx - 2.0f * f, by - 2.0f * f, bw + 4.0f * f, 38.0f * f, kChartGoldLeaf, w, h);
        keptRect(layer, bx, by, bw, 34.0f * f, kGotItButtonColor, w, h);
    }
    layer.drawText(label, bx + (bw - lw) / 2.0f, by + 23.0f * f, 16.0f * f, kWhite, w, h);

    // Both entries are pushed even when no shapes were drawn, so hit testing still works without a
    // batch entity.
    state.uiButtons.push_back(quoravel::UIButton{bx, by, bw, 34.0f * f, kActionDismissCraftingResult});
    state.uiButtons.push_back(quoravel::UIButton{cx, cy, 550.0f * f, 220.0f * f, kActionNone});
}

void drawCollectionNotificationOverlay(UITextSystem& layer, IconSpriteSet& icons, const quoravel::GameplayState& state,
                                       uint32_t w, uint32_t h)
{
    const quoravel::CollectionNotification& notice = state.collectionNotice;
    // The negated test also hides a notice whose timer is NaN.
    if (!(notice.secondsLeft > 0.0f)) {
        return;
    }
    const float W = static_cast<float>(w);
    const uint32_t kind = static_cast<uint32_t>(notice.kind);
    const float f = std::min(std::max(W - 40.0f, 1.0f) / 400.0f, 1.0f) * 0.8f;
    const float g = 40.0f * f;
    // The icon slot is 40 x f wide only when there is an icon kind, and it widens the box and
    // shifts the text by that amount.
    const float ih = kind != 0 ? g : 0.0f;
    const float tw = measureUiTextWidth(layer.atlas, notice.text, 22.0f * f);
    // The box is 40 x f of padding, the icon slot, the text, and 40 x f of padding. The icon is
    // centred at 54 x f, so it spans 34 to 74 x f, just before the text at 80 x f.
    const float bw = tw + ih + 80.0f * f;
    const float bx = (W - bw) / 2.0f;
    const float by = 150.0f * f;
    // Opaque until the last half second, then linear: 0.25 s left gives alpha 0.5.
    const float alpha = std::min(1.0f, 2.0f * notice.secondsLeft);

    if (canDrawShapes(layer, w, h)) {
        const core::Vec3& border = notice.negative != 0 ? kNotificationNegativeBorder : kNotificationPositiveBorder;
        keptRect(layer, bx - 3.0f * f, by - 3.0f * f, bw + 6.0f * f, g + 6.0f * f, border, w, h, alpha);
        plainRect(layer, bx, by, bw, g, kChartPanelFill, w, h, alpha);
    }
    if (kind != 0) {
        icons.drawIcon(collectionNoticeIconName(kind), bx + 54.0f * f, by + 20.0f * f, g, w, h, false, alpha);
    }
    layer.drawText(notice.text, bx + 40.0f * f + ih, by + 28.0f * f, 22.0f * f, kNotificationTextColor, w, h, alpha);
}

} // namespace vendrel::systems::hud
