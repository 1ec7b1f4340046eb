// The commands that open announcement windows: "Title", "Popup", "Powered" and "Tutorial". Each
// reports false when there is no window manager in the context.
#include <memory>
#include <string>

#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "event/CommandArgs.h"
#include "event/EventCheck.h"
#include "event/EventCommand.h"
#include "event/EventContext.h"
#include "event/EventManager.h"
#include "event/StandardCommands.h"
#include "ui/BaseWindow.h"
#include "ui/GameWindowManager.h"
#include "ui/Speaker.h"

namespace banneret {

namespace {

// A title; it holds up the script when "wait" is not 0. Whether it opened.
class TitleCommand final : public EventCommand {
public:
    const char* Name() const override { return "Title"; }

    bool Execute(const XmlNode& element, EventContext& c) override {
        if (!c.windows)
            return false;
        return c.windows->OpenTitle(element, element.GetAttrInt("wait") != 0);
    }
};

// A pop-up pointing at the speaker a "Msg" would point at; it never waits.
class PopupCommand final : public EventCommand {
public:
    const char* Name() const override { return "Popup"; }

    bool Execute(const XmlNode& element, EventContext& c) override {
        if (!c.windows)
            return false;
        return c.windows->OpenPopup(SpeakerOf(element, c).Get(), element);
    }
    void Check(const XmlNode& element, EventCheck& check) const override { check.CheckFace(element); }
};

class PoweredCommand final : public EventCommand {
public:
    const char* Name() const override { return "Powered"; }

    bool Execute(const XmlNode& element, EventContext& c) override {
        return c.windows && c.windows->OpenPowered(element);
    }
    // The "Tag" children are the overlay's pictures and texts.
    void Check(const XmlNode& element, EventCheck& check) const override {
        XmlNodeList tags;
        if (Succeeded(tags.SelectNodes(element, "Tag")))
            for (int32_t i = 0; i < tags.Count(); ++i) {
                const XmlNode tag = tags.Item(i);
                const std::string tex = tag.GetAttrString("tex");
                if (!tex.empty() && tex[0] != '=' && !check.HasPicture(tex))
                    check.Report(tag, "picture \"" + tex + "\" is neither a system plane nor a file");
            }
    }
};

// About the help subject (the window F1 was pressed over, or the one the "tutorial" verb named):
//   no "check"      a tutorial balloon about the subject, which waits;
//   check="drop"    the subject is forgotten;
//   check="<type>"  when the subject's type (or "none" without one) is that type, the children run
//                   (a "none" subject is cleared first); otherwise false, so that inside a "Choice"
//                   the next "Tutorial" is tried.
class TutorialCommand final : public EventCommand {
public:
    const char* Name() const override { return "Tutorial"; }

    bool Execute(const XmlNode& element, EventContext& c) override {
        GameWindowManager* windows = c.windows;
        if (!windows)
            return false;
        const std::string check = element.GetAttrString("check");
        if (check.empty()) {
            windows->OpenTutorial(element);
            return true;
        }
        if (check == "drop") {
            windows->SetHelpTarget(nullptr);
            return true;
        }
        const BaseWindow* subject = windows->HelpTarget();
        const std::string type = subject ? subject->TypeName() : "none";
        if (check != type)
            return false;
        if (!subject)
            windows->SetHelpTarget(nullptr);
        if (c.events)
            c.events->ExecuteChildren(element);
        return true;
    }
    // A balloon's children are its answers; with "check" the children are commands.
    void Check(const XmlNode& element, EventCheck& check) const override {
        if (element.GetAttrString("check").empty())
            check.CheckAnswers(element);
        else
            check.CheckChildren(element);
    }
};

} // namespace

void RegisterWindowCommands(EventManager& manager) {
    manager.Register(std::make_unique<TitleCommand>());
    manager.Register(std::make_unique<PopupCommand>());
    manager.Register(std::make_unique<PoweredCommand>());
    manager.Register(std::make_unique<TutorialCommand>());
}

} // namespace banneret
