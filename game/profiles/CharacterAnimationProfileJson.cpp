/*
 * Reads and writes a character animation profile as JSON, with one object per state keyed by
 * kCharacterStateKeys. Every lookup goes through the json_io helpers, so missing or wrongly typed
 * members leave the record's values in place.
 */
#include "game/profiles/CharacterAnimationProfileJson.h"

#include "game/profiles/JsonFieldIo.h"

#include <utility>

namespace vendrel::quoravel::profiles {

using json_io::OrderedJson;

bool parseCharacterAnimationProfile(const std::string& text, CharacterAnimationProfile& profile)
{
    const OrderedJson root = json_io::parseDocument(text);
    // Unparseable text fails here too, since the no-throw parse yields a value that is not an
    // object.
    if (!root.is_object()) {
        return false;
    }
    json_io::readString(root, "characterId", profile.characterId);
    if (const OrderedJson* states = json_io::findMember(root, "states")) {
        for (std::size_t index = 0; index < kCharacterStateCount; ++index) {
            const OrderedJson* state = json_io::findMember(*states, kCharacterStateKeys[index]);
            // A missing state keeps its current clip, rate and blend; rows match only by key, and
            // unknown keys are ignored.
            if (state == nullptr) {
                continue;
            }
            CharacterAnimationState& target = profile.states[index];
            json_io::readString(*state, "clip", target.clip);
            json_io::readFloat(*state, "playbackRate", target.playbackRate);
            json_io::readFloat(*state, "blendSeconds", target.blendSeconds);
        }
    }
    return true;
}

std::string serializeCharacterAnimationProfile(const CharacterAnimationProfile& profile)
{
    // Every state is written, even one with an empty clip, in key order, with characterId first.
    OrderedJson states = OrderedJson::object();
    for (std::size_t index = 0; index < kCharacterStateCount; ++index) {
        const CharacterAnimationState& state = profile.states[index];
        OrderedJson object = OrderedJson::object();
        object["clip"] = state.clip;
        object["playbackRate"] = static_cast<double>(state.playbackRate);
        object["blendSeconds"] = static_cast<double>(state.blendSeconds);
        states[kCharacterStateKeys[index]] = std::move(object);
    }
    OrderedJson root = OrderedJson::object();
    root["characterId"] = profile.characterId;
    root["states"] = std::move(states);
    return json_io::printDocument(root);
}

} // namespace vendrel::quoravel::profiles
