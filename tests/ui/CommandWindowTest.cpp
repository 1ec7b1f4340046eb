#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestPaths.h"
#include "core/Diagnostics.h"
#include "data/XmlNode.h"
#include "game/GameVariables.h"
#include "gfx/ImageLimits.h"
#include "ui/CommandWindow.h"
#include "ui/GameWindowManager.h"

namespace banneret {
namespace {

InputState Mouse(InputKind kind, int32_t x, int32_t y) {
    InputState s;
    s.kind = kind;
    s.x = x;
    s.y = y;
    return s;
}

// The menus of the fixture on a 640 x 480 screen without a device: the items' rectangles as the file
// gives them (captions and pictures are measured when the window renders).
struct CommandWindowTest : ::testing::Test {
    CommandWindowTest() {
        manager.SetScreenSize(640, 480);
        EXPECT_EQ(WindowDef::LoadFile((test::FixtureDir() / "ui" / "command" / "WindowDefine.xml").string(),
                                      manager.Definitions()),
                  S_OK);
        vars.Scripts().Apply("menu_title", "", "Town");
        vars.Scripts().Apply("caption", "", "Inn");
        vars.Scripts().Apply("target", "", "north");
        InstallHost(&vars);
    }
    ~CommandWindowTest() override { manager.ClearAll(); }

    void InstallHost(GameVariables* variables) {
        WindowHost host;
        host.playSound = [this](const std::string& name) { sounds.push_back(name); };
        host.runCommand = [this](const std::string& text) {
            commands.push_back(text);
            return commandResult;
        };
        host.runEventFile = [this](const std::string& path) {
            events.push_back(path);
            return eventResult;
        };
        host.variables = variables;
        manager.SetHost(host);
    }
    CommandWindow* Front() { return dynamic_cast<CommandWindow*>(manager.Windows().front().Get()); }
    // A left press at a window-local point of `window`, through the manager.
    bool Click(const BaseWindow& window, int32_t lx, int32_t ly) {
        InputState in = Mouse(InputKind::LeftPress, window.x + lx, window.y + ly);
        return manager.HandleMouse(in);
    }

    GameWindowManager manager;
    GameVariables vars;
    std::vector<std::string> sounds, commands, events;
    bool commandResult = true;
    Result eventResult = S_OK;
};

TEST_F(CommandWindowTest, ReadsItemsAndExpandsVariableReferences) {
    ASSERT_TRUE(manager.OpenCommandWindow("menu"));
    ASSERT_EQ(manager.WindowCount(), 1);
    CommandWindow* menu = Front();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->TypeName(), "menu");
    EXPECT_EQ(menu->Title(), "Town");
    // Placed by its own x and y: right edge, middle.
    EXPECT_EQ(menu->x, 640 - 200);
    EXPECT_EQ(menu->y, (480 - 120) / 2);
    EXPECT_TRUE(menu->closeNow);
    EXPECT_TRUE(menu->draggable);
    EXPECT_FALSE(menu->keepRelative);

    const std::vector<CommandItem>& items = menu->Items();
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0].caption, "Label");
    EXPECT_FALSE(items[0].clickable);
    EXPECT_EQ(items[1].caption, "Inn");
    EXPECT_EQ(items[1].com, "go =target"); // only a whole text that starts with "=" is a reference
    EXPECT_TRUE(items[1].rect.IsEmpty());
    EXPECT_EQ(items[2].rect, (Rect{100, 40, 180, 56})); // negative sizes count by their magnitude
    EXPECT_EQ(items[2].on, "shown");
    EXPECT_FALSE(items[2].enabled);
    EXPECT_TRUE(items[4].clickable);
    EXPECT_EQ(items[4].event, "Event/back.xml");
    EXPECT_EQ(items[6].tex, "white");

    // Without game variables the texts stay as written and every item is enabled.
    InstallHost(nullptr);
    auto bare = MakeRef<CommandWindow>();
    ASSERT_TRUE(bare->InitFromDefinition(manager, "menu"));
    EXPECT_EQ(bare->Title(), "=menu_title");
    EXPECT_EQ(bare->Items()[1].caption, "=caption");
    for (const CommandItem& item : bare->Items())
        EXPECT_TRUE(item.enabled) << item.caption;
}

TEST_F(CommandWindowTest, OnlyClickableEnabledItemsAreHotAndTheEarlierOneWins) {
    ASSERT_TRUE(manager.OpenCommandWindow("menu"));
    CommandWindow* menu = Front();
    struct Case {
        int32_t lx, ly;
        Rect hot;
        std::vector<std::string> commands, events;
    };
    const Case cases[] = {
        {30, 30, Rect{}, {}, {}},                                       // no command, no event
        {120, 48, Rect{}, {}, {}},                                      // its "on" flag is unset
        {130, 75, Rect{100, 60, 160, 80}, {"front"}, {}},               // the overlap: the earlier
        {170, 85, Rect{120, 70, 180, 90}, {}, {"Event/back.xml"}},      // only the later one
        {20, 100, Rect{16, 96, 56, 112}, {"both"}, {"Event/both.xml"}}, // both, command first
        {150, 100, Rect{140, 96, 160, 112}, {"missing"}, {}},           // picture not loaded yet
        {102, 98, Rect{}, {}, {}},                                      // picture not measured yet
        {5, 5, Rect{}, {}, {}},                                         // the frame
    };
    for (const Case& c : cases) {
        commands.clear();
        events.clear();
        EXPECT_EQ(menu->GetHotRect(manager, c.lx, c.ly), c.hot) << c.lx << ',' << c.ly;
        const bool handled = Click(*menu, c.lx, c.ly);
        EXPECT_EQ(handled, !c.hot.IsEmpty()) << c.lx << ',' << c.ly;
        EXPECT_EQ(commands, c.commands) << c.lx << ',' << c.ly;
        EXPECT_EQ(events, c.events) << c.lx << ',' << c.ly;
        EXPECT_TRUE(manager.IsOpen(menu)); // a click never closes the menu by itself
    }

    // Flags decide when the window is built: with "shown" set and "blocked" set, a new menu shows the
    // hidden item and drops "Both".
    manager.ClearAll();
    vars.Flags().SetFlag("shown", true);
    vars.Flags().SetFlag("blocked", true);
    ASSERT_TRUE(manager.OpenCommandWindow("menu"));
    menu = Front();
    EXPECT_EQ(menu->GetHotRect(manager, 120, 48), (Rect{100, 40, 180, 56}));
    EXPECT_EQ(menu->GetHotRect(manager, 20, 100), Rect{});
    commands.clear();
    EXPECT_TRUE(Click(*menu, 120, 48));
    EXPECT_EQ(commands, std::vector<std::string>{"hidden"});
}

TEST_F(CommandWindowTest, ResultOfCommandAndEvent) {
    ASSERT_TRUE(manager.OpenCommandWindow("menu"));
    CommandWindow* menu = Front();
    struct Case {
        bool command;
        Result event;
        bool handled;
    };
    // "Both" runs the command and the event; the event counts when it returns 0 or more.
    for (Case c : {Case{false, S_OK, true}, Case{false, S_FALSE, true}, Case{false, E_FAIL, false},
                   Case{true, E_FAIL, true}, Case{true, S_OK, true}}) {
        commandResult = c.command;
        eventResult = c.event;
        EXPECT_EQ(Click(*menu, 20, 100), c.handled) << c.command << ' ' << c.event;
    }
    commandResult = false;
    EXPECT_FALSE(Click(*menu, 130, 75)); // a command alone gives its own result
    eventResult = E_FAIL;
    EXPECT_FALSE(Click(*menu, 170, 85));

    // A host without the entries runs nothing and reports nothing done.
    manager.SetHost(WindowHost{});
    EXPECT_FALSE(Click(*menu, 20, 100));
}

TEST_F(CommandWindowTest, LockedWindowStaysWhereItIs) {
    ASSERT_TRUE(manager.OpenCommandWindow("locked"));
    CommandWindow* locked = Front();
    EXPECT_TRUE(locked->keepRelative);
    EXPECT_FALSE(locked->closeNow);
    EXPECT_FALSE(locked->draggable);

    InputState in = Mouse(InputKind::RightPress, 50, 50);
    EXPECT_TRUE(manager.HandleMouse(in));
    EXPECT_FALSE(in.captured);
    EXPECT_EQ(manager.CaptureWindow(), nullptr);
    in = Mouse(InputKind::Move, 200, 200);
    manager.HandleMouse(in);
    EXPECT_EQ(locked->x, 0);
    EXPECT_EQ(locked->y, 0);
    in = Mouse(InputKind::RightDouble, 50, 50);
    EXPECT_TRUE(manager.HandleMouse(in));
    EXPECT_TRUE(manager.IsOpen(locked));
    EXPECT_FALSE(manager.RequestClose("locked"));
    EXPECT_TRUE(manager.IsOpen(locked));

    // An unlocked menu is dragged and closed by the player.
    ASSERT_TRUE(manager.OpenCommandWindow("menu"));
    CommandWindow* menu = Front();
    in = Mouse(InputKind::RightPress, menu->x + 5, menu->y + 5);
    manager.HandleMouse(in);
    EXPECT_EQ(manager.CaptureWindow(), menu);
    in.kind = InputKind::CaptureEnd;
    manager.HandleMouse(in);
    in = Mouse(InputKind::RightDouble, menu->x + 5, menu->y + 5);
    manager.HandleMouse(in);
    EXPECT_FALSE(manager.IsOpen(menu));
}

TEST_F(CommandWindowTest, ReopeningByNameOnlyBringsToTheFront) {
    ASSERT_TRUE(manager.OpenCommandWindow("menu"));
    CommandWindow* menu = Front();
    ASSERT_TRUE(manager.OpenCommandWindow("locked"));
    ASSERT_NE(Front(), menu);
    vars.Scripts().Apply("caption", "", "Tavern");
    ASSERT_TRUE(manager.OpenCommandWindow("menu"));
    EXPECT_EQ(manager.WindowCount(), 2);
    EXPECT_EQ(Front(), menu);
    EXPECT_EQ(menu->Items()[1].caption, "Inn"); // not read again

    // No such definition: nothing opens.
    EXPECT_FALSE(manager.OpenCommandWindow("nothing"));
    EXPECT_EQ(manager.WindowCount(), 2);

    // A menu that is leaving in this pass is not the open one: a new one is built and stays.
    menu->RequestClose(manager);
    ASSERT_TRUE(manager.OpenCommandWindow("menu"));
    manager.ProcessRemovals();
    EXPECT_EQ(manager.WindowCount(), 2);
    ASSERT_NE(manager.FindWindow("menu"), nullptr);
    EXPECT_EQ(static_cast<CommandWindow*>(manager.FindWindow("menu"))->Items()[1].caption, "Tavern");
}

TEST_F(CommandWindowTest, MenusFromEventElements) {
    XmlNode root;
    ASSERT_EQ(root.LoadText(R"(<Event>
        <Menu name="=menu_title" x="0" y="100" w="100" h="50">
          <Plane name="A" x="0" y="0" w="10" h="10" com="a"/>
        </Menu>
        <Menu w="80" h="40"/>
      </Event>)"),
              S_OK);
    XmlNode named, unnamed;
    ASSERT_EQ(root.SelectNode("Menu[1]", named), S_OK);
    ASSERT_EQ(root.SelectNode("Menu[2]", unnamed), S_OK);
    ASSERT_TRUE(manager.OpenCommandWindowFromElement(named));
    CommandWindow* town = Front();
    EXPECT_EQ(town->TypeName(), "Town");
    EXPECT_EQ(town->y, 480 - 50);
    ASSERT_TRUE(manager.OpenCommandWindowFromElement(unnamed));
    CommandWindow* first = Front();
    EXPECT_EQ(first->TypeName(), "CommandWindow");
    ASSERT_TRUE(manager.OpenCommandWindowFromElement(named));
    EXPECT_EQ(manager.WindowCount(), 2);
    EXPECT_EQ(Front(), town);
    // Each unnamed element opens a window of its own, however many are open.
    ASSERT_TRUE(manager.OpenCommandWindowFromElement(unnamed));
    EXPECT_EQ(manager.WindowCount(), 3);
    EXPECT_NE(Front(), first);
    EXPECT_NE(Front(), town);
    EXPECT_FALSE(manager.OpenCommandWindowFromElement(XmlNode{}));
    EXPECT_EQ(manager.WindowCount(), 3);
}

// A window an event file asks for that no texture can hold is cut to the largest one, and the message
// names the file and the line.
TEST_F(CommandWindowTest, AHugeWindowFromAnEventFileIsCutAndTheFileNamed) {
    test::ScratchDir dir;
    test::ScopedGameRoot root(dir.Path());
    dir.Write("Event/Huge.xml",
              "<Event>\n<Window name=\"Huge\" x=\"50\" y=\"50\" w=\"33554432\" h=\"-4\"/>\n</Event>");
    XmlNode doc, element;
    ASSERT_EQ(doc.Load("Event/Huge.xml"), S_OK);
    ASSERT_EQ(doc.SelectNode("Window", element), S_OK);
    CollectingSink problems;
    ScopedDiagnosticSink scoped(&problems);
    ASSERT_TRUE(manager.OpenCommandWindowFromElement(element));
    EXPECT_EQ(Front()->w, MaxTextureSide());
    EXPECT_EQ(Front()->h, 0);
    const std::vector<Diagnostic> found = problems.Take();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, "Event/Huge.xml");
    EXPECT_EQ(found[0].line, 2);
    EXPECT_NE(found[0].what.find("33554432"), std::string::npos);
}

} // namespace
} // namespace banneret
