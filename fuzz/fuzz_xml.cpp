// XML layer: parsing from text and from files (declared encodings, Shift_JIS included), walking the
// tree, attribute getters, XPath selection and the quoting of values into XPath expressions.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "core/Number.h"
#include "core/Paths.h"
#include "core/Utf8.h"
#include "data/XPath.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"

#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace banneret::fuzz {

namespace {

// Text that only these files hold. A document may name them as an external entity or DTD; data
// files never pull in outside files, so the marker must never show up in what the parser returns
// unless the input itself holds it (or may spell it with character references).
constexpr std::string_view kMarker = "BANNERET-FUZZ-OUTSIDE-FILE";
constexpr const char* kSecretText = "/tmp/banneret_fuzz_secret.txt";
constexpr const char* kSecretDtd = "/tmp/banneret_fuzz_secret.dtd";

// Work per input stays bounded whatever the document's size.
constexpr int kMaxNodes = 256;

void WriteOutsideFiles() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::ofstream(kSecretText, std::ios::trunc) << kMarker;
        std::ofstream(kSecretDtd, std::ios::trunc) << "<!ENTITY leak \"" << kMarker << "\">\n";
    });
}

bool MaySpellMarker(std::string_view input) {
    return input.find(kMarker) != std::string_view::npos || input.find("&#") != std::string_view::npos;
}

// Case-insensitive enough: the parser only accepts the upper-case keyword.
bool HasDoctype(std::string_view input) {
    return input.find("<!DOCTYPE") != std::string_view::npos;
}

struct Checker {
    bool inputHasMarker = false;
    bool hasDoctype = false;
    int budget = kMaxNodes;

    void CheckText(const std::string& text, const char* what) const {
        FUZZ_CHECK(Utf8Valid(text), std::string(what) + " is not UTF-8");
        FUZZ_CHECK(inputHasMarker || text.find(kMarker) == std::string::npos,
                   std::string(what) + " holds text of a file outside the document");
    }

    // Every attribute read agrees with the attribute node XPath selects, and a value quoted by
    // XPathLiteral finds its own element again.
    void CheckAttributes(const XmlNode& element) const {
        XmlNodeList attributes;
        FUZZ_CHECK(attributes.SelectNodes(element, "@*") == S_OK, "@* on an element");
        for (int32_t i = 0; i < attributes.Count() && i < 16; ++i) {
            const XmlNode attr = attributes.Item(i);
            FUZZ_CHECK(!attr.IsEmpty(), "item in range");
            const std::string name = attr.GetName();
            const std::string value = attr.GetText();
            CheckText(name, "attribute name");
            CheckText(value, "attribute value");
            FUZZ_CHECK(element.HasAttr(name), name);
            FUZZ_CHECK(element.GetAttrString(name) == value, name);

            int32_t i32 = 0;
            FUZZ_CHECK(element.GetAttrInt(name) == (ParseInt32(value, i32) ? i32 : 0), name);
            float f = 0.0f;
            const float got = element.GetAttrFloat(name);
            FUZZ_CHECK(ParseFloat(value, f) ? got == f : got == 0.0f, name);
            FUZZ_CHECK(element.GetAttrIntHex(name) == ParseIntHex(value), name);

            // libxml2 compares an attribute that holds an entity reference by the reference, not by
            // its text, so such values (only possible with a document type declaration) are not
            // found by XPath; the rest must be.
            if (hasDoctype)
                continue;
            XmlNodeList self;
            const std::string query = "self::*[@*=" + XPathLiteral(value) + "]";
            FUZZ_CHECK(self.SelectNodes(element, query) == S_OK, query + ": " + XmlNode::LastError());
            FUZZ_CHECK(self.Count() == 1, query);
            FUZZ_CHECK(self.Item(0).IsSameNode(element), query);
        }
        FUZZ_CHECK(!element.HasAttr(std::string_view("no attribute has this name")), "missing attribute");
        FUZZ_CHECK(element.GetAttrInt("") == 0 && element.GetAttrFloat("") == 0.0f, "empty name");
    }

    void Walk(const XmlNode& node, int depth) {
        if (budget-- <= 0 || depth > 64)
            return;
        CheckText(node.GetName(), "node name");
        CheckText(node.GetText(), "node text");
        FUZZ_CHECK(node.GetLine() >= 0, "line");
        if (!node.IsElement())
            return;
        CheckAttributes(node);
        XmlNodeList children;
        FUZZ_CHECK(children.ChildNodes(node) == S_OK, "children of an element");
        for (int32_t i = 0; i < children.Count() && budget > 0; ++i) {
            XmlNode child;
            FUZZ_CHECK(children.Item(i, child) == S_OK && !child.IsEmpty(), "child in range");
            Walk(child, depth + 1);
        }
        XmlNode beyond;
        FUZZ_CHECK(children.Item(children.Count(), beyond) == E_INVALIDARG && beyond.IsEmpty(),
                   "child out of range");
    }

    // A selection either fails as a whole or gives nodes; the single-node form agrees with the list.
    void Select(const XmlNode& root, std::string_view xpath) {
        XmlNodeList list;
        const Result listResult = list.SelectNodes(root, xpath);
        FUZZ_CHECK(listResult == S_OK || listResult == E_FAIL, std::to_string(listResult));
        XmlNode first;
        const Result nodeResult = root.SelectNode(xpath, first);
        if (listResult == E_FAIL) {
            FUZZ_CHECK(nodeResult == E_FAIL && first.IsEmpty(), std::to_string(nodeResult));
            return;
        }
        if (list.Count() == 0) {
            FUZZ_CHECK(nodeResult == E_POINTER && first.IsEmpty(), std::to_string(nodeResult));
            return;
        }
        FUZZ_CHECK(nodeResult == S_OK && first.IsSameNode(list.Item(0)), std::to_string(nodeResult));
        for (int32_t i = 0; i < list.Count() && budget > 0; ++i)
            Walk(list.Item(i), 0);
    }

    void CheckDocument(const XmlNode& root, std::string_view xpath) {
        FUZZ_CHECK(root.IsElement(), "the root is an element");
        XmlNode copy = root;
        XmlNode attached;
        FUZZ_CHECK(attached.Attach(copy) == S_OK && attached.IsSameNode(root), "attach");
        Walk(root, 0);
        budget = kMaxNodes;
        if (!xpath.empty())
            Select(attached, xpath);
        copy.Clear();
        FUZZ_CHECK(copy.IsEmpty() && attached.IsElement(), "clear");
    }
};

} // namespace

namespace xml {

int FuzzOne(const uint8_t* data, size_t size) {
    WriteOutsideFiles();
    const std::string_view input = AsText(data, size);
    const size_t newline = input.find('\n');
    const std::string_view xpath =
        newline == std::string_view::npos ? std::string_view() : input.substr(0, newline);
    const std::string_view document = newline == std::string_view::npos ? input : input.substr(newline + 1);

    XmlNode root;
    const Result hr = root.LoadText(document);
    if (Failed(hr)) {
        FUZZ_CHECK(hr == E_FAIL && root.IsEmpty(), std::to_string(hr));
        FUZZ_CHECK(!XmlNode::LastError().empty(), "a failed parse says why");
        return 0;
    }
    FUZZ_CHECK(root.DocumentPath().empty(), root.DocumentPath());
    Checker checker{MaySpellMarker(input), HasDoctype(input)};
    checker.CheckDocument(root, xpath);
    return 0;
}

} // namespace xml

namespace xml_file {

int FuzzOne(const uint8_t* data, size_t size) {
    WriteOutsideFiles();
    const std::string path = WriteScratchFile("doc.xml", data, size);
    const std::string_view input = AsText(data, size);

    XmlNode root;
    const Result hr = root.Load(path);
    if (Failed(hr)) {
        FUZZ_CHECK(hr == E_FAIL && root.IsEmpty(), std::to_string(hr));
        FUZZ_CHECK(!XmlNode::LastError().empty(), "a failed load says why");
        return 0;
    }
    FUZZ_CHECK(root.DocumentPath() == ResolvePath(path), root.DocumentPath());
    Checker checker{MaySpellMarker(input), HasDoctype(input)};
    checker.CheckDocument(root, "//*[@name]");
    return 0;
}

} // namespace xml_file

} // namespace banneret::fuzz
