#include "data/XmlLibrary.h"

#include "core/Paths.h"

#include <iconv.h>
#include <libexslt/exslt.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxml/xpath.h>
#include <libxslt/documents.h>
#include <libxslt/extensions.h>
#include <libxslt/extra.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

namespace banneret {

namespace {

std::once_flag initOnce;
xsltSecurityPrefsPtr securityPrefs = nullptr;

// Collected error text of the current operation on this thread: raw fragments as the libraries
// hand them over (libxslt reports one message in several pieces), and the cleaned form.
thread_local std::string rawErrors;
thread_local std::string lastError;
thread_local int captureDepth = 0;

constexpr size_t kMaxErrorText = 4096;

void AppendError(std::string_view text) {
    if (rawErrors.size() >= kMaxErrorText)
        return;
    rawErrors.append(text.substr(0, kMaxErrorText - rawErrors.size()));
    // One line per message, blanks trimmed, joined with "; ".
    lastError.clear();
    size_t start = 0;
    while (start < rawErrors.size()) {
        size_t end = rawErrors.find('\n', start);
        if (end == std::string::npos)
            end = rawErrors.size();
        std::string_view line(rawErrors.data() + start, end - start);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t' || line.front() == '\r'))
            line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.remove_suffix(1);
        if (!line.empty()) {
            if (!lastError.empty())
                lastError += "; ";
            lastError += line;
        }
        start = end + 1;
    }
}

void OnStructuredError(void*, xmlErrorPtr error) {
    if (!error || error->level < XML_ERR_ERROR)
        return;
    std::string text;
    if (error->line > 0)
        text = "line " + std::to_string(error->line) + ": ";
    text += error->message ? error->message : "error";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    if (error->domain == XML_FROM_XPATH && error->str1)
        text += std::string(" in \"") + error->str1 + "\"";
    AppendError(text + "\n");
}

void OnGenericError(void*, const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    AppendError(buffer);
}

// No external entity or external DTD is ever fetched, whatever a document declares.
xmlParserInputPtr RefuseExternalEntity(const char* url, const char*, xmlParserCtxtPtr) {
    AppendError(std::string("external resource not loaded: ") + (url ? url : "(unnamed)") + "\n");
    return nullptr;
}

std::string Unescape(const std::string& text) {
    char* raw = xmlURIUnescapeString(text.c_str(), 0, nullptr);
    if (!raw)
        return text;
    std::string out(raw);
    xmlFree(raw);
    return out;
}

// Turns a URI handed to the XSLT loader into a local path. Only plain paths and file: URIs on
// this machine are local; anything else is refused.
bool UriToLocalPath(const std::string& uri, std::string& path) {
    constexpr std::string_view kFile = "file://";
    if (uri.size() >= kFile.size() && xmlStrncasecmp(BAD_CAST uri.c_str(), BAD_CAST "file://", 7) == 0) {
        std::string rest = uri.substr(kFile.size());
        if (rest.rfind("localhost/", 0) == 0)
            rest = rest.substr(9);
        if (rest.empty() || rest[0] != '/')
            return false; // a file on another host
        path = Unescape(rest);
        return true;
    }
    if (xmlURIPtr parsed = xmlParseURI(uri.c_str())) {
        const bool hasScheme = parsed->scheme != nullptr;
        xmlFreeURI(parsed);
        if (hasScheme)
            return false;
    }
    path = uri;
    if (path.find('%') != std::string::npos && !FileExists(path))
        path = Unescape(path);
    return true;
}

// Loads the documents a stylesheet asks for (xsl:import, xsl:include, document()) with the same
// safe options as everything else, through the path resolver.
xmlDocPtr LoadForXslt(const xmlChar* uri, xmlDictPtr dict, int options, void*, xsltLoadType) {
    if (!uri)
        return nullptr;
    const std::string text(reinterpret_cast<const char*>(uri));
    std::string path;
    if (!UriToLocalPath(text, path)) {
        AppendError("refused to load " + text + "\n");
        return nullptr;
    }
    std::string bytes;
    if (!XmlLibrary::ReadFile(ResolvePath(path), bytes)) {
        AppendError(text + ": cannot read file\n");
        return nullptr;
    }
    constexpr int kUnsafe = XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID |
                            XML_PARSE_XINCLUDE | XML_PARSE_HUGE;
    const int safe = (options & ~kUnsafe) | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    return XmlLibrary::Parse(bytes, text, false, safe, dict);
}

void RegisterShiftJisAlias() {
    // Files written on the target systems declare "Shift_JIS" but use the Windows code page 932
    // (NEC and IBM extension rows: circled digits, roman numerals...). glibc's iconv knows that
    // table as CP932; plain SHIFT_JIS would refuse those characters. Alias lookups fold case, so
    // each spelling is registered once.
    iconv_t probe = iconv_open("UTF-8", "CP932");
    if (probe == reinterpret_cast<iconv_t>(-1))
        return;
    iconv_close(probe);
    for (const char* alias :
         {"Shift_JIS", "Shift-JIS", "SJIS", "x-sjis", "MS_Kanji", "csShiftJIS", "Windows-31J"})
        xmlAddEncodingAlias("CP932", alias);
}

} // namespace

void XmlLibrary::Init() {
    std::call_once(initOnce, [] {
        xmlInitParser();
        RegisterShiftJisAlias();
        xmlSetExternalEntityLoader(RefuseExternalEntity);

        xsltInit();
        exsltRegisterAll();
        // Stylesheets may call node-set() under this older extension namespace as well as under EXSLT's.
        xsltRegisterExtModuleFunction(BAD_CAST "node-set", BAD_CAST "urn:schemas-microsoft-com:xslt",
                                      xsltFunctionNodeSet);
        xsltSetGenericErrorFunc(nullptr, OnGenericError);
        xsltSetLoaderFunc(LoadForXslt);

        securityPrefs = xsltNewSecurityPrefs();
        if (securityPrefs) {
            xsltSetSecurityPrefs(securityPrefs, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
            xsltSetSecurityPrefs(securityPrefs, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
            xsltSetSecurityPrefs(securityPrefs, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
            xsltSetSecurityPrefs(securityPrefs, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
            // Also covers xsl:import and xsl:include, which are checked against the defaults.
            xsltSetDefaultSecurityPrefs(securityPrefs);
        }
    });
}

xsltSecurityPrefsPtr XmlLibrary::SecurityPrefs() {
    Init();
    return securityPrefs;
}

namespace {

// The bytes that entity references of one document may expand to, counted at every reference (in
// attribute values and nested entities too): past it the parse stops.
struct ExpansionGuard {
    size_t expanded = 0;
    size_t limit = 0;
    bool stopped = false;
};

xmlEntityPtr CountingGetEntity(void* ctx, const xmlChar* name) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    xmlEntityPtr entity = xmlSAX2GetEntity(ctx, name);
    auto* guard = static_cast<ExpansionGuard*>(ctxt->_private);
    if (!entity || !guard || guard->stopped)
        return entity;
    guard->expanded += entity->length > 0 ? static_cast<size_t>(entity->length) : 0;
    if (guard->expanded > guard->limit) {
        guard->stopped = true;
        AppendError("entity references expand to more than " + std::to_string(guard->limit) +
                    " bytes; the document is refused\n");
        xmlStopParser(ctxt);
        return nullptr;
    }
    return entity;
}

// The most attributes any element of the document has, found without parsing: start tags are read
// outside comments, CDATA sections, processing instructions and declarations, and '=' signs outside
// quotes counted. Stops counting once `limit` is passed.
size_t MostAttributes(std::string_view text, size_t limit) {
    size_t most = 0;
    size_t i = 0;
    auto skipPast = [&](std::string_view end) {
        const size_t at = text.find(end, i);
        i = at == std::string_view::npos ? text.size() : at + end.size();
    };
    while ((i = text.find('<', i)) != std::string_view::npos) {
        ++i;
        if (text.compare(i, 3, "!--") == 0) {
            skipPast("-->");
        } else if (text.compare(i, 8, "![CDATA[") == 0) {
            skipPast("]]>");
        } else if (i < text.size() && text[i] == '?') {
            skipPast("?>");
        } else if (i < text.size() && text[i] == '!') {
            // A declaration: its internal subset holds declarations of its own, skipped by the loop.
            char quote = 0;
            for (; i < text.size() && (quote || (text[i] != '>' && text[i] != '[')); ++i)
                if (quote ? text[i] == quote : (text[i] == '"' || text[i] == '\''))
                    quote = quote ? 0 : text[i];
        } else if (i < text.size() && text[i] != '/') {
            size_t count = 0;
            char quote = 0;
            for (; i < text.size() && (quote || text[i] != '>'); ++i) {
                const char c = text[i];
                if (quote)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '=' && ++count > limit)
                    return count;
            }
            most = std::max(most, count);
        }
    }
    return most;
}

} // namespace

xmlDocPtr XmlLibrary::Parse(std::string_view bytes, const std::string& url, bool textIsUtf8, int options,
                            xmlDictPtr dict) {
    Init();
    ErrorCapture capture;
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        AppendError("document too large\n");
        return nullptr;
    }
    if (MostAttributes(bytes, MaxAttributes) > MaxAttributes) {
        AppendError("an element has more than " + std::to_string(MaxAttributes) +
                    " attributes; the document is refused\n");
        return nullptr;
    }
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        AppendError("out of memory\n");
        return nullptr;
    }
    if (dict) {
        if (ctxt->dict)
            xmlDictFree(ctxt->dict);
        ctxt->dict = dict;
        xmlDictReference(dict);
    }
    if (textIsUtf8)
        options |= XML_PARSE_IGNORE_ENC;
    ExpansionGuard guard;
    guard.limit = std::max(MinEntityExpansion, bytes.size() * EntityExpansionFactor);
    ctxt->_private = &guard;
    if (ctxt->sax)
        ctxt->sax->getEntity = CountingGetEntity;
    xmlDocPtr doc =
        xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()),
                          url.empty() ? nullptr : url.c_str(), textIsUtf8 ? "UTF-8" : nullptr, options);
    ctxt->_private = nullptr;
    if (doc && (!ctxt->wellFormed || guard.stopped)) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    xmlFreeParserCtxt(ctxt);
    if (!doc && lastError.empty())
        AppendError("not a well-formed document\n");
    return doc;
}

bool XmlLibrary::ReadFile(const std::string& path, std::string& bytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

Result XmlLibrary::Select(xmlNodePtr context, std::string_view xpath, std::vector<xmlNodePtr>& out) {
    Init();
    ErrorCapture capture;
    if (!context || !context->doc)
        return E_POINTER;
    const std::string expression(xpath);
    if (expression.find('\0') != std::string::npos) {
        AppendError("XPath expression holds a zero byte\n");
        return E_FAIL;
    }
    xmlXPathContextPtr xpathContext = xmlXPathNewContext(context->doc);
    if (!xpathContext)
        return E_OUTOFMEMORY;
    xpathContext->node = context;
    xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST expression.c_str(), xpathContext);
    Result hr = E_FAIL;
    if (result && result->type == XPATH_NODESET) {
        out.clear();
        if (xmlNodeSetPtr set = result->nodesetval) {
            out.reserve(static_cast<size_t>(set->nodeNr));
            for (int i = 0; i < set->nodeNr; ++i) {
                // Namespace nodes are temporary copies owned by the result: never hand them out.
                if (set->nodeTab[i] && set->nodeTab[i]->type != XML_NAMESPACE_DECL)
                    out.push_back(set->nodeTab[i]);
            }
        }
        hr = S_OK;
    } else if (result) {
        AppendError("XPath expression does not select nodes: " + expression + "\n");
    } else if (lastError.empty()) {
        AppendError("invalid XPath expression: " + expression + "\n");
    }
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(xpathContext);
    return hr;
}

xmlDocPtr XmlLibrary::CopyForXslt(xmlNodePtr node) {
    Init();
    ErrorCapture capture;
    if (!node || !node->doc)
        return nullptr;
    xmlDocPtr source = node->doc;
    xmlChar* text = nullptr;
    int size = 0;
    if (node == reinterpret_cast<xmlNodePtr>(source) || node == xmlDocGetRootElement(source)) {
        xmlDocDumpMemoryEnc(source, &text, &size, "UTF-8");
    } else if (node->type == XML_ELEMENT_NODE) {
        // The element alone, with the entity declarations its text may refer to. Namespaces
        // declared on its ancestors are copied onto the new root.
        xmlDocPtr scratch = xmlNewDoc(BAD_CAST "1.0");
        if (!scratch)
            return nullptr;
        if (source->intSubset) {
            if (xmlDtdPtr dtd = xmlCopyDtd(source->intSubset)) {
                scratch->intSubset = dtd;
                xmlAddChild(reinterpret_cast<xmlNodePtr>(scratch), reinterpret_cast<xmlNodePtr>(dtd));
            }
        }
        if (xmlNodePtr copy = xmlDocCopyNode(node, scratch, 1))
            xmlDocSetRootElement(scratch, copy);
        xmlDocDumpMemoryEnc(scratch, &text, &size, "UTF-8");
        xmlFreeDoc(scratch);
    } else {
        AppendError("only an element or a document can be transformed\n");
        return nullptr;
    }
    if (!text)
        return nullptr;
    const std::string url = source->URL ? reinterpret_cast<const char*>(source->URL) : "";
    xmlDocPtr copy = Parse(std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(size)),
                           url, true, kXsltOptions);
    xmlFree(text);
    return copy;
}

const std::string& XmlLibrary::LastError() {
    return lastError;
}

void XmlLibrary::SetLastError(std::string_view text) {
    AppendError(text);
    AppendError("\n");
}

XmlLibrary::ErrorCapture::ErrorCapture()
    : previousStructured(xmlStructuredError), previousStructuredContext(xmlStructuredErrorContext),
      previousGeneric(xmlGenericError), previousGenericContext(xmlGenericErrorContext) {
    if (captureDepth++ == 0) {
        rawErrors.clear();
        lastError.clear();
    }
    xmlSetStructuredErrorFunc(nullptr, OnStructuredError);
    xmlSetGenericErrorFunc(nullptr, OnGenericError);
}

XmlLibrary::ErrorCapture::~ErrorCapture() {
    xmlSetStructuredErrorFunc(previousStructuredContext, previousStructured);
    xmlSetGenericErrorFunc(previousGenericContext, previousGeneric);
    --captureDepth;
}

} // namespace banneret
