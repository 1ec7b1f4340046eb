/*
 * Implements XmlNode as a value made of a counted reference to an XmlDocument and a raw libxml2
 * node pointer inside that document, so the pointer stays valid as long as the reference is held.
 * Load and LoadText set up the library, capture parser errors, obtain a parsed document and then
 * go through TakeRoot to AttachDom, which is the one place a node is bound. Every read works on
 * the libxml2 tree directly. All attribute getters go through the virtual ReadAttr, and the
 * integer and float getters turn a missing or unparsable value into 0.
 */
#include "data/XmlNode.h"

#include "core/Number.h"
#include "core/Paths.h"
#include "data/XmlLibrary.h"

#include <libxml/xpath.h>

#include <utility>
#include <vector>

namespace banneret {

namespace {

// Takes ownership of a string allocated by libxml2, copies it, then frees it; a null pointer gives
// "".
std::string TakeXmlString(xmlChar* text) {
    if (!text)
        return {};
    std::string out(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return out;
}

// Builds the name as written in the document: prefix "x" and name "id" give "x:id", while a
// missing namespace or a default namespace without a prefix gives just "id".
std::string QualifiedName(const xmlChar* name, const xmlNs* ns) {
    std::string out;
    if (ns && ns->prefix) {
        out = reinterpret_cast<const char*>(ns->prefix);
        out += ':';
    }
    if (name)
        out += reinterpret_cast<const char*>(name);
    return out;
}

} // namespace

XmlDocument::XmlDocument(_xmlDoc* doc, std::string path) : doc(doc), path(std::move(path)) {
    // Number the elements once, before the document is shared: XPath then sorts node sets by
    // these numbers instead of walking the tree, and later reads never write to the document.
    if (doc)
        xmlXPathOrderDocElems(doc);
}

XmlDocument::~XmlDocument() {
    if (doc)
        xmlFreeDoc(doc);
}

XmlNode::XmlNode() noexcept = default;
XmlNode::XmlNode(const XmlNode& other) = default;
// The raw pointer is exchanged to null so the moved-from value reports IsEmpty.
XmlNode::XmlNode(XmlNode&& other) noexcept
    : document(std::move(other.document)), node(std::exchange(other.node, nullptr)) {}
XmlNode& XmlNode::operator=(const XmlNode& other) = default;
XmlNode& XmlNode::operator=(XmlNode&& other) noexcept {
    if (this != &other) {
        document = std::move(other.document);
        node = std::exchange(other.node, nullptr);
    }
    return *this;
}
XmlNode::~XmlNode() = default;

// Parse is called with textIsUtf8 false, so the file's declared encoding applies; on a parse
// failure Parse has already set LastError. An unreadable or unparsable file yields S_FALSE with
// `doc` left null, never a failure code.
Result XmlNode::ReadDocument(std::string_view path, Ref<XmlDocument>& doc) const {
    XmlLibrary::Init();
    doc = nullptr;
    const std::string resolved = ResolvePath(path);
    std::string bytes;
    if (!XmlLibrary::ReadFile(resolved, bytes)) {
        XmlLibrary::SetLastError("cannot read file");
        return S_FALSE;
    }
    xmlDocPtr parsed = XmlLibrary::Parse(bytes, resolved, false, XmlLibrary::kDataOptions);
    if (!parsed)
        return S_FALSE;
    doc = MakeRef<XmlDocument>(parsed, resolved);
    return S_OK;
}

Result XmlNode::Load(std::string_view path) {
    XmlLibrary::Init();
    // The capture must exist before ReadDocument so that the factory's parser messages land in
    // LastError.
    XmlLibrary::ErrorCapture capture;
    Ref<XmlDocument> doc;
    const Result hr = ReadDocument(path, doc);
    if (Failed(hr))
        return hr;
    // This point is reached for S_OK and S_FALSE alike, so the old content is dropped before the
    // null check turns S_FALSE into E_FAIL.
    Clear();
    if (!doc)
        return E_FAIL;
    return TakeRoot(doc);
}

Result XmlNode::LoadText(std::string_view xml) {
    XmlLibrary::Init();
    XmlLibrary::ErrorCapture capture;
    // The text is given no URL and is forced to UTF-8.
    xmlDocPtr parsed = XmlLibrary::Parse(xml, std::string(), true, XmlLibrary::kDataOptions);
    Clear();
    if (!parsed)
        return E_FAIL;
    return TakeRoot(MakeRef<XmlDocument>(parsed, std::string()));
}

Result XmlNode::TakeRoot(const Ref<XmlDocument>& doc) {
    // xmlDocGetRootElement skips any comments or processing instructions before the root element.
    xmlNodePtr root = doc ? xmlDocGetRootElement(doc->Get()) : nullptr;
    if (!root) {
        XmlLibrary::SetLastError("document has no element");
        Clear();
        return E_FAIL;
    }
    return AttachDom(doc, root);
}

Result XmlNode::Attach(const XmlNode& other) {
    if (other.IsEmpty())
        return E_POINTER;
    return AttachDom(other.document, other.node);
}

Result XmlNode::AttachDom(const Ref<XmlDocument>& doc, _xmlNode* domNode) {
    if (!doc || !domNode)
        return E_POINTER;
    // The copy keeps the document alive when `doc` is this node's own `document`, for example in
    // Attach(*this) or in SelectNode with `out` being this node.
    Ref<XmlDocument> keep = doc; // `doc` may be our own member
    document = std::move(keep);
    node = domNode;
    return S_OK;
}

void XmlNode::Clear() noexcept {
    document = nullptr;
    node = nullptr;
}

bool XmlNode::IsElement() const noexcept {
    return node && node->type == XML_ELEMENT_NODE;
}

Result XmlNode::SelectNode(std::string_view xpath, XmlNode& out) const {
    if (IsEmpty())
        return E_PENDING;
    std::vector<xmlNodePtr> found;
    const Result hr = XmlLibrary::Select(node, xpath, found);
    if (Failed(hr))
        return hr;
    // Select returns nodes in document order, so front() is the first match.
    if (found.empty())
        return E_POINTER;
    return out.AttachDom(document, found.front());
}

std::string XmlNode::GetText() const {
    if (IsEmpty())
        return {};
    // xmlNodeGetContent concatenates the text of all descendants, which includes attribute values
    // when the node is an attribute.
    return TakeXmlString(xmlNodeGetContent(node));
}

std::string XmlNode::GetName() const {
    if (IsEmpty())
        return {};
    switch (node->type) {
    case XML_ELEMENT_NODE:
        return QualifiedName(node->name, node->ns);
    case XML_ATTRIBUTE_NODE:
        // An attribute is stored as xmlAttr, whose `ns` member sits at a different place from
        // xmlNode's, hence the cast.
        return QualifiedName(node->name, reinterpret_cast<xmlAttrPtr>(node)->ns);
    case XML_TEXT_NODE:
        return "#text";
    case XML_CDATA_SECTION_NODE:
        return "#cdata-section";
    case XML_COMMENT_NODE:
        return "#comment";
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        return "#document";
    default:
        // For any other kind, the raw libxml2 name is returned, or "" when there is none.
        return node->name ? reinterpret_cast<const char*>(node->name) : "";
    }
}

std::optional<std::string> XmlNode::ReadAttr(std::string_view name) const {
    if (!IsElement())
        return std::nullopt;
    // A linear search by qualified name, so callers must use the prefix as written in the file;
    // the namespace URI is not compared.
    for (xmlAttrPtr attr = node->properties; attr; attr = attr->next) {
        if (QualifiedName(attr->name, attr->ns) == name)
            return TakeXmlString(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attr)));
    }
    return std::nullopt;
}

std::string XmlNode::GetAttrString(std::string_view name) const {
    return ReadAttr(name).value_or(std::string());
}

bool XmlNode::HasAttr(std::string_view name) const {
    return ReadAttr(name).has_value();
}

int32_t XmlNode::GetAttrInt(std::string_view name) const {
    int32_t value = 0;
    // A malformed value returns 0 explicitly, whatever ParseInt32 may have written into `value`.
    if (auto text = ReadAttr(name); !text || !ParseInt32(*text, value))
        return 0;
    return value;
}

int32_t XmlNode::GetAttrIntHex(std::string_view name) const {
    auto text = ReadAttr(name);
    // ParseIntHex reports no failure, so its result is returned as is.
    return text ? ParseIntHex(*text) : 0;
}

float XmlNode::GetAttrFloat(std::string_view name) const {
    float value = 0.0f;
    if (auto text = ReadAttr(name); !text || !ParseFloat(*text, value))
        return 0.0f;
    return value;
}

const std::string& XmlNode::DocumentPath() const noexcept {
    // The static empty string lets a reference be returned even when there is no document.
    static const std::string kNone;
    return document ? document->Path() : kNone;
}

int32_t XmlNode::GetLine() const noexcept {
    if (IsEmpty())
        return 0;
    // xmlGetLineNo gives a negative value when the line is unknown; it and any value above
    // INT32_MAX become 0.
    const long line = xmlGetLineNo(node);
    return line > 0 && line <= INT32_MAX ? static_cast<int32_t>(line) : 0;
}

const std::string& XmlNode::LastError() {
    return XmlLibrary::LastError();
}

} // namespace banneret
