#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "core/Paths.h"
#include "data/XmlNode.h"
#include "platform/KeyCodes.h"
#include "ui/GameWindowManager.h"

namespace banneret {
namespace {

// A window that draws nothing (no device here) and reports what reached it.
class ProbeWindow : public BaseWindow {
public:
    ProbeWindow(std::string type, int32_t px, int32_t py, int32_t pw, int32_t ph, uint32_t z = 0)
        : type(std::move(type)) {
        x = px;
        y = py;
        w = pw;
        h = ph;
        layer = z;
    }
    std::string TypeName() const override { return type; }
    Result Draw(Canvas&, WindowManager&) override {
        ++draws;
        return hidden ? S_FALSE : S_OK;
    }
    void DrawHoverAt(Canvas& canvas, WindowManager& manager, int32_t lx, int32_t ly) override {
        ++hovers;
        BaseWindow::DrawHoverAt(canvas, manager, lx, ly);
    }
    // Two hot rows of 10 pixels at the top.
    Rect GetHotRect(WindowManager&, int32_t, int32_t ly) override {
        if (ly >= 0 && ly < 20)
            return Rect{0, ly / 10 * 10, w, ly / 10 * 10 + 10};
        return Rect{};
    }
    bool MatchArgument(const WindowArgument& a) const override {
        const std::string* t = a.Text();
        return t && *t == tag;
    }
    std::vector<Rect> KeyTargets(WindowManager&) override { return targets; }
    bool OnLeftPress(int32_t lx, int32_t ly) override {
        ++leftPresses;
        lastPress = {lx, ly};
        if (onLeft)
            onLeft();
        return true;
    }
    std::string type;
    std::string tag;
    int draws = 0, hovers = 0, leftPresses = 0;
    std::vector<Rect> targets;
    std::pair<int32_t, int32_t> lastPress{-1, -1};
    std::function<void()> onLeft;
};

Ref<ProbeWindow> Probe(std::string type, int32_t px, int32_t py, int32_t pw, int32_t ph, uint32_t z = 0) {
    return MakeRef<ProbeWindow>(std::move(type), px, py, pw, ph, z);
}

InputState Mouse(InputKind kind, int32_t x, int32_t y, bool captured = false) {
    InputState s;
    s.kind = kind;
    s.x = x;
    s.y = y;
    s.captured = captured;
    return s;
}

struct Fixture : ::testing::Test {
    Fixture() {
        manager.SetScreenSize(640, 480);
        WindowHost host;
        host.playSound = [this](const std::string& name) { sounds.push_back(name); };
        host.runEventFile = [this](const std::string& path) {
            events.push_back(path);
            return S_OK;
        };
        host.eventsLocked = [this] { return locked; };
        host.resumeEvents = [this] { ++resumes; };
        manager.SetHost(host);
    }
    ~Fixture() override { manager.ClearAll(); }
    GameWindowManager manager;
    std::vector<std::string> sounds, events;
    bool locked = false;
    int resumes = 0;
};

using WindowDragTest = Fixture;

TEST_F(WindowDragTest, RightDragCapturesAndClampsToTheScreen) {
    auto win = Probe("A", 50, 50, 100, 80);
    manager.AddWindow(win.Get());
    InputState in = Mouse(InputKind::RightPress, 60, 70);
    ASSERT_TRUE(manager.HandleMouse(in));
    EXPECT_TRUE(in.captured);
    EXPECT_EQ(in.captureKind, InputKind::RightPress);
    EXPECT_EQ(manager.CaptureWindow(), win.Get());
    EXPECT_EQ(win->dragX, 10);
    EXPECT_EQ(win->dragY, 20);

    // The capture window gets the moves even where the cursor is off the window.
    in.kind = InputKind::Move;
    in.x = 400;
    in.y = 300;
    EXPECT_TRUE(manager.HandleMouse(in));
    EXPECT_EQ(win->x, 390);
    EXPECT_EQ(win->y, 280);
    in.x = -300;
    in.y = 1000;
    manager.HandleMouse(in);
    EXPECT_EQ(win->x, 0);
    EXPECT_EQ(win->y, 480 - 80);

    in.kind = InputKind::CaptureEnd;
    EXPECT_TRUE(manager.HandleMouse(in));
    EXPECT_FALSE(in.captured);

    // Wider than the screen: dragged right it ends at W - w.
    auto wide = Probe("Wide", 0, 0, 800, 40);
    manager.AddWindow(wide.Get());
    in = Mouse(InputKind::RightPress, 5, 5);
    manager.HandleMouse(in);
    ASSERT_EQ(manager.CaptureWindow(), wide.Get());
    in.kind = InputKind::Move;
    in.x = 200;
    manager.HandleMouse(in);
    EXPECT_EQ(wide->x, 640 - 800);
}

TEST_F(WindowDragTest, RightPressOnNonDraggableIsSwallowed) {
    auto fixed = Probe("Fixed", 0, 0, 100, 100);
    fixed->draggable = false;
    auto other = Probe("Other", 200, 0, 100, 100);
    manager.AddWindow(fixed.Get());
    manager.AddWindow(other.Get());
    manager.SetCaptureWindow(other.Get());
    InputState in = Mouse(InputKind::RightPress, 10, 10);
    EXPECT_TRUE(manager.HandleMouse(in));
    EXPECT_FALSE(in.captured);
    EXPECT_EQ(manager.CaptureWindow(), nullptr);
    EXPECT_EQ(fixed->x, 0);
    // Brought to the front on the way.
    EXPECT_EQ(manager.Windows().front().Get(), fixed.Get());
}

TEST_F(WindowDragTest, TuckingToggles) {
    struct Case {
        float relX;
        int32_t tuckedX;
    };
    // w = 200: the free space is 440, the tuck 150 toward the nearer side.
    for (Case c : {Case{1.0f, 440 + 150}, Case{0.75f, 330 + 150}, Case{0.0f, -150}, Case{0.25f, 110 - 150}}) {
        auto win = Probe("Tuck", 0, 0, 200, 100);
        win->closeNow = false;
        win->tuckable = true;
        manager.AddWindow(win.Get());
        ASSERT_TRUE(win->PlaceRelative(manager, c.relX, 0.5f));
        const int32_t home = win->x;
        InputState in = Mouse(InputKind::RightDouble, win->x + 190, win->y + 5);
        manager.HandleMouse(in);
        EXPECT_EQ(win->x, c.tuckedX) << c.relX;
        EXPECT_TRUE(manager.IsOpen(win.Get()));
        in.x = win->x + 10; // still on the visible part
        manager.HandleMouse(in);
        EXPECT_EQ(win->x, home) << c.relX;
        manager.ClearAll();
    }
    // Neither closing nor tuckable: the request does nothing.
    auto stays = Probe("Stay", 0, 0, 50, 50);
    stays->closeNow = false;
    manager.AddWindow(stays.Get());
    EXPECT_FALSE(manager.RequestClose("Stay"));
    EXPECT_EQ(stays->x, 0);
    EXPECT_TRUE(manager.IsOpen(stays.Get()));
}

TEST_F(WindowDragTest, RelativePlacementAndCurrentPosition) {
    auto win = Probe("P", 0, 0, 40, 80);
    win->SetRelativePosition(640, 480, 2.0f, -1.0f); // clamped
    EXPECT_EQ(win->x, 600);
    EXPECT_EQ(win->y, 0);
    win->SetRelativePosition(640, 480, 0.5f, 0.5f);
    float fx = 0, fy = 0;
    win->CurrentRelativePosition(manager, fx, fy);
    EXPECT_FLOAT_EQ(fx, 0.5f);
    EXPECT_FLOAT_EQ(fy, 0.5f);
    // Without a size or a definition nothing is placed.
    auto bare = Probe("NoDefinition", 7, 7, 0, 0);
    EXPECT_FALSE(bare->PlaceRelative(manager, 0.5f, 0.5f));
    EXPECT_FALSE(bare->PlaceFromDefinition(manager));
    EXPECT_EQ(bare->x, 7);
}

TEST_F(WindowDragTest, PlacementFromDefinitionsAndConfiguration) {
    XmlNode root;
    ASSERT_EQ(
        root.LoadText(R"(<WindowDefine><Window name="menu" x="50" y="100" w="200" h="80"/></WindowDefine>)"),
        S_OK);
    ASSERT_EQ(WindowDef::ReadAll(root, manager.Definitions()), 1);
    auto menu = Probe("menu", 0, 0, 0, 0);
    ASSERT_TRUE(menu->PlaceFromDefinition(manager));
    EXPECT_EQ(menu->w, 200);
    EXPECT_EQ(menu->h, 80);
    EXPECT_EQ(menu->x, 220);
    EXPECT_EQ(menu->y, 400);

    XmlNode section;
    ASSERT_EQ(section.LoadText(R"(<Window msgwait="1.5"><File path="a.png"/></Window>)"), S_OK);
    manager.Configure(section);
    EXPECT_FLOAT_EQ(WindowManager::MessageWait(), 1.5f);
    EXPECT_EQ(manager.Skin().Images().size(), 1u);
    ASSERT_EQ(section.LoadText(R"(<Window msgwait="nan"/>)"), S_OK);
    manager.Configure(section);
    EXPECT_FLOAT_EQ(WindowManager::MessageWait(), 0.0f);
}

TEST_F(WindowDragTest, StartUpStopsWithoutTheWindowFiles) {
    test::ScratchDir dir;
    test::ScopedGameRoot scopedRoot(dir.Path().string());
    EXPECT_TRUE(Failed(manager.Init(nullptr, 0, {}))); // no System/WindowTexture.xml
    dir.Write("System/WindowTexture.xml", "<WindowTexture/>");
    EXPECT_EQ(manager.Init(nullptr, 0, {}), E_FAIL); // no skin images listed
}

using WindowListTest = Fixture;

TEST_F(WindowListTest, LayersActivationAndFind) {
    auto low1 = Probe("T", 0, 0, 100, 100, 0);
    auto low2 = Probe("T", 0, 0, 100, 100, 0);
    auto high = Probe("H", 0, 0, 100, 100, 5);
    low1->tag = "one";
    low2->tag = "two";
    manager.AddWindow(low1.Get());
    manager.AddWindow(high.Get());
    manager.AddWindow(low2.Get());
    ASSERT_EQ(manager.WindowCount(), 3);
    EXPECT_EQ(manager.Windows()[0].Get(), high.Get());
    EXPECT_EQ(manager.Windows()[1].Get(), low2.Get());
    EXPECT_EQ(manager.FindWindow("T"), low2.Get()); // empty argument: the front-most
    EXPECT_EQ(manager.FindWindow("T", "one"), low1.Get());
    EXPECT_EQ(manager.FindWindow("T", "three"), nullptr);
    EXPECT_EQ(manager.FindWindow("X"), nullptr);

    // A left click lands on the front window (the higher layer); activation keeps it in front.
    InputState in = Mouse(InputKind::LeftPress, 10, 10);
    manager.HandleMouse(in);
    EXPECT_EQ(high->leftPresses, 1);
    manager.Activate(low1.Get());
    EXPECT_EQ(manager.Windows()[0].Get(), high.Get());
    EXPECT_EQ(manager.Windows()[1].Get(), low1.Get());
    EXPECT_EQ(manager.WindowCount(), 3);

    // The list holds one reference each.
    EXPECT_EQ(low1->RefCount(), 2);
    EXPECT_TRUE(manager.RequestClose("T", "one"));
    EXPECT_FALSE(manager.IsOpen(low1.Get())); // scheduled
    manager.ProcessRemovals();
    EXPECT_EQ(low1->RefCount(), 1);
    EXPECT_EQ(manager.WindowCount(), 2);
}

TEST_F(WindowListTest, HandlersMayCloseAndClearWhileTheyRun) {
    // A window that closes itself in its handler stays alive until the pass ends.
    auto self = Probe("Self", 0, 0, 100, 100);
    BaseWindow* raw = self.Get();
    self->onLeft = [&] { raw->RequestClose(manager); };
    manager.AddWindow(self.Get());
    InputState in = Mouse(InputKind::LeftPress, 10, 10);
    EXPECT_TRUE(manager.HandleMouse(in));
    EXPECT_EQ(self->leftPresses, 1);
    EXPECT_EQ(manager.WindowCount(), 0);
    EXPECT_EQ(self->RefCount(), 1);

    // An event started from a click switches the mode, which clears every window, including the one
    // whose handler runs and the waiting one walked before it.
    auto clicked = Probe("C", 0, 0, 100, 100);
    auto waiting = Probe("W", 300, 300, 50, 50);
    clicked->onLeft = [&] { manager.ClearAll(); };
    manager.AddWindow(clicked.Get());
    manager.AddInputWindow(clicked.Get());
    manager.AddWaitingWindow(waiting.Get());
    in = Mouse(InputKind::LeftPress, 10, 10);
    manager.HandleMouse(in);
    EXPECT_EQ(manager.WindowCount(), 0);
    EXPECT_FALSE(manager.HasMessageWindow());
    EXPECT_EQ(clicked->RefCount(), 1);
    EXPECT_EQ(waiting->RefCount(), 1);
    EXPECT_EQ(clicked->leftPresses, 1); // as an input window it sees the click after the waiting one
    EXPECT_EQ(waiting->leftPresses, 1);
}

TEST_F(WindowListTest, WaitingWindowTakesEveryClickAndResumesWhenItCloses) {
    auto msg = Probe("Msg", 0, 400, 200, 80);
    auto other = Probe("Other", 300, 0, 100, 100);
    manager.AddWindow(other.Get());
    manager.AddWaitingWindow(msg.Get());
    ASSERT_TRUE(manager.HasMessageWindow());

    InputState in = Mouse(InputKind::LeftPress, 310, 10); // on the other window
    EXPECT_TRUE(manager.HandleMouse(in));
    EXPECT_EQ(msg->leftPresses, 1);
    EXPECT_EQ(other->leftPresses, 0);
    EXPECT_EQ(resumes, 0);

    // Locked event side: everything is swallowed, even by the waiting window.
    locked = true;
    manager.HandleMouse(in);
    EXPECT_EQ(msg->leftPresses, 1);
    EXPECT_EQ(other->leftPresses, 0);
    locked = false;

    // The message closes on its click: the script resumes and the next click reaches the other window.
    msg->onLeft = [&] { msg->RequestClose(manager); };
    manager.HandleMouse(in);
    EXPECT_FALSE(manager.HasMessageWindow());
    EXPECT_EQ(resumes, 1);
    manager.HandleMouse(in);
    EXPECT_EQ(other->leftPresses, 1);
}

TEST_F(WindowListTest, BackdropStaysBehindWhateverInputItGets) {
    auto backdrop = Probe("Backdrop", 0, 0, 640, 480);
    backdrop->stayBack = true;
    backdrop->closeNow = false;
    auto menu = Probe("Menu", 10, 10, 100, 100);
    auto money = Probe("Money", 500, 10, 100, 50);
    manager.AddWindow(backdrop.Get());
    manager.AddWindow(menu.Get());
    manager.AddWindow(money.Get());
    for (InputKind kind : {InputKind::LeftPress, InputKind::RightPress, InputKind::LeftDouble,
                           InputKind::RightDouble, InputKind::WheelForward, InputKind::CaptureEnd}) {
        InputState in = Mouse(kind, 300, 300);
        manager.HandleMouse(in);
        ASSERT_EQ(manager.Windows().back().Get(), backdrop.Get()) << static_cast<int>(kind);
    }
    manager.Activate(backdrop.Get()); // the help brings its subject forward: not this one
    EXPECT_EQ(manager.Windows().back().Get(), backdrop.Get());
    // The menu under the cursor still gets its click.
    InputState in = Mouse(InputKind::LeftPress, 20, 20);
    manager.HandleMouse(in);
    EXPECT_EQ(menu->leftPresses, 1);
    EXPECT_EQ(manager.Windows()[0].Get(), menu.Get());

    // A second backdrop opened later lies in front of the first, behind every other window.
    auto second = Probe("Backdrop2", 0, 0, 640, 480);
    second->stayBack = true;
    manager.AddWindow(second.Get());
    ASSERT_EQ(manager.WindowCount(), 4);
    EXPECT_EQ(manager.Windows()[2].Get(), second.Get());
    EXPECT_EQ(manager.Windows()[3].Get(), backdrop.Get());
    // Layers still come first: a backdrop of a higher layer lies in front of lower windows.
    auto high = Probe("HighBack", 0, 0, 10, 10, 4);
    high->stayBack = true;
    manager.AddWindow(high.Get());
    EXPECT_EQ(manager.Windows()[0].Get(), high.Get());
}

TEST_F(WindowListTest, SettingsFromTheElement) {
    XmlNode element;
    ASSERT_TRUE(Succeeded(element.LoadText(R"(<Window lock="1" layer="4" back="1"/>)")));
    auto win = Probe("W", 0, 0, 10, 10);
    win->ApplySettings(element);
    EXPECT_TRUE(win->keepRelative);
    EXPECT_FALSE(win->closeNow);
    EXPECT_FALSE(win->draggable);
    EXPECT_EQ(win->layer, 4u);
    EXPECT_TRUE(win->stayBack);

    // "close" alone keeps the window from the player's close requests; it can still be dragged.
    ASSERT_TRUE(Succeeded(element.LoadText(R"(<Window close="0" layer="99"/>)")));
    auto money = Probe("Money", 0, 0, 10, 10);
    money->ApplySettings(element);
    EXPECT_FALSE(money->closeNow);
    EXPECT_TRUE(money->draggable);
    EXPECT_FALSE(money->stayBack);
    EXPECT_EQ(money->layer, static_cast<uint32_t>(BaseWindow::MaxLayer)); // data never reaches the drag layer
    ASSERT_TRUE(Succeeded(element.LoadText(R"(<Window layer="-3"/>)")));
    money->ApplySettings(element);
    EXPECT_EQ(money->layer, 0u);
    manager.AddWindow(money.Get());
    InputState in = Mouse(InputKind::None, 0, 0);
    manager.KeyDown(GameWindowManager::KeySpace, false, in);
    EXPECT_TRUE(manager.IsOpen(money.Get()));
    in = Mouse(InputKind::RightDouble, 5, 5);
    manager.HandleMouse(in);
    EXPECT_TRUE(manager.IsOpen(money.Get()));
}

TEST_F(WindowListTest, TheTagShowsTheDefinitionsCaptionElseTheTypeName) {
    XmlNode root;
    ASSERT_TRUE(Succeeded(root.LoadText(
        R"(<WindowDefine><Window name="ShopList" caption="For sale"/><Window name="Buy"/></WindowDefine>)")));
    ASSERT_EQ(WindowDef::ReadAll(root, manager.Definitions()), 2);
    EXPECT_EQ(Probe("ShopList", 0, 0, 10, 10)->Caption(manager), "For sale");
    EXPECT_EQ(Probe("Buy", 0, 0, 10, 10)->Caption(manager), "Buy");
    EXPECT_EQ(Probe("Undefined", 0, 0, 10, 10)->Caption(manager), "Undefined");
}

TEST_F(WindowListTest, WindowInFrontOfAWaitingMessageTakesItsClicksFirst) {
    auto msg = Probe("Msg", 0, 400, 200, 80, 3);
    auto menuBehind = Probe("Town", 0, 0, 100, 100, 0);
    auto sysmenu = Probe("sysmenu", 300, 0, 100, 100, 4);
    manager.AddWindow(menuBehind.Get());
    manager.AddWaitingWindow(msg.Get());
    manager.AddWindow(sysmenu.Get());
    msg->onLeft = [&] { msg->RequestClose(manager); };

    InputState in = Mouse(InputKind::LeftPress, 310, 10); // the menu in front of the message
    EXPECT_TRUE(manager.HandleMouse(in));
    EXPECT_EQ(sysmenu->leftPresses, 1);
    EXPECT_EQ(msg->leftPresses, 0);
    EXPECT_TRUE(manager.HasMessageWindow());
    // The menu closes itself: the message still waits and no resume happened.
    sysmenu->onLeft = [&] { sysmenu->RequestClose(manager); };
    manager.HandleMouse(in);
    EXPECT_FALSE(manager.IsOpen(sysmenu.Get()));
    EXPECT_TRUE(manager.HasMessageWindow());
    EXPECT_EQ(resumes, 0);

    // A window behind the message gets nothing; the click goes to the message.
    in = Mouse(InputKind::LeftPress, 10, 10);
    manager.HandleMouse(in);
    EXPECT_EQ(menuBehind->leftPresses, 0);
    EXPECT_EQ(msg->leftPresses, 1);
    EXPECT_FALSE(manager.HasMessageWindow());
    EXPECT_EQ(resumes, 1);
}

TEST_F(WindowListTest, HighlightOnlyOnTheWindowUnderTheCursorNotTheCaptured) {
    auto back = Probe("Back", 0, 0, 200, 200);
    auto front = Probe("Front", 100, 0, 200, 200);
    manager.AddWindow(back.Get());
    manager.AddWindow(front.Get());
    Canvas canvas; // not begun: the windows of this test draw nothing
    InputState in = Mouse(InputKind::Move, 150, 5);
    manager.Update(canvas, in);
    EXPECT_EQ(back->draws, 1);
    EXPECT_EQ(front->draws, 1);
    EXPECT_EQ(back->hovers, 0);
    EXPECT_EQ(front->hovers, 1);
    EXPECT_EQ(manager.HoverWindow(), front.Get());
    EXPECT_EQ(manager.HoverRect(), (Rect{0, 0, 200, 10}));
    EXPECT_EQ(sounds, std::vector<std::string>{"cursor"});

    manager.Update(canvas, in); // same element: no second sound
    EXPECT_EQ(sounds.size(), 1u);
    in.y = 15; // the next row
    manager.Update(canvas, in);
    EXPECT_EQ(sounds.size(), 2u);
    front->hoverSound = false;
    in.y = 5;
    manager.Update(canvas, in);
    EXPECT_EQ(sounds.size(), 2u);
    EXPECT_EQ(manager.HoverRect(), (Rect{0, 0, 200, 10}));

    // While the front window is dragged it shows no highlight.
    manager.SetCaptureWindow(front.Get());
    in.captured = true;
    const int before = front->hovers;
    manager.Update(canvas, in);
    EXPECT_EQ(front->hovers, before);
    EXPECT_EQ(back->hovers, 0);

    // Hidden windows are neither drawn over nor hit.
    in.captured = false;
    front->hidden = true;
    in.x = 150;
    manager.Update(canvas, in);
    EXPECT_EQ(back->hovers, 1);
    EXPECT_EQ(manager.HoverWindow(), back.Get());
    // Off every window the highlight is forgotten.
    in.x = 600;
    in.y = 400;
    manager.Update(canvas, in);
    EXPECT_EQ(manager.HoverWindow(), nullptr);
}

using WindowKeyTest = Fixture;

TEST_F(WindowKeyTest, HelpAndCloseAllKeys) {
    auto win = Probe("A", 0, 0, 100, 100);
    auto tucked = Probe("B", 200, 0, 100, 100);
    tucked->closeNow = false;
    tucked->tuckable = true;
    manager.AddWindow(win.Get());
    manager.AddWindow(tucked.Get());

    InputState in = Mouse(InputKind::None, 500, 400); // over empty space
    EXPECT_TRUE(manager.KeyDown(GameWindowManager::KeyF1, false, in));
    EXPECT_EQ(events, std::vector<std::string>{"Event/Tutorial.xml"});
    EXPECT_EQ(manager.HelpTarget(), nullptr);
    in.x = 10;
    in.y = 10;
    EXPECT_TRUE(manager.KeyDown(GameWindowManager::KeyF1, false, in));
    EXPECT_EQ(manager.HelpTarget(), win.Get());
    EXPECT_FALSE(manager.KeyDown(GameWindowManager::KeyF1, true, in)); // repeat
    in.captured = true;
    EXPECT_FALSE(manager.KeyDown(GameWindowManager::KeySpace, false, in));
    in.captured = false;
    EXPECT_FALSE(manager.KeyDown('A', false, in));

    EXPECT_TRUE(manager.KeyDown(GameWindowManager::KeySpace, false, in));
    EXPECT_FALSE(manager.IsOpen(win.Get()));
    EXPECT_TRUE(manager.IsOpen(tucked.Get())); // tucked aside instead
    EXPECT_NE(tucked->offsetX, 0.0f);

    // Help over a waiting message too: it becomes the subject.
    auto msg = Probe("Msg", 0, 300, 100, 100);
    manager.AddWaitingWindow(msg.Get());
    in.x = 10;
    in.y = 310;
    EXPECT_TRUE(manager.KeyDown(GameWindowManager::KeyF1, false, in));
    EXPECT_EQ(events.size(), 3u);
    EXPECT_EQ(manager.HelpTarget(), msg.Get());

    manager.ClearAll();
    EXPECT_EQ(manager.WindowCount(), 0);
    EXPECT_EQ(manager.HelpTarget(), nullptr);
    EXPECT_EQ(win->RefCount(), 1);
}

TEST_F(WindowKeyTest, UpDownReturnWalkTheFrontMenuAndEscapeClosesBeforeAnythingElse) {
    auto back = Probe("Back", 0, 0, 640, 480);
    back->closeNow = false;
    auto menu = Probe("Menu", 100, 100, 100, 100);
    menu->closeNow = false;
    menu->targets = {Rect{0, 0, 100, 20}, Rect{0, 20, 100, 40}, Rect{0, 40, 100, 60}};
    auto money = Probe("Money", 500, 0, 100, 40); // no targets: the keys pass it by
    money->closeNow = false;
    manager.AddWindow(back.Get());
    manager.AddWindow(menu.Get());
    manager.AddWindow(money.Get());
    InputState in = Mouse(InputKind::None, 0, 0);

    EXPECT_FALSE(manager.KeyDown(VirtualKey::Return, false, in)); // nothing highlighted yet
    EXPECT_EQ(menu->leftPresses, 0);
    EXPECT_TRUE(manager.KeyDown(VirtualKey::Up, false, in)); // from none, Up takes the last
    EXPECT_EQ(manager.KeyHighlight(), (Rect{100, 140, 200, 160}));
    EXPECT_TRUE(manager.KeyDown(VirtualKey::Down, true, in)); // held down: repeats, wraps to the first
    EXPECT_EQ(manager.KeyHighlight(), (Rect{100, 100, 200, 120}));
    EXPECT_TRUE(manager.KeyDown(VirtualKey::Down, false, in));
    EXPECT_TRUE(manager.KeyDown(VirtualKey::Return, false, in));
    EXPECT_EQ(menu->leftPresses, 1);
    EXPECT_EQ(menu->lastPress, (std::pair<int32_t, int32_t>{50, 30})); // the middle of the second item
    EXPECT_EQ(back->leftPresses, 0);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "cursor"), 3);

    // A list in front takes the keys; its highlight starts afresh.
    auto list = Probe("List", 300, 100, 100, 100);
    list->targets = {Rect{0, 0, 100, 50}, Rect{0, 50, 100, 100}};
    manager.AddWindow(list.Get());
    EXPECT_TRUE(manager.KeyHighlight().IsEmpty());
    EXPECT_TRUE(manager.KeyDown(VirtualKey::Down, false, in));
    EXPECT_EQ(manager.KeyHighlight(), (Rect{300, 100, 400, 150}));

    // A waiting message in front takes Return at its middle, with or without a highlight.
    auto msg = Probe("Msg", 0, 400, 200, 80, 3);
    msg->onLeft = [&] { msg->RequestClose(manager); };
    manager.AddWaitingWindow(msg.Get());
    EXPECT_TRUE(manager.KeyDown(VirtualKey::Return, false, in));
    EXPECT_EQ(msg->lastPress, (std::pair<int32_t, int32_t>{100, 40}));
    EXPECT_FALSE(manager.HasMessageWindow());
    EXPECT_EQ(list->leftPresses, 0);

    // Escape: a waiting window is no candidate; the front-most closable window goes, one a press;
    // with none left the key is not handled (the game then asks before it ends).
    auto waiting = Probe("Wait", 0, 400, 200, 80, 3);
    manager.AddWaitingWindow(waiting.Get());
    EXPECT_TRUE(manager.KeyDown(VirtualKey::Escape, false, in));
    EXPECT_FALSE(manager.IsOpen(list.Get()));
    EXPECT_TRUE(manager.IsOpen(waiting.Get()));
    EXPECT_FALSE(manager.KeyDown(VirtualKey::Escape, false, in));
    EXPECT_TRUE(manager.IsOpen(menu.Get()));
    EXPECT_TRUE(manager.IsOpen(money.Get()));
}

} // namespace
} // namespace banneret
