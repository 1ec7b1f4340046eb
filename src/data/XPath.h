#pragma once
// Building XPath expressions from data. A name taken from a data file must never change the shape
// of a query, so values always enter an expression as string literals made here, never by pasting
// them between quotes.
#include <string>
#include <string_view>

namespace banneret {

// A valid XPath 1.0 string literal whose value is exactly `value`: 'value' when it holds no
// apostrophe, "value" when it holds no quotation mark, otherwise a concat() of literal pieces.
std::string XPathLiteral(std::string_view value);

// The selection `element[@attr=literal]`, e.g. XPathAttrEquals("Plane", "name", name). `element`
// and `attr` are written by the program, not taken from data.
std::string XPathAttrEquals(std::string_view element, std::string_view attr, std::string_view value);

} // namespace banneret
