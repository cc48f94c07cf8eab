/*
 * Draws two HUD overlays from read-only gameplay state: a centred gather bar whose caption depends
 * on which entity list holds the target, and a top pill for the current newcomer milestone. Both
 * look up the milestone row by state.milestoneIndex in kNewcomerMilestones. Both build the
 * "progress/target" text with appendGuidanceGoalChipCounter, which guidanceGoalChipCounter wraps
 * into a fresh string. The chip's sizes scale with the screen width, while the bar uses fixed
 * pixel sizes.
 */
#include "game/hud/GatherAndGoalChip.h"

#include "engine/systems/UiTextLayout.h"
#include "game/hud/GuidanceBannerOverlay.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/HudText.h"
#include "game/guidance/GuidanceBanners.h"
#include "game/guidance/NewcomerMilestones.h"

#include <algorithm>
#include <string>

namespace vendrel::systems::hud {

namespace {

using quoravel::i18n::StringKey;

// Linear scan over the whole list on every call.
bool contains(const std::vector<uint32_t>& list, uint32_t entity)
{
    return std::find(list.begin(), list.end(), entity) != list.end();
}

} // namespace

StringKey gatherLabelKey(const quoravel::GameplayState& state, uint32_t target)
{
    // The campfire is tested first, then the tree, shell and stone lists in that order, so an
    // entity found in more than one list gets the first match and one found in none gets the
    // generic key.
    if (target == state.campfireEntity) {
        return StringKey{52};
    }
    if (contains(state.treeEntities, target)) {
        return StringKey{48};
    }
    if (contains(state.shellEntities, target)) {
        return StringKey{50};
    }
    if (contains(state.stoneEntities, target)) {
        return StringKey{49};
    }
    return StringKey{47};
}

void appendGuidanceGoalChipCounter(std::string& out, const quoravel::GameplayState& state)
{
    namespace guidance = quoravel::guidance;
    // An index outside the table, which includes the state after the last milestone, appends
    // nothing and leaves the counter empty.
    if (state.milestoneIndex < 0 || state.milestoneIndex >= guidance::kNewcomerMilestoneCount) {
        return;
    }
    const guidance::NewcomerMilestone& row = guidance::kNewcomerMilestones[static_cast<size_t>(state.milestoneIndex)];
    const int32_t progress = guidance::newcomerMilestoneProgress(state, row);
    // Progress above the target is shown as the target: progress 7 of a target 5 reads "5/5".
    hudAppendInteger(out, std::min(progress, row.target));
    out += '/';
    hudAppendInteger(out, row.target);
}

std::string guidanceGoalChipCounter(const quoravel::GameplayState& state)
{
    std::string counter;
    appendGuidanceGoalChipCounter(counter, state);
    return counter;
}

void drawGatherProgressBar(UITextSystem& layer, const quoravel::GameplayState& state, uint32_t w, uint32_t h)
{
    const float cx = static_cast<float>(w) / 2.0f;
    // The bar sits 2.67 px above the screen centre, and the gold frame drawn next is 2 px larger
    // than the track on each side.
    const float cy = static_cast<float>(h) / 2.0f - 2.6666667f;
    layer.drawRect(cx - 122.0f, cy - 2.0f, 244.0f, 9.333334f, kChartGoldLeaf, w, h, 1.0f, true, 6.0f);
    layer.drawRect(cx - 120.0f, cy, 240.0f, 5.3333335f, kGatherTrackColor, w, h, 1.0f, false, 6.0f);
    // The fill grows linearly with gatherSeconds: at 1 s it covers 120 px of the 240 px track, and
    // at 2 s it covers all of it.
    layer.drawRect(cx - 120.0f, cy, 0.5f * state.gatherSeconds * 240.0f, 5.3333335f, kGatherFillColor, w, h, 1.0f,
                   true, 6.0f);
    const char* label = quoravel::i18n::get(gatherLabelKey(state, state.targetEntity));
    const float width = measureUiTextWidth(layer.atlas, label, 16.0f);
    // The caption is centred on its measured width and sits 8 px above the track.
    drawOutlinedText(layer, label, cx - width / 2.0f, cy - 8.0f, 16.0f, core::Vec3{1.0f, 1.0f, 1.0f}, w, h, 1.0f);
}

void drawGuidanceGoalChip(UITextSystem& layer, const quoravel::GameplayState& state, uint32_t w, uint32_t h,
                          float topY, float leftX)
{
    namespace guidance = quoravel::guidance;
    // Anything else that owns the top of the screen hides the chip: a banner on screen, banners
    // still queued, a running travel, or an open modal or panel.
    if (state.bannerShowing != 0 || !state.guidanceBanners.empty() || state.travelActive != 0 ||
        quoravel::isAnyModalOrPanelOpen(state)) {
        return;
    }
    // Only past this check is the index known to lie inside the milestone table, so the row lookup
    // below depends on it.
    if (state.milestoneIndex < 0 || state.milestoneIndex >= guidance::kNewcomerMilestoneCount ||
        state.challengeAnnounced == 0) {
        return;
    }
    const guidance::NewcomerMilestone& row = guidance::kNewcomerMilestones[static_cast<size_t>(state.milestoneIndex)];
    const char* label = quoravel::i18n::get(StringKey{605});
    // Both texts are composed in strings kept across frames: a warm frame allocates nothing.
    static std::string target;
    static std::string goal;
    static std::string counter;
    target.clear();
    hudAppendInteger(target, row.target);
    // The goal text is the milestone title with the target number as its first argument, so a
    // title can mention the count.
    quoravel::i18n::formatInto(goal, row.title, {target});
    counter.clear();
    appendGuidanceGoalChipCounter(counter, state);

    // v scales the whole chip with the screen width: 940 px or wider gives 1, and a 500 px screen
    // gives 460 / 900 ≈ 0.51, so the text becomes about 8.2 px.
    const float v = std::min(std::max(static_cast<float>(w) - 40.0f, 1.0f) / 900.0f, 1.0f);
    const float size = 16.0f * v;
    const float gap = 10.0f * v;
    const float labelWidth = measureUiTextWidth(layer.atlas, label, size);
    const float goalWidth = measureUiTextWidth(layer.atlas, goal, size);
    const float counterWidth = measureUiTextWidth(layer.atlas, counter, size);
    // The width is the three texts plus two gaps plus 36v of padding, 18v at each end, because the
    // label starts 18v in from x.
    const float chipWidth = labelWidth + goalWidth + counterWidth + 2.0f * gap + 36.0f * v;
    const float x = leftX < 0.0f ? (static_cast<float>(w) - chipWidth) / 2.0f : leftX;
    const float top = topY + 14.0f * v;

    // The gold border is 1.5v larger on every side and its corner radius grows by the same 1.5v,
    // so it outlines the 30v veil evenly.
    layer.drawRect(x - 1.5f * v, top - 1.5f * v, chipWidth + 3.0f * v, 33.0f * v, kChartGoldLeaf, w, h, 0.62f, false,
                   15.0f * v + 1.5f * v);
    layer.drawRect(x, top, chipWidth, 30.0f * v, kGuidanceVeilColor, w, h, 1.0f, false, 15.0f * v);
    // The baseline sits at 68% of the 30v pill height, which roughly centres the glyphs
    // vertically.
    const float baseline = top + 0.68f * 30.0f * v;
    const float labelX = x + 18.0f * v;
    const float goalX = labelX + labelWidth + gap;
    layer.drawText(label, labelX, baseline, size, kChartGoldLeaf, w, h, 1.0f);
    layer.drawText(goal, goalX, baseline, size, kGuidanceGoalChipTitleColor, w, h, 1.0f);
    layer.drawText(counter, goalX + goalWidth + gap, baseline, size, core::Vec3{1.0f, 1.0f, 1.0f}, w, h, 1.0f);
}

} // namespace vendrel::systems::hud
