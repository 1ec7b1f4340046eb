/*
 * Checks a JSON text builder driven by Begin/End, Key and value calls. By default it indents
 * nested containers two spaces per level with one member per line and writes empty containers as
 * {} or []. The compact form drops all whitespace. Strings and keys are escaped, invalid UTF-8
 * becomes U+FFFD and non-finite numbers become null. Calls out of place are dropped, which clears
 * Ok.
 */
#include "core/JsonWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace banneret {
namespace {

TEST(JsonWriterTest, NestsWithTwoSpaceIndent) {
    JsonWriter w;
    w.BeginObject();
    w.Key("name");
    w.String("Hero");
    w.Key("list");
    w.BeginArray();
    w.Int(1);
    w.Number(2.5);
    w.Bool(true);
    w.Null();
    w.BeginObject();
    w.Key("deep");
    w.BeginArray();
    w.Bool(false);
    w.EndArray();
    w.EndObject();
    w.EndArray();
    w.Key("emptyObject");
    w.BeginObject();
    w.EndObject();
    w.Key("emptyList");
    w.BeginArray();
    w.EndArray();
    // While the outer object is still open the text is not a finished value, so Complete is false
    // until the final EndObject.
    EXPECT_FALSE(w.Complete());
    w.EndObject();
    EXPECT_TRUE(w.Ok());
    EXPECT_TRUE(w.Complete());
    EXPECT_EQ("{\n"
              "  \"name\": \"Hero\",\n"
              "  \"list\": [\n"
              "    1,\n"
              "    2.5,\n"
              "    true,\n"
              "    null,\n"
              "    {\n"
              "      \"deep\": [\n"
              "        false\n"
              "      ]\n"
              "    }\n"
              "  ],\n"
              "  \"emptyObject\": {},\n"
              "  \"emptyList\": []\n"
              "}",
              w.Str());
}

TEST(JsonWriterTest, CompactWriterPutsOneRecordOnOneLine) {
    JsonWriter w(true);
    w.BeginObject();
    w.Key("seed");
    w.Int(3);
    w.Key("sides");
    w.BeginObject();
    w.Key("user");
    w.BeginArray();
    w.Int(1);
    w.String("a b");
    w.EndArray();
    w.EndObject();
    w.EndObject();
    EXPECT_TRUE(w.Complete());
    EXPECT_EQ(w.Str(), R"({"seed":3,"sides":{"user":[1,"a b"]}})");
}

TEST(JsonWriterTest, EscapesStringsAndKeys) {
    JsonWriter w;
    w.BeginObject();
    w.Key("k\"\\\n");
    w.String(std::string("q\"b\\s/\b\f\n\r\t\x01\x1f\x7f", 14) + std::string(1, '\0') + "日本😀");
    w.Key("bad");
    // A lone 0xFF is not valid UTF-8 and becomes one U+FFFD, and the two bytes of an unfinished
    // three-byte character become two, one for each byte.
    w.String("a\xFF"
             "b\xE6\x97");
    w.EndObject();
    EXPECT_EQ("{\n"
              "  \"k\\\"\\\\\\n\": \"q\\\"b\\\\s/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\\u0000日本😀\",\n"
              "  \"bad\": \"a\\ufffdb\\ufffd\\ufffd\"\n"
              "}",
              w.Str());
}

TEST(JsonWriterTest, Numbers) {
    struct Case {
        double value;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Whole values print without a fraction and 1e21 switches to exponent form. 1/3 prints with 16
    // significant digits, and infinities and NaN print as null.
    for (const Case& c : {Case{3, "3"}, Case{-0.5, "-0.5"}, Case{0.1, "0.1"}, Case{1e21, "1e+21"},
                          Case{1.0 / 3, "0.3333333333333333"}, Case{inf, "null"}, Case{-inf, "null"},
                          Case{std::numeric_limits<double>::quiet_NaN(), "null"}}) {
        JsonWriter w;
        w.Number(c.value);
        EXPECT_TRUE(w.Complete());
        EXPECT_EQ(c.text, w.Str());
    }
    JsonWriter w;
    w.BeginArray();
    w.Int(std::numeric_limits<int64_t>::min());
    w.Int(std::numeric_limits<int64_t>::max());
    w.EndArray();
    // Both int64 extremes are printed exactly, with no conversion through double.
    EXPECT_EQ("[\n  -9223372036854775808,\n  9223372036854775807\n]", w.Str());
}

TEST(JsonWriterTest, MisplacedCallsAreIgnoredAndReported) {
    {
        // Without a key the Int call is dropped, leaving an empty object and Ok false.
        JsonWriter w; // a value in an object without a key
        w.BeginObject();
        w.Int(1);
        w.EndObject();
        EXPECT_FALSE(w.Ok());
        EXPECT_EQ("{}", w.Str());
    }
    {
        // The Key in an array and the EndObject that does not match are both dropped, so EndArray
        // still closes the array.
        JsonWriter w; // a key in an array, and the wrong closing call
        w.BeginArray();
        w.Key("x");
        w.EndObject();
        w.EndArray();
        EXPECT_FALSE(w.Ok());
        EXPECT_EQ("[]", w.Str());
    }
    {
        JsonWriter w; // a key left without its value
        w.BeginObject();
        w.Key("a");
        w.EndObject();
        EXPECT_FALSE(w.Ok());
        EXPECT_FALSE(w.Complete());
    }
    {
        JsonWriter w; // a second top-level value
        w.Bool(true);
        // Only one top-level value is allowed; the second is dropped and the first stays as the
        // whole text.
        w.Bool(false);
        EXPECT_FALSE(w.Ok());
        EXPECT_EQ("true", w.Str());
    }
}

} // namespace
} // namespace banneret
