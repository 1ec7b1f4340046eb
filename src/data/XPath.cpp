/*
 * XPathAttrEquals pastes the program-written names and lets XPathLiteral quote the value, using
 * whichever quote the value lacks or splitting it into concat() pieces.
 */
#include "data/XPath.h"

namespace banneret {

namespace {

std::string Quoted(char quote, std::string_view value) {
    std::string out;
    out.reserve(value.size() + 2);
    out += quote;
    out.append(value);
    out += quote;
    return out;
}

} // namespace

std::string XPathLiteral(std::string_view value) {
    if (value.find('\'') == std::string_view::npos)
        return Quoted('\'', value);
    if (value.find('"') == std::string_view::npos)
        return Quoted('"', value);
    // Both kinds: runs without apostrophes go in '...', runs of apostrophes in "...".
    std::string out = "concat(";
    bool first = true;
    size_t pos = 0;
    // A value holding both kinds has at least one run of each, so concat always gets two or more
    // arguments; it's "x" gives concat('it', "'", 's "x"').
    while (pos < value.size()) {
        const bool apostrophes = value[pos] == '\'';
        size_t end = pos;
        while (end < value.size() && (value[end] == '\'') == apostrophes)
            ++end;
        if (!first)
            out += ", ";
        first = false;
        const char quote = apostrophes ? '"' : '\'';
        out += quote;
        out.append(value.substr(pos, end - pos));
        out += quote;
        pos = end;
    }
    out += ')';
    return out;
}

std::string XPathAttrEquals(std::string_view element, std::string_view attr, std::string_view value) {
    std::string out(element);
    out += "[@";
    out.append(attr);
    out += '=';
    out += XPathLiteral(value);
    out += ']';
    return out;
}

} // namespace banneret
