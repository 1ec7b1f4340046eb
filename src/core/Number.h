#pragma once
// The one converter between text and numbers. Locale-independent: '.' is always the decimal
// separator, whatever the process locale says. Every reader of numbers from data files, messages
// and settings goes through these functions.
//
// Accepted text: optional blanks (space, tab, CR, LF), an optional '+' or '-', decimal digits with
// an optional '.' fraction (at least one digit overall: "1.", ".5" and "1.5" are numbers), an
// optional exponent ("1e3", "2.5E-2"), then optional blanks. Nothing else: no hexadecimal, no
// thousands separators, no "nan" or "inf".
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

namespace banneret {

// Converts to a 32-bit integer. A fractional value rounds to the nearest integer, halves to even
// (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). The rounding is exact on the decimal text, not on a binary
// approximation. Returns false, leaving `out` untouched, when the text is not a number or the
// rounded value does not fit.
bool ParseInt32(std::string_view text, int32_t& out);

// Converts to the nearest 32-bit float. Returns false, leaving `out` untouched, when the text is
// not a number or lies beyond the float range; a value too small for the range gives (signed) zero.
bool ParseFloat(std::string_view text, float& out);

// The same for a 64-bit double.
bool ParseDouble(std::string_view text, double& out);

// Reads a colour-style integer. Text longer than two characters that starts with "0x" or "0X" is
// read as hexadecimal digits up to the first other character, value * 16 + digit in 32 bits
// (eight digits keep the top bit: "0xFF000000" is negative); no digits give 0. Any other text is
// read by ParseInt32; 0 when that fails.
int32_t ParseIntHex(std::string_view text);

// The text form of a number: the shortest text that reads back to the same 32-bit float
// (12 -> "12", 1.5 -> "1.5", -0.25 -> "-0.25", 1e20 -> "1e+20"). Values beyond the float range
// become "Infinity" / "-Infinity"; a NaN becomes "NaN"; negative zero is "0".
std::string FormatNumber(double value);

// --- Leading numbers -----------------------------------------------------------------------------
// Command-string tokens and loose attribute texts say a number by their start: "12px" is 12,
// "3.5/..." is 3.5, and a text without one is 0.

// Optional blanks, an optional sign and decimal digits; anything after them is ignored. Values beyond
// the 32-bit range saturate; no digits give 0.
int32_t LeadingInt(std::string_view text);
// The same in 64 bits.
int64_t LeadingInt64(std::string_view text);
// Optional blanks, an optional sign, digits with an optional fraction and exponent. No number, and a
// value beyond the float range, give 0 (no infinity or NaN comes out of a token).
float LeadingFloat(std::string_view text);

// --- Position texts ------------------------------------------------------------------------------
// A point written "x/y/z"; missing parts are 0.

// Each part read as a leading number (a part without one is 0); never fails.
glm::vec3 LeadingPosition(std::string_view text);
// Each part a whole number (ParseFloat); an empty part is 0. False, leaving `point` untouched, for an
// empty text or a part that is not a number.
bool ParsePosition(std::string_view text, glm::vec3& point);

} // namespace banneret
