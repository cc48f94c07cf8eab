// The SKILL tab of the character debug studio and the row groups the WEAPON and GLOW tabs share.

#include "engine/systems/UITextSystem.h"
#include "game/combat/SkillRegistry.h"
#include "game/devtools/CharacterDebugStudio.h"
#include "game/devtools/DebugForm.h"
#include "game/devtools/DebugPanelWidgets.h"
#include "game/state/GameplayState.h"

#include <algorithm>
#include <string>

namespace vendrel::systems::hud {

namespace {

using namespace character_debug_labels;

// Rotation sliders below span -kPi to kPi radians.
constexpr float kPi = 3.1415927f;
constexpr core::Vec3 kAccent{0.30f, 0.85f, 1.00f};

// Segment 0 is off and segment 1 is on. The value changes only on a click.
void onOffRow(DebugForm& form, const char* off, const char* on, bool& value)
{
    const char* labels[2] = {off, on};
    const int clicked = form.segmented(labels, 2, value ? 1 : 0);
    if (clicked >= 0) {
        value = clicked == 1;
    }
}

// Color channels run from 0 to 1, intensity from 0 to 30 and range from 0 to 40.
void lightRows(DebugForm& form, quoravel::combat::SkillPhaseLight& light)
{
    form.heading("Light");
    onOffRow(form, "Light off", "Light on", light.enabled);
    form.slider("Light red", light.color.x, 0.0f, 1.0f);
    form.slider("Light green", light.color.y, 0.0f, 1.0f);
    form.slider("Light blue", light.color.z, 0.0f, 1.0f);
    form.slider("Light intensity", light.intensity, 0.0f, 30.0f);
    form.slider("Light range", light.range, 0.0f, 40.0f);
}

} // namespace

void drawSkillParticleEmissionEditor(DebugForm& form, quoravel::combat::SkillParticleEmission& e)
{
    form.heading("Particles");
    onOffRow(form, "Particles off", "Particles on", e.enabled);
    // The segment index is cast straight to the pool enum, so the labels' order must match the
    // enum's.
    const int pool = form.segmented(kParticlePoolLabels, 2, static_cast<int>(e.pool));
    if (pool >= 0) {
        e.pool = static_cast<quoravel::combat::SkillParticlePool>(pool);
    }
    // The integer count is edited through a float slider and rounded half up. For example, 12.6
    // becomes 13.
    float count = static_cast<float>(e.particlesPerEmission);
    form.slider("Particles per emission", count, 0.0f, 200.0f);
    e.particlesPerEmission = static_cast<int32_t>(count + 0.5f);
    form.slider("Spread speed min", e.spreadSpeedMin, 0.0f, 10.0f);
    form.slider("Spread speed span", e.spreadSpeedSpan, 0.0f, 10.0f);
    form.slider("Rise speed min", e.riseSpeedMin, -5.0f, 10.0f);
    form.slider("Rise speed span", e.riseSpeedSpan, 0.0f, 10.0f);
    form.slider("Gravity scale", e.gravityScale, -1.0f, 3.0f);
    form.slider("Lifetime min", e.lifetimeMin, 0.0f, 3.0f);
    form.slider("Lifetime span", e.lifetimeSpan, 0.0f, 3.0f);
    form.slider("Start scale", e.startScale, 0.0f, 2.0f);
    form.slider("End scale", e.endScale, 0.0f, 2.0f);
}

void drawPointLightFields(DebugForm& form, quoravel::combat::SkillPhaseLight& light) { lightRows(form, light); }

// Skills are listed in key order and matched by id. An unknown id leaves current at -1, so Next
// picks index 0 and Prev picks wrapListIndex(-1, -1, n). For example, n = 5 gives 3, the
// second-to-last.
void drawCharacterDebugSkillTab(CharacterDebugTabContext& c)
{
    DebugForm& form = c.form;
    quoravel::GameplayState& state = c.state;
    form.heading("Skill");
    const std::vector<const quoravel::combat::SkillDefinition*> skills = c.skills.definitionsSortedByKey();
    const int n = static_cast<int>(skills.size());
    int current = -1;
    for (int i = 0; i < n; ++i) {
        if (skills[static_cast<size_t>(i)]->id == state.characterDebugSkillId) {
            current = i;
            break;
        }
    }
    form.readout(std::string("Skill: ") + (current < 0 ? "(none)" : skills[static_cast<size_t>(current)]->key));
    const int step = form.segmented(kPrevNextLabels, 2, -1);
    // wrapListIndex returns -1 for an empty list, so stepping needs at least one skill.
    if (step >= 0 && n >= 1) {
        state.characterDebugSkillId =
            skills[static_cast<size_t>(wrapListIndex(current, step == 0 ? -1 : 1, n))]->id;
    }

    form.heading("Debug mode");
    const int mode = form.segmented(kSkillModeLabels, 3, state.characterDebugSkillMode);
    if (mode >= 0) {
        state.characterDebugSkillMode = static_cast<uint8_t>(mode);
    }
    // The phase row appears only in "Hold phase" mode. Picking a phase there also makes it the
    // phase being edited below.
    if (state.characterDebugSkillMode == 2) {
        form.readout("Hold phase:");
        const int phase = form.segmented(kSkillPhaseLabels, 4, state.characterDebugHoldPhase);
        if (phase >= 0) {
            state.characterDebugHoldPhase = static_cast<uint8_t>(phase);
            c.selection.editedPhase = static_cast<uint8_t>(phase);
        }
    }
    form.slider("Seconds between casts", state.characterDebugSecondsBetweenCasts, 0.1f, 3.0f);
    form.slider("Held flight time scale", state.characterDebugHeldFlightTimeScale, 0.0f, 1.0f);
    form.readout(state.characterDebugTargetEntity != 0
                     ? "Target: entity " + std::to_string(state.characterDebugTargetEntity)
                     : std::string("Target: free aim (click an animal or player)"));
    form.readout(std::string("Windup active: ") + (state.castPending != 0 ? "yes" : "no"));
    if (form.rowVisible(form.cursorY, 30.0f) && form.drawButtonAt("Clear target", form.x, form.width)) {
        state.characterDebugTargetEntity = 0;
    }
    // Advances past the button row even when it is clipped, keeping the content height correct.
    form.cursorY += 30.0f;

    // Uses find, not operator[], so a skill with no effect profile gets no timing or phase rows
    // and nothing is inserted.
    const auto found = state.profiles.skillVfx.find(static_cast<uint32_t>(state.characterDebugSkillId));
    if (found == state.profiles.skillVfx.end()) {
        return;
    }
    quoravel::combat::SkillVfxProfile& profile = found->second;
    form.heading("Timing");
    form.slider("Windup seconds", profile.windupDurationSeconds, 0.05f, 5.0f);
    form.heading("Edit phase VFX");
    const int edited = form.segmented(kSkillPhaseLabels, 4, c.selection.editedPhase);
    if (edited >= 0) {
        c.selection.editedPhase = static_cast<uint8_t>(edited);
    }
    // The edited phase is clamped to the profile's last phase.
    const size_t phaseIndex = std::min<size_t>(c.selection.editedPhase, profile.phases.size() - 1);
    quoravel::combat::SkillPhaseVfx& phase = profile.phases[phaseIndex];
    drawSkillParticleEmissionEditor(form, phase.particles);
    lightRows(form, phase.light);
    // Indices follow kSkillPhaseLabels: Release (1) and Impact (3) get a burst duration, and
    // Flight (2) gets a note instead.
    if (phaseIndex == 1 || phaseIndex == 3) {
        form.slider("Burst light seconds", phase.light.burstDurationSeconds, 0.0f, 2.0f);
    } else if (phaseIndex == 2) {
        form.readout("Flight light applies to newly fired projectiles");
    }
    form.heading("Anchor offset");
    const char* offset[3] = {"Offset X", "Offset Y", "Offset Z"};
    form.vec3Sliders(offset, phase.anchorOffset, -2.0f, 2.0f);
}

// Pose buttons follow the footer layout: three 24-high buttons at a 4-unit gap under a 30-unit
// row. The selected pose, Aiming by default, is stored on the modal.
void drawWeaponAttachmentEditor(CharacterDebugTabContext& c)
{
    DebugForm& form = c.form;
    form.heading("Attachment pose");
    uint8_t& pose = c.selection.attachmentPose;
    if (form.rowVisible(form.cursorY, 30.0f)) {
        const float buttonWidth = (396.0f - 8.0f) / 3.0f;
        for (int i = 0; i < 3; ++i) {
            const float bx = form.x + static_cast<float>(i) * (buttonWidth + 4.0f);
            if (drawDebugPanelButton(form.ui, form.state, form.input, form.window, kWeaponPoseLabels[i], bx,
                                     form.cursorY, buttonWidth, 24.0f, form.screenWidth, form.screenHeight, 13.0f)) {
                pose = static_cast<uint8_t>(i);
            }
            if (i == pose && form.ui != nullptr) {
                form.ui->drawRect(bx, form.cursorY + 22.0f, buttonWidth, 2.0f, kAccent, form.screenWidth,
                                  form.screenHeight);
            }
        }
    }
    form.cursorY += 30.0f;
    form.readout("Force Cast / Collect state to preview that pose");
    // The pose is clamped to the three attachment slots.
    quoravel::profiles::WeaponAttachmentPose& a = c.state.profiles.bow.attachments[std::min<size_t>(pose, 2)];
    const char* grip[3] = {"Bow grip offset X", "Bow grip offset Y", "Bow grip offset Z"};
    form.vec3Sliders(grip, a.bowGripOffset, -0.5f, 0.5f);
    form.slider("Bow grip rotate X", a.bowGripRotateXRadians, -kPi, kPi);
    form.slider("Bow grip rotate Y", a.bowGripRotateYRadians, -kPi, kPi);
    form.slider("Bow grip rotate Z", a.bowGripRotateZRadians, -kPi, kPi);
    const char* hand[3] = {"Arrow hand offset X", "Arrow hand offset Y", "Arrow hand offset Z"};
    form.vec3Sliders(hand, a.arrowHandOffset, -0.5f, 0.5f);
    form.slider("Arrow hand rotate Y", a.arrowHandRotateYRadians, -kPi, kPi);
}

} // namespace vendrel::systems::hud
