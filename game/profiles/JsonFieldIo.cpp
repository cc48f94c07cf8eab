/*
 * Provides thin helpers over an insertion-ordered JSON type for the profile readers and writers.
 * They cover a no-throw parse, a pretty print, a member lookup, and typed readers that overwrite
 * their output only when the member exists with a usable type. Readers call parseDocument once and
 * then one read function per field; writers build values, using writeVec3 for vectors, and finish
 * with printDocument.
 */
#include "game/profiles/JsonFieldIo.h"

#include <cfloat>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vendrel::quoravel::profiles::json_io {

namespace {

// Converting a double outside the f32 range is undefined behaviour, so clamp first.
float narrowToFloat(double value)
{
    if (value > static_cast<double>(FLT_MAX)) {
        return FLT_MAX;
    }
    if (value < -static_cast<double>(FLT_MAX)) {
        return -FLT_MAX;
    }
    return static_cast<float>(value);
}

// Any JSON number becomes a float: integers by plain conversion, where large ones round, and
// doubles through the clamp. Other types give nothing, so callers keep their old value.
std::optional<float> numberAsFloat(const OrderedJson& value)
{
    switch (value.type()) {
    case OrderedJson::value_t::number_integer:
        return static_cast<float>(value.get<OrderedJson::number_integer_t>());
    case OrderedJson::value_t::number_unsigned:
        return static_cast<float>(value.get<OrderedJson::number_unsigned_t>());
    case OrderedJson::value_t::number_float:
        return narrowToFloat(value.get<OrderedJson::number_float_t>());
    default:
        return std::nullopt;
    }
}

} // namespace

OrderedJson parseDocument(const std::string& text)
{
    // Bad text gives a discarded value rather than an exception, and comments count as errors.
    return OrderedJson::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/false);
}

std::string printDocument(const OrderedJson& value)
{
    // Uses a two-space indent, keeps non-ASCII as UTF-8 and replaces invalid UTF-8 instead of
    // throwing.
    return value.dump(2, ' ', /*ensure_ascii=*/false, OrderedJson::error_handler_t::replace);
}

// Scans the members in order and returns the first whose name matches exactly; a null key or a
// non-object gives null.
const OrderedJson* findMember(const OrderedJson& object, const char* key)
{
    if (key == nullptr || !object.is_object()) {
        return nullptr;
    }
    const std::string_view wanted(key);
    for (const auto& member : object.get_ref<const OrderedJson::object_t&>()) {
        if (member.first == wanted) {
            return &member.second;
        }
    }
    return nullptr;
}

void readString(const OrderedJson& object, const char* key, std::string& out)
{
    const OrderedJson* member = findMember(object, key);
    if (member != nullptr && member->is_string()) {
        out = member->get_ref<const OrderedJson::string_t&>();
    }
}

void readInt(const OrderedJson& object, const char* key, int& out)
{
    const OrderedJson* member = findMember(object, key);
    if (member == nullptr) {
        return;
    }
    // Integers are cut to their low 32 bits and read as signed: 4294967295 becomes -1 and -1 stays
    // -1. Floats, strings and other types leave out unchanged.
    if (member->is_number_unsigned()) {
        out = static_cast<int32_t>(static_cast<uint32_t>(member->get<OrderedJson::number_unsigned_t>()));
    } else if (member->is_number_integer()) {
        out = static_cast<int32_t>(static_cast<uint32_t>(
            static_cast<uint64_t>(member->get<OrderedJson::number_integer_t>())));
    }
}

void readFloat(const OrderedJson& object, const char* key, float& out)
{
    const OrderedJson* member = findMember(object, key);
    if (member == nullptr) {
        return;
    }
    if (const std::optional<float> value = numberAsFloat(*member)) {
        out = *value;
    }
}

void readBool(const OrderedJson& object, const char* key, bool& out)
{
    const OrderedJson* member = findMember(object, key);
    if (member != nullptr && member->is_boolean()) {
        out = member->get<bool>();
    }
}

void readVec3(const OrderedJson& object, const char* key, core::Vec3& out)
{
    const OrderedJson* member = findMember(object, key);
    // All or nothing: the array needs exactly three numbers, or out keeps its value.
    if (member == nullptr || !member->is_array() || member->size() != 3) {
        return;
    }
    const std::optional<float> x = numberAsFloat((*member)[0]);
    const std::optional<float> y = numberAsFloat((*member)[1]);
    const std::optional<float> z = numberAsFloat((*member)[2]);
    if (x && y && z) {
        out = core::Vec3{*x, *y, *z};
    }
}

OrderedJson writeVec3(const core::Vec3& v)
{
    OrderedJson array = OrderedJson::array();
    // Components are written as doubles, which readFloat narrows back to the same floats.
    array.push_back(static_cast<double>(v.x));
    array.push_back(static_cast<double>(v.y));
    array.push_back(static_cast<double>(v.z));
    return array;
}

} // namespace vendrel::quoravel::profiles::json_io
