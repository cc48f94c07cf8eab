#pragma once

// The character debug studio: a developer panel that forces the local player's animation state,
// edits each state's clip, rate and blend, chooses how its driver casts a skill, edits the skill's
// effect profile and the bow's poses, projectile and draw glow, and saves, reverts or copies the
// profiles as JSON. Edits change GameplayState::profiles in place. Game thread only, inside the HUD.

#include "engine/ecs/Registry.h"
#include "engine/platform/InputState.h"
#include "game/hud/ModalFrames.h"
#include "engine/systems/hud/ScrollableContentLayout.h"

#include <cstdint>
#include <string>

namespace vendrel::platform {
class Window;
}
namespace vendrel::quoravel {
struct GameplayState;
}
namespace vendrel::quoravel::combat {
class SkillRegistry;
struct SkillParticleEmission;
struct SkillPhaseLight;
}
namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

struct DebugForm;

namespace character_debug_labels {
inline constexpr const char* kTabLabels[4] = {"CHARACTER", "SKILL", "WEAPON", "GLOW"};
inline constexpr const char* kFirstStateRowLabels[5] = {"Auto", "Idle", "Run", "Jump", "Swim"};
inline constexpr const char* kSecondStateRowLabels[4] = {"Collect", "Hit", "Meditate", "Cast"};
inline constexpr const char* kPrevNextLabels[2] = {"< Prev", "Next >"};
inline constexpr const char* kSkillModeLabels[3] = {"Off", "Auto repeat", "Hold phase"};
inline constexpr const char* kSkillPhaseLabels[4] = {"Windup", "Release", "Flight", "Impact"};
inline constexpr const char* kParticlePoolLabels[2] = {"Glow pool", "Fire pool"};
inline constexpr const char* kWeaponPoseLabels[3] = {"Idle", "Aiming", "Collect"};
inline constexpr const char* kDrawGlowAnchorLabels[3] = {"Bow grip", "Arrow tip", "Arrow nock"};
} // namespace character_debug_labels

struct CharacterDebugSelection {
    int& activeTab;
    uint8_t& editedPhase;
    uint8_t& attachmentPose;
    uint8_t& glowAnchor;
};

struct CharacterDebugTabContext {
    DebugForm& form;
    quoravel::GameplayState& state;
    ecs::Registry& registry;
    const quoravel::combat::SkillRegistry& skills;
    CharacterDebugSelection selection;
};

void drawStateAnimationEditor(CharacterDebugTabContext& context);
void drawLiveAnimationReadout(CharacterDebugTabContext& context);
void drawCharacterDebugSkillTab(CharacterDebugTabContext& context);
void drawWeaponAttachmentEditor(CharacterDebugTabContext& context);
void drawSkillParticleEmissionEditor(DebugForm& form, quoravel::combat::SkillParticleEmission& emission);
void drawPointLightFields(DebugForm& form, quoravel::combat::SkillPhaseLight& light);

// Index ((i + step) rem n + n) rem n: the next or previous entry of a list of n, wrapping round; -1 as
// the current index counts from before the first entry.
int wrapListIndex(int current, int step, int count);

// The footer's file actions on the active tab's profile; each returns the status line.
struct CharacterDebugProfilePersistence {
    static std::string saveActiveTabProfile(int tab, const quoravel::GameplayState& state,
                                            const quoravel::combat::SkillRegistry& skills);
    static std::string revertActiveTabProfile(int tab, quoravel::GameplayState& state,
                                              const quoravel::combat::SkillRegistry& skills);
    static std::string copyActiveTabProfile(int tab, const quoravel::GameplayState& state);
};

class CharacterDebugStudioModal {
public:
    DraggablePanelFrame frame{-1.0f, -1.0f};
    ScrollableContentState scroll;
    ScrollableContentLayout layout;
    float contentHeight = 0.0f;
    float contentTop = 0.0f;
    int activeTab = 0;
    uint8_t editedPhase = 0;
    uint8_t attachmentPose = 1;
    uint8_t glowAnchor = 0;
    std::string statusText;
    int activeSlider = -1;

    // Nothing while characterDebugStudioOpen is clear or `skills` is null.
    void update(UITextSystem& ui, ecs::Registry& registry, quoravel::GameplayState& state,
                const platform::InputState& input, platform::Window* window,
                const quoravel::combat::SkillRegistry* skills, uint32_t screenWidth, uint32_t screenHeight);
};

} // namespace vendrel::systems::hud
