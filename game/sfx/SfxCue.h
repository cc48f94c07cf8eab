/*
 * Names every game sound cue and maps each one, by its numeric value, to a row of kSfxCueSounds. A
 * row gives the cue's file, voice count, gain, pitch jitter and hearing distance. The enum and the
 * table must stay in the same order, and kSfxCueCount must equal both lengths. The array type
 * rejects extra rows at compile time, but missing rows are silently filled with empty paths and
 * zero values.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vendrel::quoravel::sfx {

// The named game sounds; the value indexes kSfxCueSounds.
enum class SfxCue : uint8_t {
    // Values count up from 0, so UiHover selects row 0 of kSfxCueSounds. It is also the cue a
    // default CueRequest holds.
    UiHover,
    UiClick,
    UiModalOpen,
    UiModalClose,
    UiError,
    ItemPickup,
    Coin,
    LevelUp,
    BowShoot,
    ArrowHit,
    Explosion,
    Jump,
    Land,
    BowDraw,
    MonsterHurt,
    MonsterDie,
    PlayerHurt,
    PlayerDie,
    Respawn,
    DuelRequest,
    DuelStart,
    DuelWin,
    DuelLose,
    Footstep,
    FootstepWater,
    Teleport,
    GatherWood,
    GatherStone,
    MineStone,
    CraftSuccess,
    ChestOpen,
    LootDrop,
    ItemMove,
    ItemEquip,
    Purchase,
    ChatReceive,
    Notify,
    Banner,
    QuestComplete,
    EnterWorld,
    Meditate,
    // Value 41, the last. A new cue is appended here, given a row at the same position in
    // kSfxCueSounds, and counted in kSfxCueCount.
    Thunder,
};

// Must equal the number of SfxCue values, 42 (UiHover through Thunder). It sizes kSfxCueSounds and
// the per-cue arrays in SfxDirector.
inline constexpr size_t kSfxCueCount = 42;

struct SfxCueSound {
    // Handed to the player's loader, as a std::string, when the sounds first load.
    std::string_view path;
    // Copies of the sound that may play at once.
    int32_t voices;
    // Base gain.
    float volume;
    // Pitch varies uniformly within +/- this fraction; 0 plays at pitch 1.
    float pitchJitter;
    // Metres; above 0 the cue is positional and its gain reaches 0 at this distance from the listener.
    float maxDistance;
};

// Rows are { path, voices, volume, pitchJitter, maxDistance } in enum order. For example,
// bow_shoot plays up to 3 copies at gain 0.8 and a pitch between 0.94 and 1.06, fading to silence
// at 40 m. Only bow_shoot, arrow_hit, explosion, monster_hurt, monster_die and loot_drop have a
// maxDistance above 0. Every other cue plays at full gain wherever it was requested.
inline constexpr std::array<SfxCueSound, kSfxCueCount> kSfxCueSounds = {{
    {"assets/sfx/ui_hover.wav", 2, 0.7f, 0.03f, 0.0f},
    {"assets/sfx/ui_click.wav", 2, 0.8f, 0.03f, 0.0f},
    {"assets/sfx/ui_modal_open.wav", 1, 0.7f, 0.0f, 0.0f},
    {"assets/sfx/ui_modal_close.wav", 1, 0.7f, 0.0f, 0.0f},
    {"assets/sfx/ui_error.wav", 1, 0.8f, 0.0f, 0.0f},
    {"assets/sfx/item_pickup.wav", 2, 0.8f, 0.04f, 0.0f},
    {"assets/sfx/coin.wav", 2, 0.6f, 0.05f, 0.0f},
    {"assets/sfx/level_up.wav", 1, 0.9f, 0.0f, 0.0f},
    {"assets/sfx/bow_shoot.wav", 3, 0.8f, 0.06f, 40.0f},
    {"assets/sfx/arrow_hit.wav", 4, 0.8f, 0.08f, 40.0f},
    {"assets/sfx/explosion.wav", 3, 0.8f, 0.08f, 60.0f},
    {"assets/sfx/jump.wav", 1, 0.7f, 0.05f, 0.0f},
    {"assets/sfx/land.wav", 1, 0.7f, 0.06f, 0.0f},
    {"assets/sfx/bow_draw.wav", 2, 1.0f, 0.04f, 0.0f},
    {"assets/sfx/monster_hurt.wav", 3, 0.7f, 0.12f, 40.0f},
    {"assets/sfx/monster_die.wav", 3, 0.8f, 0.1f, 50.0f},
    {"assets/sfx/player_hurt.wav", 2, 0.8f, 0.06f, 0.0f},
    {"assets/sfx/player_die.wav", 1, 0.9f, 0.0f, 0.0f},
    {"assets/sfx/respawn.wav", 1, 0.8f, 0.0f, 0.0f},
    {"assets/sfx/duel_request.wav", 1, 0.8f, 0.0f, 0.0f},
    {"assets/sfx/duel_start.wav", 1, 0.9f, 0.0f, 0.0f},
    {"assets/sfx/duel_win.wav", 1, 0.9f, 0.0f, 0.0f},
    {"assets/sfx/duel_lose.wav", 1, 0.8f, 0.0f, 0.0f},
    {"assets/sfx/footstep.wav", 3, 0.6f, 0.12f, 0.0f},
    {"assets/sfx/footstep_water.wav", 3, 0.7f, 0.12f, 0.0f},
    {"assets/sfx/teleport.wav", 1, 0.8f, 0.0f, 0.0f},
    {"assets/sfx/gather_wood.wav", 2, 0.8f, 0.08f, 0.0f},
    {"assets/sfx/gather_stone.wav", 2, 0.8f, 0.08f, 0.0f},
    {"assets/sfx/mine_stone.wav", 1, 0.8f, 0.04f, 0.0f},
    {"assets/sfx/craft_success.wav", 1, 0.8f, 0.0f, 0.0f},
    {"assets/sfx/chest_open.wav", 1, 0.8f, 0.0f, 0.0f},
    {"assets/sfx/loot_drop.wav", 3, 0.7f, 0.1f, 35.0f},
    {"assets/sfx/item_move.wav", 2, 0.7f, 0.06f, 0.0f},
    {"assets/sfx/item_equip.wav", 2, 0.8f, 0.04f, 0.0f},
    {"assets/sfx/purchase.wav", 1, 0.8f, 0.0f, 0.0f},
    {"assets/sfx/chat_receive.wav", 1, 0.6f, 0.0f, 0.0f},
    {"assets/sfx/notify.wav", 1, 0.8f, 0.0f, 0.0f},
    {"assets/sfx/banner.wav", 1, 0.7f, 0.0f, 0.0f},
    {"assets/sfx/quest_complete.wav", 1, 0.8f, 0.0f, 0.0f},
    {"assets/sfx/enter_world.wav", 1, 0.8f, 0.0f, 0.0f},
    {"assets/sfx/meditate.wav", 1, 0.7f, 0.0f, 0.0f},
    {"assets/sfx/thunder.wav", 2, 0.9f, 0.1f, 0.0f},
}};

// Not a cue: one looping voice whose level follows the rain.
inline constexpr std::string_view kRainLoopPath = "assets/sfx/rain_loop.wav";

} // namespace vendrel::quoravel::sfx
