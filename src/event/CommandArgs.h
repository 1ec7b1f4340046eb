#pragma once
// How the event language reads numbers out of command-string tokens and loose attribute texts: the
// leading decimal number of the text (integer or real as the operation needs), 0 when there is none,
// the way a token such as "12px" or "3.5/..." still says 12 or 3.5. Positions given as text are three
// such numbers separated by "/", missing parts being 0.
#include <cstdint>
#include <string_view>

#include "core/Math.h"
#include "core/RefCounted.h"
#include "ui/Speaker.h"

namespace banneret {

class XmlNode;
struct EventContext;

// Optional blanks, an optional sign and decimal digits; anything after them is ignored. Values beyond
// the 32-bit range saturate; no digits give 0.
int32_t LeadingInt(std::string_view text);
// The same in 64 bits.
int64_t LeadingInt64(std::string_view text);
// Optional blanks, an optional sign, digits with an optional fraction and exponent. No number, and a
// value beyond the float range, give 0 (no infinity or NaN comes out of a token).
float LeadingFloat(std::string_view text);
// "x/y/z" as three leading numbers; missing parts are 0.
glm::vec3 PositionText(std::string_view text);

// The unit a message element ("Msg", "Popup") points at: the first unit named by "name", else the
// unit "id"; none without an application or when nothing matches.
Ref<Speaker> SpeakerOf(const XmlNode& element, EventContext& context);

} // namespace banneret
