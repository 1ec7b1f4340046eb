#pragma once
// Shared plumbing of the XML wrappers (XmlNode, XmlNodeList, XslTemplate, XslProcessor): one-time
// library set-up, the safe parse, XPath selection and error capture. Used only inside data/; the
// rest of the program sees the wrappers.
#include "core/Result.h"

#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxslt/security.h>

#include <string>
#include <string_view>
#include <vector>

namespace banneret {

class XmlLibrary {
public:
    // Initialises libxml2 and libxslt once per process; safe to call from any thread, any number of
    // times. Registers the Shift_JIS -> CP932 alias, the XSLT security preferences, the refusing
    // external-entity loader and the XSLT document loader.
    static void Init();

    // Parser options for data files: no network, no entity substitution, no DTD loading, blank
    // text between elements dropped, errors collected rather than printed.
    static constexpr int kDataOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_BIG_LINES |
                                        XML_PARSE_COMPACT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // The same without blank dropping, for documents handed to the XSLT engine (it strips
    // whitespace itself, following the stylesheet's rules).
    static constexpr int kXsltOptions =
        XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_BIG_LINES | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

    // Bounds that keep a small hostile document from hanging the parser: attributes on one element,
    // and the bytes entity references may expand to (the larger of a floor and a multiple of the
    // document's size). A document past either is refused with the reason in LastError().
    static constexpr size_t MaxAttributes = 1000;
    static constexpr size_t MinEntityExpansion = size_t{1} << 20;
    static constexpr size_t EntityExpansionFactor = 8;

    // Parses a whole document held in memory. `url` names it (base for relative references; may be
    // empty). With `textIsUtf8` the bytes are taken as UTF-8 whatever the declaration says;
    // otherwise the declared encoding applies. `dict` makes the document share a dictionary (the
    // XSLT engine needs that). Returns null on failure, with LastError() set.
    static xmlDocPtr Parse(std::string_view bytes, const std::string& url, bool textIsUtf8, int options,
                           xmlDictPtr dict = nullptr);

    // Reads a file into memory (the path is used as given: resolve it first).
    static bool ReadFile(const std::string& path, std::string& bytes);

    // Evaluates `xpath` relative to `context` and returns the selected nodes in document order.
    // E_FAIL when the expression is invalid or does not select nodes; an empty selection is S_OK.
    static Result Select(xmlNodePtr context, std::string_view xpath, std::vector<xmlNodePtr>& out);

    // A private, freshly parsed copy of the subtree at `node` (an element or a document), for the
    // XSLT engine, which modifies and owns the trees it is given. Null on failure.
    static xmlDocPtr CopyForXslt(xmlNodePtr node);

    // The XSLT security preferences applied to every transformation: no file writes, no directory
    // creation, no network reads or writes.
    static xsltSecurityPrefsPtr SecurityPrefs();

    // The error text collected by the last failed operation on this thread ("line 3: ..." for
    // parse errors); empty when nothing was reported.
    static const std::string& LastError();
    static void SetLastError(std::string_view text);

    // While alive, libxml2 errors raised on this thread are collected for LastError() instead of
    // being printed. The outermost capture on a thread starts with an empty LastError().
    class ErrorCapture {
    public:
        ErrorCapture();
        ~ErrorCapture();
        ErrorCapture(const ErrorCapture&) = delete;
        ErrorCapture& operator=(const ErrorCapture&) = delete;

    private:
        xmlStructuredErrorFunc previousStructured;
        void* previousStructuredContext;
        xmlGenericErrorFunc previousGeneric;
        void* previousGenericContext;
    };
};

} // namespace banneret
