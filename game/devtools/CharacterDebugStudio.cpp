/*
 * Draws the character debug studio panel each frame and runs its footer actions. The panel places
 * and drags its frame, draws four tab buttons, and lays out a scrolling area whose height is
 * measured only after the active tab has drawn its rows. Tab drawers write straight into
 * GameplayState::profiles through DebugForm rows. The panel's own picks (edited phase, attachment
 * pose, glow anchor) live on the modal and reach the drawers by reference. The footer hands the
 * active tab index to CharacterDebugProfilePersistence, which saves, reverts or copies the
 * matching profile and returns the status line.
 */
#include "game/devtools/CharacterDebugStudio.h"

#include "engine/ecs/Components.h"
#include "engine/platform/Window.h"
#include "engine/systems/UITextSystem.h"
#include "game/combat/SkillRegistry.h"
#include "game/devtools/DebugForm.h"
#include "game/devtools/DebugPanelWidgets.h"
#include "game/devtools/DebugWidgetState.h"
#include "game/profiles/CharacterAnimationProfileJson.h"
#include "game/profiles/ProfileFiles.h"
#include "game/profiles/SkillVfxProfileJson.h"
#include "game/profiles/WeaponProfileJson.h"
#include "game/state/GameplayState.h"

#include <algorithm>
#include <cstdio>

namespace vendrel::systems::hud {

namespace {

using namespace character_debug_labels;
namespace profiles = quoravel::profiles;

// kFormWidth leaves 44 of the panel's 440 units outside the form; the form starts 14 in from the
// panel's left edge.
constexpr float kWidth = 440.0f;
constexpr float kHeight = 640.0f;
constexpr float kFormWidth = 396.0f;
constexpr core::Vec3 kAccent{0.30f, 0.85f, 1.00f};

constexpr const char* kSaved = "Saved to assets";
constexpr const char* kSaveFailed = "Save failed (check write permissions)";
constexpr const char* kReverted = "Reverted to saved file";

// The profile files refuse an id that is not one plain path component; say so instead of the generic
// failure, since no permission would help.
std::string refusal(const char* what, const std::string& id)
{
    // For example, refusal("weapon id", "a/b") gives "Save refused: weapon id 'a/b' is not a plain
    // file name".
    return std::string("Save refused: ") + what + " '" + id + "' is not a plain file name";
}

} // namespace

// C++ % keeps the dividend's sign, so adding count and taking % again maps negatives into range.
// For example, current 0, step -1, count 5 gives (-1 + 5) % 5 = 4, the last entry. Callers must
// check for count 0, since -1 is not a valid index.
int wrapListIndex(int current, int step, int count)
{
    if (count <= 0) {
        return -1;
    }
    return ((current + step) % count + count) % count;
}

// Writes the active tab's profile to every save target. An empty path from a target means the id
// was refused, and that target's refusal returns at once, even if earlier targets were already
// written. With no skill selected, the SKILL tab marks failure but keeps looping.
std::string CharacterDebugProfilePersistence::saveActiveTabProfile(int tab, const quoravel::GameplayState& state,
                                                                    const quoravel::combat::SkillRegistry& skills)
{
    if (!profiles::profileFilesSupportSaving()) {
        return "Saving is not available on web";
    }
    const quoravel::combat::SkillDefinition* skill = skills.find(state.characterDebugSkillId);
    bool ok = true;
    for (const profiles::ProfileFileLocations& root : profiles::profileSaveTargets()) {
        switch (tab) {
        case 0:
            if (root.characterAnimationPath(state.profiles.player.characterId).empty()) {
                return refusal("character id", state.profiles.player.characterId);
            }
            // The call comes before "&& ok" so that later targets are still written after one has
            // failed; short-circuiting would skip them.
            ok = profiles::saveCharacterAnimationProfile(root, state.profiles.player) && ok;
            break;
        case 1:
            if (skill == nullptr) {
                ok = false;
                break;
            }
            if (root.skillVfxPath(skill->key).empty()) {
                return refusal("skill key", skill->key);
            }
            ok = profiles::saveSkillVfxProfile(root, skill->key, state.profiles.skillVfxFor(skill->id)) && ok;
            break;
        // This case covers both the WEAPON and GLOW tabs, because the draw glow is part of the bow
        // profile; saving the glow writes the whole bow file.
        default:
            if (root.weaponPath(state.profiles.bow.weaponId).empty()) {
                return refusal("weapon id", state.profiles.bow.weaponId);
            }
            ok = profiles::saveWeaponProfile(root, state.profiles.bow) && ok;
            break;
        }
    }
    return ok ? kSaved : kSaveFailed;
}

std::string CharacterDebugProfilePersistence::revertActiveTabProfile(int tab, quoravel::GameplayState& state,
                                                                      const quoravel::combat::SkillRegistry& skills)
{
    // Revert reads only the runtime file locations, not the save targets, layered over the
    // built-in defaults.
    const profiles::ProfileFileLocations runtime = profiles::runtimeProfileFileLocations();
    switch (tab) {
    case 0:
        state.profiles.player = profiles::buildDefaultPlayerAnimationProfile();
        profiles::overlayCharacterAnimationFromFile(runtime, state.profiles.player);
        return kReverted;
    case 1: {
        const quoravel::combat::SkillDefinition* skill = skills.find(state.characterDebugSkillId);
        if (skill == nullptr) {
            return "No skill selected";
        }
        quoravel::combat::SkillVfxProfile profile = skill->defaultVfx;
        profiles::overlaySkillVfxFromFile(runtime, skill->key, profile);
        // operator[] inserts the skill's entry if the map does not have one yet.
        state.profiles.skillVfx[static_cast<uint32_t>(skill->id)] = profile;
        return kReverted;
    }
    case 2: {
        profiles::WeaponProfile bow = profiles::buildDefaultBowProfile();
        profiles::overlayWeaponFromFile(runtime, bow);
        state.profiles.bow = bow;
        return kReverted;
    }
    // The GLOW tab copies back only drawGlow, so unsaved edits to the bow's other fields survive.
    // The WEAPON tab, case 2, replaces the whole bow, glow included.
    default: {
        profiles::WeaponProfile bow = profiles::buildDefaultBowProfile();
        profiles::overlayWeaponFromFile(runtime, bow);
        state.profiles.bow.drawGlow = bow.drawGlow;
        return kReverted;
    }
    }
}

// Tabs 2 and 3 both serialize the whole bow profile.
std::string CharacterDebugProfilePersistence::copyActiveTabProfile(int tab, const quoravel::GameplayState& state)
{
    switch (tab) {
    case 0:
        return profiles::serializeCharacterAnimationProfile(state.profiles.player);
    case 1:
        return profiles::serializeSkillVfxProfile(state.profiles.skillVfxFor(state.characterDebugSkillId));
    default:
        return profiles::serializeWeaponProfile(state.profiles.bow);
    }
}

// Edits the animation entry of the forced state, or state 0 when nothing is forced; the forced
// index is clamped to the last state. Prev and Next step through the clip names in the player
// mesh's library and wrap at the ends. For example, with clips [a, b, c], Next from "c" gives "a".
// A clip name missing from the library jumps to the first clip.
void drawStateAnimationEditor(CharacterDebugTabContext& c)
{
    DebugForm& form = c.form;
    quoravel::GameplayState& state = c.state;
    const size_t s = state.characterDebugForceState != 0
                         ? std::min<size_t>(state.characterDebugForcedState, profiles::kCharacterStateCount - 1)
                         : 0;
    profiles::CharacterAnimationState& entry = state.profiles.player.states[s];
    form.heading(std::string("State animation: ") + profiles::kCharacterStateKeys[s]);
    form.readout("Clip: " + entry.clip);
    // Passing -1 as the selection highlights neither button; 0 is Prev, 1 is Next.
    const int clicked = form.segmented(kPrevNextLabels, 2, -1);
    if (clicked >= 0 && c.registry.hasComponent<ecs::SkinnedMesh>(state.playerEntity)) {
        const ecs::SkinnedMesh& mesh = c.registry.getComponent<ecs::SkinnedMesh>(state.playerEntity);
        if (mesh.library && !mesh.library->clips.empty()) {
            const auto& clips = mesh.library->clips;
            const int n = static_cast<int>(clips.size());
            int current = -1;
            for (int i = 0; i < n; ++i) {
                if (clips[static_cast<size_t>(i)].name == entry.clip) {
                    current = i;
                    break;
                }
            }
            entry.clip = current < 0 ? clips.front().name
                                     : clips[static_cast<size_t>(wrapListIndex(current, clicked == 0 ? -1 : 1, n))].name;
        }
    }
    // The sliders write into the profile entry directly, so changes show on the next playback.
    form.slider("Playback rate", entry.playbackRate, 0.0f, 3.0f);
    form.slider("Blend seconds", entry.blendSeconds, 0.0f, 1.0f);
}

// Shows the mesh's live clip, time, blend weight and speed. When the player has no skinned mesh,
// only the heading is drawn.
void drawLiveAnimationReadout(CharacterDebugTabContext& c)
{
    c.form.heading("Live animation");
    if (!c.registry.hasComponent<ecs::SkinnedMesh>(c.state.playerEntity)) {
        return;
    }
    const ecs::SkinnedMesh& mesh = c.registry.getComponent<ecs::SkinnedMesh>(c.state.playerEntity);
    // snprintf cuts anything past 127 characters and always ends the string.
    char line[128];
    c.form.readout("Current clip: " + mesh.clipName);
    std::snprintf(line, sizeof line, "Time: %f  blend: %f", static_cast<double>(mesh.time),
                  static_cast<double>(mesh.blendWeight));
    c.form.readout(line);
    std::snprintf(line, sizeof line, "Playback rate: %f", static_cast<double>(mesh.speed));
    c.form.readout(line);
}

namespace {

// The first row is drawn by hand. Its button 0 ("Auto") clears forcing, and buttons 1–4 force
// states 0–3. The segmented second row forces states 4–7. Highlights use the forced state read
// before either row runs; clicks are applied only after both rows have been drawn.
void drawCharacterTab(CharacterDebugTabContext& c)
{
    DebugForm& form = c.form;
    quoravel::GameplayState& state = c.state;
    form.heading("Force character state");
    const bool forced = state.characterDebugForceState != 0;
    const int forcedState = state.characterDebugForcedState;
    int firstRowClick = -1;
    if (form.rowVisible(form.cursorY, 30.0f)) {
        // Buttons are 76 wide at an 80 pitch, which leaves 4-unit gaps.
        const float buttonWidth = (kFormWidth - 16.0f) / 5.0f;
        for (int i = 0; i < 5; ++i) {
            const float bx = form.x + static_cast<float>(i) * 80.0f;
            if (form.drawButtonAt(kFirstStateRowLabels[i], bx, buttonWidth)) {
                firstRowClick = i;
            }
            // Auto is underlined while not forcing. Button i is underlined when state i - 1 is
            // forced.
            const bool underlined = i == 0 ? !forced : forced && forcedState == i - 1;
            if (underlined && form.ui != nullptr) {
                form.ui->drawRect(bx, form.cursorY + 22.0f, buttonWidth, 2.0f, kAccent, form.screenWidth,
                                  form.screenHeight);
            }
        }
    }
    // The cursor advances even when the row is clipped, so the content height stays correct for
    // scrolling.
    form.cursorY += 30.0f;
    // States 4–7 highlight second-row segment forcedState - 4; otherwise -1 highlights none.
    const int secondRowClick =
        form.segmented(kSecondStateRowLabels, 4, forced && forcedState >= 4 ? forcedState - 4 : -1);
    if (firstRowClick == 0) {
        state.characterDebugForceState = 0;
    } else if (firstRowClick > 0) {
        state.characterDebugForceState = 1;
        state.characterDebugForcedState = static_cast<uint8_t>(firstRowClick - 1);
    }
    if (secondRowClick >= 0) {
        state.characterDebugForceState = 1;
        state.characterDebugForcedState = static_cast<uint8_t>(secondRowClick + 4);
    }
    const char* freezeLabels[2] = {"Animation playing", "Animation frozen"};
    const int freeze = form.segmented(freezeLabels, 2, state.characterDebugFreezeAnimation != 0 ? 1 : 0);
    if (freeze >= 0) {
        state.characterDebugFreezeAnimation = freeze == 1 ? 1 : 0;
    }
    drawStateAnimationEditor(c);
    drawLiveAnimationReadout(c);
}

void drawWeaponTab(CharacterDebugTabContext& c)
{
    DebugForm& form = c.form;
    profiles::WeaponProfile& bow = c.state.profiles.bow;
    form.readout("Weapon: " + bow.weaponId);
    drawWeaponAttachmentEditor(c);
    form.heading("Projectile");
    form.slider("Speed", bow.projectile.speed, 1.0f, 120.0f);
    form.slider("Damage", bow.projectile.damage, 0.0f, 200.0f);
    const char* spawn[3] = {"Spawn offset X", "Spawn offset Y", "Spawn offset Z"};
    form.vec3Sliders(spawn, bow.projectile.spawnOffset, -3.0f, 3.0f);
    const char* target[3] = {"Target offset X", "Target offset Y", "Target offset Z"};
    form.vec3Sliders(target, bow.projectile.targetOffset, -3.0f, 3.0f);
}

// The anchor pick is stored on the modal through the selection reference, so it persists across
// frames. The index is clamped to the three anchors.
void drawGlowTab(CharacterDebugTabContext& c)
{
    DebugForm& form = c.form;
    profiles::WeaponProfile& bow = c.state.profiles.bow;
    form.readout("Bow draw glow: " + bow.weaponId);
    form.readout("Force Cast or hold Windup to preview");
    form.heading("Glow anchor");
    uint8_t& anchor = c.selection.glowAnchor;
    const int clicked = form.segmented(kDrawGlowAnchorLabels, 3, anchor);
    if (clicked >= 0) {
        anchor = static_cast<uint8_t>(clicked);
    }
    profiles::BowDrawGlowPoint& point = bow.drawGlow.anchors[std::min<size_t>(anchor, 2)];
    const char* onOff[2] = {"Anchor off", "Anchor on"};
    const int enabled = form.segmented(onOff, 2, point.enabled ? 1 : 0);
    if (enabled >= 0) {
        point.enabled = enabled == 1;
    }
    form.heading("Local offset");
    const char* offset[3] = {"Offset X", "Offset Y", "Offset Z"};
    form.vec3Sliders(offset, point.localOffset, -1.2f, 1.2f);
    drawSkillParticleEmissionEditor(form, point.particles);
    drawPointLightFields(form, point.light);
    form.readout("Light is shown for the local player only");
}

} // namespace

// The first opened frame finds the frame.x sentinel below zero and places the panel 460 from the
// right screen edge, 20 from the top.
void CharacterDebugStudioModal::update(UITextSystem& ui, ecs::Registry& registry, quoravel::GameplayState& state,
                                       const platform::InputState& input, platform::Window* window,
                                       const quoravel::combat::SkillRegistry* skills, uint32_t screenWidth,
                                       uint32_t screenHeight)
{
    if (state.characterDebugStudioOpen == 0 || skills == nullptr) {
        return;
    }
    const uint32_t w = screenWidth;
    const uint32_t h = screenHeight;
    if (frame.x < 0.0f) {
        frame.x = static_cast<float>(w) - 460.0f;
        frame.y = 20.0f;
    }
    // Taken before updateDrag so the scroll layout below sees the value from before this frame's
    // drag handling.
    const bool wasDown = frame.wasDown;
    frame.updateDrag(input, kWidth, 32.0f, state);
    const float px = frame.x;
    const float py = frame.y;

    ui.drawRect(px, py, kWidth, kHeight, core::Vec3{0.07f, 0.07f, 0.09f}, w, h, 0.96f, false, 6.0f);
    ui.drawRect(px, py, kWidth, 3.0f, kAccent, w, h);
    ui.drawText("CHARACTER DEBUG STUDIO (B)", px + 14.0f, py + 22.0f, 16.0f, core::Vec3{1.0f, 1.0f, 1.0f}, w, h);
    // Records the whole panel rectangle in state.uiButtons with id 0.
    state.uiButtons.push_back({px, py, kWidth, kHeight, 0});
    const bool closeClicked = drawDebugPanelCloseButton(&ui, &state, &input, px, py, kWidth, w, h);

    // Four tabs at a 104 pitch, each 100 wide. A click is only noted here and applied after the
    // scroll layout.
    int clickedTab = -1;
    for (int i = 0; i < 4; ++i) {
        const float tx = px + 14.0f + static_cast<float>(i) * 104.0f;
        if (drawDebugPanelButton(&ui, &state, &input, window, kTabLabels[i], tx, py + 32.0f, 100.0f, 24.0f, w, h,
                                 13.0f)) {
            clickedTab = i;
        }
        if (i == activeTab) {
            ui.drawRect(tx, py + 54.0f, 100.0f, 2.0f, kAccent, w, h);
        }
    }

    // With kHeight 640, the footer starts at py + 584 and scrolling content is clipped to py + 66
    // through py + 578.
    const float top = py + 66.0f;
    const float footerTop = py + kHeight - 56.0f;
    const float bottom = footerTop - 6.0f;
    bool pointerTaken = state.pointerOverUi != 0;
    // contentHeight still holds last frame's measurement, because the form's height is known only
    // after the tab has drawn (see below).
    layout = computeScrollableContentLayout(scroll, input, pointerTaken, wasDown, px, top, bottom, px + kWidth,
                                            contentHeight);
    if (pointerTaken) {
        state.pointerOverUi = 1;
    }
    contentTop = top;
    const float rowsTop = top + scroll.scrollOffset;
    // Switching tabs clears the status line, drops any slider being dragged and scrolls back to
    // the top.
    if (clickedTab >= 0 && clickedTab != activeTab) {
        activeTab = clickedTab;
        statusText.clear();
        activeSlider = -1;
        scroll.scrollOffset = 0.0f;
    }

    DebugForm form;
    form.ui = &ui;
    form.state = &state;
    form.input = &input;
    form.window = window;
    form.activeSlider = &activeSlider;
    form.x = px + 14.0f;
    form.width = kFormWidth;
    form.startY = rowsTop;
    form.cursorY = rowsTop;
    form.clipTop = top;
    form.clipBottom = bottom;
    // Slider ids restart at 0 every frame, so the same row order gives the same ids as the
    // previous frame.
    form.nextSliderId = 0;
    form.screenWidth = w;
    form.screenHeight = h;
    // The selection binds references to the modal's fields, so picks made inside tab drawers are
    // kept.
    CharacterDebugTabContext context{form, state, registry, *skills,
                                     CharacterDebugSelection{activeTab, editedPhase, attachmentPose, glowAnchor}};
    // Any tab index past 2 draws the GLOW tab.
    switch (activeTab) {
    case 0:
        drawCharacterTab(context);
        break;
    case 1:
        drawCharacterDebugSkillTab(context);
        break;
    case 2:
        drawWeaponTab(context);
        break;
    default:
        drawGlowTab(context);
        break;
    }
    // Stored for the next frame's scroll layout.
    contentHeight = form.cursorY - form.startY;
    if (layout.scrollable) {
        ui.drawRect(layout.scrollbarX, contentTop, layout.scrollbarWidth, layout.viewHeight,
                    core::Vec3{0.15f, 0.15f, 0.20f}, w, h, 1.0f, false, 6.0f);
        ui.drawRect(layout.scrollbarX, layout.thumbY, layout.scrollbarWidth, layout.thumbHeight,
                    core::Vec3{0.40f, 0.40f, 0.50f}, w, h, 1.0f, false, 6.0f);
    }

    // Three footer buttons with 4-unit gaps, each (396 - 8) / 3 ≈ 129.3 wide.
    const float buttonWidth = (kFormWidth - 8.0f) / 3.0f;
    const char* footer[3] = {"Save JSON", "Revert", "Copy JSON"};
    for (int k = 0; k < 3; ++k) {
        const float bx = px + 14.0f + static_cast<float>(k) * (buttonWidth + 4.0f);
        if (!drawDebugPanelButton(&ui, &state, &input, window, footer[k], bx, footerTop, buttonWidth, 24.0f, w, h,
                                  13.0f)) {
            continue;
        }
        if (k == 0) {
            statusText = CharacterDebugProfilePersistence::saveActiveTabProfile(activeTab, state, *skills);
        } else if (k == 1) {
            statusText = CharacterDebugProfilePersistence::revertActiveTabProfile(activeTab, state, *skills);
        } else {
            // Without a window nothing is copied, yet the status line still reports a copy.
            if (window != nullptr) {
                window->setClipboardText(CharacterDebugProfilePersistence::copyActiveTabProfile(activeTab, state));
            }
            statusText = "JSON copied to clipboard";
        }
    }
    ui.drawText(statusText, px + 14.0f, footerTop + 44.0f, 13.0f, core::Vec3{0.75f, 0.80f, 0.85f}, w, h);

    // Closing happens after the whole panel is drawn. Dragging is cleared so that reopening does
    // not resume an old drag.
    if (closeClicked) {
        state.characterDebugStudioOpen = 0;
        frame.dragging = false;
    }
}

} // namespace vendrel::systems::hud
