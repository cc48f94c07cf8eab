#pragma once

// Every running system of the game, held by value in one aggregate that the game object owns for the
// whole run. Constructed with the game object (nothing here touches the device); brought to life by
// GameSystemsBootstrapper::initSystems after the first town spawn; driven by the playing frame and the
// gameplay update. Members are destroyed in reverse order: the music loader goes before the player it
// points at.

#include "engine/audio/MusicPlayer.h"
#include "engine/audio/SfxPlayer.h"
#include "engine/systems/ClickMarkerSystem.h"
#include "game/effects/EnvironmentSystem.h"
#include "engine/systems/ParticleSystem.h"
#include "engine/systems/PlayerAuraSystem.h"
#include "engine/systems/RainSplashSystem.h"
#include "game/effects/RainSystem.h"
#include "game/hud/HudSystem.h"
#include "game/combat/ArrowSystem.h"
#include "game/combat/DroppedItemLightPillars.h"
#include "game/combat/QuestRegistry.h"
#include "game/combat/SkillRegistry.h"
#include "game/combat/SkillVfxDirector.h"
#include "game/combat/VisualProjectileSystem.h"
#include "game/devtools/CharacterDebugDriver.h"
#include "game/devtools/ColliderDebugRenderSystem.h"
#include "game/music/BackgroundMusicLoader.h"
#include "game/network/NetworkSystem.h"
#include "game/player/AttachmentSystem.h"
#include "game/player/HoverSystem.h"
#include "game/player/PlayerControllerSystem.h"

#include <cstdint>
#include <vector>

namespace vendrel::quoravel {

struct GameSystems {
    GameSystems() : musicLoader(&musicPlayer), arrows(arrowsToDestroy) {}
    GameSystems(const GameSystems&) = delete;
    GameSystems& operator=(const GameSystems&) = delete;

    systems::EnvironmentSystem environment; // time of day, weather, lightning and their snapshot
    systems::RainSystem rain;
    systems::RainSplashSystem splashRingsOutside; // rain landing outside the town rectangle
    systems::RainSplashSystem splashRingsInside;  // ... and inside it
    systems::ParticleSystem rainDropletParticles;
    systems::ParticleSystem skillFireParticles; // skill effects, campfire flames, server fire bursts
    systems::ParticleSystem skillGlowParticles; // skill effects, wing glow, visual projectiles
    systems::ParticleSystem ambientGlowParticles; // riverbank sparkles, campfire embers
    systems::ClickMarkerSystem clickMarker;
    systems::ColliderDebugRenderSystem colliderOutlines;
    systems::HoverSystem hover; // the highlight of what the pointer rests on
    systems::ParticleSystem lootGlowParticles; // dropped-item glow and glow bursts
    systems::PlayerAuraSystem playerAura;
    systems::DroppedItemLightPillarSystem lightPillars;
    systems::PlayerControllerSystem playerController; // the local player's movement, targets and clip
    systems::HudSystem hud; // the HUD's layers and icon sets, drawn once per playing frame
    systems::AttachmentSystem attachment; // held gear: its clock and the three draw-glow lights
    std::vector<uint32_t> arrowsToDestroy; // arrows the arrow system ended in the current frame
    // The skill effects' burst lights and caster light, and the effects of skills that register no
    // provider of their own.
    systems::skillvfx::SkillVfxDirector skillVfxLights;
    quoravel::debugtools::CharacterDebugDriver characterDebugDriver;
    audio::MusicPlayer musicPlayer;
    audio::SfxPlayer sfxPlayer;
    music::BackgroundMusicLoader musicLoader; // points at musicPlayer
    systems::NetworkSystem network;
    combat::SkillRegistry skillRegistry;
    quests::QuestRegistry quests;

    systems::combat::ArrowSystem arrows; // flies the arrows, listing those it ends in arrowsToDestroy
    systems::combat::VisualProjectileSystem visualProjectiles; // other players' arrows
};

} // namespace vendrel::quoravel
