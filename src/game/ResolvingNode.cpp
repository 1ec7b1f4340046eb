/*
 * Reads an attribute through the base node, and when the view has variables, passes a text
 * starting with '=' to the scripts' reference resolution.
 */
#include "game/ResolvingNode.h"

#include "game/GameVariables.h"

namespace banneret {

ResolvingNode::ResolvingNode(const XmlNode& node, GameVariables* vars) : XmlNode(node), variables(vars) {}

std::optional<std::string> ResolvingNode::ReadAttr(std::string_view name) const {
    std::optional<std::string> text = XmlNode::ReadAttr(name);
    // A lone "=" stays as written.
    if (text && variables && text->size() > 1 && (*text)[0] == '=')
        return variables->Scripts().ResolveReference(*text);
    return text;
}

} // namespace banneret
