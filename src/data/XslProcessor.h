#pragma once
// Runs a compiled stylesheet over a node with named parameters. Transformations cannot write
// files, create directories or reach the network; parameters are always values, never XPath
// expressions, so text from the game cannot change what the stylesheet does.
#include "data/XslTemplate.h"

#include <string>
#include <string_view>
#include <vector>

namespace banneret {

class XmlNode;

class XslProcessor {
public:
    explicit XslProcessor(const XslTemplate& stylesheet);

    // Sets the top-level parameter `name` (an xsl:param of the stylesheet) for the following
    // transformations; setting a name again replaces its value. A text value arrives as an XPath
    // string, a number as an XPath number. E_PENDING without a stylesheet, E_INVALIDARG for an
    // empty name or a number that is not finite.
    Result AddParameter(std::string_view name, std::string_view value);
    Result AddParameter(std::string_view name, double value);

    // Transforms the subtree at `input` (an element or a document; it is not modified) and makes
    // `out` the root element of the result. A result without an element (text output) is read as a
    // document text instead. E_PENDING without a stylesheet, E_POINTER for an empty input, E_FAIL
    // when the transformation fails or its result is not a document; `out` is then unchanged.
    Result Transform(const XmlNode& input, XmlNode& out);

private:
    struct Parameter {
        std::string name;
        std::string value; // the text, or the number as a plain decimal literal
        bool isNumber = false;
    };

    Result SetParameter(std::string_view name, std::string value, bool isNumber);

    XslTemplate stylesheet;
    std::vector<Parameter> parameters;
};

} // namespace banneret
