/*
 * Environment tuning panel with nine tabs: water, ground, chasm, four rock sets, sun, and time and
 * weather. It edits copies of live values held in EnvTuningPanelState and pushes the active tab
 * back into the renderer, the registry, the environment system and the tuning globals. update
 * starts with a one-off snapshot of the live values, then draws the frame, the tabs and a scrolled
 * slider list. It rebuilds the plain-text prompt for COPY STATE every frame. A slider change
 * re-applies only the active tab, and RESET DEFAULT restores that tab's defaults before
 * re-applying it. Slider ids are handed out in row order, so a tab's rows keep the same ids
 * whatever is scrolled into view.
 */
#include "game/devtools/EnvTuningPanel.h"

#include "engine/ecs/Components.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/rhi/Device.h"
#include "game/effects/EnvironmentSystem.h"
#include "engine/systems/UITextSystem.h"
#include "game/devtools/DebugPanelTab.h"
#include "game/devtools/DebugPanelWidgets.h"
#include "game/devtools/DebugWidgetState.h"
#include "game/devtools/EnvTuningFooter.h"
#include "game/state/GameplayState.h"
#include "game/world/RiverbankBand.h"
#include "game/world/TownThemes.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace vendrel::systems::hud {

namespace {

using quoravel::tuning::RockFillerTuning;

constexpr float kWidth = 400.0f;
constexpr float kHeight = 560.0f;
constexpr float kRowStep = 28.0f;
// 180 / pi and pi / 180: the panel shows rotations in degrees, while transforms store radians.
constexpr float kToDegrees = 57.29578f;
constexpr float kToRadians = 0.017453292f;

// One slider row; the id counts even when the row lies outside the view.
void envTuningSliderRow(EnvTuningSliderListDrawArgs& a, const char* label, float& value, float min, float max,
                        bool& changed)
{
    // The id is taken before the visibility test, so a held slider keeps its id while other rows
    // scroll in or out of view.
    const int id = a.nextId++;
    // A row counts as visible when its 10 px track touches [clipTop, clipBottom]. A row scrolled
    // out of view is neither drawn nor edited, but still moves y on by one row.
    if (a.y <= a.clipBottom && a.y + 10.0f >= a.clipTop) {
        changed |= drawFloatSlider(a.ui, a.state, a.input, *a.heldSlider, id, label, min, max, a.x, a.y, a.trackWidth,
                                   10.0f, a.screenWidth, a.screenHeight, value);
    }
    a.y += a.rowStep;
}

// Nine rows, which is what each tab with a transform adds to its row count.
void envTuningTransformRows(EnvTuningSliderListDrawArgs& a, EnvTuningTransform& t, bool& changed)
{
    envTuningSliderRow(a, "Position X", t.position.x, -100.0f, 100.0f, changed);
    envTuningSliderRow(a, "Position Y", t.position.y, -50.0f, 50.0f, changed);
    envTuningSliderRow(a, "Position Z", t.position.z, -100.0f, 100.0f, changed);
    envTuningSliderRow(a, "Rotate X", t.rotationDegrees.x, -180.0f, 180.0f, changed);
    envTuningSliderRow(a, "Rotate Y", t.rotationDegrees.y, -180.0f, 180.0f, changed);
    envTuningSliderRow(a, "Rotate Z", t.rotationDegrees.z, -180.0f, 180.0f, changed);
    envTuningSliderRow(a, "Scale X", t.scale.x, 0.1f, 5.0f, changed);
    envTuningSliderRow(a, "Scale Y", t.scale.y, 0.1f, 5.0f, changed);
    envTuningSliderRow(a, "Scale Z", t.scale.z, 0.1f, 5.0f, changed);
}

void envTuningWaveRows(EnvTuningSliderListDrawArgs& a, const char* name, core::Vec4& wave, float maxFrequency,
                       float maxSpeed, bool& changed)
{
    // The label strings live only for the duration of each call, which is enough for the
    // immediate-mode slider.
    const std::string base(name);
    envTuningSliderRow(a, (base + " Amplitude").c_str(), wave.x, 0.0f, 1.0f, changed);
    envTuningSliderRow(a, (base + " Frequency").c_str(), wave.y, 0.0f, maxFrequency, changed);
    envTuningSliderRow(a, (base + " Speed").c_str(), wave.z, 0.0f, maxSpeed, changed);
}

EnvTuningTransform transformOf(const ecs::Transform& t)
{
    // Only the rotation is converted; position and scale are copied as they are.
    return {t.position, t.rotation * kToDegrees, t.scale};
}

void applyTransform(ecs::Registry& registry, uint32_t entity, const EnvTuningTransform& t)
{
    // Entity 0 means no entity; an entity without a Transform is also left untouched.
    if (entity != 0 && registry.hasComponent<ecs::Transform>(entity)) {
        ecs::Transform& live = registry.getComponent<ecs::Transform>(entity);
        live.position = t.position;
        live.rotation = t.rotationDegrees * kToRadians;
        live.scale = t.scale;
    }
}

// Tabs 3 to 6 are the rock tabs. Any other tab gives null, and only the draw path checks for null
// before using it.
EnvTuningRockFillerEdited* rockBlock(int tab, EnvTuningPanelState& p)
{
    switch (tab) {
    case 3: return &p.rockFiller01;
    case 4: return &p.rockFiller02;
    case 5: return &p.scatteredRock01;
    case 6: return &p.scatteredRock02;
    default: return nullptr;
    }
}

std::string format(size_t size, const char* text, ...) __attribute__((format(printf, 2, 3)));
std::string format(size_t size, const char* text, ...)
{
    // The buffer holds size bytes, the terminator included, so at most size - 1 characters fit.
    std::string out(size, '\0');
    va_list args;
    va_start(args, text);
    const int written = std::vsnprintf(out.data(), size, text, args);
    va_end(args);
    // vsnprintf returns the length the text would have had, so a 300-character result with size
    // 256 is cut to 255. A negative return (an encoding error) gives an empty string.
    out.resize(written < 0 ? 0 : std::min(static_cast<size_t>(written), size - 1));
    return out;
}

std::string formatEnvTuningRockFiller(const EnvTuningRockFillerEdited& r)
{
    // The printed rotation is the one at the clamped index, the same element the rotation sliders
    // edit.
    const core::Vec3& rotation = r.rotations[static_cast<size_t>(selectedRockIndex(r))];
    auto d = [](float v) { return static_cast<double>(v); };
    // Count and selected index are floats in the panel and are printed with no decimals.
    return format(256,
                  "Count, %.0f\nScale, %.3f\nPosition offset, %.3f, %.3f, %.3f\nSelected index, %.0f\nSelected "
                  "rotation, %.3f, %.3f, %.3f",
                  d(r.count), d(r.scale), d(r.positionOffset.x), d(r.positionOffset.y), d(r.positionOffset.z),
                  d(r.selectedIndex), d(rotation.x), d(rotation.y), d(rotation.z));
}

void appendEnvTuningPromptSection(std::string& text, const char* name, const std::string& body)
{
    // Each section is a "[State of name]" line, then its body, then a blank line.
    text += "[State of ";
    text += name;
    text += "]\n";
    text += body;
    text += "\n\n";
}

} // namespace

// Count is widened to a float so it can use a float slider; the selected index always restarts at
// 0.
EnvTuningRockFillerEdited editedFromRockFiller(const RockFillerTuning& tuning)
{
    EnvTuningRockFillerEdited edited;
    edited.count = static_cast<float>(tuning.count);
    edited.scale = tuning.scale;
    edited.positionOffset = tuning.positionOffset;
    edited.selectedIndex = 0.0f;
    edited.rotations = tuning.rotations;
    return edited;
}

RockFillerTuning rockFillerFromEdited(const EnvTuningRockFillerEdited& edited)
{
    RockFillerTuning tuning;
    // Negative counts become 0, and the fraction is dropped: 12.9 becomes 12.
    tuning.count = static_cast<int32_t>(std::max(edited.count, 0.0f));
    tuning.scale = edited.scale;
    tuning.positionOffset = edited.positionOffset;
    tuning.rotations = edited.rotations;
    return tuning;
}

int selectedRockIndex(const EnvTuningRockFillerEdited& edited)
{
    // Both values are truncated toward zero. The extra float tests return 0 for a NaN, or for a
    // count below 1 whose count - 1 would truncate to 0.
    const int index = static_cast<int>(edited.selectedIndex);
    const int last = static_cast<int>(edited.count - 1.0f);
    if (index < 0 || last < 0 || !(edited.selectedIndex >= 0.0f) || !(edited.count - 1.0f >= 0.0f)) {
        return 0;
    }
    // Clamped to the last rock and to 199. Example: count 12.7 and index 15.4 give index 15 and
    // last 11, so the result is 11.
    return std::min({index, last, 199});
}

int envTuningTabRowCount(int tab)
{
    // Each entry matches the rows drawEnvTuningActiveTabSliders draws for that tab. Water has 15
    // wave rows, 8 colour and shading rows and 9 transform rows, 32 in all; ground has 3 + 9;
    // chasm has 2 + 9; each rock tab has 9; sun has 7; time and weather has 2.
    constexpr int kRows[9] = {32, 12, 11, 9, 9, 9, 9, 7, 2};
    return tab >= 0 && tab < 9 ? kRows[tab] : 0;
}

void applyEnvTuningActiveTab(int tab, EnvTuningPanelState& p, ecs::Registry& registry,
                             renderer::ForwardRenderer& renderer, EnvironmentSystem& environment,
                             quoravel::GameplayState& state)
{
    switch (tab) {
    case 0:
        // The water settings go to the renderer as a whole; the water mesh transform goes through
        // the registry.
        renderer.water = p.water;
        applyTransform(registry, state.waterEntity, p.waterTransform);
        break;
    case 1:
        renderer.groundDetailParams = p.groundDetail;
        // The parameters are also copied, 16 bytes, into the start of the GPU buffer when the
        // buffer and device exist; otherwise only the renderer's copy changes.
        if (renderer.gpu.groundDetailBuffer && renderer.device != nullptr) {
            renderer.device->updateBuffer(renderer.gpu.groundDetailBuffer.get(), &p.groundDetail, 16, 0);
        }
        quoravel::config::kTownEdgeToRiverTransitionWidth = p.townEdgeToRiverTransitionWidth;
        applyTransform(registry, state.groundEntity, p.groundTransform);
        // The ground parameters feed the generated ground, so the ground is flagged for a rebuild
        // after each change.
        state.groundRebuildRequested = 1;
        break;
    case 2:
        // The panel holds degrees, and state holds radians.
        state.chasmTransform = {p.chasmTransform.position, p.chasmTransform.rotationDegrees * kToRadians,
                                p.chasmTransform.scale};
        state.groundRebuildRequested = 1;
        break;
    case 3:
        quoravel::tuning::g_activeRockFiller01Tuning = rockFillerFromEdited(p.rockFiller01);
        state.groundRebuildRequested = 1;
        break;
    case 4:
        quoravel::tuning::g_activeRockFiller02Tuning = rockFillerFromEdited(p.rockFiller02);
        break;
    case 5:
        quoravel::tuning::g_activeScatteredRock01Tuning = rockFillerFromEdited(p.scatteredRock01);
        state.groundRebuildRequested = 1;
        break;
    case 6:
        quoravel::tuning::g_activeScatteredRock02Tuning = rockFillerFromEdited(p.scatteredRock02);
        break;
    case 7:
        quoravel::tuning::g_activeSunTuning = p.sun;
        break;
    case 8: {
        // Time and weather are written both to the system and to its state. Only the state's
        // intensity is capped by the town theme: with a limit of 0.5 and a slider at 0.9, state
        // gets 0.5 while weatherIntensity and weatherTarget keep 0.9.
        const float limit = quoravel::config::g_activeTownTheme.maxWeatherIntensity;
        environment.timeOfDay = p.timeOfDay;
        environment.weatherIntensity = p.weatherIntensity;
        environment.weatherTarget = p.weatherIntensity;
        environment.state.timeOfDay = p.timeOfDay;
        environment.state.weatherIntensity = std::min(p.weatherIntensity, limit);
        // Under a limit of 0.8 the flash is forced to 0; otherwise the state takes the system's
        // current flash.
        environment.state.lightningFlash = limit < 0.8f ? 0.0f : environment.lightningFlash;
        break;
    }
    default:
        break;
    }
}

void resetEnvTuningActiveTabToDefault(int tab, EnvTuningPanelState& p)
{
    switch (tab) {
    case 0:
        p.water = renderer::WaterSettings{};
        p.waterTransform = EnvTuningTransform{};
        break;
    case 1:
        // The ground detail defaults are written inline here, not read from a named constant.
        p.groundDetail = core::Vec4{22.0f, 0.3f, 15.0f, 45.0f};
        p.townEdgeToRiverTransitionWidth = 6.0f;
        p.groundTransform = EnvTuningTransform{};
        break;
    case 2:
        p.chasmTransform = EnvTuningTransform{};
        // The chasm sliders edit the active theme directly, so reset restores those two fields
        // from the grove theme itself, not in the panel state.
        quoravel::config::g_activeTownTheme.chasmDropDepth = quoravel::config::kCoconutGroveTownTheme.chasmDropDepth;
        quoravel::config::g_activeTownTheme.chasmTransitionWidth =
            quoravel::config::kCoconutGroveTownTheme.chasmTransitionWidth;
        break;
    case 3:
    case 4:
        *rockBlock(tab, p) = editedFromRockFiller(quoravel::tuning::kDefaultRockFillerTuning);
        break;
    case 5:
    case 6:
        *rockBlock(tab, p) = editedFromRockFiller(quoravel::tuning::kDefaultScatteredRockTuning);
        break;
    case 7:
        p.sun = quoravel::tuning::kDefaultSunTuning;
        break;
    case 8:
        // The panel restarts at time of day 0.25 and weather 0.
        p.timeOfDay = 0.25f;
        p.weatherIntensity = 0.0f;
        break;
    default:
        break;
    }
}

std::string formatEnvTuningPrompt(const EnvTuningPanelState& p)
{
    auto d = [](float v) { return static_cast<double>(v); };
    const renderer::WaterSettings& w = p.water;
    // Sections follow tab order, and each section prints every tab's values, not just the active
    // tab's.
    std::string text = "I have adjusted the environment tuning in the debug panel. Please update the default "
                       "constants in the code to match these new values:\n\n";
    // Deep and shallow colours are each printed as three colour components followed by their w,
    // which the sliders use as ambient boost and Fresnel power.
    appendEnvTuningPromptSection(
        text, kEnvTuningTabLabels[0],
        format(1024,
               "Wave1 amp/freq/speed, %.3f, %.3f, %.3f\nWave2 amp/freq/speed, %.3f, %.3f, %.3f\nWave3 "
               "amp/freq/speed, %.3f, %.3f, %.3f\nChop1 amp/freq/speed, %.3f, %.3f, %.3f\nChop2 amp/freq/speed, "
               "%.3f, %.3f, %.3f\nDeep color, %.3f, %.3f, %.3f\nAmbient boost, %.3f\nShallow color, %.3f, %.3f, "
               "%.3f\nFresnel power, %.3f",
               d(w.wave1.x), d(w.wave1.y), d(w.wave1.z), d(w.wave2.x), d(w.wave2.y), d(w.wave2.z), d(w.wave3.x),
               d(w.wave3.y), d(w.wave3.z), d(w.chop1.x), d(w.chop1.y), d(w.chop1.z), d(w.chop2.x), d(w.chop2.y),
               d(w.chop2.z), d(w.deepColor.x), d(w.deepColor.y), d(w.deepColor.z), d(w.deepColor.w),
               d(w.shallowColor.x), d(w.shallowColor.y), d(w.shallowColor.z), d(w.shallowColor.w)));
    appendEnvTuningPromptSection(text, kEnvTuningTabLabels[1],
                                 format(256,
                                        "Town edge to river transition width, %.3f\nDetail tile scale, %.3f\nDetail "
                                        "blend strength, %.3f",
                                        d(p.townEdgeToRiverTransitionWidth), d(p.groundDetail.x), d(p.groundDetail.y)));
    // The chasm values are read from the active theme, because the sliders edit them there and not
    // in the panel state.
    const quoravel::TownTheme& theme = quoravel::config::g_activeTownTheme;
    appendEnvTuningPromptSection(text, kEnvTuningTabLabels[2],
                                 format(128, "Chasm drop depth, %.3f\nChasm transition width, %.3f",
                                        d(theme.chasmDropDepth), d(theme.chasmTransitionWidth)));
    appendEnvTuningPromptSection(text, kEnvTuningTabLabels[3], formatEnvTuningRockFiller(p.rockFiller01));
    appendEnvTuningPromptSection(text, kEnvTuningTabLabels[4], formatEnvTuningRockFiller(p.rockFiller02));
    appendEnvTuningPromptSection(text, kEnvTuningTabLabels[5], formatEnvTuningRockFiller(p.scatteredRock01));
    appendEnvTuningPromptSection(text, kEnvTuningTabLabels[6], formatEnvTuningRockFiller(p.scatteredRock02));
    appendEnvTuningPromptSection(text, kEnvTuningTabLabels[7],
                                 format(256, "Position, %.3f, %.3f, %.3f\nColor, %.3f, %.3f, %.3f\nIntensity, %.3f",
                                        d(p.sun.position.x), d(p.sun.position.y), d(p.sun.position.z),
                                        d(p.sun.color.x), d(p.sun.color.y), d(p.sun.color.z), d(p.sun.intensity)));
    appendEnvTuningPromptSection(text, kEnvTuningTabLabels[8],
                                 format(128, "Time of day, %.3f\nWeather intensity, %.3f", d(p.timeOfDay),
                                        d(p.weatherIntensity)));
    text.pop_back(); // the last section ends in a single line feed
    return text;
}

void drawEnvTuningRockFillerTab(EnvTuningSliderListDrawArgs& a, EnvTuningRockFillerEdited& rock, bool& changed)
{
    // Fixed before drawing: a new index moves the rotation rows from the next frame on.
    core::Vec3& rotation = rock.rotations[static_cast<size_t>(selectedRockIndex(rock))];
    // The count slider reaches 200 and the index slider 199, matching the clamp in
    // selectedRockIndex.
    envTuningSliderRow(a, "Count", rock.count, 0.0f, 200.0f, changed);
    envTuningSliderRow(a, "Scale", rock.scale, 0.5f, 12.0f, changed);
    envTuningSliderRow(a, "Position Offset X", rock.positionOffset.x, -30.0f, 30.0f, changed);
    envTuningSliderRow(a, "Position Offset Y", rock.positionOffset.y, -20.0f, 20.0f, changed);
    envTuningSliderRow(a, "Position Offset Z", rock.positionOffset.z, -30.0f, 30.0f, changed);
    envTuningSliderRow(a, "Selected Rock Index", rock.selectedIndex, 0.0f, 199.0f, changed);
    envTuningSliderRow(a, "Selected Rock Rotation X", rotation.x, -180.0f, 180.0f, changed);
    envTuningSliderRow(a, "Selected Rock Rotation Y", rotation.y, -180.0f, 180.0f, changed);
    envTuningSliderRow(a, "Selected Rock Rotation Z", rotation.z, -180.0f, 180.0f, changed);
}

void drawEnvTuningActiveTabSliders(UITextSystem& ui, quoravel::GameplayState& state,
                                   const platform::InputState& input, EnvTuningPanelState& p, float x,
                                   float firstRowY, float trackWidth, float rowStep, uint32_t screenWidth,
                                   uint32_t screenHeight, float clipTop, float clipBottom, bool& changed)
{
    // The y position starts at the first row and moves one rowStep for every row, visible or not,
    // so rows keep their places while scrolling.
    EnvTuningSliderListDrawArgs a{.ui = &ui,
                                  .state = &state,
                                  .input = &input,
                                  .heldSlider = &p.heldSlider,
                                  .x = x,
                                  .y = firstRowY,
                                  .trackWidth = trackWidth,
                                  .rowStep = rowStep,
                                  .screenWidth = screenWidth,
                                  .screenHeight = screenHeight,
                                  .clipTop = clipTop,
                                  .clipBottom = clipBottom};
    switch (p.activeTab) {
    case 0:
        // The three waves allow frequency up to 1 and speed up to 5; the two chop layers allow 2
        // and 10.
        envTuningWaveRows(a, "Wave1", p.water.wave1, 1.0f, 5.0f, changed);
        envTuningWaveRows(a, "Wave2", p.water.wave2, 1.0f, 5.0f, changed);
        envTuningWaveRows(a, "Wave3", p.water.wave3, 1.0f, 5.0f, changed);
        envTuningWaveRows(a, "Chop1", p.water.chop1, 2.0f, 10.0f, changed);
        envTuningWaveRows(a, "Chop2", p.water.chop2, 2.0f, 10.0f, changed);
        envTuningSliderRow(a, "Deep Color R", p.water.deepColor.x, 0.0f, 1.0f, changed);
        envTuningSliderRow(a, "Deep Color G", p.water.deepColor.y, 0.0f, 1.0f, changed);
        envTuningSliderRow(a, "Deep Color B", p.water.deepColor.z, 0.0f, 1.0f, changed);
        envTuningSliderRow(a, "Ambient Boost", p.water.deepColor.w, 0.0f, 8.0f, changed);
        envTuningSliderRow(a, "Shallow Color R", p.water.shallowColor.x, 0.0f, 1.0f, changed);
        envTuningSliderRow(a, "Shallow Color G", p.water.shallowColor.y, 0.0f, 1.0f, changed);
        envTuningSliderRow(a, "Shallow Color B", p.water.shallowColor.z, 0.0f, 1.0f, changed);
        envTuningSliderRow(a, "Fresnel Power", p.water.shallowColor.w, 0.5f, 10.0f, changed);
        envTuningTransformRows(a, p.waterTransform, changed);
        break;
    case 1:
        envTuningSliderRow(a, "Town Edge To River Transition Width", p.townEdgeToRiverTransitionWidth, 1.0f, 20.0f,
                           changed);
        envTuningSliderRow(a, "Detail Tile Scale", p.groundDetail.x, 1.0f, 60.0f, changed);
        envTuningSliderRow(a, "Detail Blend Strength", p.groundDetail.y, 0.0f, 1.0f, changed);
        envTuningTransformRows(a, p.groundTransform, changed);
        break;
    case 2:
        // These two rows edit the active town theme in place, so a drag changes the chasm values
        // before applyEnvTuningActiveTab runs.
        envTuningSliderRow(a, "Chasm Drop Depth", quoravel::config::g_activeTownTheme.chasmDropDepth, 0.0f, 100.0f,
                           changed);
        envTuningSliderRow(a, "Chasm Transition Width", quoravel::config::g_activeTownTheme.chasmTransitionWidth, 1.0f,
                           40.0f, changed);
        envTuningTransformRows(a, p.chasmTransform, changed);
        break;
    case 7:
        envTuningSliderRow(a, "Position X", p.sun.position.x, -500.0f, 500.0f, changed);
        envTuningSliderRow(a, "Position Y", p.sun.position.y, -500.0f, 500.0f, changed);
        envTuningSliderRow(a, "Position Z", p.sun.position.z, -500.0f, 500.0f, changed);
        envTuningSliderRow(a, "Color R", p.sun.color.x, 0.0f, 1.0f, changed);
        envTuningSliderRow(a, "Color G", p.sun.color.y, 0.0f, 1.0f, changed);
        envTuningSliderRow(a, "Color B", p.sun.color.z, 0.0f, 1.0f, changed);
        envTuningSliderRow(a, "Intensity", p.sun.intensity, 0.0f, 20.0f, changed);
        break;
    case 8:
        envTuningSliderRow(a, "Time Of Day", p.timeOfDay, 0.0f, 1.0f, changed);
        envTuningSliderRow(a, "Weather Intensity", p.weatherIntensity, 0.0f, 1.0f, changed);
        break;
    default:
        // Tabs 3 to 6 fall through to here; any tab outside 0 to 8 draws nothing.
        if (EnvTuningRockFillerEdited* rock = rockBlock(p.activeTab, p)) {
            drawEnvTuningRockFillerTab(a, *rock, changed);
        }
        break;
    }
}

namespace {

// The values the sliders start from: the renderer's water and ground detail, the town edge width, the
// sun, the environment's time and weather, and the chasm, ground and water transforms.
void snapshotTunedValues(EnvTuningPanelState& p, quoravel::GameplayState& state, renderer::ForwardRenderer& renderer,
                         const EnvironmentSystem& environment, ecs::Registry& registry)
{
    p.water = renderer.water;
    p.groundDetail = renderer.groundDetailParams;
    p.townEdgeToRiverTransitionWidth = quoravel::config::kTownEdgeToRiverTransitionWidth;
    p.sun = quoravel::tuning::g_activeSunTuning;
    p.timeOfDay = environment.state.timeOfDay;
    p.weatherIntensity = environment.state.weatherIntensity;
    p.chasmTransform = {state.chasmTransform.position, state.chasmTransform.rotation * kToDegrees,
                        state.chasmTransform.scale};
    // A missing entity or Transform keeps whatever transform the panel already held.
    if (state.groundEntity != 0 && registry.hasComponent<ecs::Transform>(state.groundEntity)) {
        p.groundTransform = transformOf(registry.getComponent<ecs::Transform>(state.groundEntity));
    }
    if (state.waterEntity != 0 && registry.hasComponent<ecs::Transform>(state.waterEntity)) {
        p.waterTransform = transformOf(registry.getComponent<ecs::Transform>(state.waterEntity));
    }
}

// The panel's background, accent bar and title, and its close button; the whole panel takes the pointer.
void drawPanelFrame(UITextSystem& ui, EnvTuningPanelState& p, quoravel::GameplayState& state,
                    const platform::InputState& input, uint32_t w, uint32_t h)
{
    const float px = p.frame.x;
    const float py = p.frame.y;
    // The panel is 400 x 560 with a 4 px accent strip along its top edge.
    ui.drawRect(px, py, kWidth, kHeight, core::Vec3{0.06f, 0.06f, 0.08f}, w, h, 1.0f, false, 6.0f);
    ui.drawRect(px, py, kWidth, 4.0f, core::Vec3{0.85f, 0.65f, 0.30f}, w, h, 1.0f, true);
    ui.drawText("ENV TUNING (drag header, E to close)", px + 16.0f, py + 26.0f, 16.0f, core::Vec3{0.9f, 0.9f, 0.9f}, w,
                h);
    // One hit rectangle covers the whole panel, so a press anywhere on it stays away from the
    // world.
    state.uiButtons.push_back({px, py, kWidth, kHeight, 0});
    if (drawDebugPanelCloseButton(&ui, &state, &input, px, py, kWidth, w, h)) {
        // Closing also stops a header drag in progress, so reopening does not resume it.
        p.open = false;
        p.frame.dragging = false;
    }
}

// The nine tabs across the top; a fresh press on one selects it.
void drawTabs(UITextSystem& ui, EnvTuningPanelState& p, quoravel::GameplayState& state,
              const platform::InputState& input, uint32_t w, uint32_t h)
{
    // 400 / 9 is about 44.4 px per tab; each tab is drawn and hit-tested 2 px narrower, which
    // leaves a gap between neighbours.
    const float tabWidth = kWidth / 9.0f;
    for (int i = 0; i < 9; ++i) {
        const float tx = p.frame.x + static_cast<float>(i) * tabWidth;
        const float ty = p.frame.y + 40.0f;
        const bool hovered = detail::debugPointerOver(&input, tx, ty, tabWidth - 2.0f, 26.0f);
        drawDebugPanelTab(ui,
                          DebugPanelTab{tx, ty, tabWidth - 2.0f, 26.0f, kEnvTuningTabLabels[i], tx + 8.0f, ty + 17.0f,
                                        12.0f, ty + 24.0f, p.activeTab == i, hovered},
                          true, w, h);
        state.uiButtons.push_back({tx, ty, tabWidth - 2.0f, 26.0f, 0});
        // Only a fresh press selects a tab, so holding the button while moving across tabs changes
        // nothing.
        if (hovered && detail::debugPressEdge(&state, &input)) {
            p.activeTab = i;
            detail::debugTakePointer(&state);
        }
    }
}

// The scrollbar track and thumb beside rows taller than the view.
void drawScrollbar(UITextSystem& ui, const ScrollableContentLayout& layout, const EnvTuningPanelState& p, float top,
                   uint32_t w, uint32_t h)
{
    if (!layout.scrollable) {
        return;
    }
    ui.drawRect(layout.scrollbarX, top, layout.scrollbarWidth, layout.viewHeight, core::Vec3{0.15f, 0.15f, 0.20f}, w,
                h, 0.8f, false, 4.0f);
    // The thumb stays lit while it is being dragged, even after the pointer leaves it.
    const bool lit = layout.thumbHovered || p.scroll.draggingThumb;
    ui.drawRect(layout.scrollbarX, layout.thumbY, layout.scrollbarWidth, layout.thumbHeight,
                lit ? core::Vec3{0.4f, 0.4f, 0.5f} : core::Vec3{0.3f, 0.3f, 0.4f}, w, h, 1.0f, false, 4.0f);
}

} // namespace

void EnvTuningPanel::update(UITextSystem& ui, quoravel::GameplayState& state, const platform::InputState& input,
                            platform::Window* window, renderer::ForwardRenderer& renderer,
                            EnvironmentSystem& environment, ecs::Registry& registry, uint32_t screenWidth,
                            uint32_t screenHeight)
{
    EnvTuningPanelState& p = panel;
    if (!p.open) {
        // Closing releases any held slider, so a reopened panel does not start with a slider that
        // follows the pointer.
        p.heldSlider = -1;
        return;
    }
    const uint32_t w = screenWidth;
    const uint32_t h = screenHeight;
    // The snapshot runs once per request, before anything is drawn, so the first frame's sliders
    // already show the live values.
    if (snapshotPending) {
        snapshotPending = false;
        snapshotTunedValues(p, state, renderer, environment, registry);
    }
    // A new tab starts scrolled to the top; without this, a short tab could open with a scroll
    // offset left over from a longer one.
    if (p.activeTab != p.lastTab) {
        p.lastTab = p.activeTab;
        p.scroll.scrollOffset = 0.0f;
    }
    // A negative x marks a panel that was never placed. It starts 420 px from the right edge (400
    // wide plus a 20 px margin) and vertically centred: on a 1080 px screen, y = (1080 - 560) / 2
    // = 260.
    if (p.frame.x < 0.0f) {
        p.frame.x = static_cast<float>(w) - 420.0f;
        p.frame.y = (static_cast<float>(h) - kHeight) / 2.0f;
    }
    // wasDown is read before updateDrag runs, and that value is what the scroll layout receives.
    const bool latch = p.frame.wasDown;
    // Only the top 30 px of the panel act as the drag handle.
    p.frame.updateDrag(input, kWidth, 30.0f, state);
    drawPanelFrame(ui, p, state, input, w, h);
    drawTabs(ui, p, state, input, w, h);

    const float px = p.frame.x;
    // The slider view runs from 96 px to 500 px below the panel top, 404 px in all. The water
    // tab's 32 rows x 28 px = 896 px is taller than that, so it scrolls.
    const float top = p.frame.y + 96.0f;
    const float bottom = p.frame.y + 500.0f;
    p.contentHeight = static_cast<float>(envTuningTabRowCount(p.activeTab)) * kRowStep;
    bool pointerTaken = state.pointerOverUi != 0;
    const ScrollableContentLayout layout = computeScrollableContentLayout(p.scroll, input, pointerTaken, latch, px,
                                                                          top, bottom, px + kWidth, p.contentHeight);
    // Whatever the layout left in pointerTaken is written back to state. The flag is only ever set
    // here, never cleared.
    if (pointerTaken) {
        state.pointerOverUi = 1;
    }
    bool changed = false;
    // The first row is shifted by the scroll offset, and [top, bottom] is passed as the clip
    // range, so rows outside the view are skipped.
    drawEnvTuningActiveTabSliders(ui, state, input, p, px + 16.0f, top + p.scroll.scrollOffset, 352.0f, kRowStep, w, h,
                                  top, bottom, changed);
    drawScrollbar(ui, layout, p, top, w, h);

    // The prompt is rebuilt every frame, so COPY STATE always copies the values shown in this
    // frame.
    const std::string prompt = formatEnvTuningPrompt(p);
    const EnvTuningFooterClicks clicks =
        drawEnvTuningFooterButtons(ui, state, input, window, px, p.frame.y + 516.0f, prompt, w, h);
    // When reset and a slider change happen in the same frame, the reset wins: the tab goes back
    // to its defaults and those defaults are applied.
    if (clicks.reset) {
        resetEnvTuningActiveTabToDefault(p.activeTab, p);
        applyEnvTuningActiveTab(p.activeTab, p, registry, renderer, environment, state);
    } else if (changed) {
        applyEnvTuningActiveTab(p.activeTab, p, registry, renderer, environment, state);
    }
}

} // namespace vendrel::systems::hud
