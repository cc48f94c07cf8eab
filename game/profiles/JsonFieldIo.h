#pragma once

#include "engine/core/Math.h"

#include <nlohmann/json.hpp>

#include <string>

// Field readers and writers shared by the profile files and the director's sequence files.
//
// Reading is an overlay: each reader changes its output only when the object holds a member of that
// exact name (case-sensitive, byte for byte) with the right JSON kind, so a document names only what
// it changes and a damaged field never spoils the rest. Nothing here logs or throws.
namespace vendrel::quoravel::profiles::json_io {

// Objects keep their members in document or insertion order.
using OrderedJson = nlohmann::ordered_json;

// Parses the entire text without exceptions or comments; only white space may follow the value.
// A parse error returns the "discarded" value (`is_discarded()`). A key given twice keeps its later value.
OrderedJson parseDocument(const std::string& text);

// The printed form of every profile: two-space indentation, non-ASCII written as UTF-8, no final line
// feed. NaN and infinity print as null; a string that is not valid UTF-8 gets U+FFFD instead of a throw.
std::string printDocument(const OrderedJson& value);

// The first member of `object` whose key equals `key`; null when `object` is not an object, the key
// is null or no member matches.
const OrderedJson* findMember(const OrderedJson& object, const char* key);

// When the member is a string.
void readString(const OrderedJson& object, const char* key, std::string& out);
// When the member is a signed or unsigned integer (not a number with a fraction or exponent): its low
// 32 bits as a two's-complement value.
void readInt(const OrderedJson& object, const char* key, int& out);
// When the member is a number of any kind, converted to f32; magnitudes beyond the f32 range are
// clamped to +-FLT_MAX.
void readFloat(const OrderedJson& object, const char* key, float& out);
// When the member is a boolean.
void readBool(const OrderedJson& object, const char* key, bool& out);
// When the member is an array of exactly three numbers: x, y, z, all three together.
void readVec3(const OrderedJson& object, const char* key, core::Vec3& out);

// An array of three floating-point numbers x, y, z.
OrderedJson writeVec3(const core::Vec3& v);

} // namespace vendrel::quoravel::profiles::json_io
