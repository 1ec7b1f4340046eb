#pragma once
// A list of nodes of one document: the result of an XPath selection or the children of a node.
// A value type; it keeps the document alive like an XmlNode does.
#include "data/XmlNode.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace banneret {

class XmlNodeList {
public:
    // XPath 1.0 node-list selection relative to `context`, in document order. E_POINTER when the
    // context is empty, E_FAIL for an invalid expression or one that does not select nodes (the
    // list is then unchanged). No match is a valid list of length 0.
    Result SelectNodes(const XmlNode& context, std::string_view xpath);

    // The children of `parent`: elements, and comments, processing instructions or non-blank text
    // where the file has them. Text made only of blanks (the layout between elements) is not kept.
    // E_POINTER when `parent` is empty.
    Result ChildNodes(const XmlNode& parent);

    // Number of nodes; 0 for an empty or unset list.
    int32_t Count() const noexcept { return static_cast<int32_t>(nodes.size()); }

    // The i-th node (0-based); an index out of range gives an empty node (and E_INVALIDARG from the
    // second form, which then empties `out`).
    XmlNode Item(int32_t index) const;
    Result Item(int32_t index, XmlNode& out) const;

    void Clear() noexcept;

private:
    Ref<XmlDocument> document;
    std::vector<_xmlNode*> nodes;
};

} // namespace banneret
