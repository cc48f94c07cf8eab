/*
 * Checks the json_io helpers used by the profile readers and writers. parseDocument is strict and
 * returns a discarded value on any error. Each read function looks up one member of an object and
 * assigns its output only when the value has exactly the expected JSON kind; otherwise the output
 * is left as it was. printDocument fixes the text layout: two-space indent, float formatting, null
 * for NaN, and replacement of invalid UTF-8.
 */
#include "game/profiles/JsonFieldIo.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

namespace json_io = vendrel::quoravel::profiles::json_io;
using json_io::OrderedJson;
using vendrel::core::Vec3;

namespace {

// A document {"v": <value>} for reading the member "v".
OrderedJson holding(const std::string& valueText)
{
    // Wraps the value text as member "v" and checks that the wrapper itself parsed, so a failed
    // read points at readInt or readFloat rather than at the parser.
    OrderedJson doc = json_io::parseDocument("{\"v\": " + valueText + "}");
    EXPECT_FALSE(doc.is_discarded()) << valueText;
    return doc;
}

// Sentinel values that no case produces, so an untouched output can be told apart from an assigned
// one.
constexpr int kUntouchedInt = 99;
constexpr float kUntouchedFloat = -42.5f;

} // namespace

TEST(JsonFieldIo, ReadIntTakesOnlyIntegersAndKeepsTheirLow32Bits)
{
    struct Case {
        const char* value;
        int expected;
    };
    // Integers are truncated to their low 32 bits. 2^32+1 gives 1, 2^32-1 gives -1, -(2^32+1)
    // gives -1, 2^31 gives INT_MIN and 2^64-1 gives -1. Values written as floats, such as 7.0 or
    // 7e0, are refused even though they are whole.
    const Case cases[] = {
        {"7", 7},
        {"-7", -7},
        {"0", 0},
        {"4294967297", 1},
        {"4294967295", -1},
        {"-4294967297", -1},
        {"2147483648", std::numeric_limits<int>::min()},
        {"18446744073709551615", -1},
        {"7.0", kUntouchedInt},
        {"7e0", kUntouchedInt},
        {"true", kUntouchedInt},
        {"\"7\"", kUntouchedInt},
        {"null", kUntouchedInt},
        {"[7]", kUntouchedInt},
    };
    for (const Case& c : cases) {
        int out = kUntouchedInt;
        json_io::readInt(holding(c.value), "v", out);
        EXPECT_EQ(out, c.expected) << c.value;
    }
}

TEST(JsonFieldIo, ReadFloatTakesAnyNumber)
{
    struct Case {
        const char* value;
        float expected;
    };
    // Any JSON number is accepted, including integers and an unsigned value beyond the int64
    // range. Strings, null, booleans and objects are not.
    const Case cases[] = {
        {"7", 7.0f},
        {"-7", -7.0f},
        {"0.1", 0.1f},
        {"1.5e2", 150.0f},
        {"18446744073709551615", 18446744073709551615.0f},
        {"\"0.1\"", kUntouchedFloat},
        {"null", kUntouchedFloat},
        {"false", kUntouchedFloat},
        {"{}", kUntouchedFloat},
    };
    for (const Case& c : cases) {
        float out = kUntouchedFloat;
        json_io::readFloat(holding(c.value), "v", out);
        EXPECT_EQ(out, c.expected) << c.value;
    }
}

TEST(JsonFieldIo, ReadFloatClampsMagnitudesBeyondSinglePrecision)
{
    // 1e39 is beyond the float range and is expected to give FLT_MAX rather than infinity. The
    // same clamp applies to each readVec3 component.
    float out = 0.0f;
    json_io::readFloat(holding("1e39"), "v", out);
    EXPECT_EQ(out, FLT_MAX);
    json_io::readFloat(holding("-1e300"), "v", out);
    EXPECT_EQ(out, -FLT_MAX);
    Vec3 v;
    json_io::readVec3(holding("[1e39, 0, -1e39]"), "v", v);
    EXPECT_EQ(v.x, FLT_MAX);
    EXPECT_EQ(v.z, -FLT_MAX);
}

TEST(JsonFieldIo, ReadVec3NeedsExactlyThreeNumbersAndTakesAllOrNothing)
{
    const Vec3 untouched{9.0f, 8.0f, 7.0f};
    struct Case {
        const char* value;
        Vec3 expected;
    };
    // Only an array of exactly three numbers is accepted. A wrong length, any non-number element,
    // an object or a string leaves all three components unchanged, never a partial update.
    const Case cases[] = {
        {"[1, 2.5, -3]", {1.0f, 2.5f, -3.0f}},
        {"[0.1, 0.2, 0.3]", {0.1f, 0.2f, 0.3f}},
        {"[1, 2]", untouched},
        {"[1, 2, 3, 4]", untouched},
        {"[1, \"2\", 3]", untouched},
        {"[1, 2, null]", untouched},
        {"[]", untouched},
        {"{\"x\": 1, \"y\": 2, \"z\": 3}", untouched},
        {"\"1 2 3\"", untouched},
    };
    for (const Case& c : cases) {
        Vec3 out = untouched;
        json_io::readVec3(holding(c.value), "v", out);
        EXPECT_EQ(out.x, c.expected.x) << c.value;
        EXPECT_EQ(out.y, c.expected.y) << c.value;
        EXPECT_EQ(out.z, c.expected.z) << c.value;
    }
}

TEST(JsonFieldIo, ReadBoolAndReadStringTakeOnlyTheirKind)
{
    // Numbers, the string "false" and null are not booleans, so the flag stays true after each of
    // them.
    bool flag = false;
    json_io::readBool(holding("true"), "v", flag);
    EXPECT_TRUE(flag);
    for (const char* other : {"0", "1", "\"false\"", "null"}) {
        json_io::readBool(holding(other), "v", flag);
        EXPECT_TRUE(flag) << other;
    }

    std::string text = "before";
    json_io::readString(holding("\"\""), "v", text);
    EXPECT_EQ(text, "");
    json_io::readString(holding("\"Vi\\u1ec7t\""), "v", text);
    EXPECT_EQ(text, "Vi\xe1\xbb\x87t");
    for (const char* other : {"7", "null", "[\"a\"]", "true"}) {
        json_io::readString(holding(other), "v", text);
        EXPECT_EQ(text, "Vi\xe1\xbb\x87t") << other;
    }
}

TEST(JsonFieldIo, FindMemberMatchesKeysExactlyAndOnlyInObjects)
{
    // The second key contains an escaped NUL. findMember compares the full key, so "a" does not
    // match it, and a null key name finds nothing.
    const OrderedJson doc = json_io::parseDocument(R"({"speed": 1, "a\u0000b": 2})");
    ASSERT_TRUE(doc.is_object());
    ASSERT_NE(json_io::findMember(doc, "speed"), nullptr);
    EXPECT_EQ(*json_io::findMember(doc, "speed"), 1);
    EXPECT_EQ(json_io::findMember(doc, "Speed"), nullptr);
    EXPECT_EQ(json_io::findMember(doc, "spee"), nullptr);
    EXPECT_EQ(json_io::findMember(doc, "a"), nullptr); // the key with an embedded NUL is longer
    EXPECT_EQ(json_io::findMember(doc, nullptr), nullptr);

    // For values that are not objects, including an array holding a matching object, no member is
    // found and a read leaves its output alone.
    for (const char* notObject : {"[{\"speed\": 1}]", "\"speed\"", "null", "3"}) {
        const OrderedJson value = json_io::parseDocument(notObject);
        ASSERT_FALSE(value.is_discarded()) << notObject;
        EXPECT_EQ(json_io::findMember(value, "speed"), nullptr) << notObject;
        float out = kUntouchedFloat;
        json_io::readFloat(value, "speed", out);
        EXPECT_EQ(out, kUntouchedFloat) << notObject;
    }
}

TEST(JsonFieldIo, ParserIsStrict)
{
    // The rejected inputs are: empty or whitespace-only text, a trailing comma, comments, two
    // values, trailing text, an unterminated object, single quotes and an invalid UTF-8 byte.
    // Whitespace around a single object is still allowed.
    const char* broken[] = {
        "",
        "   ",
        "{\"a\": 1,}",
        "{\"a\": 1} // note",
        "/* note */ {\"a\": 1}",
        "{\"a\": 1} {\"b\": 2}",
        "{\"a\": 1} x",
        "{\"a\": 1",
        "{'a': 1}",
        "{\"a\": \"\xff\"}",
    };
    for (const char* text : broken) {
        EXPECT_TRUE(json_io::parseDocument(text).is_discarded()) << text;
    }
    EXPECT_FALSE(json_io::parseDocument(" \n{\"a\": 1}\r\n\t").is_discarded());
}

TEST(JsonFieldIo, RepeatedKeyKeepsItsLaterValueOnce)
{
    // The repeated key keeps one entry with its later value, so the object has 2 members rather
    // than 3.
    const OrderedJson doc = json_io::parseDocument(R"({"v": 1, "w": 5, "v": 2})");
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(doc.size(), 2u);
    int out = 0;
    json_io::readInt(doc, "v", out);
    EXPECT_EQ(out, 2);
}

TEST(JsonFieldIo, PrintedFormIsTwoSpaceIndentedWithShortestRoundTripFloats)
{
    OrderedJson doc = OrderedJson::object();
    // Floats are widened to double before printing, so 0.15f prints with all the digits of its
    // double value. Whole doubles keep ".0", very small and very large values use exponent form,
    // NaN prints as null, empty containers stay on one line and array elements each get their own
    // line.
    doc["one"] = static_cast<double>(1.0f);
    doc["thirty"] = static_cast<double>(30.0f);
    doc["fifteenHundredths"] = static_cast<double>(0.15f);
    doc["onePointTwo"] = static_cast<double>(1.2f);
    doc["tiny"] = 1e-05;
    doc["huge"] = 1e15;
    doc["nan"] = std::nan("");
    doc["count"] = -3;
    doc["on"] = true;
    doc["text"] = "Vi\xe1\xbb\x87t \"q\" \\ \n";
    doc["empty"] = OrderedJson::object();
    doc["none"] = OrderedJson::array();
    doc["vec"] = json_io::writeVec3({1.0f, 0.5f, -2.0f});

    const std::string expected = "{\n"
                                 "  \"one\": 1.0,\n"
                                 "  \"thirty\": 30.0,\n"
                                 "  \"fifteenHundredths\": 0.15000000596046448,\n"
                                 "  \"onePointTwo\": 1.2000000476837158,\n"
                                 "  \"tiny\": 1e-05,\n"
                                 "  \"huge\": 1e+15,\n"
                                 "  \"nan\": null,\n"
                                 "  \"count\": -3,\n"
                                 "  \"on\": true,\n"
                                 "  \"text\": \"Vi\xe1\xbb\x87t \\\"q\\\" \\\\ \\n\",\n"
                                 "  \"empty\": {},\n"
                                 "  \"none\": [],\n"
                                 "  \"vec\": [\n"
                                 "    1.0,\n"
                                 "    0.5,\n"
                                 "    -2.0\n"
                                 "  ]\n"
                                 "}";
    EXPECT_EQ(json_io::printDocument(doc), expected);
}

TEST(JsonFieldIo, WrittenNanReadsBackAsNoNumber)
{
    OrderedJson doc = OrderedJson::object();
    // NaN prints as null, and readFloat does not accept null, so a written NaN never comes back as
    // a number.
    doc["v"] = static_cast<double>(std::numeric_limits<float>::quiet_NaN());
    const OrderedJson back = json_io::parseDocument(json_io::printDocument(doc));
    float out = kUntouchedFloat;
    json_io::readFloat(back, "v", out);
    EXPECT_EQ(out, kUntouchedFloat);
}

TEST(JsonFieldIo, PrintingInvalidUtf8DoesNotThrow)
{
    OrderedJson doc = OrderedJson::object();
    // The invalid byte is replaced in the printed text instead of causing printing to throw.
    doc["id"] = std::string("bow\xff");
    EXPECT_EQ(json_io::printDocument(doc), "{\n  \"id\": \"bow\xef\xbf\xbd\"\n}");
}
