#pragma once
// The commands and command strings over the item-and-roster fixture game (tests/fixtures/game/items):
// real game variables, catalogues, shop, window manager (no device: a fixed screen size), camera
// device (no GL context: its animations only) and a clock driven by a fake tick source; the
// application's operations are a fake that records each call.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/XmlNode.h"
#include "event/CommandString.h"
#include "event/EventContext.h"
#include "event/EventManager.h"
#include "game/ItemFixture.h"
#include "game/RosterState.h"
#include "gfx/GraphicsDevice.h"
#include "platform/GameClock.h"
#include "ui/GameWindowManager.h"
#include "ui/Speaker.h"

namespace banneret::test {

class FakeApp final : public AppControl {
public:
    int32_t Mode() const override { return mode; }
    bool SetMode(int32_t m) override {
        calls.push_back("SetMode " + std::to_string(m));
        if (m == mode)
            return false;
        mode = m;
        return true;
    }
    bool ResetToTitle() override {
        calls.push_back("ResetToTitle");
        return true;
    }
    bool PostNextMessage() override {
        calls.push_back("PostNextMessage");
        return messageWaits;
    }
    bool NoCache() const override { return noCache; }
    void ClearCache(const std::string& word) override { calls.push_back("ClearCache " + word); }
    void PreloadTexture(const std::string& path) override { calls.push_back("PreloadTexture " + path); }
    Ref<Speaker> FindSpeaker(const std::string& name, int32_t id, bool hasId) override {
        calls.push_back("FindSpeaker " + name + " " + std::to_string(id) + (hasId ? " id" : ""));
        return nullptr;
    }
    Ref<Speaker> FollowSpeaker(const std::string& name, int32_t id, bool hasId) override {
        calls.push_back("FollowSpeaker " + name + " " + std::to_string(id) + (hasId ? " id" : ""));
        return nullptr;
    }
    void StopFollowing() override { calls.push_back("StopFollowing"); }

    int32_t mode = -1;
    bool noCache = false;
    bool messageWaits = false;
    std::vector<std::string> calls;
};

// A window of a given type that records the notifications it gets.
class NamedWindow final : public BaseWindow {
public:
    explicit NamedWindow(std::string type, int32_t width = 100, int32_t height = 50) : type(std::move(type)) {
        w = width;
        h = height;
    }
    std::string TypeName() const override { return type; }
    int32_t Notify(RenderDevice* device, WindowManager& manager, int32_t kind) override {
        notices.push_back(kind);
        return BaseWindow::Notify(device, manager, kind);
    }
    std::string type;
    std::vector<int32_t> notices;
};

class CommandFixture : public ItemGame {
protected:
    void SetUp() override {
        ItemGame::SetUp();
        windows.SetScreenSize(800, 600);
        clock.SetTickSource([this] { return ticks; });
        context.variables = &vars;
        context.windows = &windows;
        context.clock = &clock;
        context.shop = &shop;
        context.pasons = &pasons;
        context.rules = &rules;
        context.items = &items;
        context.graphics = &graphics;
        context.app = &app;
        events = std::make_unique<EventManager>(context);
        context.events = events.get(); // the verbs live in the manager
    }
    void TearDown() override {
        windows.ClearAll();
        events.reset();
        ItemGame::TearDown();
    }

    bool Command(const std::string& text) { return RunCommandString(text, context); }

    // Parses an element (kept alive by the fixture) and executes it.
    bool Run(const std::string& xml) {
        XmlNode root;
        EXPECT_EQ(root.LoadText(xml), S_OK) << xml;
        roots.push_back(root);
        return events->ExecuteElement(root);
    }

    // Takes a person on (level 1 in its first job) and, for a party index of 0 or more, puts it
    // into that party.
    void Own(const char* person, const char* job, int32_t party = -1, int32_t wep = 0) {
        Pason p = Make(person, job, wep);
        const RosterCatalogue catalogue{rules, items, shop};
        ASSERT_TRUE(vars.Roster().AddPerson(p, false, catalogue)) << person;
        if (party >= 0) {
            ASSERT_TRUE(vars.Roster().AddToParty(p, party, -1, catalogue)) << person;
        }
    }

    Ref<NamedWindow> OpenWindow(const std::string& type) {
        auto window = MakeRef<NamedWindow>(type);
        windows.AddWindow(window.Get());
        return window;
    }

    PasonRules rules{pasons, jobs, battle, &vars, &items};
    GameWindowManager windows;
    GameClock clock;
    uint32_t ticks = 1000;
    GraphicsDevice graphics;
    FakeApp app;
    EventContext context;
    std::unique_ptr<EventManager> events;
    std::vector<XmlNode> roots;
};

} // namespace banneret::test
