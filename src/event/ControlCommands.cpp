// The structural and control commands of the event language: flag tests, choices, lists that wait
// for windows, random branches, variable operations, command strings, nested files and stylesheet
// generated script.
#include <memory>
#include <string>

#include "core/Number.h"
#include "core/Random.h"
#include "core/SlashList.h"
#include "data/ResourceCache.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "data/XslProcessor.h"
#include "data/XslTemplate.h"
#include "event/CommandString.h"
#include "event/EventCheck.h"
#include "event/EventContext.h"
#include "event/EventManager.h"
#include "event/StandardCommands.h"
#include "game/GameValue.h"
#include "game/GameVariables.h"

namespace banneret {

namespace {

// Both flag lists of an element hold: every flag of "on" set, every flag of "off" clear. Without
// flag lists there is nothing to test; without the variables a list cannot hold.
bool FlagListsHold(const XmlNode& element, const GameVariables* variables) {
    const std::string on = element.GetAttrString("on");
    const std::string off = element.GetAttrString("off");
    if (on.empty() && off.empty())
        return true;
    return variables && variables->Flags().TestFlags(on, true) && variables->Flags().TestFlags(off, false);
}

// "Event": runs its children when its flags allow; "flg" makes it run once, "unflg" runs it while
// a flag is set and clears the flag.
class EventElement final : public EventCommand {
public:
    const char* Name() const override { return "Event"; }
    bool Execute(const XmlNode& element, EventContext& context) override {
        const std::string flg = element.GetAttrString("flg");
        const std::string unflg = element.GetAttrString("unflg");
        GameVariables* variables = context.variables;
        if ((!flg.empty() || !unflg.empty()) && !variables)
            return false;
        if (!flg.empty() && variables->Flags().TestFlag(flg))
            return false;
        if (!unflg.empty() && !variables->Flags().TestFlag(unflg))
            return false;
        if (!FlagListsHold(element, variables))
            return false;
        if (!flg.empty())
            variables->Flags().SetFlag(flg, true);
        if (!unflg.empty())
            variables->Flags().SetFlag(unflg, false);
        context.events->ExecuteChildren(element);
        return true;
    }
};

// "ChkFlg": runs its children when both flag lists hold.
class ChkFlg final : public EventCommand {
public:
    const char* Name() const override { return "ChkFlg"; }
    bool Execute(const XmlNode& element, EventContext& context) override {
        if (!FlagListsHold(element, context.variables))
            return false;
        context.events->ExecuteChildren(element);
        return true;
    }
};

// "Choice": the children one by one until one reports true.
class Choice final : public EventCommand {
public:
    const char* Name() const override { return "Choice"; }
    bool Execute(const XmlNode& element, EventContext& context) override {
        XmlNodeList children;
        if (Failed(children.ChildNodes(element)))
            return false;
        const int32_t count = children.Count();
        for (int32_t i = 0; i < count; ++i) {
            XmlNode child;
            if (Succeeded(children.Item(i, child)) && context.events->ExecuteElement(child))
                return true;
        }
        return false;
    }
};

// "List": the children go in front of the pending elements and run until a window waits.
class List final : public EventCommand {
public:
    const char* Name() const override { return "List"; }
    bool Execute(const XmlNode& element, EventContext& context) override {
        return context.events->QueueChildren(element) > 0;
    }
};

// "Rnd": the children run with a chance of "p" percent.
class Rnd final : public EventCommand {
public:
    const char* Name() const override { return "Rnd"; }
    bool Execute(const XmlNode& element, EventContext& context) override {
        // "monster" asks the world map whether the arrival roll at the marker's last stop is below
        // the value (or, negative, whether a roll is pending with no journey under way). The world
        // map registers its own "Rnd" that answers it; without one the test fails and nothing runs.
        if (element.GetAttrInt("monster") != 0)
            return false;
        if (Rand() % 100 >= element.GetAttrInt("p"))
            return false;
        return context.events->ExecuteChildren(element) > 0;
    }
};

// "Param": an operator on a game variable; the children run when it reports true.
class Param final : public EventCommand {
public:
    const char* Name() const override { return "Param"; }
    bool Execute(const XmlNode& element, EventContext& context) override {
        if (!context.variables)
            return false;
        const bool result = context.variables->Scripts().Apply(
            element.GetAttrString("name"), element.GetAttrString("com"), element.GetAttrString("val"));
        if (result)
            context.events->ExecuteChildren(element);
        return result;
    }
};

// "Command": a command string; the children run when it reports true.
class Command final : public EventCommand {
public:
    const char* Name() const override { return "Command"; }
    bool Execute(const XmlNode& element, EventContext& context) override {
        const std::string com = element.GetAttrString("com");
        if (com.empty() || !RunCommandString(com, context))
            return false;
        context.events->ExecuteChildren(element);
        return true;
    }
    void Check(const XmlNode& element, EventCheck& check) const override {
        check.CheckCommandString(element, element.GetAttrString("com"));
        check.CheckChildren(element);
    }
};

// "LoadEvent": another event file, nested in the current execution.
class LoadEvent final : public EventCommand {
public:
    const char* Name() const override { return "LoadEvent"; }
    bool Execute(const XmlNode& element, EventContext& context) override {
        return Succeeded(context.events->RunFile(element.GetAttrString("path")));
    }
    void Check(const XmlNode& element, EventCheck& check) const override {
        check.CheckEventFile(element, "path");
    }
};

// "CallTrans": the element goes through the stylesheet "path", with the game variables named in
// "params" as parameter values, and the root element of the output runs as a command.
class CallTrans final : public EventCommand {
public:
    const char* Name() const override { return "CallTrans"; }
    bool Execute(const XmlNode& element, EventContext& context) override {
        const std::string path = element.GetAttrString("path");
        XmlNode stylesheet;
        if (context.documents) {
            if (!context.documents->Get(path, stylesheet))
                return false;
        } else if (path.empty() || Failed(stylesheet.Load(path))) {
            return false;
        }
        XslTemplate compiled;
        if (Failed(compiled.Create(stylesheet)))
            return false;
        XslProcessor processor(compiled);
        const std::string params = element.GetAttrString("params");
        if (!params.empty()) {
            for (std::string_view name : SplitSlash(params)) {
                if (name.empty())
                    continue;
                if (Failed(AddVariable(processor, name, context.variables)))
                    return false;
            }
        }
        XmlNode output;
        if (Failed(processor.Transform(element, output)) || output.IsEmpty())
            return false;
        context.events->ExecuteElement(output);
        return true;
    }
    // The children are the stylesheet's input, not commands.
    void Check(const XmlNode& element, EventCheck& check) const override {
        check.CheckEventFile(element, "path");
    }

private:
    // The variable's current value as a parameter value: numbers as numbers (by their text form, so
    // a float 0.1 arrives as 0.1), texts as texts (never as expressions), an empty or unknown variable
    // as the empty text.
    static Result AddVariable(XslProcessor& processor, std::string_view name, GameVariables* variables) {
        const GameValue value = variables ? variables->Scripts().GetValue(name) : GameValue();
        std::string text;
        value.ToText(text);
        double number = 0;
        if (!value.IsText() && !value.IsEmpty() && ParseDouble(text, number))
            return processor.AddParameter(name, number);
        return processor.AddParameter(name, std::string_view(text));
    }
};

} // namespace

void RegisterControlCommands(EventManager& manager) {
    manager.Register(std::make_unique<EventElement>());
    manager.Register(std::make_unique<ChkFlg>());
    manager.Register(std::make_unique<Choice>());
    manager.Register(std::make_unique<List>());
    manager.Register(std::make_unique<Rnd>());
    manager.Register(std::make_unique<Param>());
    manager.Register(std::make_unique<Command>());
    manager.Register(std::make_unique<LoadEvent>());
    manager.Register(std::make_unique<CallTrans>());
}

} // namespace banneret
