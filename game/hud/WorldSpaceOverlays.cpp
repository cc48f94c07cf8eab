/*
 * Draws every world-anchored HUD overlay for one frame. drawHudWorldSpaceOverlays builds one
 * view-projection and OverheadViewContext from the camera entity, then calls each overlay drawer
 * in a fixed order; each drawer turns a world point into screen pixels through
 * projectOverheadAnchor. Most tags fade with distance from the player, or from the camera when the
 * player has no Transform, through fadeWithDistance and are skipped once fully faded. Animal and
 * NPC tags are also hidden behind colliders. Floating texts age inside the same call, so they only
 * advance on frames where the overlays run.
 */
#include "game/hud/WorldSpaceOverlays.h"

#include "engine/ecs/Components.h"
#include "engine/systems/PickBounds.h"
#include "engine/systems/UiTextLayout.h"
#include "game/hud/DroppedItemNameTags.h"
#include "game/hud/FlyingArrowDebugLabels.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/HudText.h"
#include "game/hud/PlayerNameplate.h"
#include "game/hud/WorldContextMenuPanel.h"
#include "engine/systems/hud/WorldHealthBar.h"
#include "engine/systems/hud/WorldOverlayPalette.h"
#include "game/i18n/I18n.h"
#include "game/state/GameplayComponents.h"

#include <algorithm>
#include <cmath>

namespace vendrel::systems::hud {

namespace {

using quoravel::i18n::StringKey;

// Action codes carried by the two context menu buttons built at the end of
// drawHudWorldSpaceOverlays.
constexpr uint32_t kUiButtonActionMineStone = 31;
constexpr uint32_t kUiButtonActionCloseWorldContextMenu = 32;

// Animal label keys in species order: rooster, rabbit, boar, cow, buffalo.
constexpr int32_t kAnimalLabelKeys[] = {58, 59, 60, 123, 124};

float distance(const core::Vec3& a, const core::Vec3& b)
{
    const core::Vec3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// 1 up to `start` metres, 0 from start + span on, linear between.
float fadeWithDistance(float d, float start, float span) { return 1.0f - std::clamp((d - start) / span, 0.0f, 1.0f); }

// Measures the text at the given size and shifts it left by half its width, so x is the horizontal
// centre; y is passed through unchanged.
void drawCentredText(UITextSystem& layer, std::string_view text, float x, float y, float size, const core::Vec3& colour,
                     uint32_t screenWidth, uint32_t screenHeight, float alpha, float outline)
{
    const float width = measureUiTextWidth(layer.atlas, text, size);
    drawOutlinedText(layer, text, x - width / 2.0f, y, size, colour, screenWidth, screenHeight, alpha, outline);
}

// Entity 0 is treated as absent without asking the registry, so an unset entity field can be
// passed straight in.
bool hasTransform(ecs::Registry& registry, uint32_t entity)
{
    return entity != 0 && registry.hasComponent<ecs::Transform>(entity);
}

// The highest point of the pick box above the entity's position, or 1.3 x its scale y without one.
float animalTagHeight(ecs::Registry& registry, uint32_t entity, const ecs::Transform& transform)
{
    // Without a pick box the height falls back to the scale alone, for example 1.3 m for a scale y
    // of 1.
    if (!registry.hasComponent<PickBounds>(entity)) {
        return 1.3f * transform.scale.y;
    }
    const PickBounds& bounds = registry.getComponent<PickBounds>(entity);
    const core::Mat4 matrix = transform.getMatrix();
    // Starting from the position itself means the result is never negative, even if the whole box
    // lies below the entity's origin.
    float top = transform.position.y;
    // Bits 0, 1 and 2 of the corner number choose the sign of the x, y and z half extent, so the
    // eight values cover every box corner. Each corner goes through the full matrix, so rotation
    // and scale move the top as well.
    for (int corner = 0; corner < 8; ++corner) {
        const core::Vec3 local{bounds.center.x + ((corner & 1) ? bounds.halfExtents.x : -bounds.halfExtents.x),
                               bounds.center.y + ((corner & 2) ? bounds.halfExtents.y : -bounds.halfExtents.y),
                               bounds.center.z + ((corner & 4) ? bounds.halfExtents.z : -bounds.halfExtents.z)};
        top = std::max(top, matrix.transformPoint(local).y);
    }
    return top - transform.position.y;
}

// Without both a camera position and an occluder list, nothing counts as occluded.
bool occluded(const OverheadViewContext& view, const core::Vec3& anchor)
{
    return view.cameraPosition != nullptr && view.occluders != nullptr &&
           isOverheadAnchorOccluded(*view.cameraPosition, anchor, *view.occluders);
}

} // namespace

void updateAndDrawFloatingTexts(UITextSystem& layer, ecs::Registry& registry,
                                std::vector<quoravel::FloatingText>& texts, const core::Mat4& viewProjection,
                                uint32_t screenWidth, uint32_t screenHeight)
{
    // Indexed loop because erase shifts the later texts down. After an erase, i stays put so the
    // text that moved into slot i is examined next.
    size_t i = 0;
    while (i < texts.size()) {
        quoravel::FloatingText& t = texts[i];
        // The first frame records the full life.
        if (t.life > t.initialLife) {
            t.initialLife = t.life;
        }
        t.life -= kFloatingTextStepSeconds;
        // Rise grows linearly with age. For example, with initialLife 1.0, after 30 steps life is
        // 0.5; with riseSpeed 2 that gives a rise of 1.0, and a maxRise of 1.0 then erases the
        // text.
        const float rise = (t.initialLife - t.life) * t.riseSpeed;
        // Negated so that a text whose numbers are not a number is erased rather than kept forever.
        if (!(t.life > 0.0f) || !(rise < t.maxRise)) {
            texts.erase(texts.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        core::Vec3 base = t.position;
        // A text tied to an entity follows it each frame and only falls back to its stored
        // position once the entity loses its Transform.
        if (hasTransform(registry, t.anchorEntity)) {
            base = registry.getComponent<ecs::Transform>(t.anchorEntity).position + t.anchorOffset;
        }
        const OverheadAnchor anchor =
            projectOverheadAnchor(viewProjection, base + core::Vec3{0.0f, rise, 0.0f}, screenWidth, screenHeight);
        if (anchor.visible) {
            drawCentredText(layer, t.text, anchor.x, anchor.y, t.size, t.color, screenWidth, screenHeight, 1.0f,
                            1.0f);
        }
        ++i;
    }
}

// Tiers 1 to 4 get their own colour. Tier 0, or anything above 4, falls to the default case.
core::Vec3 animalTierLabelColor(const quoravel::GameplayState& state, uint32_t entity)
{
    const auto identity = state.animalLootIdentities.find(entity);
    if (identity == state.animalLootIdentities.end()) {
        return kAnimalNameTagColor;
    }
    switch (identity->second.tier) {
    case 1: return kChartShallowSea;
    case 2: return kRarityEmeraldLeafColor;
    case 3: return kRarityAmethystColor;
    case 4: return kChartGoldLeaf;
    default: return kChartIvory;
    }
}

void drawAnimalOverlaysFor(UITextSystem& layer, ecs::Registry& registry, const quoravel::GameplayState& state,
                           const std::vector<uint32_t>& entities, const char* label,
                           const core::Vec3& referencePosition, const OverheadViewContext& view)
{
    // Without a view-projection nothing can be placed, so neither labels nor bars are drawn.
    if (view.viewProjection == nullptr) {
        return;
    }
    // A null or empty label still lets the health bars draw.
    const bool hasLabel = label != nullptr && label[0] != '\0';
    for (const uint32_t entity : entities) {
        if (!hasTransform(registry, entity)) {
            continue;
        }
        const ecs::Transform& transform = registry.getComponent<ecs::Transform>(entity);
        // Full label opacity up to 7 m, then linear fade: at 8.5 m alpha is 0.5, and from 10 m on
        // it is 0.
        const float labelAlpha = fadeWithDistance(distance(transform.position, referencePosition), 7.0f, 3.0f);

        bool barShown = false;
        float ratio = 0.0f;
        if (registry.hasComponent<ecs::Health>(entity)) {
            const ecs::Health& health = registry.getComponent<ecs::Health>(entity);
            // The bar shows only while the animal is damaged and has a positive maximum; full
            // health or a zero max hides it.
            barShown = health.max > 0.0f && health.current < health.max;
            ratio = worldHealthBarRatio(health.current, health.max);
        }
        // Negated test so a NaN alpha counts as hidden. The entity is only projected when at least
        // one of the two parts will draw.
        if (!barShown && !(labelAlpha > 0.0f)) {
            continue;
        }

        // The anchor sits 0.25 m above the top of the pick box, so the label clears the model
        // whatever its size.
        const core::Vec3 point =
            transform.position + core::Vec3{0.0f, animalTagHeight(registry, entity, transform) + 0.25f, 0.0f};
        const OverheadAnchor anchor =
            projectOverheadAnchor(*view.viewProjection, point, view.screenWidth, view.screenHeight);
        if (!anchor.visible || occluded(view, point)) {
            continue;
        }
        // One scale from the anchor's clip w sizes both the font and the outline, so far tags
        // shrink as a whole.
        const float s = overheadTagScale(view, anchor.clipW);
        if (hasLabel && labelAlpha > 0.0f) {
            drawCentredText(layer, label, anchor.x, anchor.y, 14.0f * s, animalTierLabelColor(state, entity),
                            view.screenWidth, view.screenHeight, labelAlpha, s);
        }
        if (barShown) {
            drawWorldHealthBar(layer, anchor.x, anchor.y, s, ratio, view.screenWidth, view.screenHeight);
        }
    }
}

void drawNpcNameTags(UITextSystem& layer, ecs::Registry& registry, const quoravel::GameplayState& state,
                     const core::Mat4& viewProjection, uint32_t screenWidth, uint32_t screenHeight,
                     const core::Vec3& cameraPosition)
{
    // Returns early when the registry gives no NPC store.
    ecs::ComponentArray<quoravel::npc::NpcIdentity>* npcs = registry.storeOf<quoravel::npc::NpcIdentity>();
    if (npcs == nullptr) {
        return;
    }
    const core::Vec3 reference = hasTransform(registry, state.playerEntity)
                                     ? registry.getComponent<ecs::Transform>(state.playerEntity).position
                                     : cameraPosition;
    // entities and components are read at the same index i, as paired entries for one NPC.
    for (size_t i = 0; i < npcs->entities.size(); ++i) {
        const ecs::Entity entity = npcs->entities[i];
        if (!hasTransform(registry, entity)) {
            continue;
        }
        const ecs::Transform& transform = registry.getComponent<ecs::Transform>(entity);
        const float alpha = fadeWithDistance(distance(transform.position, reference), 20.0f, 5.0f);
        if (!(alpha > 0.0f)) {
            continue;
        }
        // The name sits at twice the entity's y scale above its position.
        const core::Vec3 point = transform.position + core::Vec3{0.0f, 2.0f * transform.scale.y, 0.0f};
        const OverheadAnchor anchor = projectOverheadAnchor(viewProjection, point, screenWidth, screenHeight);
        if (!anchor.visible || isOverheadAnchorOccluded(cameraPosition, point, state.colliders)) {
            continue;
        }
        const char* name = quoravel::i18n::get(StringKey{static_cast<int32_t>(npcs->components[i].nameKey)});
        // get returns "" for a key outside the table, so a bad nameKey draws nothing rather than
        // an empty tag.
        if (name[0] == '\0') {
            continue;
        }
        // Own scale formula instead of overheadTagScale: clipW 20 gives 0.5, clipW 5 gives 2 and
        // is capped at 1, clipW 40 gives 0.25 and is raised to 0.45.
        const float s = std::clamp(10.0f / anchor.clipW, 0.45f, 1.0f);
        drawCentredText(layer, name, anchor.x, anchor.y, 14.0f * s, kNpcNameTagLightGreenColor, screenWidth,
                        screenHeight, alpha, s);
    }
}

std::string campfireStatusText(float fuel, core::Vec3& colour)
{
    // Truncated like a cast, but a value out of int range or not a number cannot reach the cast.
    const float truncated = std::isnan(fuel) ? 0.0f : std::clamp(std::trunc(fuel), -1.0e9f, 1.0e9f);
    const int32_t percent = static_cast<int32_t>(truncated);
    if (percent <= 0) {
        colour = kCampfireOutLabelColor;
        return quoravel::i18n::get(StringKey{19});
    }
    colour = percent > 30 ? kCampfireBurningLabelColor : kCampfireLowLabelColor;
    // The percentage is appended after the key's text, followed by a literal "%".
    return std::string(quoravel::i18n::get(StringKey{9})) + std::to_string(percent) + "%";
}

void drawCampfireStatus(UITextSystem& layer, ecs::Registry& registry, const quoravel::GameplayState& state,
                        const core::Mat4& viewProjection, uint32_t screenWidth, uint32_t screenHeight)
{
    if (!hasTransform(registry, state.campfireEntity)) {
        return;
    }
    const core::Vec3 point =
        registry.getComponent<ecs::Transform>(state.campfireEntity).position + core::Vec3{0.0f, 2.5f, 0.0f};
    const OverheadAnchor anchor = projectOverheadAnchor(viewProjection, point, screenWidth, screenHeight);
    // Projection is checked before the fade, so an off-screen campfire costs no distance test.
    if (!anchor.visible) {
        return;
    }
    // Without a player the distance is measured from the world origin, not from the camera.
    const core::Vec3 player = hasTransform(registry, state.playerEntity)
                                  ? registry.getComponent<ecs::Transform>(state.playerEntity).position
                                  : core::Vec3{};
    const float alpha = fadeWithDistance(distance(point, player), 7.0f, 3.0f);
    if (!(alpha > 0.0f)) {
        return;
    }
    core::Vec3 colour;
    const std::string text = campfireStatusText(state.campfireFuel, colour);
    drawCentredText(layer, text, anchor.x, anchor.y, 16.0f, colour, screenWidth, screenHeight, alpha, 1.0f);
}

void drawHudWorldSpaceOverlays(ecs::Registry& registry, UITextSystem& worldTextLayer, UITextSystem& hudLayer,
                               quoravel::GameplayState& state, uint32_t playerEntity, uint32_t cameraEntity,
                               const platform::InputState& input, platform::Window* /*window*/,
                               bool flyingArrowLabelsShown, uint32_t screenWidth, uint32_t screenHeight)
{
    // Returns before anything runs, including floating text ageing, so a minimised window freezes
    // the texts.
    if (screenWidth == 0 || screenHeight == 0 || !hasTransform(registry, cameraEntity) ||
        !registry.hasComponent<ecs::Camera>(cameraEntity)) {
        return;
    }
    const ecs::Transform& cameraTransform = registry.getComponent<ecs::Transform>(cameraEntity);
    const core::Vec3 cameraPosition = cameraTransform.position;
    // One view-projection is shared by every drawer this frame through the context and direct
    // arguments.
    const core::Mat4 viewProjection = computeOverheadViewProjection(
        cameraTransform, registry.getComponent<ecs::Camera>(cameraEntity), screenWidth, screenHeight);
    OverheadViewContext view;
    view.viewProjection = &viewProjection;
    view.cameraPosition = &cameraPosition;
    view.occluders = &state.colliders;
    view.screenWidth = screenWidth;
    view.screenHeight = screenHeight;

    updateAndDrawFloatingTexts(worldTextLayer, registry, state.floatingTexts, viewProjection, screenWidth,
                               screenHeight);

    // The local player's bar reads the state's hp values rather than a Health component.
    const OverheadHealthReading localReading{state.hp, state.hpMax};
    // Alpha 1: the local nameplate never fades with distance.
    drawPlayerNameplateAtEntity(worldTextLayer, registry, playerEntity, state.playerName, &localReading, view, 1.0f);

    const bool playerPlaced = hasTransform(registry, playerEntity);
    const core::Vec3 reference =
        playerPlaced ? registry.getComponent<ecs::Transform>(playerEntity).position : cameraPosition;
    // Remote names are fully visible up to 35 m and gone from 40 m.
    for (const auto& [entity, name] : state.remotePlayerNames) {
        if (!hasTransform(registry, entity)) {
            continue;
        }
        const float d = distance(registry.getComponent<ecs::Transform>(entity).position, reference);
        const float alpha = fadeWithDistance(d, 35.0f, 5.0f);
        if (!(alpha > 0.0f)) {
            continue;
        }
        OverheadHealthReading reading;
        // Stays null when the entity has no Health, so no reading is passed for it.
        const OverheadHealthReading* readingPtr = nullptr;
        if (registry.hasComponent<ecs::Health>(entity)) {
            const ecs::Health& health = registry.getComponent<ecs::Health>(entity);
            reading = {health.current, health.max};
            readingPtr = &reading;
        }
        drawPlayerNameplateAtEntity(worldTextLayer, registry, entity, name, readingPtr, view, alpha);
    }

    // The warning is drawn 2.3 m above the player and needs the player to have a Transform.
    if (state.playerTooCloseToFire != 0 && playerPlaced) {
        const core::Vec3 point = reference + core::Vec3{0.0f, 2.3f, 0.0f};
        const OverheadAnchor anchor = projectOverheadAnchor(viewProjection, point, screenWidth, screenHeight);
        if (anchor.visible) {
            const float s = overheadTagScale(view, anchor.clipW);
            drawCentredText(worldTextLayer, quoravel::i18n::get(StringKey{7}), anchor.x, anchor.y, 24.0f * s,
                            kPlayerTooCloseToFireStatusColor, screenWidth, screenHeight, 1.0f, s);
        }
    }

    if (state.settings.showOverheadNameplates) {
        // Bounded by both sizes: species lists beyond the five label keys get no overlay, and
        // fewer lists draw fewer.
        for (size_t species = 0; species < state.animalsBySpecies.size() && species < std::size(kAnimalLabelKeys);
             ++species) {
            drawAnimalOverlaysFor(worldTextLayer, registry, state, state.animalsBySpecies[species],
                                  quoravel::i18n::get(StringKey{kAnimalLabelKeys[species]}), reference, view);
        }
        drawNpcNameTags(worldTextLayer, registry, state, viewProjection, screenWidth, screenHeight, cameraPosition);
    }

    // Dropped items and the campfire are drawn even when overhead nameplates are turned off in
    // settings.
    drawDroppedItemNameTags(worldTextLayer, registry, state, viewProjection, screenWidth, screenHeight);
    drawCampfireStatus(worldTextLayer, registry, state, viewProjection, screenWidth, screenHeight);
    if (flyingArrowLabelsShown) {
        drawFlyingArrowDebugLabels(worldTextLayer, registry, viewProjection, screenWidth, screenHeight);
    }

    // The rock context menu is open for as long as its target entity still has a Transform.
    if (hasTransform(registry, state.worldContextMenuTarget)) {
        // Mining is disabled while a craft runs or its result is still shown; the close button is
        // always enabled.
        const bool mining = state.craftInProgress != 0 || state.craftResultShown != 0;
        // Kept across frames and refilled: a warm frame allocates nothing.
        static std::string title;
        static std::vector<WorldContextMenuButton> buttons(2);
        title.assign(quoravel::i18n::get(StringKey{42}));
        buttons[0].label.assign(quoravel::i18n::get(StringKey{43}));
        buttons[0].action = kUiButtonActionMineStone;
        buttons[0].enabled = !mining;
        buttons[1].label.assign(quoravel::i18n::get(StringKey{41}));
        buttons[1].action = kUiButtonActionCloseWorldContextMenu;
        buttons[1].enabled = true;
        drawWorldContextMenuPanel(hudLayer, title, buttons, state, input, screenWidth, screenHeight);
    }
}

} // namespace vendrel::systems::hud
