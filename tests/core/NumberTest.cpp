/*
 * Drives the number helpers of core/Number.h through tables of texts. The strict parsers
 * (ParseInt32, ParseFloat, ParseDouble, ParsePosition) either accept a text or refuse it and leave
 * their output unchanged. The leading readers and ParseIntHex take what they can from the front of
 * the text and fall back to zero. FormatNumber is checked both for its exact text and for reading
 * back through ParseFloat. Failures print the input in quotes so that leading and trailing blanks
 * stay visible.
 */
#include "core/Number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include <glm/vec3.hpp>

namespace banneret {
namespace {

// expected tells whether ParseInt32 must accept the text and, if it must, which value it stores.
struct IntCase {
    const char* text;
    std::optional<int32_t> expected; // nullopt: refused
};

TEST(NumberTest, ParseInt32FollowsTheVariantRules) {
    const IntCase cases[] = {
        {"12", 12},
        {"  7  ", 7},
        {"\t-7\r\n", -7},
        {"+3", 3},
        {"0", 0},
        {"-0", 0},
        // Halves go to the even neighbour; everything else to the nearest integer.
        {"2.5", 2},
        {"3.5", 4},
        {"-2.5", -2},
        {"-3.5", -4},
        {"0.5", 0},
        {"1.5", 2},
        {"2.4", 2},
        {"2.6", 3},
        {"2.5000000000000000001", 3}, // exactly on the decimal text, not on a double
        {"2.49999999999999999999", 2},
        {".5", 0},
        {"1.", 1},
        {"0.05", 0},
        {"1e3", 1000},
        {"2.5E1", 25},
        {"25e-1", 2},
        {"35e-1", 4},
        {"0e999999999999", 0},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"2147483647.4", 2147483647},
        {"0000000000002147483647", 2147483647},
        {"2147483647.5", std::nullopt}, // rounds to 2^31
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"-2147483648.5", -2147483648}, // half to even stays in range
        {"1e10", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"12abc", std::nullopt},
        {"1 2", std::nullopt},
        {"1,000", std::nullopt},
        {"0x10", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"-Infinity", std::nullopt},
    };
    for (const IntCase& c : cases) {
        // 12345 is a sentinel that no accepted row yields, so comparing with value_or(12345)
        // proves that every refused text left value unwritten.
        int32_t value = 12345;
        const bool ok = ParseInt32(c.text, value);
        EXPECT_EQ(ok, c.expected.has_value()) << '"' << c.text << '"';
        EXPECT_EQ(value, c.expected.value_or(12345)) << '"' << c.text << '"' << " (untouched on failure)";
    }
}

TEST(NumberTest, ParseFloatAndDouble) {
    struct FloatCase {
        const char* text;
        std::optional<double> expected;
    };
    // 1e60 is refused here because it is past the float range, while ParseDouble accepts it below;
    // nan, inf and hex-float spellings are refused whatever their case.
    const FloatCase cases[] = {
        {"1.5", 1.5},
        {" -0.25 ", -0.25},
        {"+2", 2.0},
        {"3.", 3.0},
        {".125", 0.125},
        {"1e3", 1000.0},
        {"-1.5E-2", -0.015},
        {"1e-60", 0.0}, // below the float range: zero, not a failure
        {"1e60", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"1.5.2", std::nullopt},
        {"1,5", std::nullopt},
        {"nan", std::nullopt},
        {"NaN", std::nullopt},
        {"inf", std::nullopt},
        {"-infinity", std::nullopt},
        {"0x1p3", std::nullopt},
    };
    for (const FloatCase& c : cases) {
        float value = 42.0f;
        const bool ok = ParseFloat(c.text, value);
        EXPECT_EQ(ok, c.expected.has_value()) << '"' << c.text << '"';
        // The expected double is narrowed to float before this exact comparison, so -1.5E-2 is
        // compared with the float nearest -0.015.
        EXPECT_EQ(value, c.expected ? static_cast<float>(*c.expected) : 42.0f) << '"' << c.text << '"';
    }

    double d = 0;
    EXPECT_TRUE(ParseDouble("1e60", d));
    EXPECT_EQ(d, 1e60);
    EXPECT_TRUE(ParseDouble("0.1", d));
    EXPECT_EQ(d, 0.1);
    EXPECT_FALSE(ParseDouble("1e400", d));
    // The refused 1e400 leaves d at 0.1 from the previous call.
    EXPECT_EQ(d, 0.1);
    EXPECT_TRUE(ParseDouble("-1e-400", d));
    EXPECT_EQ(d, 0.0);
    // EXPECT_EQ counts -0.0 as equal to 0.0, so only signbit shows that -1e-400 underflowed to a
    // negative zero.
    EXPECT_TRUE(std::signbit(d));
}

TEST(NumberTest, ParseIntHexReadsColours) {
    struct HexCase {
        const char* text;
        int32_t expected;
    };
    // Hex digits are read until the first non-hex character, so 0xff:more gives 255, and the value
    // wraps into 32 bits: 0x1FFFFFFFF keeps only 0xFFFFFFFF, which is -1 as int32. Other texts
    // follow the decimal rules, rounding 2.5 half to even, and any refusal gives 0.
    const HexCase cases[] = {
        {"0xff", 255},
        {"0XFF", 255},
        {"0xff:more", 255},
        {"0x", 0}, // two characters: the decimal rule, which refuses it
        {"0X", 0},
        {"0xg", 0},
        {"255", 255},
        {" 255 ", 255},
        {"2.5", 2},
        {"abc", 0},
        {"", 0},
        {"0x7FFFFFFF", 0x7FFFFFFF},
        {"0xFF000000", static_cast<int32_t>(0xFF000000u)}, // an ARGB colour keeps its top bit
        {"0xffffffff", -1},
        {"0x1FFFFFFFF", -1}, // more than eight digits wrap in 32 bits
        {"0x00ff00", 0x00ff00},
    };
    for (const HexCase& c : cases)
        EXPECT_EQ(ParseIntHex(c.text), c.expected) << '"' << c.text << '"';
}

TEST(NumberTest, FormatNumberGivesTheShortestFloatText) {
    struct FormatCase {
        double value;
        const char* text;
    };
    // Each value is narrowed to float before it is formatted. 16777217 lies halfway between the
    // floats 16777216 and 16777218 and rounds to the even one. -1e300 overflows to negative
    // infinity, and every zero prints as 0 whatever its sign.
    const FormatCase cases[] = {
        {12, "12"},
        {1.5, "1.5"},
        {-0.25, "-0.25"},
        {0, "0"},
        {-0.0, "0"},
        {-1e-300, "0"}, // narrows to a negative zero float
        {0.1, "0.1"},   // the float nearest 0.1, not its double digits
        {1.0 / 3, "0.33333334"},
        {1e20, "1e+20"},
        {16777217, "16777216"}, // a float cannot hold it
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-1e300, "-Infinity"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatNumber(c.value), c.text) << c.value;

    // Every formatted float reads back to itself.
    for (float f : {0.1f, 1.0f / 3, 123456.789f, -7.25e-5f, 3.4e38f, 1.17549435e-38f}) {
        // The list reaches 3.4e38 near the top of the float range and the smallest normal float,
        // and the read-back is compared exactly, so the shortest text must keep every digit that
        // is needed.
        float back = 0;
        ASSERT_TRUE(ParseFloat(FormatNumber(f), back)) << FormatNumber(f);
        EXPECT_EQ(back, f) << FormatNumber(f);
    }
}

TEST(NumberTest, LeadingIntegersSaturate) {
    constexpr int64_t max64 = std::numeric_limits<int64_t>::max();
    constexpr int64_t min64 = std::numeric_limits<int64_t>::min();
    constexpr int32_t max32 = std::numeric_limits<int32_t>::max();
    constexpr int32_t min32 = std::numeric_limits<int32_t>::min();
    struct Case {
        const char* text;
        int64_t as64;
        int32_t as32;
    };
    // Reading stops at the first non-digit, so 3.9 truncates to 3 where ParseInt32 would round it.
    // A text with no digit right after the optional sign gives 0. Past each type's range the
    // result pins to that type's limit, so 2147483648 survives at 64 bits but becomes INT32_MAX at
    // 32 bits.
    const Case cases[] = {
        {"12px", 12, 12},
        {"  -7/3", -7, -7},
        {"+5", 5, 5},
        {"3.9", 3, 3}, // the digits before the point
        {"", 0, 0},
        {"abc", 0, 0},
        {"-", 0, 0},
        {"- 4", 0, 0}, // no blanks between the sign and the digits
        {"2147483647", max32, max32},
        {"2147483648", 2147483648LL, max32},
        {"-2147483648", min32, min32},
        {"-2147483649", -2147483649LL, min32},
        {"9223372036854775807", max64, max32},
        {"9223372036854775808", max64, max32},
        {"99999999999999999999999x", max64, max32},
        {"-9223372036854775808", min64, min32},
        {"-9223372036854775809", min64, min32},
        {"-99999999999999999999999", min64, min32},
        {"00000000000000000000000042", 42, 42}, // leading zeros never saturate
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LeadingInt64(c.text), c.as64) << '"' << c.text << '"';
        EXPECT_EQ(LeadingInt(c.text), c.as32) << '"' << c.text << '"';
    }
}

TEST(NumberTest, LeadingFloats) {
    struct Case {
        const char* text;
        float value;
    };
    // An exponent marker with no digits after it ends the number before the marker, so 2e and 2e+
    // give 2. A lone point has no digits and gives 0, and so does a value too small for a float.
    const Case cases[] = {
        {"3.5/1", 3.5f},
        {" -0.25px", -0.25f},
        {".5", 0.5f},
        {"1.", 1.0f},
        {"2e3x", 2000.0f},
        {"2e", 2.0f},
        {"2e+", 2.0f},
        {"", 0.0f},
        {"x1", 0.0f},
        {".", 0.0f},
        {"1e39", 0.0f}, // beyond the float range: no infinity
                        // comes out
        {"-1e39", 0.0f},
        {"1e-50", 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LeadingFloat(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberTest, PositionTexts) {
    struct Case {
        const char* text;
        bool parses; // ParsePosition accepts it
        glm::vec3 strict;
        glm::vec3 leading;
    };
    const glm::vec3 zero(0.0f);
    // Parts are split at slashes, empty or absent parts count as 0, and blanks around parts are
    // allowed. LeadingPosition reads each part like LeadingFloat, so 1px/2 gives (1, 2, 0) and an
    // out-of-range 1e39 gives 0, where ParsePosition refuses the whole text.
    const Case cases[] = {
        {"1/2/3", true, {1, 2, 3}, {1, 2, 3}},   {"1.5/-2", true, {1.5f, -2, 0}, {1.5f, -2, 0}},
        {"4", true, {4, 0, 0}, {4, 0, 0}},       {"//7", true, {0, 0, 7}, {0, 0, 7}},
        {"1/2/3/4", true, {1, 2, 3}, {1, 2, 3}}, // a fourth part is ignored
        {" 1 / 2 ", true, {1, 2, 0}, {1, 2, 0}}, {"", false, zero, zero},
        {"1px/2", false, zero, {1, 2, 0}},       {"a/2/3", false, zero, {0, 2, 3}},
        {"1e39/0", false, zero, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // No row expects -9 in any component, so after a refusal such as a/2/3 the check shows
        // that no part was written, not even 2 or 3.
        glm::vec3 point(-9.0f);
        EXPECT_EQ(ParsePosition(c.text, point), c.parses) << '"' << c.text << '"';
        EXPECT_EQ(point, c.parses ? c.strict : glm::vec3(-9.0f))
            << '"' << c.text << '"'; // untouched on failure
        EXPECT_EQ(LeadingPosition(c.text), c.leading) << '"' << c.text << '"';
    }
}

} // namespace
} // namespace banneret
