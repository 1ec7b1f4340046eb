#include "data/XslTemplate.h"

#include "data/XmlLibrary.h"
#include "data/XmlNode.h"

#include <libxslt/xsltInternals.h>

#include <utility>

namespace banneret {

// Owns one compiled stylesheet (and, through it, the stylesheet document).
class XslTemplate::Compiled final : public RefCounted {
public:
    explicit Compiled(xsltStylesheetPtr style) : style(style) {}
    xsltStylesheetPtr Get() const noexcept { return style; }

private:
    ~Compiled() override { xsltFreeStylesheet(style); }
    xsltStylesheetPtr style;
};

XslTemplate::XslTemplate() noexcept = default;
XslTemplate::XslTemplate(const XslTemplate& other) = default;
XslTemplate::XslTemplate(XslTemplate&& other) noexcept = default;
XslTemplate& XslTemplate::operator=(const XslTemplate& other) = default;
XslTemplate& XslTemplate::operator=(XslTemplate&& other) noexcept = default;
XslTemplate::~XslTemplate() = default;

_xsltStylesheet* XslTemplate::Stylesheet() const noexcept {
    return compiled ? compiled->Get() : nullptr;
}

Result XslTemplate::Create(const XmlNode& stylesheet) {
    if (stylesheet.IsEmpty())
        return E_POINTER;
    XmlLibrary::Init();
    XmlLibrary::ErrorCapture capture;
    // The compiler takes ownership of the tree it is given and rewrites it, so it gets a private copy.
    xmlDocPtr copy = XmlLibrary::CopyForXslt(stylesheet.node);
    if (!copy)
        return E_FAIL;
    xsltStylesheetPtr style = xsltParseStylesheetDoc(copy);
    if (!style) {
        xmlFreeDoc(copy);
        if (XmlLibrary::LastError().empty())
            XmlLibrary::SetLastError("not a valid stylesheet");
        return E_FAIL;
    }
    if (style->errors > 0) {
        xsltFreeStylesheet(style); // also frees `copy`
        return E_FAIL;
    }
    compiled = MakeRef<Compiled>(style);
    return S_OK;
}

} // namespace banneret
