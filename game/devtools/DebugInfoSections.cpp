// The rows of the system debug info panel's tabs. Each section header keeps a process-wide expanded
// flag, and every section, expanded or not, is followed by a 4 px gap.

#include "engine/ecs/Components.h"
#include "engine/systems/UITextSystem.h"
#include "game/devtools/DebugInfoPanel.h"
#include "game/devtools/DebugPanelWidgets.h"
#include "game/devtools/DebugUIBuilder.h"
#include "game/effects/AuraCatalog.h"
#include "game/i18n/I18n.h"
#include "game/state/GameplayState.h"
#include "game/state/ResourceKind.h"

#include <cstring>
#include <string>

namespace vendrel::systems::hud {

namespace {

using quoravel::i18n::StringKey;

// Resolves a numeric string key through the i18n table; every label, title and message in this
// file goes through it, so what a row reads depends only on the table entry for its number.
const char* text(int32_t key) { return quoravel::i18n::get(StringKey{key}); }

// Expanded flags for the twelve section headers, kept at namespace scope so they outlive each
// one-frame builder and persist across panel closings for the whole process; beginHeader flips the
// one passed to it when its bar is clicked, and every section starts expanded.
bool s_playerExpanded = true;
bool s_waterExpanded = true;
bool s_cameraExpanded = true;
bool s_environmentExpanded = true;
bool s_combatExpanded = true;
bool s_hotbarExpanded = true;
bool s_survivalExpanded = true;
bool s_inventoryExpanded = true;
bool s_currentAuraExpanded = true;
bool s_catalogExpanded = true;
bool s_ringConfigExpanded = true;
bool s_sparkleConfigExpanded = true;

// Added after every section, expanded or not, on top of the 4 px the builder adds before each
// header, so consecutive collapsed headers start 36 px apart (the 28 px header advance, this 4 and
// the builder's 4).
constexpr float kSectionGap = 4.0f;

// One float slider row as data: the label's string key, a pointer to the field edited in place,
// the slider range and the builder's drag id, which tells the builder which row holds a drag
// across frames.
struct FloatRow {
    int32_t key;
    float* value;
    float min;
    float max;
    int id;
};

// Emits the rows in array order; each propertyFloat advances the builder's cursor by one row, so
// array order is both the on-screen order and the copy-text order.
void floatRows(DebugUIBuilder& b, const FloatRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        b.propertyFloat(text(rows[i].key), *rows[i].value, rows[i].min, rows[i].max, rows[i].id);
    }
}

// Rows that edit a signed view of a 32-bit skill id.
void skillIdRow(DebugUIBuilder& b, std::string_view label, quoravel::combat::SkillId& skill, int id)
{
    // The id goes through an int so the builder can edit it on a 0 to 50 track, and it is written
    // back every frame, dragged or not; without a drag the value written back is the one read. A
    // drag at the track's middle gives 0 + 0.5 * 50 = 25.
    int value = static_cast<int>(static_cast<uint32_t>(skill));
    b.propertyInt(label, value, 0, 50, id);
    skill = quoravel::combat::SkillId{static_cast<uint32_t>(value)};
}

void boolRow(DebugUIBuilder& b, std::string_view label, uint8_t& flag)
{
    // GameplayState keeps these flags as bytes, and they are normalised every frame, so any
    // nonzero byte reads as true and is written back as 1 even without a click.
    bool value = flag != 0;
    b.propertyBool(label, value);
    flag = value ? 1 : 0;
}

void intRow(DebugUIBuilder& b, std::string_view label, int32_t& value, int min, int max, int id)
{
    // propertyInt takes an int&, so the int32_t field is edited through a local copy that is
    // always stored back.
    int copy = value;
    b.propertyInt(label, copy, min, max, id);
    value = copy;
}

} // namespace

// Draws the player, water, camera and environment sections, each showing only the rows whose
// components exist; the sliders write straight into the registry's components, so a drag edits the
// live data.
void drawGeneralDebugSection(DebugUIBuilder& b, ecs::Registry& registry, ecs::Entity camera, ecs::Entity player)
{
    if (b.beginHeader(text(437), s_playerExpanded)) {
        if (registry.hasComponent<ecs::Transform>(player)) {
            ecs::Transform& t = registry.getComponent<ecs::Transform>(player);
            const FloatRow rows[] = {{438, &t.position.x, -500.0f, 500.0f, 73}, {439, &t.position.y, -500.0f, 500.0f, 74},
                                     {440, &t.position.z, -500.0f, 500.0f, 75}, {441, &t.scale.x, 0.0f, 10.0f, 76},
                                     {442, &t.scale.y, 0.0f, 10.0f, 77},        {443, &t.scale.z, 0.0f, 10.0f, 78}};
            floatRows(b, rows, std::size(rows));
        }
        if (registry.hasComponent<ecs::MeshRenderer>(player)) {
            b.propertyFloat(text(444), registry.getComponent<ecs::MeshRenderer>(player).boundingRadius, 0.0f, 50.0f,
                            79);
        }
    }
    b.cursorY += kSectionGap;

    if (b.beginHeader(text(445), s_waterExpanded)) {
        // Finds the first MeshRenderer flagged as water in the store's order; entity 0 marks that
        // none was found, and a missing store leaves it that way.
        ecs::Entity water = 0;
        if (ecs::ComponentArray<ecs::MeshRenderer>* meshes = registry.storeOf<ecs::MeshRenderer>()) {
            for (size_t i = 0; i < meshes->components.size(); ++i) {
                if (meshes->components[i].isWater) {
                    water = meshes->entities[i];
                    break;
                }
            }
        }
        if (water == 0) {
            b.drawTextLine(text(450));
        } else {
            // No hasComponent check is needed here, because the entity was taken from the
            // MeshRenderer store itself.
            b.propertyFloat(text(446), registry.getComponent<ecs::MeshRenderer>(water).boundingRadius, 0.0f, 500.0f,
                            80);
            if (registry.hasComponent<ecs::Transform>(water)) {
                ecs::Transform& t = registry.getComponent<ecs::Transform>(water);
                const FloatRow rows[] = {{447, &t.position.x, -500.0f, 500.0f, 81},
                                         {448, &t.position.y, -500.0f, 500.0f, 82},
                                         {449, &t.position.z, -500.0f, 500.0f, 83}};
                floatRows(b, rows, std::size(rows));
            }
        }
    }
    b.cursorY += kSectionGap;

    if (b.beginHeader(text(451), s_cameraExpanded)) {
        // The camera controller and the camera's transform are checked separately, so a camera
        // with only one of them still shows that part.
        if (registry.hasComponent<ecs::CameraControllerComponent>(camera)) {
            ecs::CameraControllerComponent& c = registry.getComponent<ecs::CameraControllerComponent>(camera);
            b.propertyBool(text(452), c.freeCam);
            const FloatRow rows[] = {{453, &c.radius, 1.0f, 50.0f, 60},
                                     {454, &c.yawDegrees, -3.14159f, 3.14159f, 61},
                                     {455, &c.pitchDegrees, -1.57f, 1.57f, 62}};
            floatRows(b, rows, std::size(rows));
        }
        if (registry.hasComponent<ecs::Transform>(camera)) {
            ecs::Transform& t = registry.getComponent<ecs::Transform>(camera);
            const FloatRow rows[] = {{456, &t.position.x, -500.0f, 500.0f, 63},
                                     {457, &t.position.y, -500.0f, 500.0f, 64},
                                     {458, &t.position.z, -500.0f, 500.0f, 65}};
            floatRows(b, rows, std::size(rows));
        }
    }
    b.cursorY += kSectionGap;

    if (b.beginHeader(text(459), s_environmentExpanded)) {
        // The first light in the store is taken as the sun; entities and components are parallel
        // arrays, as the water search above relies on, so front() of each names the same light.
        ecs::ComponentArray<ecs::Light>* lights = registry.storeOf<ecs::Light>();
        if (lights == nullptr || lights->entities.empty()) {
            b.drawTextLine(text(460));
        } else {
            const ecs::Entity sun = lights->entities.front();
            ecs::Light& light = lights->components.front();
            const FloatRow rows[] = {{461, &light.color.x, 0.0f, 1.0f, 66},
                                     {462, &light.color.y, 0.0f, 1.0f, 67},
                                     {463, &light.color.z, 0.0f, 1.0f, 68},
                                     {464, &light.intensity, 0.0f, 10.0f, 69}};
            floatRows(b, rows, std::size(rows));
            if (registry.hasComponent<ecs::Transform>(sun)) {
                ecs::Transform& t = registry.getComponent<ecs::Transform>(sun);
                const FloatRow more[] = {{465, &t.position.x, -1000.0f, 1000.0f, 70},
                                         {466, &t.position.y, -1000.0f, 1000.0f, 71},
                                         {467, &t.position.z, -1000.0f, 1000.0f, 72}};
                floatRows(b, more, std::size(more));
            }
        }
    }
    b.cursorY += kSectionGap;
}

void drawSkillsDebugSection(DebugUIBuilder& b, quoravel::GameplayState& state)
{
    if (b.beginHeader(text(474), s_combatExpanded)) {
        skillIdRow(b, text(475), state.pendingSkillId, 40);
        boolRow(b, text(476), state.attackRequested);
        boolRow(b, text(477), state.castPending);
    }
    b.cursorY += kSectionGap;
    if (b.beginHeader(text(478), s_hotbarExpanded)) {
        // One label string is reused across the slots; each slot reads as the text for its key
        // followed by its index, and slot i drags with id 50 + i.
        std::string label;
        for (int i = 0; i < quoravel::kSkillSlotCount; ++i) {
            label.assign(text(479));
            label += std::to_string(i);
            skillIdRow(b, label, state.skillSlots[static_cast<size_t>(i)].skillId, 50 + i);
        }
    }
    b.cursorY += kSectionGap;
}

void drawStateDebugSection(DebugUIBuilder& b, quoravel::GameplayState& state)
{
    if (b.beginHeader(text(480), s_survivalExpanded)) {
        intRow(b, text(481), state.playerLevel, 1, 100, 20);
        // The upper bounds are read each frame from the current maxima, so a drag spans 0 to the
        // present maximum; when that maximum is 0, any drag sets the value to 0.
        b.propertyFloat(text(482), state.playerExperience, 0.0f, state.experienceToNextLevel, 21);
        b.propertyFloat(text(483), state.hp, 0.0f, state.hpMax, 22);
        b.propertyFloat(text(484), state.mp, 0.0f, state.mpMax, 23);
        b.propertyFloat(text(485), state.stamina, 0.0f, state.staminaMax, 24);
    }
    b.cursorY += kSectionGap;
    if (b.beginHeader(text(486), s_inventoryExpanded)) {
        using quoravel::shared::ResourceKind;
        // resourceCountRef yields the stored count itself, so each row edits it in place; the
        // track spans 0 to 999.
        intRow(b, text(487), quoravel::resourceCountRef(state, ResourceKind::Wood), 0, 999, 27);
        intRow(b, text(488), quoravel::resourceCountRef(state, ResourceKind::Stone), 0, 999, 28);
        intRow(b, text(489), quoravel::resourceCountRef(state, ResourceKind::ChickenMeat), 0, 999, 29);
        intRow(b, text(490), quoravel::resourceCountRef(state, ResourceKind::Shell), 0, 999, 30);
        intRow(b, text(491), state.silverTaels, 0, 999, 31);
    }
    b.cursorY += kSectionGap;
}

void drawAuraDebugSection(DebugUIBuilder& b, quoravel::GameplayState& state, platform::Window* window)
{
    using quoravel::AuraCatalog;
    if (b.beginHeader(text(412), s_currentAuraExpanded)) {
        // A negative ring index shows only the single message line instead of the three detail
        // lines.
        if (state.auraRingIndex < 0) {
            b.drawTextLine(text(415));
        } else {
            // Indices wrap modulo their catalog's size, and negative spark and colour indices are
            // first raised to 0; with a catalog of 4 rings, index 5 shows entry 1.
            const size_t ring = static_cast<size_t>(state.auraRingIndex) % AuraCatalog::kRingTextureFileNames.size();
            const size_t spark =
                static_cast<size_t>(std::max(state.auraSparkIndex, 0)) % AuraCatalog::kSparkTextureFileNames.size();
            const size_t colour =
                static_cast<size_t>(std::max(state.auraColorIndex, 0)) % AuraCatalog::kColors.size();
            b.drawTextLine(std::string(text(413)) +
                           AuraCatalog::displayNameFromFileName(AuraCatalog::kRingTextureFileNames[ring]));
            b.drawTextLine(std::string(text(414)) +
                           AuraCatalog::displayNameFromFileName(AuraCatalog::kSparkTextureFileNames[spark]));
            // The colour line is formatted into a 64-byte stack buffer and cut there by
            // debugFormatBounded rather than overflowing it.
            char line[64];
            const core::Vec3& c = AuraCatalog::kColors[colour];
            detail::debugFormatBounded(line, sizeof line, "Color: R=%.2f G=%.2f B=%.2f", static_cast<double>(c.x),
                                       static_cast<double>(c.y), static_cast<double>(c.z));
            b.drawTextLine(line);
        }
        // An empty line leaves a gap above the button and puts a blank line in the copy text.
        b.drawTextLine("");
        // The button is drawn and tested only while its 30 px row overlaps the clip band, but the
        // 40 px advance below runs either way, so scrolling does not shift the rows beneath; a
        // click only raises auraRerollRequested, which this file never clears.
        if (b.rowDrawn(b.cursorY, 30.0f) &&
            drawDebugPanelButton(b.ui, b.state, b.input, window, text(416), b.x + 20.0f, b.cursorY, 160.0f, 30.0f,
                                 b.screenWidth, b.screenHeight, 20.0f)) {
            state.auraRerollRequested = 1;
        }
        b.cursorY += 40.0f;
    }
    b.cursorY += kSectionGap;

    if (b.beginHeader(text(417), s_catalogExpanded)) {
        // Lists one catalog under its title; the equipped entry gets the key 411 text as a prefix
        // and every other entry gets nine spaces, and because the index is compared as int32_t, a
        // negative equipped index marks nothing.
        auto catalogLines = [&](int32_t titleKey, const auto& names, int32_t equipped) {
            b.drawTextLine(text(titleKey));
            for (size_t i = 0; i < names.size(); ++i) {
                std::string line = static_cast<int32_t>(i) == equipped ? text(411) : "         ";
                line += AuraCatalog::displayNameFromFileName(names[i]);
                b.drawTextLine(line);
            }
        };
        catalogLines(418, AuraCatalog::kRingTextureFileNames, state.auraRingIndex);
        b.drawTextLine("");
        catalogLines(419, AuraCatalog::kSparkTextureFileNames, state.auraSparkIndex);
    }
    b.cursorY += kSectionGap;

    if (b.beginHeader(text(420), s_ringConfigExpanded)) {
        // Ring tuning is edited directly in GameplayState, with drag ids 200 to 204.
        const FloatRow rows[] = {{421, &state.auraRingDiameter, 0.5f, 15.0f, 200},
                                 {422, &state.auraRingHeightOffset, -1.0f, 1.0f, 201},
                                 {423, &state.auraRingSpinSpeed, -5.0f, 5.0f, 202},
                                 {424, &state.auraRingPulseSpeed, 0.0f, 10.0f, 203},
                                 {425, &state.auraRingPulseAmplitude, 0.0f, 1.0f, 204}};
        floatRows(b, rows, std::size(rows));
    }
    b.cursorY += kSectionGap;

    if (b.beginHeader(text(426), s_sparkleConfigExpanded)) {
        // The aura sparks are emitted from the aura's glow record.
        quoravel::ParticleGlowTuning& sparks = state.auraGlowTuning;
        // The first three rows edit GameplayState's own spark spawn fields and the other seven
        // edit the glow tuning record referenced above; ids run on from 205 to 214.
        const FloatRow rows[] = {{427, &state.auraSparkSpawnInterval, 0.01f, 2.0f, 205},
                                 {428, &state.auraSparkSpawnRadius, 0.0f, 10.0f, 206},
                                 {429, &state.auraSparkHeightVariance, 0.0f, 3.0f, 207},
                                 {430, &sparks.particlesPerFrame, 0.0f, 20.0f, 208},
                                 {431, &sparks.scatterRadius, 0.0f, 5.0f, 209},
                                 {432, &sparks.startScale, 0.0f, 1.0f, 210},
                                 {433, &sparks.endScale, 0.0f, 1.0f, 211},
                                 {434, &sparks.lifetimeMin, 0.01f, 2.0f, 212},
                                 {435, &sparks.lifetimeSpan, 0.0f, 2.0f, 213},
                                 {436, &sparks.driftSpeedMax, 0.0f, 2.0f, 214}};
        floatRows(b, rows, std::size(rows));
    }
    b.cursorY += kSectionGap;
}

} // namespace vendrel::systems::hud
