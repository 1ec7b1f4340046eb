/*
 * Registers a "Result" event command that is bound to one battle field. On execution, it first
 * hands the element to the field's reward settings. Only when the element has "msg" does it open
 * the result window, using the field's figures at that moment. Check validates the element ahead
 * of time: it looks at the picture, at whether child lines sit under a "msg", and at each line's
 * type. Registration also installs a reward payer that asks the same field to pay. Both the
 * command and the payer hold the field by reference, so the field has to outlive their use.
 */
#include "battle/ResultCommand.h"

#include <memory>
#include <string>

#include "battle/BattleField.h"
#include "battle/ResultWindow.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "event/EventCheck.h"
#include "event/EventCommand.h"
#include "event/EventContext.h"
#include "event/EventManager.h"

namespace banneret {

namespace {

class ResultCommand final : public EventCommand {
public:
    explicit ResultCommand(BattleField& f) : field(f) {}
    const char* Name() const override { return "Result"; }

    bool Execute(const XmlNode& element, EventContext& c) override {
        // The rewards are set before the "msg" test, so a Result without a window still records
        // them.
        field.SetReward(element);
        if (!element.HasAttr("msg"))
            return true;
        // With no window manager in the context, the command fails even though the rewards were
        // already set. The "wait" attribute counts as set for any nonzero number.
        return c.windows &&
               OpenResultWindow(*c.windows, element, field.ResultNow(), element.GetAttrInt("wait") != 0);
    }

    // The "Result" children are the window's lines, not commands.
    void Check(const XmlNode& element, EventCheck& check) const override {
        const std::string tex = element.GetAttrString("tex");
        if (!tex.empty() && !check.HasPicture(tex))
            check.Report(element, "picture \"" + tex + "\" is neither a system plane nor a file");
        XmlNodeList lines;
        // When selecting children fails, the line checks are skipped; the picture has already been
        // checked.
        if (Failed(lines.SelectNodes(element, "Result")))
            return;
        if (lines.Count() > 0 && !element.HasAttr("msg"))
            check.Report(element, "the result lines are shown only by a Result with a \"msg\"");
        for (int32_t i = 0; i < lines.Count(); ++i) {
            const XmlNode line = lines.Item(i);
            const std::string type = line.GetAttrString("type");
            // Because of the else-if, a "msg" line with empty text is reported once and is not
            // also tested against the known types.
            if (type == "msg" && line.GetAttrString("msg").empty())
                check.Report(line, "a result line of type \"msg\" needs a \"msg\"");
            else if (type != "medical" && type != "ko" && type != "bonus" && type != "combo" &&
                     type != "msg" && type != "items")
                check.Report(line, "unknown result line type \"" + type + "\"");
        }
    }

private:
    BattleField& field;
};

} // namespace

void RegisterResultCommand(EventManager& events, BattleField& field) {
    events.Register(std::make_unique<ResultCommand>(field));
    // The lambda captures the field by reference and returns whatever PayReward returns.
    events.SetRewardPayer([&field](EventContext&) { return field.PayReward(); });
}

} // namespace banneret
