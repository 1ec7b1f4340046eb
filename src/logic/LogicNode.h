#pragma once
// The nodes of a logic file: conditions on the unit, actions, structure and script calls. Nodes are
// made from elements by the factory, loaded once and shared by every unit that uses the file; what
// changes per unit lives in the unit's LogicRunner.
#include <cstdint>
#include <string>
#include <vector>

#include "core/RefCounted.h"
#include "data/XmlNode.h"
#include "logic/ScriptHost.h"

namespace banneret {

class EventManager;
class GameClock;
class GameVariables;
class LogicUnit;
class SkillRegistry;

// What nodes reach outside the unit. Every pointer may be null: a node that needs a missing one
// does nothing (skills: every skill name is unknown).
struct LogicServices {
    const SkillRegistry* skills = nullptr; // skill names of "State" and "Action"
    EventManager* events = nullptr;        // "Event" children
    GameVariables* variables = nullptr;    // "params" of "Function"
    const GameClock* clock = nullptr;      // "time" of "Function"
};

// One evaluation pass (a step, or a trigger firing) over one unit.
struct LogicStep {
    // Node evaluations one pass may make: a fragment that appends itself cannot hang the battle.
    static constexpr int32_t MaxEvaluations = 10000;
    // Nested evaluations (fragments that return fragments).
    static constexpr int32_t MaxDepth = 64;
    // The longest a unit's pending or always list grows; appends past it are dropped.
    static constexpr size_t MaxListSize = 100000;

    LogicUnit& unit;
    const LogicServices& services;
    int32_t budget = MaxEvaluations;
    int32_t depth = 0;
};

class LogicNode : public RefCounted {
public:
    // Reads the element; false when it is unusable (the node is then kept without children).
    virtual bool Load(const LogicServices& services, const XmlNode& element);
    const std::vector<Ref<LogicNode>>& Children() const { return children; }
    bool Loaded() const { return loaded; }
    // The element name this node was made from.
    virtual const char* Kind() const = 0;

    // Evaluates `node` on the unit, counting it against the pass's budget: false once it is used up.
    static bool Run(LogicNode& node, LogicStep& step);
    // Every child in order (all of them): true when there are none or any returned true.
    bool RunChildren(LogicStep& step);

protected:
    friend Ref<LogicNode> MakeLogicNode(const LogicServices& services, const XmlNode& element, int32_t depth);
    virtual bool Evaluate(LogicStep& step) = 0;
    // Gives every child element to the factory; unknown names are dropped with their subtree.
    void LoadChildren(const LogicServices& services, const XmlNode& element);

    std::vector<Ref<LogicNode>> children;
    int32_t depth = 0;
    bool loaded = false;
};

// A node of the kind the element names, loaded; null for a name that is not a node kind (or past the
// nesting limit). A node whose Load failed is kept without children.
Ref<LogicNode> MakeLogicNode(const LogicServices& services, const XmlNode& element, int32_t depth = 0);
// Whether `name` is a node kind.
bool IsLogicNodeKind(const std::string& name);
// The pose of an action name ("stop" 0 ... "dead" 7), or -1.
int32_t LogicPose(const std::string& name);

// A node that calls the unit's script and interprets the result. A text result is a logic fragment,
// parsed once for each new text and kept (shared by every unit using this node).
class ScriptCallNode : public LogicNode {
public:
    // How often a fragment text was parsed.
    int32_t FragmentParses() const { return parses; }

protected:
    // false, the fragment's false, or the children's result.
    bool Interpret(const ScriptValue& value, LogicStep& step);

private:
    std::string lastText;
    bool hasText = false;
    Ref<LogicNode> fragment;
    int32_t parses = 0;
};

} // namespace banneret
