/*
 * Implements GameplayState's helpers: the default glow tunings, the starter chat lines, the
 * resource counter lookup, the open-panel test, modal ordering and the capped chat log. The only
 * state kept here is resourceCountRef's scratch counter. The chat part's constructor fills
 * chatMessages through i18n when it is built, so the UI language at that moment decides the text
 * of the starter lines.
 */
#include "game/state/GameplayState.h"

#include "game/i18n/I18n.h"

namespace vendrel::quoravel {

namespace {

constexpr uint8_t kSystemChannel = 2;
constexpr uint8_t kRecruitChannel = 1;
constexpr uint8_t kGuildChannel = 3;

// The two tips mirror each other across x, and both default tunings share them.
constexpr core::Vec3 kLeftWingTipLocal{1.842f, -2.048f, 2.096f};
constexpr core::Vec3 kRightWingTipLocal{-1.842f, -2.048f, 2.096f};

} // namespace

ParticleGlowTuning defaultGlowTuning()
{
    // Fields that are not set here keep ParticleGlowTuning's own defaults.
    ParticleGlowTuning tuning;
    tuning.particlesPerFrame = 12.185f;
    tuning.leftWingTipLocal = kLeftWingTipLocal;
    tuning.rightWingTipLocal = kRightWingTipLocal;
    tuning.scatterRadius = 1.133f;
    tuning.startScale = 0.021f;
    tuning.endScale = 0.0f;
    tuning.lifetimeMin = 0.432f;
    tuning.lifetimeSpan = 0.005f;
    tuning.driftSpeedMax = 0.067f;
    return tuning;
}

ParticleGlowTuning defaultAuraGlowTuning()
{
    ParticleGlowTuning tuning;
    tuning.particlesPerFrame = 12.105133f;
    tuning.leftWingTipLocal = kLeftWingTipLocal;
    tuning.rightWingTipLocal = kRightWingTipLocal;
    tuning.scatterRadius = 0.041462f;
    tuning.startScale = 0.094029f;
    tuning.endScale = 0.257176f;
    tuning.lifetimeMin = 0.709432f;
    tuning.lifetimeSpan = 0.178728f;
    tuning.driftSpeedMax = 1.172723f;
    return tuning;
}

std::vector<ChatMessage> defaultMockChatMessages()
{
    using i18n::StringKey;
    // Each line is {channel, sender, text}; the strings are looked up at call time.
    return {
        {kSystemChannel, i18n::get(StringKey{75}), i18n::get(StringKey{299})},
        {kRecruitChannel, i18n::get(StringKey{300}), i18n::get(StringKey{301})},
        {kGuildChannel, i18n::get(StringKey{302}), i18n::get(StringKey{303})},
    };
}

GameplayChatAndTownTravelState::GameplayChatAndTownTravelState() : chatMessages(defaultMockChatMessages()) {}

int32_t& resourceCountRef(GameplayState& state, shared::ResourceKind kind)
{
    // A kind maps to index value - 1, so kind 1 uses slot 0 and kind 11 uses slot 10; 0, negative
    // values and 12 or more reach the scratch integer.
    const int value = static_cast<int>(kind);
    if (value >= 1 && value <= kResourceCounterCount) {
        return state.resourceCounts[static_cast<size_t>(value - 1)];
    }
    // Callers may increment what they get back; an unknown kind must not reach a real counter.
    static int32_t scratch = 0;
    // Zeroing it on every call means a reader always starts from 0, whatever an earlier caller
    // wrote.
    scratch = 0;
    return scratch;
}

bool isAnyModalOrPanelOpen(const GameplayState& state)
{
    // A panel flag that is not listed here does not count as open. characterDebugStudioShown is
    // tested rather than characterDebugStudioOpen.
    const uint8_t flags[] = {
        state.missionPanelOpen,     state.storageChestOpen,       state.bagOpen,
        state.worldMapOpen,         state.characterSheetOpen,     state.skillTreeOpen,
        state.pkStatusOpen,         state.battlefieldOpen,        state.sectElderPanelOpen,
        state.helpPanelOpen,        state.playerShopOpen,         state.settingsModalOpen,
        state.merchantShopOpen,     state.debugInfoOpen,     state.wingsPanelOpen,
        state.glowPanelOpen, state.colorGradePanelOpen,  state.environmentTuningOpen,
        state.characterDebugStudioShown, state.cameraTuningPanelOpen, state.shadowPanelOpen,
    };
    for (const uint8_t flag : flags) {
        if (flag != 0) {
            return true;
        }
    }
    return false;
}

void bringModalToTop(GameplayUIModalState& ui, int modalId)
{
    ui.activeModal = modalId;
    // Only the first match is erased, then the loop stops, because erase invalidates the iterator.
    // For example, {16, 18, 15} with 16 becomes {18, 15, 16}, and an absent id is simply appended.
    for (auto it = ui.modalOrder.begin(); it != ui.modalOrder.end(); ++it) {
        if (*it == modalId) {
            ui.modalOrder.erase(it);
            break;
        }
    }
    ui.modalOrder.push_back(modalId);
}

void appendChatMessage(GameplayState& state, ChatMessage message)
{
    auto& lines = state.chatMessages;
    // This trims the log so it holds exactly kMaxChatLines after the push: 200 lines lose 1, and
    // 205 lines lose 6.
    if (lines.size() >= kMaxChatLines) {
        lines.erase(lines.begin(), lines.begin() + std::ptrdiff_t(lines.size() - kMaxChatLines + 1));
    }
    lines.push_back(std::move(message));
}

} // namespace vendrel::quoravel
