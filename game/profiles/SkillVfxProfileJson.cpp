/*
 * Converts skill effect profiles to and from JSON. Parsing reads the wind-up time, then each phase
 * found under "phases" by its fixed key, and overlays that phase's particles, light and anchor
 * offset through the json_io readers. Serialising builds every phase with every field in the same
 * member order the readers use, then the root with the wind-up time first, and prints it with
 * printDocument. The particle and light readers and writers are separate functions so other
 * profile formats can call them.
 */
#include "game/profiles/SkillVfxProfileJson.h"

#include <algorithm>
#include <utility>

namespace vendrel::quoravel::profiles {

namespace json_io {

void readSkillParticles(const OrderedJson& object, combat::SkillParticleEmission& emission)
{
    readBool(object, "enabled", emission.enabled);
    // Only a string equal to one of the pool keys changes the pool, and the comparison is
    // case-sensitive: "fire" gives index 1, SkillParticlePool::Fire, while "Fire" or "smoke" leave
    // the pool as it was.
    if (const OrderedJson* pool = findMember(object, "pool"); pool != nullptr && pool->is_string()) {
        const std::string& text = pool->get_ref<const OrderedJson::string_t&>();
        for (std::size_t index = 0; index < combat::kSkillParticlePoolKeys.size(); ++index) {
            if (text == combat::kSkillParticlePoolKeys[index]) {
                emission.pool = static_cast<combat::SkillParticlePool>(index);
            }
        }
    }
    // A document count of 50000 ends as 10000, while zero and negatives pass through. The cut runs
    // even when the member is absent, so a value already in the record is capped as well.
    readInt(object, "particlesPerEmission", emission.particlesPerEmission);
    // Each particle of an emission draws its random numbers even when the pool is full, so a count the
    // pool can never hold is cut to the pool's size here, once.
    emission.particlesPerEmission = std::min(emission.particlesPerEmission, combat::kMaxParticlesPerEmission);
    readFloat(object, "spreadSpeedMin", emission.spreadSpeedMin);
    readFloat(object, "spreadSpeedSpan", emission.spreadSpeedSpan);
    readFloat(object, "riseSpeedMin", emission.riseSpeedMin);
    readFloat(object, "riseSpeedSpan", emission.riseSpeedSpan);
    readFloat(object, "gravityScale", emission.gravityScale);
    readFloat(object, "lifetimeMin", emission.lifetimeMin);
    readFloat(object, "lifetimeSpan", emission.lifetimeSpan);
    readFloat(object, "startScale", emission.startScale);
    readFloat(object, "endScale", emission.endScale);
}

void detail::readSkillLight(const OrderedJson& object, combat::SkillPhaseLight& light)
{
    readBool(object, "enabled", light.enabled);
    readVec3(object, "color", light.color);
    readFloat(object, "intensity", light.intensity);
    readFloat(object, "range", light.range);
    readFloat(object, "burstDurationSeconds", light.burstDurationSeconds);
}

OrderedJson writeSkillParticles(const combat::SkillParticleEmission& emission)
{
    const auto poolIndex = static_cast<std::size_t>(emission.pool);
    // A pool value outside the table cannot come from the reader; write it as the default pool.
    const char* pool = poolIndex < combat::kSkillParticlePoolKeys.size() ? combat::kSkillParticlePoolKeys[poolIndex]
                                                                         : combat::kSkillParticlePoolKeys[0];
    // ordered_json keeps insertion order, so the file lists the members in the order of these
    // assignments.
    OrderedJson object = OrderedJson::object();
    object["enabled"] = emission.enabled;
    object["pool"] = pool;
    object["particlesPerEmission"] = emission.particlesPerEmission;
    // Widening f32 to double is exact, so readFloat gets the same f32 value back when the file is
    // read.
    object["spreadSpeedMin"] = static_cast<double>(emission.spreadSpeedMin);
    object["spreadSpeedSpan"] = static_cast<double>(emission.spreadSpeedSpan);
    object["riseSpeedMin"] = static_cast<double>(emission.riseSpeedMin);
    object["riseSpeedSpan"] = static_cast<double>(emission.riseSpeedSpan);
    object["gravityScale"] = static_cast<double>(emission.gravityScale);
    object["lifetimeMin"] = static_cast<double>(emission.lifetimeMin);
    object["lifetimeSpan"] = static_cast<double>(emission.lifetimeSpan);
    object["startScale"] = static_cast<double>(emission.startScale);
    object["endScale"] = static_cast<double>(emission.endScale);
    return object;
}

// Writes the same five members that readSkillLight reads, with the colour as a three-number array.
OrderedJson writeSkillLight(const combat::SkillPhaseLight& light)
{
    OrderedJson object = OrderedJson::object();
    object["enabled"] = light.enabled;
    object["color"] = writeVec3(light.color);
    object["intensity"] = static_cast<double>(light.intensity);
    object["range"] = static_cast<double>(light.range);
    object["burstDurationSeconds"] = static_cast<double>(light.burstDurationSeconds);
    return object;
}

} // namespace json_io

bool parseSkillVfxProfile(const std::string& text, combat::SkillVfxProfile& profile)
{
    // A parse error yields the discarded value, which is not an object, so broken text and a
    // non-object top level both return before any field is touched.
    const json_io::OrderedJson root = json_io::parseDocument(text);
    if (!root.is_object()) {
        return false;
    }
    json_io::readFloat(root, "windupDurationSeconds", profile.windupDurationSeconds);
    // When "phases" is not an object, findMember finds no phase key in it, so no phase changes.
    if (const json_io::OrderedJson* phases = json_io::findMember(root, "phases")) {
        for (std::size_t index = 0; index < combat::kSkillVfxPhaseCount; ++index) {
            // Phases are found by the fixed key table, so the index is the SkillVfxPhase value
            // ("flight" goes to phases[2]) and unknown phase names are ignored.
            const json_io::OrderedJson* phase = json_io::findMember(*phases, combat::kSkillPhaseKeys[index]);
            if (phase == nullptr) {
                continue;
            }
            combat::SkillPhaseVfx& target = profile.phases[index];
            if (const json_io::OrderedJson* particles = json_io::findMember(*phase, "particles")) {
                json_io::readSkillParticles(*particles, target.particles);
            }
            if (const json_io::OrderedJson* light = json_io::findMember(*phase, "light")) {
                json_io::detail::readSkillLight(*light, target.light);
            }
            json_io::readVec3(*phase, "anchorOffset", target.anchorOffset);
        }
    }
    return true;
}

std::string serializeSkillVfxProfile(const combat::SkillVfxProfile& profile)
{
    // All four phases are written with every field, so parsing the saved text onto any record sets
    // each field. The exceptions are NaN or infinity, which print as null and are then skipped by
    // readFloat, and a particle count above the cap, which reads back as the cap.
    json_io::OrderedJson phases = json_io::OrderedJson::object();
    for (std::size_t index = 0; index < combat::kSkillVfxPhaseCount; ++index) {
        const combat::SkillPhaseVfx& phase = profile.phases[index];
        json_io::OrderedJson object = json_io::OrderedJson::object();
        object["particles"] = json_io::writeSkillParticles(phase.particles);
        object["light"] = json_io::writeSkillLight(phase.light);
        object["anchorOffset"] = json_io::writeVec3(phase.anchorOffset);
        phases[combat::kSkillPhaseKeys[index]] = std::move(object);
    }
    // Built after the phases but assigned first, so windupDurationSeconds leads the file.
    json_io::OrderedJson root = json_io::OrderedJson::object();
    root["windupDurationSeconds"] = static_cast<double>(profile.windupDurationSeconds);
    root["phases"] = std::move(phases);
    return json_io::printDocument(root);
}

} // namespace vendrel::quoravel::profiles
