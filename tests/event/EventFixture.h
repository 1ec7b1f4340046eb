#pragma once
// An event manager over real game variables, a real game window manager (no device: a fixed screen
// size) and a document cache on a scratch game folder, with two test commands: "Log" records its
// "name" and reports its "result" (1 when missing), "Wait" records its "name" and opens a window
// that holds up the event script.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "core/Paths.h"
#include "data/ResourceCache.h"
#include "data/XmlNode.h"
#include "event/EventManager.h"
#include "game/GameVariables.h"
#include "ui/GameWindowManager.h"

namespace banneret::test {

using Log = std::vector<std::string>;

class LogCommand final : public EventCommand {
public:
    explicit LogCommand(Log& log) : log(log) {}
    const char* Name() const override { return "Log"; }
    bool Execute(const XmlNode& element, EventContext&) override {
        log.push_back(element.GetAttrString("name"));
        return !element.HasAttr("result") || element.GetAttrInt("result") != 0;
    }

private:
    Log& log;
};

// The window a "Wait" opens: known by its name.
class WaitWindow final : public BaseWindow {
public:
    explicit WaitWindow(std::string name) : name(std::move(name)) {
        w = 100;
        h = 50;
    }
    std::string TypeName() const override { return "Wait"; }
    std::string name;
};

class WaitCommand final : public EventCommand {
public:
    explicit WaitCommand(Log& log) : log(log) {}
    const char* Name() const override { return "Wait"; }
    bool Execute(const XmlNode& element, EventContext& context) override {
        log.push_back(element.GetAttrString("name"));
        if (!context.windows)
            return false;
        context.windows->AddWaitingWindow(MakeRef<WaitWindow>(element.GetAttrString("name")).Get());
        return true;
    }

private:
    Log& log;
};

class EventFixture : public ::testing::Test {
protected:
    EventFixture() {
        gameRoot.Set(dir.Path().string());
        windows.SetScreenSize(800, 600);
        WindowHost host;
        host.resumeEvents = [this] { events.ResumeQueue(); };
        host.eventsLocked = [this] { return events.LockCount() > 0; };
        host.variables = &variables;
        windows.SetHost(std::move(host));
        EventContext context;
        context.variables = &variables;
        context.windows = &windows;
        context.documents = &documents;
        events.SetContext(context);
        events.Register(std::make_unique<LogCommand>(log));
        events.Register(std::make_unique<WaitCommand>(log));
    }

    // Parses an element (kept alive by the fixture) and executes it.
    bool Run(const std::string& xml) {
        XmlNode root;
        EXPECT_EQ(root.LoadText(xml), S_OK) << xml;
        roots.push_back(root);
        return events.ExecuteElement(root);
    }

    // The name of the front-most waiting window, or "" when none waits.
    std::string Waiting() const {
        const auto& list = windows.WaitingWindows();
        return list.empty() ? std::string() : static_cast<WaitWindow*>(list.front().Get())->name;
    }

    // The player closes the first waiting window; the next refresh of the input resumes the script.
    void CloseWaiting() {
        ASSERT_FALSE(windows.WaitingWindows().empty());
        Ref<BaseWindow> window = windows.WaitingWindows().front();
        window->Notify(nullptr, windows, static_cast<int32_t>(WindowNotice::Remove));
        windows.ProcessRemovals();
        InputState refresh{};
        windows.HandleMouse(refresh);
    }

    ScratchDir dir;
    GameVariables variables;
    GameWindowManager windows;
    XmlDocumentCache documents{LoadXmlDocument};
    Log log;
    EventManager events;
    std::vector<XmlNode> roots;
    test::ScopedGameRoot gameRoot;
};

} // namespace banneret::test
