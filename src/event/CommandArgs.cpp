#include "event/CommandArgs.h"

#include <cmath>
#include <limits>
#include <string>

#include "core/Number.h"
#include "core/SlashList.h"
#include "data/XmlNode.h"
#include "event/EventContext.h"

namespace banneret {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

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
    if (!ParseFloat(text.substr(start, at - start), value) || !std::isfinite(value))
        return 0.0f;
    return value;
}

glm::vec3 PositionText(std::string_view text) {
    glm::vec3 p(0.0f);
    const std::vector<std::string_view> parts = SplitSlash(text);
    for (size_t i = 0; i < parts.size() && i < 3; ++i)
        p[static_cast<glm::length_t>(i)] = LeadingFloat(parts[i]);
    return p;
}

Ref<Speaker> SpeakerOf(const XmlNode& element, EventContext& context) {
    if (!context.app)
        return {};
    return context.app->FindSpeaker(element.GetAttrString("name"), element.GetAttrInt("id"),
                                    element.HasAttr("id"));
}

} // namespace banneret
