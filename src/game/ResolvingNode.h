#pragma once
// A view of an XML element whose attribute texts of the form "=name" (longer than the "=" alone) read
// as the current text of the game variable `name`, before any conversion: a command or a window built
// from the element sees the variable's value wherever it reads an attribute, numbers included. An
// unknown name reads as the empty text; HasAttr is unchanged. Child nodes taken from the view are
// plain nodes.
#include "data/XmlNode.h"

namespace banneret {

class GameVariables;

class ResolvingNode final : public XmlNode {
public:
    ResolvingNode() = default;
    // Without variables the view reads the stored texts.
    ResolvingNode(const XmlNode& node, GameVariables* variables);

    GameVariables* Variables() const { return variables; }

protected:
    std::optional<std::string> ReadAttr(std::string_view name) const override;

private:
    GameVariables* variables = nullptr;
};

} // namespace banneret
