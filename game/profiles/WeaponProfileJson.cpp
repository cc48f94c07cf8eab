/*
 * Converts a WeaponProfile to and from JSON. Parsing rejects text that does not give a JSON
 * object, then overlays four parts in turn: the weapon id, one pose per attachment key, the
 * projectile block, and one glow anchor per anchor key. Any object or key the document lacks is
 * skipped, so the matching fields keep the values they had before the call. Serializing writes the
 * same keys in the same order, so its output parses back onto the same record. The pose reader and
 * writer here pair key for key, as do readAnchor and writeBowDrawGlowPoint.
 */
#include "game/profiles/WeaponProfileJson.h"

#include "game/profiles/SkillVfxProfileJson.h"

#include <utility>

namespace vendrel::quoravel::profiles {

using json_io::OrderedJson;

namespace {

// Reads the six keys that writePose writes, so a serialized pose overlays back onto the same
// fields.
void readPose(const OrderedJson& object, WeaponAttachmentPose& pose)
{
    json_io::readVec3(object, "bowGripOffset", pose.bowGripOffset);
    json_io::readFloat(object, "bowGripRotateXRadians", pose.bowGripRotateXRadians);
    json_io::readFloat(object, "bowGripRotateYRadians", pose.bowGripRotateYRadians);
    json_io::readFloat(object, "bowGripRotateZRadians", pose.bowGripRotateZRadians);
    json_io::readVec3(object, "arrowHandOffset", pose.arrowHandOffset);
    json_io::readFloat(object, "arrowHandRotateYRadians", pose.arrowHandRotateYRadians);
}

void readAnchor(const OrderedJson& object, BowDrawGlowPoint& point)
{
    json_io::readBool(object, "enabled", point.enabled);
    json_io::readVec3(object, "localOffset", point.localOffset);
    // Particles and light are read only when their objects exist; without them the anchor keeps
    // its current effects.
    if (const OrderedJson* particles = json_io::findMember(object, "particles")) {
        json_io::readSkillParticles(*particles, point.particles);
    }
    if (const OrderedJson* light = json_io::findMember(object, "light")) {
        json_io::detail::readSkillLight(*light, point.light);
    }
}

// Each float is cast to double before it is stored as a JSON number.
OrderedJson writePose(const WeaponAttachmentPose& pose)
{
    OrderedJson object = OrderedJson::object();
    object["bowGripOffset"] = json_io::writeVec3(pose.bowGripOffset);
    object["bowGripRotateXRadians"] = static_cast<double>(pose.bowGripRotateXRadians);
    object["bowGripRotateYRadians"] = static_cast<double>(pose.bowGripRotateYRadians);
    object["bowGripRotateZRadians"] = static_cast<double>(pose.bowGripRotateZRadians);
    object["arrowHandOffset"] = json_io::writeVec3(pose.arrowHandOffset);
    object["arrowHandRotateYRadians"] = static_cast<double>(pose.arrowHandRotateYRadians);
    return object;
}

} // namespace

namespace json_io {

OrderedJson writeBowDrawGlowPoint(const BowDrawGlowPoint& point)
{
    OrderedJson object = OrderedJson::object();
    object["enabled"] = point.enabled;
    object["localOffset"] = writeVec3(point.localOffset);
    object["particles"] = writeSkillParticles(point.particles);
    object["light"] = writeSkillLight(point.light);
    return object;
}

// Keys come from kBowDrawGlowAnchorKeys in index order, so anchors[index] is written under the key
// that parseWeaponProfile reads back into anchors[index].
OrderedJson writeBowDrawGlow(const BowDrawGlowProfile& glow)
{
    OrderedJson object = OrderedJson::object();
    for (std::size_t index = 0; index < kBowDrawGlowAnchorCount; ++index) {
        object[kBowDrawGlowAnchorKeys[index]] = writeBowDrawGlowPoint(glow.anchors[index]);
    }
    return object;
}

} // namespace json_io

bool parseWeaponProfile(const std::string& text, WeaponProfile& profile)
{
    // A document that is not an object returns false here, before any field of `profile` is
    // written.
    const OrderedJson root = json_io::parseDocument(text);
    if (!root.is_object()) {
        return false;
    }
    json_io::readString(root, "weaponId", profile.weaponId);
    if (const OrderedJson* attachments = json_io::findMember(root, "attachments")) {
        // Poses are matched by key, not by position: a key missing from "attachments" leaves
        // profile.attachments[index] as it was.
        for (std::size_t index = 0; index < kWeaponAttachmentPoseCount; ++index) {
            if (const OrderedJson* pose = json_io::findMember(*attachments, kWeaponAttachmentPoseKeys[index])) {
                readPose(*pose, profile.attachments[index]);
            }
        }
    }
    if (const OrderedJson* projectile = json_io::findMember(root, "projectile")) {
        json_io::readFloat(*projectile, "speed", profile.projectile.speed);
        json_io::readFloat(*projectile, "damage", profile.projectile.damage);
        json_io::readVec3(*projectile, "spawnOffset", profile.projectile.spawnOffset);
        json_io::readVec3(*projectile, "targetOffset", profile.projectile.targetOffset);
    }
    if (const OrderedJson* glow = json_io::findMember(root, "drawGlow")) {
        for (std::size_t index = 0; index < kBowDrawGlowAnchorCount; ++index) {
            if (const OrderedJson* anchor = json_io::findMember(*glow, kBowDrawGlowAnchorKeys[index])) {
                readAnchor(*anchor, profile.drawGlow.anchors[index]);
            }
        }
    }
    // True even when no known member was present, because reaching this point only needs the root
    // to be an object.
    return true;
}

std::string serializeWeaponProfile(const WeaponProfile& profile)
{
    // The attachments and projectile objects are built first so that the root takes its members in
    // the order weaponId, attachments, projectile, drawGlow.
    OrderedJson attachments = OrderedJson::object();
    for (std::size_t index = 0; index < kWeaponAttachmentPoseCount; ++index) {
        attachments[kWeaponAttachmentPoseKeys[index]] = writePose(profile.attachments[index]);
    }
    OrderedJson projectile = OrderedJson::object();
    projectile["speed"] = static_cast<double>(profile.projectile.speed);
    projectile["damage"] = static_cast<double>(profile.projectile.damage);
    projectile["spawnOffset"] = json_io::writeVec3(profile.projectile.spawnOffset);
    projectile["targetOffset"] = json_io::writeVec3(profile.projectile.targetOffset);

    OrderedJson root = OrderedJson::object();
    root["weaponId"] = profile.weaponId;
    root["attachments"] = std::move(attachments);
    root["projectile"] = std::move(projectile);
    root["drawGlow"] = json_io::writeBowDrawGlow(profile.drawGlow);
    return json_io::printDocument(root);
}

} // namespace vendrel::quoravel::profiles
