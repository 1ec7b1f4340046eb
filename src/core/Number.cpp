/*
 * Converts between decimal text and numbers without depending on the locale. SplitDecimal checks
 * text against the accepted grammar and breaks it into sign, significant digits and decimal-point
 * position. ParseInt32 rounds from those digits directly, while ParseFloat and ParseDouble pass
 * the unsigned body to std::from_chars and use the point position only to tell overflow from
 * underflow. The Leading* readers take the longest number-shaped prefix, and the position readers
 * apply the parsers to each slash-separated part.
 */
#include "core/Number.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>

#include "core/SlashList.h"

namespace banneret {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A decimal number split into its parts. `body` is the text after the sign, ready for
// std::from_chars. `digits` are the significant mantissa digits without leading zeros, and
// `pointPos` says where the decimal point falls in them (the value is 0.digits * 10^pointPos):
// "12.5" has digits "125" and pointPos 2; "0.05" has "5" and -1.
struct Decimal {
    bool negative = false;
    std::string_view body;
    std::string digits;
    int64_t pointPos = 0;
};

bool SplitDecimal(std::string_view text, Decimal& out) {
    // Blanks are trimmed before the sign is read, so " -5 " is accepted but "- 5" is not: the
    // blank after the sign is not a digit.
    text = TrimBlanks(text);
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        out.negative = text[i] == '-';
        ++i;
    }
    // body keeps everything after the sign, exponent included, because std::from_chars accepts no
    // leading '+'; the sign is applied afterwards.
    out.body = text.substr(i);

    int64_t intDigits = 0;
    size_t mantissaDigits = 0;
    bool leading = true;
    // mantissaDigits counts every digit, zeros too, only to prove one is present; intDigits counts
    // integer digits from the first nonzero one.
    for (; i < text.size() && IsDigit(text[i]); ++i, ++mantissaDigits) {
        if (leading && text[i] == '0')
            continue; // leading zeros carry no value
        leading = false;
        out.digits.push_back(text[i]);
        ++intDigits;
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && IsDigit(text[i]); ++i, ++mantissaDigits) {
            if (leading && text[i] == '0') {
                --intDigits; // a zero right after the point moves the first digit one place down
                continue;
            }
            leading = false;
            out.digits.push_back(text[i]);
        }
    }
    if (mantissaDigits == 0)
        return false;

    int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        // An 'e' needs at least one digit after it, so "1e" and "1e+" fail instead of reading as
        // 1.
        if (i >= text.size() || !IsDigit(text[i]))
            return false;
        for (; i < text.size() && IsDigit(text[i]); ++i) {
            // Far beyond any range already; keep the number bounded.
            if (exponent < 1'000'000'000)
                exponent = exponent * 10 + (text[i] - '0');
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    // Any leftover character, such as "12px" or a second '.', rejects the whole text.
    if (i != text.size())
        return false;
    // Example: "1.25e3" has digits "125", intDigits 1 and exponent 3, so pointPos is 4 and the
    // value 0.125 * 10^4 = 1250.
    out.pointPos = intDigits + exponent;
    return true;
}

template <class T> bool ParseFloating(std::string_view text, T& out) {
    Decimal d;
    if (!SplitDecimal(text, d))
        return false;
    if (d.digits.empty()) { // all digits zero
        out = d.negative ? -T(0) : T(0);
        return true;
    }
    T value{};
    const char* end = d.body.data() + d.body.size();
    auto [ptr, ec] = std::from_chars(d.body.data(), end, value, std::chars_format::general);
    if (ptr != end)
        return false;
    if (ec == std::errc::result_out_of_range) {
        // With pointPos > 0 the value is at least 1, so out of range means overflow; otherwise it
        // is below 1 and can only have underflowed. "1e-50" as a float has pointPos -49 and
        // becomes 0.
        if (d.pointPos > 0)
            return false; // too large for the type
        value = T(0);     // too small: underflows to zero
    } else if (ec != std::errc()) {
        return false;
    }
    if (!std::isfinite(value))
        return false;
    out = d.negative ? -value : value;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool ParseInt32(std::string_view text, int32_t& out) {
    Decimal d;
    if (!SplitDecimal(text, d))
        return false;
    int64_t magnitude = 0;
    if (!d.digits.empty()) {
        // The first digit is not zero, so ten or more integer places exceed any int32.
        if (d.pointPos > 10)
            return false;
        const int64_t n = static_cast<int64_t>(d.digits.size());
        // Places past the stored digits count as zeros: "12e3" has digits "12" and pointPos 5, and
        // builds 1, 12, 120, 1200, 12000.
        for (int64_t i = 0; i < d.pointPos; ++i)
            magnitude = magnitude * 10 + (i < n ? d.digits[static_cast<size_t>(i)] - '0' : 0);
        // Round on the first dropped digit; an exact half goes to the even neighbour.
        if (d.pointPos >= 0 && d.pointPos < n) {
            const size_t first = static_cast<size_t>(d.pointPos);
            const int dropped = d.digits[first] - '0';
            bool beyondHalf = false;
            for (size_t k = first + 1; k < d.digits.size() && !beyondHalf; ++k)
                beyondHalf = d.digits[k] != '0';
            // "2.51" gives 3 because a later nonzero digit puts it past the half; "0.5" gives 0
            // because 0 is even.
            if (dropped > 5 || (dropped == 5 && (beyondHalf || (magnitude & 1) != 0)))
                ++magnitude;
        }
    }
    const int64_t value = d.negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

bool ParseFloat(std::string_view text, float& out) {
    return ParseFloating(text, out);
}

bool ParseDouble(std::string_view text, double& out) {
    return ParseFloating(text, out);
}

int32_t ParseIntHex(std::string_view text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        uint32_t value = 0;
        for (size_t i = 2; i < text.size(); ++i) {
            const int digit = HexDigit(text[i]);
            if (digit < 0)
                break;
            // Unsigned arithmetic wraps, so digits past the eighth push the first ones out of the
            // 32 bits: "0x123456789" keeps 0x23456789.
            value = value * 16u + static_cast<uint32_t>(digit);
        }
        return static_cast<int32_t>(value);
    }
    int32_t value = 0;
    return ParseInt32(text, value) ? value : 0;
}

std::string FormatNumber(double value) {
    if (std::isnan(value))
        return "NaN";
    if (static_cast<float>(value) == 0.0f)
        return "0"; // also for -0 and for values too small for a float, of either sign
    // This is compared in double, so infinities and anything above the float maximum are answered
    // here before the float cast.
    if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        return value < 0 ? "-Infinity" : "Infinity";
    char buffer[64];
    // to_chars on a float without a precision writes the shortest text that reads back to the same
    // float; that is why the value is narrowed.
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value));
    if (ec != std::errc())
        return "0";
    return std::string(buffer, ptr);
}

// --- Leading numbers -----------------------------------------------------------------------------

namespace {

// Skips blanks; returns the position after them.
size_t SkipBlanks(std::string_view text, size_t at) {
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at;
}

} // namespace

int64_t LeadingInt64(std::string_view text) {
    size_t at = SkipBlanks(text, 0);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    // Accumulated as a negative number so that the lowest value fits too.
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    int64_t value = 0;
    bool saturated = false;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
        const int digit = text[at] - '0';
        // value * 10 - digit would fall below lowest exactly when value < (lowest + digit) / 10;
        // division truncates toward zero, which for this negative quotient is the ceiling the test
        // needs.
        if (value < (lowest + digit) / 10) {
            saturated = true;
            value = lowest;
            continue;
        }
        if (!saturated)
            value = value * 10 - digit;
    }
    if (negative)
        return value;
    // lowest has no positive counterpart, so a positive text that reached it returns max:
    // "9223372036854775808" gives 9223372036854775807.
    return value == lowest ? std::numeric_limits<int64_t>::max() : -value;
}

int32_t LeadingInt(std::string_view text) {
    const int64_t v = LeadingInt64(text);
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

float LeadingFloat(std::string_view text) {
    size_t at = SkipBlanks(text, 0);
    const size_t start = at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    size_t digits = 0;
    while (at < text.size() && IsDigit(text[at])) {
        ++at;
        ++digits;
    }
    // The '.' is taken only when a digit stands on at least one side of it: "5." and ".5" consume
    // it, while "." and ".x" give 0.
    if (at < text.size() && text[at] == '.') {
        size_t frac = at + 1;
        size_t fracDigits = 0;
        while (frac < text.size() && IsDigit(text[frac])) {
            ++frac;
            ++fracDigits;
        }
        if (digits + fracDigits > 0) {
            at = frac;
            digits += fracDigits;
        }
    }
    if (digits == 0)
        return 0.0f;
    // An exponent counts only when digits follow it ("2e" is 2).
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        size_t exp = at + 1;
        if (exp < text.size() && (text[exp] == '+' || text[exp] == '-'))
            ++exp;
        if (exp < text.size() && IsDigit(text[exp])) {
            while (exp < text.size() && IsDigit(text[exp]))
                ++exp;
            at = exp;
        }
    }
    float value = 0.0f;
    // The prefix, sign included, goes through the strict ParseFloat, so "1e99" overflows a float
    // and gives 0 instead of infinity.
    if (!ParseFloat(text.substr(start, at - start), value) || !std::isfinite(value))
        return 0.0f;
    return value;
}

// --- Position texts ------------------------------------------------------------------------------

glm::vec3 LeadingPosition(std::string_view text) {
    glm::vec3 p(0.0f);
    const std::vector<std::string_view> parts = SplitSlash(text);
    for (size_t i = 0; i < parts.size() && i < 3; ++i)
        p[static_cast<glm::length_t>(i)] = LeadingFloat(parts[i]);
    return p;
}

bool ParsePosition(std::string_view text, glm::vec3& point) {
    if (text.empty())
        return false;
    float parts[3] = {0, 0, 0};
    const std::vector<std::string_view> pieces = SplitSlash(text);
    for (size_t i = 0; i < pieces.size() && i < 3; ++i)
        if (!pieces[i].empty() && !ParseFloat(pieces[i], parts[i]))
            return false;
    point = glm::vec3(parts[0], parts[1], parts[2]);
    return true;
}

} // namespace banneret
