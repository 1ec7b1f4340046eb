/*
 * Holds a list of raw node pointers together with one shared reference to their document, filled
 * either by an XPath selection or by walking a parent's children. Item wraps one entry as an
 * XmlNode that shares that document.
 */
#include "data/XmlNodeList.h"

#include "data/XmlLibrary.h"

#include <utility>

namespace banneret {

namespace {

// xmlIsBlankNode is true for text made only of whitespace.
bool IsBlankText(xmlNodePtr child) {
    if (child->type != XML_TEXT_NODE)
        return false;
    return xmlIsBlankNode(child) != 0;
}

// For "<a> <b/>x</a>", the blank text before b is skipped, while b and "x" are listed.
bool IsListedChild(xmlNodePtr child) {
    switch (child->type) {
    case XML_ELEMENT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
    case XML_ENTITY_REF_NODE:
        return true;
    case XML_TEXT_NODE:
        return !IsBlankText(child);
    default:
        return false; // document type declarations and other markup are not content
    }
}

} // namespace

// On a failed selection the list keeps its previous contents; an empty selection succeeds and
// leaves the list empty.
Result XmlNodeList::SelectNodes(const XmlNode& context, std::string_view xpath) {
    if (context.IsEmpty())
        return E_POINTER;
    std::vector<xmlNodePtr> found;
    const Result hr = XmlLibrary::Select(context.node, xpath, found);
    if (Failed(hr))
        return hr;
    document = context.document;
    nodes = std::move(found);
    return S_OK;
}

Result XmlNodeList::ChildNodes(const XmlNode& parent) {
    if (parent.IsEmpty())
        return E_POINTER;
    std::vector<xmlNodePtr> found;
    for (xmlNodePtr child = parent.node->children; child; child = child->next) {
        if (IsListedChild(child))
            found.push_back(child);
    }
    document = parent.document;
    nodes = std::move(found);
    return S_OK;
}

XmlNode XmlNodeList::Item(int32_t index) const {
    XmlNode out;
    Item(index, out);
    return out;
}

// An index outside 0..Count()-1 clears `out` and gives E_INVALIDARG; the overload above ignores
// this result and returns the empty node.
Result XmlNodeList::Item(int32_t index, XmlNode& out) const {
    if (index < 0 || index >= Count()) {
        out.Clear();
        return E_INVALIDARG;
    }
    return out.AttachDom(document, nodes[static_cast<size_t>(index)]);
}

void XmlNodeList::Clear() noexcept {
    document = nullptr;
    nodes.clear();
}

} // namespace banneret
