#include "data/XslProcessor.h"

#include "data/XmlLibrary.h"
#include "data/XmlNode.h"

#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <charconv>
#include <cmath>
#include <utility>

namespace banneret {

XslProcessor::XslProcessor(const XslTemplate& stylesheet) : stylesheet(stylesheet) {}

Result XslProcessor::SetParameter(std::string_view name, std::string value, bool isNumber) {
    if (stylesheet.IsEmpty())
        return E_PENDING;
    if (name.empty() || name.find('\0') != std::string_view::npos || value.find('\0') != std::string::npos)
        return E_INVALIDARG;
    for (Parameter& p : parameters) {
        if (p.name == name) {
            p.value = std::move(value);
            p.isNumber = isNumber;
            return S_OK;
        }
    }
    parameters.push_back({std::string(name), std::move(value), isNumber});
    return S_OK;
}

Result XslProcessor::AddParameter(std::string_view name, std::string_view value) {
    return SetParameter(name, std::string(value), false);
}

Result XslProcessor::AddParameter(std::string_view name, double value) {
    if (!std::isfinite(value))
        return E_INVALIDARG;
    // XPath 1.0 number literals have no exponent: write the shortest exact fixed-point form.
    char buffer[400];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc())
        return E_INVALIDARG;
    return SetParameter(name, std::string(buffer, ptr), true);
}

Result XslProcessor::Transform(const XmlNode& input, XmlNode& out) {
    if (stylesheet.IsEmpty())
        return E_PENDING;
    if (input.IsEmpty())
        return E_POINTER;
    XmlLibrary::Init();
    XmlLibrary::ErrorCapture capture;
    xsltStylesheetPtr style = stylesheet.Stylesheet();

    // The engine may strip blanks from the tree it reads and numbers its elements: give it a
    // private copy so that documents shared with other readers are never written.
    xmlDocPtr source = XmlLibrary::CopyForXslt(input.node);
    if (!source)
        return E_FAIL;
    xsltTransformContextPtr ctxt = xsltNewTransformContext(style, source);
    if (!ctxt) {
        xmlFreeDoc(source);
        return E_OUTOFMEMORY;
    }
    bool ok = xsltSetCtxtSecurityPrefs(XmlLibrary::SecurityPrefs(), ctxt) == 0;
    for (const Parameter& p : parameters) {
        if (!ok)
            break;
        const xmlChar* name = BAD_CAST p.name.c_str();
        const xmlChar* value = BAD_CAST p.value.c_str();
        // Text goes in as a string value and is never parsed; numbers are our own digits.
        ok = (p.isNumber ? xsltEvalOneUserParam(ctxt, name, value)
                         : xsltQuoteOneUserParam(ctxt, name, value)) == 0;
    }
    xmlDocPtr result = nullptr;
    if (ok)
        result = xsltApplyStylesheetUser(style, source, nullptr, nullptr, nullptr, ctxt);
    ok = ok && result && ctxt->state == XSLT_STATE_OK;

    // A result without an element is what a text output gives: read its text as a document.
    std::string text;
    bool fromText = false;
    if (ok && !xmlDocGetRootElement(result)) {
        xmlChar* buffer = nullptr;
        int size = 0;
        if (xsltSaveResultToString(&buffer, &size, result, style) == 0 && buffer) {
            text.assign(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size));
            fromText = true;
        }
        xmlFree(buffer);
        ok = fromText;
    }
    xsltFreeTransformContext(ctxt);
    xmlFreeDoc(source);

    if (!ok) {
        if (result)
            xmlFreeDoc(result);
        if (XmlLibrary::LastError().empty())
            XmlLibrary::SetLastError("transformation failed");
        return E_FAIL;
    }
    if (fromText) {
        xmlFreeDoc(result);
        XmlNode parsed;
        const Result hr = parsed.LoadText(text);
        if (Failed(hr))
            return hr;
        return out.Attach(parsed);
    }
    XmlNode root;
    const Result hr = root.TakeRoot(MakeRef<XmlDocument>(result, std::string()));
    if (Failed(hr))
        return hr;
    return out.Attach(root);
}

} // namespace banneret
