/*
 * Builds a tree of logic nodes from XML elements and evaluates it for a unit step. MakeLogicNode
 * looks up the element name in a table of makers; each node's Load reads its attributes and
 * usually calls the base Load, which builds the child nodes recursively. A node whose Load fails
 * is kept, marked not loaded and emptied of children. At run time Run wraps every Evaluate in the
 * step's budget and depth limits. Evaluate returns whether the node succeeded: container kinds
 * queue their children on the unit's logic lists or trigger slots, condition kinds run their
 * children only when the test holds, and script kinds call the unit's ScriptHost and let Interpret
 * decide.
 */
#include "logic/LogicNode.h"

#include <functional>
#include <map>

#include "core/SlashList.h"
#include "data/XmlNodeList.h"
#include "event/EventManager.h"
#include "game/GameVariables.h"
#include "game/SkillRegistry.h"
#include "logic/LogicRunner.h"
#include "logic/LogicUnit.h"
#include "platform/GameClock.h"

namespace banneret {

namespace {

// Elements nested deeper than this are not made into nodes.
constexpr int32_t MaxLoadDepth = 256;

// Needs a skill registry, a non-empty name and a positive id from IdOf; any other case counts as
// unknown.
bool KnownSkill(const LogicServices& services, const std::string& name) {
    return services.skills && !name.empty() && services.skills->IdOf(name) > 0;
}

// "Logic" and "Once": every child joins the unit's pending list.
class PendingListNode final : public LogicNode {
public:
    explicit PendingListNode(const char* kind) : kind(kind) {}
    const char* Kind() const override { return kind; }

protected:
    // Appends all children or none: when the pending list would grow past MaxListSize nothing is
    // added. Either way it reports success.
    bool Evaluate(LogicStep& step) override {
        auto& list = step.unit.Logic().Pending();
        if (list.size() + children.size() <= LogicStep::MaxListSize)
            list.insert(list.end(), children.begin(), children.end());
        return true;
    }

private:
    const char* kind;
};

class JobNode final : public LogicNode {
public:
    const char* Kind() const override { return "Job"; }

protected:
    // Same rule as the pending list, but the children go to the unit's Always list.
    bool Evaluate(LogicStep& step) override {
        auto& list = step.unit.Logic().Always();
        if (list.size() + children.size() <= LogicStep::MaxListSize)
            list.insert(list.end(), children.begin(), children.end());
        return true;
    }
};

class TriggerNode final : public LogicNode {
public:
    const char* Kind() const override { return "Trigger"; }
    // The "type" text picks a slot from 1 to 7; an unlisted type fails the load, so the node stays
    // inert with no children.
    bool Load(const LogicServices& services, const XmlNode& element) override {
        static const std::map<std::string, int32_t, std::less<>> types = {
            {"dead", 1},  {"levup", 2},   {"revive", 3},   {"potion", 4},
            {"avoid", 5}, {"counter", 6}, {"antimagic", 7}};
        auto it = types.find(element.GetAttrString("type"));
        if (it == types.end())
            return false;
        type = it->second;
        return LogicNode::Load(services, element);
    }
    int32_t Type() const { return type; }

protected:
    bool Evaluate(LogicStep& step) override {
        if (type >= 1 && type <= 7) {
            // The slot index is the type number, so slot 0 of the eight is never set here;
            // "avoid", for example, fills slot 5. The slot holds a reference to this node.
            LogicTrigger& slot = step.unit.Logic().Triggers()[static_cast<size_t>(type)];
            slot.flag = 1;
            slot.node = Ref<LogicNode>(this);
        }
        return true;
    }

private:
    int32_t type = 0;
};

class ScriptNode final : public LogicNode {
public:
    const char* Kind() const override { return "Script"; }
    // Does not call the base Load, so elements nested in a Script never become nodes. Both a
    // language and code text are required.
    bool Load(const LogicServices&, const XmlNode& element) override {
        language = element.GetAttrString("lang");
        code = element.GetText();
        return !language.empty() && !code.empty();
    }

protected:
    // Each evaluation builds a new host and installs it on the unit even when setting it up
    // failed, so it replaces any earlier engine; the result says whether both setup calls
    // succeeded.
    bool Evaluate(LogicStep& step) override {
        auto host = MakeRef<ScriptHost>();
        const bool ok = Succeeded(host->SetLanguage(language)) && Succeeded(host->AddCode(code));
        step.unit.Logic().SetEngine(host);
        return ok;
    }

private:
    std::string language;
    std::string code;
};

class ChoiceNode final : public LogicNode {
public:
    const char* Kind() const override { return "Choice"; }

protected:
    // Tries the children in order and stops at the first that succeeds. A Choice with no children
    // counts as a success.
    bool Evaluate(LogicStep& step) override {
        if (children.empty())
            return true;
        for (const Ref<LogicNode>& child : children)
            if (Run(*child, step))
                return true;
        return false;
    }
};

class DefaultNode final : public LogicNode {
public:
    const char* Kind() const override { return "Default"; }

protected:
    bool Evaluate(LogicStep& step) override {
        step.unit.DefaultStep();
        return true;
    }
};

// "Hp" and "Mp": the children when the share is at or below "p" percent ("rev": above it).
class ShareNode final : public LogicNode {
public:
    explicit ShareNode(bool mp) : mp(mp) {}
    const char* Kind() const override { return mp ? "Mp" : "Hp"; }
    bool Load(const LogicServices& services, const XmlNode& element) override {
        percent = element.GetAttrFloat("p");
        rev = element.GetAttrInt("rev") != 0;
        return LogicNode::Load(services, element);
    }

protected:
    // With p="30" and Hp 25 of 100, r is 0.25, which is at most 0.30, so the children run; with
    // rev set, the same unit fails. The comparison below != rev acts as an exclusive or. A maximum
    // that is not positive, or NaN, succeeds without running children.
    bool Evaluate(LogicStep& step) override {
        const float max = mp ? step.unit.MaxMp() : step.unit.MaxHp();
        if (!(max > 0))
            return true;
        const float r = (mp ? step.unit.Mp() : step.unit.Hp()) / max;
        const bool below = r <= percent / 100.0f;
        return below != rev ? RunChildren(step) : false;
    }

private:
    bool mp;
    float percent = 0;
    bool rev = false;
};

class StateNode final : public LogicNode {
public:
    const char* Kind() const override { return "State"; }
    // "special" forces action 5, the "waza" pose, over any "act". An unknown pose name or unknown
    // skill fails the load.
    bool Load(const LogicServices& services, const XmlNode& element) override {
        if (element.HasAttr("act")) {
            action = LogicPose(element.GetAttrString("act"));
            if (action < 0)
                return false;
        }
        if (element.HasAttr("special")) {
            skill = element.GetAttrString("special");
            action = 5;
            if (!KnownSkill(services, skill))
                return false;
        }
        return LogicNode::Load(services, element);
    }

protected:
    // An action of -1 matches any unit state, and an empty skill matches any skill in use.
    bool Evaluate(LogicStep& step) override {
        if (action >= 0 && action != step.unit.State())
            return false;
        if (!skill.empty() && skill != step.unit.SkillInUse())
            return false;
        return RunChildren(step);
    }

private:
    int32_t action = -1;
    std::string skill;
};

class ActionNode final : public LogicNode {
public:
    const char* Kind() const override { return "Action"; }
    // Only the poses stop, attack, waza, recover and dead (0, 2, 5, 6, 7) are accepted; waza also
    // needs a known skill in "waza".
    bool Load(const LogicServices& services, const XmlNode& element) override {
        const int32_t pose = LogicPose(element.GetAttrString("type"));
        if (pose != 0 && pose != 2 && pose != 5 && pose != 6 && pose != 7)
            return false;
        if (pose == 5) {
            skill = element.GetAttrString("waza");
            if (!KnownSkill(services, skill))
                return false;
        }
        type = pose;
        return LogicNode::Load(services, element);
    }

protected:
    // A unit with no HP succeeds without acting or running children. Stop, attack and recover fail
    // on a busy unit. Waza fails when the unit is already in state 5 or the skill does not start.
    // Dead acts even on a busy unit. Children run only after the action was taken.
    bool Evaluate(LogicStep& step) override {
        LogicUnit& unit = step.unit;
        if (unit.Hp() <= 0)
            return true;
        switch (type) {
        case 0:
            if (unit.Busy())
                return false;
            unit.Idle();
            break;
        case 2:
            if (unit.Busy())
                return false;
            unit.StartAttack();
            break;
        case 5:
            if (unit.State() == 5 || !unit.StartSkill(skill))
                return false;
            break;
        case 6:
            if (unit.Busy())
                return false;
            unit.Rest();
            break;
        case 7:
            unit.SelfDestruct();
            break;
        default:
            break;
        }
        return RunChildren(step);
    }

private:
    int32_t type = -1;
    std::string skill;
};

class ActOkNode final : public LogicNode {
public:
    const char* Kind() const override { return "ActOk"; }

protected:
    bool Evaluate(LogicStep& step) override {
        // Both a full gauge and an idle unit are needed before the children run.
        if (step.unit.Gauge() < LogicUnit::GaugeFull || step.unit.Busy())
            return false;
        return RunChildren(step);
    }
};

class InBattleNode final : public LogicNode {
public:
    const char* Kind() const override { return "InBattle"; }

protected:
    bool Evaluate(LogicStep& step) override { return step.unit.Engaged() ? RunChildren(step) : false; }
};

class RangeNode final : public LogicNode {
public:
    const char* Kind() const override { return "Range"; }
    bool Load(const LogicServices& services, const XmlNode& element) override {
        enemy = element.GetAttrFloat("enemy");
        hit = element.GetAttrInt("hit");
        return LogicNode::Load(services, element);
    }

protected:
    // "hit" set requires that the target can be hit. A positive "enemy" compares squared
    // distances, so enemy="3" passes up to d2 = 9. No target distance at all fails the test.
    bool Evaluate(LogicStep& step) override {
        LogicUnit& unit = step.unit;
        if (unit.Hp() <= 0)
            return true;
        if (hit != 0 && !unit.CanHitTarget())
            return false;
        if (enemy > 0) {
            float d2 = 0;
            if (!unit.TargetDistanceSq(d2) || d2 > enemy * enemy)
                return false;
        }
        return RunChildren(step);
    }

private:
    float enemy = 0;
    int32_t hit = 0;
};

class ExtraAttackNode final : public LogicNode {
public:
    const char* Kind() const override { return "ExtraAttack"; }
    // A weapon number that is zero, negative or missing fails the load.
    bool Load(const LogicServices& services, const XmlNode& element) override {
        weapon = element.GetAttrInt("wep");
        if (weapon <= 0)
            return false;
        return LogicNode::Load(services, element);
    }

protected:
    bool Evaluate(LogicStep& step) override {
        if (step.unit.Busy() || !step.unit.StartExtraAttack(weapon))
            return false;
        return RunChildren(step);
    }

private:
    int32_t weapon = 0;
};

class EvalNode final : public ScriptCallNode {
public:
    const char* Kind() const override { return "Eval"; }
    bool Load(const LogicServices& services, const XmlNode& element) override {
        expression = element.GetAttrString("func");
        if (expression.empty())
            return false;
        return LogicNode::Load(services, element);
    }

protected:
    // Without an engine the value stays as constructed and Interpret decides on it.
    bool Evaluate(LogicStep& step) override {
        ScriptValue value;
        if (const Ref<ScriptHost>& engine = step.unit.Logic().Engine())
            engine->Eval(expression, value);
        return Interpret(value, step);
    }

private:
    std::string expression;
};

class FunctionNode final : public ScriptCallNode {
public:
    const char* Kind() const override { return "Function"; }
    // "data" is split on slashes and keeps only the four known keywords, in their written order;
    // every "params" piece becomes a variable name.
    bool Load(const LogicServices& services, const XmlNode& element) override {
        name = element.GetAttrString("name");
        if (name.empty())
            return false;
        if (const std::string data = element.GetAttrString("data"); !data.empty())
            for (std::string_view word : SplitSlash(data))
                if (word == "id" || word == "name" || word == "time" || word == "army")
                    keywords.emplace_back(word);
        if (const std::string params = element.GetAttrString("params"); !params.empty())
            for (std::string_view p : SplitSlash(params))
                variables.emplace_back(p);
        return LogicNode::Load(services, element);
    }

    // The argument list on `step`'s unit: the data keywords' values, then the variables'.
    std::vector<GameValue> Arguments(LogicStep& step) const {
        // For data="time/id" and params="gold" the list is the clock time, the unit id, then the
        // script variable "gold". A missing clock gives 0.0 and missing variables give an empty
        // value. The final else handles "army".
        std::vector<GameValue> args;
        args.reserve(keywords.size() + variables.size());
        for (const std::string& word : keywords) {
            if (word == "id")
                args.push_back(GameValue::Integer(step.unit.Id()));
            else if (word == "name")
                args.push_back(GameValue::Text(step.unit.PersonName()));
            else if (word == "time")
                args.push_back(GameValue::Double(step.services.clock ? step.services.clock->Now() : 0.0));
            else
                args.push_back(GameValue::Text(step.unit.ArmyName()));
        }
        for (const std::string& v : variables)
            args.push_back(step.services.variables ? step.services.variables->Scripts().GetValue(v)
                                                   : GameValue{});
        return args;
    }

protected:
    bool Evaluate(LogicStep& step) override {
        ScriptValue value;
        if (const Ref<ScriptHost>& engine = step.unit.Logic().Engine())
            engine->Run(name, Arguments(step), value);
        return Interpret(value, step);
    }

private:
    std::string name;
    std::vector<std::string> keywords;
    std::vector<std::string> variables;
};

class CharaInfoNode final : public ScriptCallNode {
public:
    const char* Kind() const override { return "CharaInfo"; }
    // Needs a function name and at least one non-empty "base" piece; empty pieces between slashes
    // are dropped.
    bool Load(const LogicServices& services, const XmlNode& element) override {
        function = element.GetAttrString("func");
        if (const std::string base = element.GetAttrString("base"); !base.empty())
            for (std::string_view p : SplitSlash(base))
                if (!p.empty())
                    properties.emplace_back(p);
        if (function.empty() || properties.empty())
            return false;
        return LogicNode::Load(services, element);
    }

protected:
    bool Evaluate(LogicStep& step) override {
        std::vector<GameValue> args;
        for (const std::string& p : properties) {
            GameValue v;
            step.unit.PersonProperty(p, v);
            args.push_back(std::move(v));
        }
        ScriptValue value;
        if (const Ref<ScriptHost>& engine = step.unit.Logic().Engine())
            engine->Run(function, args, value);
        return Interpret(value, step);
    }

private:
    std::string function;
    std::vector<std::string> properties;
};

class EventNode final : public LogicNode {
public:
    const char* Kind() const override { return "Event"; }
    // Keeps the element itself for the event manager; nested elements are not made into logic
    // nodes.
    bool Load(const LogicServices&, const XmlNode& element) override {
        node = element;
        return true;
    }

protected:
    // Succeeds only when an event manager exists and it reports running at least one child.
    bool Evaluate(LogicStep& step) override {
        return step.services.events && step.services.events->ExecuteChildren(node) > 0;
    }

private:
    XmlNode node;
};

using Maker = std::function<Ref<LogicNode>()>;

// The table is built on the first call and shared after that; each maker returns a fresh node, so
// every element gets its own instance.
const std::map<std::string, Maker, std::less<>>& Makers() {
    static const std::map<std::string, Maker, std::less<>> makers = {
        {"Logic", [] { return Ref<LogicNode>(MakeRef<PendingListNode>("Logic")); }},
        {"Once", [] { return Ref<LogicNode>(MakeRef<PendingListNode>("Once")); }},
        {"Job", [] { return Ref<LogicNode>(MakeRef<JobNode>()); }},
        {"Trigger", [] { return Ref<LogicNode>(MakeRef<TriggerNode>()); }},
        {"Script", [] { return Ref<LogicNode>(MakeRef<ScriptNode>()); }},
        {"Choice", [] { return Ref<LogicNode>(MakeRef<ChoiceNode>()); }},
        {"Default", [] { return Ref<LogicNode>(MakeRef<DefaultNode>()); }},
        {"Hp", [] { return Ref<LogicNode>(MakeRef<ShareNode>(false)); }},
        {"Mp", [] { return Ref<LogicNode>(MakeRef<ShareNode>(true)); }},
        {"State", [] { return Ref<LogicNode>(MakeRef<StateNode>()); }},
        {"Action", [] { return Ref<LogicNode>(MakeRef<ActionNode>()); }},
        {"ActOk", [] { return Ref<LogicNode>(MakeRef<ActOkNode>()); }},
        {"InBattle", [] { return Ref<LogicNode>(MakeRef<InBattleNode>()); }},
        {"Range", [] { return Ref<LogicNode>(MakeRef<RangeNode>()); }},
        {"ExtraAttack", [] { return Ref<LogicNode>(MakeRef<ExtraAttackNode>()); }},
        {"Eval", [] { return Ref<LogicNode>(MakeRef<EvalNode>()); }},
        {"Function", [] { return Ref<LogicNode>(MakeRef<FunctionNode>()); }},
        {"CharaInfo", [] { return Ref<LogicNode>(MakeRef<CharaInfoNode>()); }},
        {"Event", [] { return Ref<LogicNode>(MakeRef<EventNode>()); }},
    };
    return makers;
}

} // namespace

// Returns the pose's index in the table, for example "attack" gives 2 and "waza" gives 5; any
// other text gives -1. Names must match the listed spellings exactly.
int32_t LogicPose(const std::string& name) {
    static const char* const poses[] = {"stop",   "wait", "attack",  "move",
                                        "damege", "waza", "recover", "dead"};
    for (int32_t i = 0; i < 8; ++i)
        if (name == poses[i])
            return i;
    return -1;
}

bool IsLogicNodeKind(const std::string& name) {
    return Makers().count(name) > 0;
}

// Nodes deeper than MaxLoadDepth, non-element nodes and unknown names give null, so LoadChildren
// skips them.
Ref<LogicNode> MakeLogicNode(const LogicServices& services, const XmlNode& element, int32_t depth) {
    if (depth > MaxLoadDepth || !element.IsElement())
        return nullptr;
    auto it = Makers().find(element.GetName());
    if (it == Makers().end())
        return nullptr;
    Ref<LogicNode> node = it->second();
    node->depth = depth;
    // A failed Load keeps the node in the tree but drops its children, so Run treats it as inert.
    node->loaded = node->Load(services, element);
    if (!node->loaded)
        node->children.clear();
    return node;
}

// Loads the children and always succeeds; the kinds that read attributes call this after their own
// checks pass.
bool LogicNode::Load(const LogicServices& services, const XmlNode& element) {
    LoadChildren(services, element);
    return true;
}

// Children get depth + 1, which enforces MaxLoadDepth. An item that cannot be fetched or is not a
// logic node is skipped.
void LogicNode::LoadChildren(const LogicServices& services, const XmlNode& element) {
    XmlNodeList list;
    if (Failed(list.ChildNodes(element)))
        return;
    for (int32_t i = 0; i < list.Count(); ++i) {
        XmlNode child;
        if (Failed(list.Item(i, child)))
            continue;
        if (Ref<LogicNode> node = MakeLogicNode(services, child, depth + 1))
            children.push_back(std::move(node));
    }
}

// Every call spends one unit of budget, even for an inert node, so a step cannot run more nodes
// than its budget allows.
bool LogicNode::Run(LogicNode& node, LogicStep& step) {
    if (step.budget <= 0 || step.depth >= LogicStep::MaxDepth)
        return false;
    --step.budget;
    // A node that could not be loaded does nothing; a script that cannot be set up reports false.
    if (!node.loaded)
        return std::string_view(node.Kind()) != "Script";
    // Keeps the node alive while it runs: a step may replace a fragment that holds it.
    Ref<LogicNode> hold(&node);
    // Depth is raised only around Evaluate and restored after it, so it counts the nesting of the
    // current call chain and not the total work.
    ++step.depth;
    const bool result = node.Evaluate(step);
    --step.depth;
    return result;
}

// Unlike Choice, every child runs even after one succeeds; the result is true if any child
// succeeded, and true when there are no children.
bool LogicNode::RunChildren(LogicStep& step) {
    if (children.empty())
        return true;
    bool any = false;
    for (const Ref<LogicNode>& child : children)
        any = Run(*child, step) || any;
    return any;
}

// A false boolean stops here. Text is parsed as XML into a fragment that is cached while the same
// text keeps coming back, and a fragment that fails stops here. Otherwise the node's own children
// run.
bool ScriptCallNode::Interpret(const ScriptValue& value, LogicStep& step) {
    switch (value.kind) {
    case ScriptValue::Kind::Bool:
        if (!value.boolean)
            return false;
        break;
    case ScriptValue::Kind::Text: {
        if (!hasText || value.text != lastText) {
            lastText = value.text;
            hasText = true;
            ++parses;
            // Cleared before parsing, so text that does not parse leaves no fragment from earlier
            // text.
            fragment = nullptr;
            XmlNode doc;
            if (Succeeded(doc.LoadText(value.text)))
                fragment = MakeLogicNode(step.services, doc, depth + 1);
        }
        // The local copy keeps the fragment alive while it runs, even if the member is replaced
        // during the run.
        if (Ref<LogicNode> node = fragment; node && !Run(*node, step))
            return false;
        break;
    }
    default:
        break;
    }
    return RunChildren(step);
}

} // namespace banneret
