/*
 * Holds constexpr RGB colours, each channel from 0 to 1, for the right-menu panels, the skill
 * tree, the sect elder's panel and the mission modal; nothing here draws. Several groups reuse the
 * same few values, which keeps the wood browns, the gold and the cream matched across panels. The
 * skill tree takes most of its colours by aliasing the chart palette from HudPalette.h.
 */
#pragma once

// Colours of the right-menu panels: item slots and tooltips, the storage chest, the character sheet, the
// shops and the settings modal (r, g, b from 0 to 1).

#include "engine/core/Math.h"
#include "engine/systems/hud/HudPalette.h"

namespace vendrel::systems::hud {

// Item slots and the bag.
inline constexpr core::Vec3 kMmoItemSlotBackgroundColor{0.165f, 0.102f, 0.055f};
// Same brown as kMmoBagTabExpandedColor and kMissionObjectiveIconOuterBoxColor. The slot
// background above matches the tooltip background, the settings slider track, the toggle's off
// fill and the objective icon's inner box.
inline constexpr core::Vec3 kMmoItemSlotInsetColor{0.357f, 0.227f, 0.118f};
inline constexpr core::Vec3 kMmoItemSlotHoverColor{1.0f, 0.984f, 0.902f};
// This cream recurs as kMmoTooltipValueColor, kModalButtonLabelColor, kSettingsToggleKnobColor and
// kMissionObjectivePendingTextColor.
inline constexpr core::Vec3 kMmoItemSlotQuantityColor{0.957f, 0.902f, 0.769f};
inline constexpr core::Vec3 kMmoBagTabIdleColor{0.235f, 0.271f, 0.251f};
// Each channel is about 1.39 x the idle tab's (0.235 x 1.39 = 0.327), so hovering brightens the
// tab without shifting its hue.
inline constexpr core::Vec3 kMmoBagTabHoverColor{0.328f, 0.377f, 0.349f};
inline constexpr core::Vec3 kMmoBagTabExpandedColor{0.357f, 0.227f, 0.118f};
// Same yellow as kChestTitleColor.
inline constexpr core::Vec3 kMmoBagSecondPageTitleColor{1.0f, 0.9f, 0.4f};

// The item tooltip card.
inline constexpr core::Vec3 kMmoTooltipBackgroundColor{0.165f, 0.102f, 0.055f};
// This gold is also kMmoTooltipRequirementColor, kSettingsSliderFillColor and kHudTextAmountGold.
inline constexpr core::Vec3 kMmoTooltipBorderColor{0.851f, 0.643f, 0.255f};
// About 0.62 x the border gold in each channel, so the divider is a darker line of the same hue;
// for example 0.851 x 0.62 = 0.528.
inline constexpr core::Vec3 kMmoTooltipDividerColor{0.528f, 0.399f, 0.158f};
inline constexpr core::Vec3 kMmoTooltipItemDescriptionColor{1.0f, 1.0f, 1.0f};
inline constexpr core::Vec3 kMmoTooltipMutedLabelColor{0.769f, 0.604f, 0.361f};
inline constexpr core::Vec3 kMmoTooltipValueColor{0.957f, 0.902f, 0.769f};
inline constexpr core::Vec3 kMmoTooltipWarningColor{0.863f, 0.229f, 0.169f};
inline constexpr core::Vec3 kMmoTooltipRequirementColor{0.851f, 0.643f, 0.255f};
// Same as kSettingsToggleKnobHighlightColor.
inline constexpr core::Vec3 kMmoTooltipSetNameColor{0.965f, 0.835f, 0.478f};
// Matches, to three places, the label of the disabled world context menu rows.
inline constexpr core::Vec3 kMmoTooltipSetPartColor{0.477f, 0.374f, 0.224f};
inline constexpr core::Vec3 kMmoTooltipDescriptionColor{0.937f, 0.863f, 0.686f};

// The storage chest and its tooltip card.
inline constexpr core::Vec3 kChestBrassTrimColor{0.750f, 0.580f, 0.220f};
inline constexpr core::Vec3 kChestTooltipBackgroundColor{0.070f, 0.050f, 0.030f};
inline constexpr core::Vec3 kChestSlotBevelShadowColor{0.100f, 0.060f, 0.030f};
inline constexpr core::Vec3 kChestSlotCellColor{0.320f, 0.200f, 0.110f};
inline constexpr core::Vec3 kChestTooltipNameColor{1.000f, 0.850f, 0.350f};
inline constexpr core::Vec3 kChestTooltipCategoryColor{0.600f, 0.750f, 0.550f};
inline constexpr core::Vec3 kChestTooltipDividerColor{0.500f, 0.400f, 0.200f};
inline constexpr core::Vec3 kChestTooltipDescColor{0.800f, 0.780f, 0.720f};
inline constexpr core::Vec3 kChestTooltipFooterColor{0.950f, 0.800f, 0.400f};
inline constexpr core::Vec3 kChestPanelWoodColor{0.36f, 0.22f, 0.11f};
inline constexpr core::Vec3 kChestLidWoodColor{0.45f, 0.28f, 0.14f};
inline constexpr core::Vec3 kChestBrassStrapColor{0.62f, 0.46f, 0.17f};
inline constexpr core::Vec3 kChestSlotHeldTintColor{0.55f, 0.42f, 0.16f};
inline constexpr core::Vec3 kChestSlotHoverGlowColor{1.0f, 0.85f, 0.4f};
inline constexpr core::Vec3 kChestBadgeBackingColor{0.12f, 0.07f, 0.03f};
inline constexpr core::Vec3 kChestCurrencyBarWoodColor{0.25f, 0.15f, 0.07f};
// Same as kAnimalNameTagColor and kDroppedItemNameTagColor.
inline constexpr core::Vec3 kChestCurrencyTextColor{0.95f, 0.9f, 0.75f};
inline constexpr core::Vec3 kChestTitleColor{1.0f, 0.9f, 0.4f};
// Same yellow as kMissionBulletColor and, over the world, kPlayerNameTagColor.
inline constexpr core::Vec3 kChestBadgeTextColor{1.0f, 0.85f, 0.3f};

// The character sheet.
inline constexpr core::Vec3 kCharacterSheetNameColor{0.3f, 0.6f, 0.9f};
inline constexpr core::Vec3 kCharacterSheetModelBoxFill{0.15f, 0.18f, 0.22f};

// Shops and small modals.
inline constexpr core::Vec3 kModalButtonFill{0.184f, 0.420f, 0.227f};
// Each channel is about 1.18 x kModalButtonFill (0.184 x 1.18 = 0.217), the same brightening
// factor used for kHudTextDanger. The fill itself is also kSettingsToggleOnFill.
inline constexpr core::Vec3 kModalButtonHoverFill{0.217f, 0.495f, 0.268f};
inline constexpr core::Vec3 kModalButtonLabelColor{0.957f, 0.902f, 0.769f};
inline constexpr core::Vec3 kPlayerShopTextLineColor{0.8f, 0.8f, 0.8f};
inline constexpr core::Vec3 kSmallModalBodyColor{0.9f, 0.92f, 0.95f};
inline constexpr core::Vec3 kPkButtonOnColor{0.6f, 0.15f, 0.15f};
inline constexpr core::Vec3 kPkButtonOffColor{0.15f, 0.45f, 0.2f};
// Same gold as the tooltip border.
inline constexpr core::Vec3 kHudTextAmountGold{0.851f, 0.643f, 0.255f};
// 1.18 x 1.18 x the crimson accent (158, 42, 31) / 255, each step capped at 1.
inline constexpr core::Vec3 kHudTextDanger{220.0f / 255.0f, 58.4792f / 255.0f, 43.1644f / 255.0f};

// The settings modal.
inline constexpr core::Vec3 kSettingsSliderTrackColor{0.165f, 0.102f, 0.055f};
inline constexpr core::Vec3 kSettingsSliderFillColor{0.851f, 0.643f, 0.255f};
inline constexpr core::Vec3 kSettingsToggleKnobColor{0.957f, 0.902f, 0.769f};
inline constexpr core::Vec3 kSettingsToggleKnobHighlightColor{0.965f, 0.835f, 0.478f};
inline constexpr core::Vec3 kSettingsToggleOnFill{0.184f, 0.420f, 0.227f};
inline constexpr core::Vec3 kSettingsToggleOffFill{0.165f, 0.102f, 0.055f};

// The skill tree: most of its colours are the chart palette's.
inline constexpr core::Vec3 kSkillTreeConnectorLineColor = kChartParchmentDark;
inline constexpr core::Vec3 kSkillTreeNodeShadowColor{0.0f, 0.0f, 0.0f};
inline constexpr core::Vec3 kSkillTreeNodeHoverRingColor = kChartGoldHighlight;
inline constexpr core::Vec3 kSkillTreeLevelPillBorderColor = kChartGoldLeaf;
inline constexpr core::Vec3 kSkillTreeLevelPillFillColor = kChartInkDark;
inline constexpr core::Vec3 kSkillTreeLevelTextColor = kChartIvory;
// One of the few skill tree colours of its own, a near-black brown that sits under the gold-leaf
// border.
inline constexpr core::Vec3 kSkillTreeInfoPanelFillColor{0.09f, 0.055f, 0.025f};
inline constexpr core::Vec3 kSkillTreeInfoPanelBorderColor = kChartGoldLeaf;
inline constexpr core::Vec3 kSkillTreeInfoNameColor = kChartGoldHighlight;
inline constexpr core::Vec3 kSkillTreeInfoLevelColor = kChartIvory;
inline constexpr core::Vec3 kSkillTreeInfoHintColor = kChartParchmentDark;

// The sect elder's panel.
inline constexpr core::Vec3 kSectElderNightSky{0.06f, 0.08f, 0.15f};
inline constexpr core::Vec3 kSectElderMoonlight{0.72f, 0.84f, 1.0f};
inline constexpr core::Vec3 kSectElderTideWave{0.32f, 0.52f, 0.82f};
inline constexpr core::Vec3 kSectElderSectHaiUngAccent{0.950f, 0.550f, 0.300f};
inline constexpr core::Vec3 kSectElderSectHaiKhauAccent{0.880f, 0.760f, 0.450f};
inline constexpr core::Vec3 kSectElderSectHaiXaAccent{0.500f, 0.880f, 0.550f};

// The mission modal and its objective tracker.
inline constexpr core::Vec3 kMissionBodyColor{0.08f, 0.1f, 0.12f};
inline constexpr core::Vec3 kMissionTopRuleColor{0.3f, 0.35f, 0.4f};
inline constexpr core::Vec3 kMissionBottomRuleColor{0.4f, 0.45f, 0.5f};
inline constexpr core::Vec3 kMissionTextColor{0.9f, 0.95f, 1.0f};
inline constexpr core::Vec3 kMissionBulletColor{1.0f, 0.85f, 0.3f};
// The objective icon's outer and inner boxes reuse the item slot's inset and background browns.
inline constexpr core::Vec3 kMissionObjectiveIconOuterBoxColor{0.357f, 0.227f, 0.118f};
inline constexpr core::Vec3 kMissionObjectiveIconInnerBoxColor{0.165f, 0.102f, 0.055f};
inline constexpr core::Vec3 kMissionObjectivePendingTextColor{0.957f, 0.902f, 0.769f};
// Completed objectives switch from the cream pending text to this green.
inline constexpr core::Vec3 kMissionObjectiveCompletedTextColor{0.45f, 0.85f, 0.4f};
// Written as 8-bit channel values over 255, unlike the decimals above; for example 63 / 255 is
// about 0.247.
inline constexpr core::Vec3 kResourceIconPalmFrondPigment{63.0f / 255.0f, 143.0f / 255.0f, 58.0f / 255.0f};
inline constexpr core::Vec3 kResourceIconHullWoodPigment{107.0f / 255.0f, 63.0f / 255.0f, 31.0f / 255.0f};
inline constexpr core::Vec3 kResourceIconWoodPigment{138.0f / 255.0f, 98.0f / 255.0f, 54.0f / 255.0f};
inline constexpr core::Vec3 kResourceIconStonePigment{185.0f / 255.0f, 178.0f / 255.0f, 160.0f / 255.0f};
inline constexpr core::Vec3 kResourceIconLeafPigment{79.0f / 255.0f, 154.0f / 255.0f, 58.0f / 255.0f};
inline constexpr core::Vec3 kResourceIconRosePigment{192.0f / 255.0f, 88.0f / 255.0f, 122.0f / 255.0f};
inline constexpr core::Vec3 kResourceIconSteelPigment{154.0f / 255.0f, 163.0f / 255.0f, 168.0f / 255.0f};
// Uses the same 8-bit form, though its name follows the chart palette.
inline constexpr core::Vec3 kChartSteelLight{181.0f / 255.0f, 192.0f / 255.0f, 198.0f / 255.0f};

} // namespace vendrel::systems::hud
