// The number converter: every reader of numbers goes through it, so its three readings of one text
// must agree, and the text form of a float must read back to the same float.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "core/Number.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace banneret::fuzz::number {

namespace {

std::string Show(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            out += buffer;
        }
    }
    return out + "\"";
}

bool SameFloat(float a, float b) {
    uint32_t x = 0, y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// The text form of `value` reads back as exactly the float it was made from.
void CheckRoundTrip(double value) {
    const std::string text = FormatNumber(value);
    FUZZ_CHECK(!text.empty() && text.size() < 32, Show(text));
    if (std::isnan(value)) {
        FUZZ_CHECK(text == "NaN", text);
        return;
    }
    if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
        FUZZ_CHECK(text == (value < 0 ? "-Infinity" : "Infinity"), text);
        return;
    }
    if (static_cast<float>(value) == 0.0f) {
        // Zero of either sign, and whatever narrows to it, is "0".
        FUZZ_CHECK(text == "0", Show(text));
        return;
    }
    float back = 0.0f;
    FUZZ_CHECK(ParseFloat(text, back), Show(text));
    FUZZ_CHECK(SameFloat(back, static_cast<float>(value)), Show(text) + " of " + std::to_string(value));
}

} // namespace

int FuzzOne(const uint8_t* data, size_t size) {
    const std::string_view text = AsText(data, size);

    constexpr int32_t kUntouched = 0x5A5A5A5A;
    int32_t i = kUntouched;
    float f = 1234.5f;
    double d = 4321.5;
    const bool isInt = ParseInt32(text, i);
    const bool isFloat = ParseFloat(text, f);
    const bool isDouble = ParseDouble(text, d);
    if (!isInt)
        FUZZ_CHECK(i == kUntouched, "a failed ParseInt32 keeps its output: " + Show(text));
    if (!isFloat)
        FUZZ_CHECK(f == 1234.5f, "a failed ParseFloat keeps its output: " + Show(text));
    if (!isDouble) {
        // Not a number at all, or beyond even the double range: neither narrower reading succeeds.
        FUZZ_CHECK(d == 4321.5, "a failed ParseDouble keeps its output: " + Show(text));
        FUZZ_CHECK(!isInt && !isFloat, Show(text));
    } else {
        FUZZ_CHECK(std::isfinite(d), Show(text));
        // The integer is the double rounded to the nearest integer (ties to even).
        if (isInt) {
            const double gap = std::fabs(d - static_cast<double>(i));
            FUZZ_CHECK(gap <= 0.5 + std::fabs(d) * 1e-15, Show(text) + " -> " + std::to_string(i));
        } else {
            FUZZ_CHECK(std::fabs(d) > 2147483647.0, "in range but refused: " + Show(text));
        }
        // The float is the nearest float to the decimal text: the double narrowed may differ by the
        // double rounding, never by more than one step.
        if (isFloat) {
            FUZZ_CHECK(std::isfinite(f), Show(text));
            const float narrowed = static_cast<float>(d);
            FUZZ_CHECK(SameFloat(f, narrowed) || std::nextafter(f, narrowed) == narrowed,
                       Show(text) + " float " + std::to_string(f) + " double " + std::to_string(d));
            CheckRoundTrip(f);
        } else {
            FUZZ_CHECK(std::fabs(d) >= static_cast<double>(std::numeric_limits<float>::max()),
                       "in float range but refused: " + Show(text));
        }
    }

    // The colour form: hexadecimal after "0x", else the integer reading, else 0.
    const int32_t hex = ParseIntHex(text);
    const bool hexForm = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (!hexForm)
        FUZZ_CHECK(hex == (isInt ? i : 0), Show(text));

    // Any bit pattern as a float and as a double.
    if (size >= sizeof(float)) {
        float raw = 0.0f;
        std::memcpy(&raw, data, sizeof raw);
        CheckRoundTrip(raw);
    }
    if (size >= sizeof(double)) {
        double raw = 0.0;
        std::memcpy(&raw, data, sizeof raw);
        CheckRoundTrip(raw);
    }
    return 0;
}

} // namespace banneret::fuzz::number
