#pragma once
// A compiled XSLT 1.0 stylesheet. A value type: copies share the compiled form, which is only read
// once made, so processors on several threads may use one template.
#include "core/RefCounted.h"
#include "core/Result.h"

struct _xsltStylesheet;

namespace banneret {

class XmlNode;

class XslTemplate {
public:
    XslTemplate() noexcept;
    XslTemplate(const XslTemplate& other);
    XslTemplate(XslTemplate&& other) noexcept;
    XslTemplate& operator=(const XslTemplate& other);
    XslTemplate& operator=(XslTemplate&& other) noexcept;
    ~XslTemplate();

    // Compiles the stylesheet rooted at `stylesheet` (an element, usually a loaded root; the node's
    // document is not changed). E_POINTER for an empty node, E_FAIL when it does not compile
    // (XmlNode::LastError() says why); on failure the template keeps its previous stylesheet.
    // Relative xsl:import / xsl:include / document() references resolve against the file the
    // stylesheet was loaded from.
    Result Create(const XmlNode& stylesheet);

    bool IsEmpty() const noexcept { return !compiled; }

private:
    friend class XslProcessor;
    class Compiled;

    _xsltStylesheet* Stylesheet() const noexcept;

    Ref<Compiled> compiled;
};

} // namespace banneret
