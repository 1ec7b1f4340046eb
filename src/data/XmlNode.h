#pragma once
// Read access to the game's XML data files. An XmlNode is a small value: a counted reference to
// a parsed document plus one node of it. Copying shares the document; the document is freed when
// the last node referring to it goes. A document is only read after parsing, so nodes of one
// document may be used from several threads (each XmlNode value by one thread at a time).
//
// Text is UTF-8: files in any declared encoding (Shift_JIS included) are converted when parsed.
// Attribute reads never fail loudly: a missing or malformed attribute reads as "", 0 or 0.0.
#include "core/RefCounted.h"
#include "core/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct _xmlDoc;
struct _xmlNode;

namespace banneret {

// One parsed document, owned and freed by the last reference.
class XmlDocument final : public RefCounted {
public:
    // Takes ownership of `doc`. `path` is the file it came from ("" for text).
    XmlDocument(_xmlDoc* doc, std::string path);

    _xmlDoc* Get() const noexcept { return doc; }
    const std::string& Path() const noexcept { return path; }

private:
    ~XmlDocument() override;

    _xmlDoc* doc;
    std::string path;
};

class XmlNode {
public:
    XmlNode() noexcept;
    XmlNode(const XmlNode& other);
    XmlNode(XmlNode&& other) noexcept;
    XmlNode& operator=(const XmlNode& other);
    XmlNode& operator=(XmlNode&& other) noexcept;
    virtual ~XmlNode();

    // Reads the file at `path` (through ResolvePath) and makes this node its root element
    // (processing instructions and comments before it are skipped). A missing file, a file that is
    // not well-formed or a document without an element gives E_FAIL and leaves this node empty;
    // LastError() then says what was wrong. Only a failure of the document factory itself (see
    // ReadDocument) keeps the previous content.
    Result Load(std::string_view path);
    // The same from a string holding a whole document. The text is UTF-8 whatever its XML
    // declaration says.
    Result LoadText(std::string_view xml);

    // Refers to the same node as `node` (sharing its document); E_POINTER when `node` is empty,
    // leaving this node unchanged.
    Result Attach(const XmlNode& node);
    // Drops the reference: the node becomes empty.
    void Clear() noexcept;

    bool IsEmpty() const noexcept { return node == nullptr; }
    bool IsElement() const noexcept;
    // True when both refer to the same node of the same document.
    bool IsSameNode(const XmlNode& other) const noexcept { return node == other.node; }

    // XPath 1.0 single-node selection relative to this node: the first selected node in document
    // order is attached to `out`. No match gives E_POINTER, an invalid expression E_FAIL; in both
    // cases `out` is unchanged. On an empty node: E_PENDING. Build predicates from data with
    // XPathLiteral (data/XPath.h).
    Result SelectNode(std::string_view xpath, XmlNode& out) const;

    // The concatenated text of the node and its descendants ("" for an empty node).
    std::string GetText() const;
    // The node name: the qualified tag of an element or attribute; "#text", "#comment",
    // "#cdata-section", "#document" for those kinds.
    std::string GetName() const;

    // Attribute reads, all through ReadAttr. Only elements have attributes; on any other node or an
    // empty one they read as missing.
    std::string GetAttrString(std::string_view name) const; // "" when missing
    bool HasAttr(std::string_view name) const;
    int32_t GetAttrInt(std::string_view name) const;    // ParseInt32 rules; 0 when missing or malformed
    int32_t GetAttrIntHex(std::string_view name) const; // ParseIntHex rules ("0xAARRGGBB" colours)
    float GetAttrFloat(std::string_view name) const;    // ParseFloat rules; 0.0 when missing or malformed

    // The file the node's document was loaded from ("" for text or an empty node), and the line of
    // the node in it (0 when unknown): for messages of the form "path: what is wrong".
    const std::string& DocumentPath() const noexcept;
    int32_t GetLine() const noexcept;

    // The parser's message for the last failed operation of this layer on the calling thread
    // (Load, LoadText, SelectNode, XSLT...); each operation starts it afresh, so it is empty after
    // a success unless the parser reported a recoverable error.
    static const std::string& LastError();

protected:
    // The raw attribute read beneath every attribute getter: the value, or nullopt when the node
    // has no such attribute. A derived view may override it to rewrite values (say, replace
    // references by variables); call XmlNode::ReadAttr for the stored text.
    virtual std::optional<std::string> ReadAttr(std::string_view name) const;

    // The document factory used by Load: reads and parses the file at `path`. Returns S_OK with
    // `doc` set, S_FALSE with `doc` empty when the file is missing or not well-formed, or a failure
    // code when no document could be made at all (Load then keeps the node's previous content).
    // A derived node may supply documents differently (from a cache, say).
    virtual Result ReadDocument(std::string_view path, Ref<XmlDocument>& doc) const;

private:
    friend class XmlNodeList;
    friend class XslTemplate;
    friend class XslProcessor;

    // Refers to `domNode` of `doc`. E_POINTER (nothing changed) when either is null.
    Result AttachDom(const Ref<XmlDocument>& doc, _xmlNode* domNode);
    // Takes the root element of `doc`; E_FAIL (node left empty) when it has none.
    Result TakeRoot(const Ref<XmlDocument>& doc);

    Ref<XmlDocument> document;
    _xmlNode* node = nullptr;
};

} // namespace banneret
