// Titles, pop-ups, overlays, the help panel and tutorial balloons on the shipped game's windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ShippedWindowsTest.h"
#include "TestPaths.h"
#include "core/Paths.h"
#include "data/XmlNode.h"
#include "gfx/CharaCache.h"
#include "gfx/DisplayAdapter.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/TextureFormatRule.h"
#include "platform/PlatformWindow.h"
#include "ui/GameWindowManager.h"
#include "ui/HelpWindow.h"
#include "ui/PopupWindow.h"
#include "ui/TitleWindow.h"
#include "ui/TutorialWindow.h"

namespace banneret {
namespace {

// A plain window that records the left presses that reach it.
class ProbeWindow : public BaseWindow {
public:
    // The window's geometry is written straight into the inherited x, y, w and h, and its type
    // name comes from the constructor argument. That lets a test give the manager a window that
    // looks like a named game window, such as "sysmenu", without any drawing code.
    ProbeWindow(std::string type, int32_t px, int32_t py, int32_t pw, int32_t ph) : type(std::move(type)) {
        x = px;
        y = py;
        w = pw;
        h = ph;
    }
    std::string TypeName() const override { return type; }
    // Every press is claimed and counted, so a test can tell from presses whether a click fell
    // through an upper window to this one.
    bool OnLeftPress(int32_t, int32_t) override {
        ++presses;
        return true;
    }
    std::string type;
    int presses = 0;
};

// Each test gets a configured manager, a 640 x 480 device and a host whose callbacks record
// sounds, pause holds and releases, and refresh requests. The host also reads its time from the
// fixture's clock.
class AnnouncementWindowTest : public ShippedWindowsTest {
protected:
    void SetUp() override {
        XmlNode section;
        // The section is parsed from text before the device opens. ASSERT_EQ stops SetUp here if
        // the text does not load.
        ASSERT_EQ(section.LoadText(R"(<Window msgwait="0"><File path="Tex/Window/skin0.png"/></Window>)"),
                  S_OK);
        manager.Configure(section);
        OpenDevice(640, 480, false);
        // OpenDevice reports its own failures, but they do not end SetUp, so this check stops the
        // test before anything draws on a device that did not open.
        ASSERT_FALSE(HasFatalFailure());

        WindowHost host;
        // The callbacks capture this, so they write straight into the fixture fields that the
        // tests read.
        host.playSound = [this](const std::string& name) { sounds.push_back(name); };
        host.now = [this] { return clock; };
        // A hold adds to holds and a release adds to releases. Tests compare the two counts to
        // check that every battle pause taken is given back.
        host.battlePause = [this](bool hold) { (hold ? holds : releases)++; };
        host.requestRefresh = [this] { ++refreshes; };
        manager.SetHost(host);
    }
    void TearDown() override { CloseDevice(); }
    // EXPECT is used rather than ASSERT because the helper returns a value. A parse failure is
    // reported with the XML that failed.
    static XmlNode Element(const std::string& xml) {
        XmlNode element;
        EXPECT_EQ(element.LoadText(xml), S_OK) << xml;
        return element;
    }
    // The return value is whether the manager consumed the input. InputKind::None sends a pass
    // with no button, which lets the manager act on a refresh it asked for.
    bool Click(InputKind kind, int32_t px, int32_t py) {
        InputState in;
        in.kind = kind;
        in.x = px;
        in.y = py;
        return manager.HandleMouse(in);
    }
    // One frame with the cursor at (cx, cy); the picture as RGBA rows.
    std::vector<uint8_t> Frame(int32_t cx = 639, int32_t cy = 479) {
        // By default the cursor sits on the bottom-right pixel, away from every window the tests
        // open.
        InputState input;
        input.x = cx;
        input.y = cy;
        int32_t w = 0, h = 0;
        std::vector<uint8_t> rgba = ShippedWindowsTest::Frame(input, w, h);
        // Brightest and the guide scan index rows as 640 pixels wide, so the frame's width must
        // match.
        EXPECT_EQ(w, 640);
        return rgba;
    }
    // The brightest red value inside the rectangle.
    static int Brightest(const std::vector<uint8_t>& rgba, const Rect& r) {
        // The rectangle is clipped to the 640 x 480 screen, with right and bottom exclusive, and
        // only the red byte is read. For example, pixel (2, 1) is read at byte (640 + 2) * 4 =
        // 2568. A rectangle lying wholly off screen gives 0.
        int best = 0;
        for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, 480); ++y)
            for (int32_t x = std::max(r.left, 0); x < std::min(r.right, 640); ++x)
                best = std::max<int>(best, rgba[(static_cast<size_t>(y) * 640 + x) * 4]);
        return best;
    }
    TitleWindow* OpenTitle(const std::string& xml, bool wait) {
        // A null return means the manager refused the element; otherwise the window is found again
        // by its type name.
        if (!manager.OpenTitle(Element(xml), wait))
            return nullptr;
        return dynamic_cast<TitleWindow*>(manager.FindWindow("TitleWindow"));
    }

    // Time starts at 1000, so the tests write deadlines as 1000 plus an offset from the moment a
    // window opened.
    double clock = 1000;
    int holds = 0, releases = 0, refreshes = 0;
    std::vector<std::string> sounds;
};

TEST_F(AnnouncementWindowTest, AWaitingTitleHoldsTheScriptUntilItsLifeEnds) {
    // Opening a title that waits counts as a message window at once and takes one battle pause.
    TitleWindow* title = OpenTitle(R"(<Title msg="Prologue" life="0"/>)", true);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(manager.HasMessageWindow());
    EXPECT_EQ(holds, 1);
    // At exactly 3000 after opening, the title is still shown; one unit later it is gone. So
    // life="0" lasts 3000 on the clock, with the end included.
    clock = 1000 + 3000;
    Frame();
    EXPECT_EQ(manager.WindowCount(), 1);
    EXPECT_GT(title->w, 0);
    // Centred.
    EXPECT_NEAR(title->x + title->w / 2, 320, 1);
    EXPECT_NEAR(title->y + title->h / 2, 240, 1);
    clock = 1000 + 3001;
    Frame();
    EXPECT_EQ(manager.WindowCount(), 0);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(refreshes, 1);
    // The refresh lets the waiting list go.
    Click(InputKind::None, 0, 0);
    EXPECT_FALSE(manager.HasMessageWindow());
}

TEST_F(AnnouncementWindowTest, ANegativeLifeLastsUntilClickedAway) {
    TitleWindow* title = OpenTitle(R"(<Title msg="Forever" life="-1"/>)", true);
    ASSERT_NE(title, nullptr);
    // With life="-1", no amount of time closes the title.
    clock = 1e7;
    Frame();
    EXPECT_EQ(manager.WindowCount(), 1);
    // A click anywhere dismisses a title that waits.
    EXPECT_TRUE(Click(InputKind::LeftPress, 5, 5));
    EXPECT_EQ(manager.WindowCount(), 0);
    EXPECT_FALSE(manager.HasMessageWindow());
    EXPECT_EQ(releases, 1);
}

TEST_F(AnnouncementWindowTest, ATitleThatDoesNotWaitLetsClicksThrough) {
    // The probe covers the whole screen, so any click the title does not take lands on it.
    auto below = MakeRef<ProbeWindow>("Below", 0, 0, 640, 480);
    manager.AddWindow(below.Get());
    TitleWindow* title = OpenTitle(R"(<Title msg="Passing by" show="none"/>)", false);
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(manager.HasMessageWindow());
    EXPECT_EQ(holds, 0);
    Frame();
    const int32_t cx = title->x + title->w / 2, cy = title->y + title->h / 2;
    // A title that does not wait is invisible to hit tests: the window below is found at the
    // title's centre, gets the press, and the title stays open.
    EXPECT_EQ(manager.WindowAt(cx, cy), below.Get());
    Click(InputKind::LeftPress, cx, cy);
    EXPECT_EQ(below->presses, 1);
    EXPECT_TRUE(manager.IsOpen(title));
}

TEST_F(AnnouncementWindowTest, HalfwayThroughAFadeTheTitleIsHalfBright) {
    ASSERT_NE(OpenTitle(R"(<Title msg="MMMM" show="fade" col="0xFFFFFFFF" life="-1"/>)", false), nullptr);
    // The frame at 1500 after opening serves as the fully bright reference.
    clock = 1000 + 1500;
    const std::vector<uint8_t> full = Frame();
    TitleWindow* title = dynamic_cast<TitleWindow*>(manager.FindWindow("TitleWindow"));
    ASSERT_NE(title, nullptr);
    const Rect area = Rect::FromXYWH(title->x, title->y, title->w, title->h);
    const int bright = Brightest(full, area);
    ASSERT_GT(bright, 200);
    clock = 1000 + 500;
    const int half = Brightest(Frame(), area);
    // The test expects the frame 500 after opening to be about half as bright. For example, a full
    // value of 220 should give 110, within 12.
    EXPECT_NEAR(half, bright / 2, 12);
}

TEST_F(AnnouncementWindowTest, APopupClosesItselfAndIgnoresCloseRequests) {
    // An empty text is refused and opens nothing.
    EXPECT_FALSE(manager.OpenPopupText(nullptr, ""));
    EXPECT_EQ(manager.WindowCount(), 0);
    ASSERT_TRUE(manager.OpenPopupText(nullptr, "Not enough gold."));
    EXPECT_FALSE(manager.HasMessageWindow());
    EXPECT_EQ(holds, 0);
    // Neither a close-all request nor a right double click closes the popup; only time does, and
    // it never becomes a message window or takes a pause.
    manager.RequestCloseAll();
    Click(InputKind::RightDouble, 320, 440);
    clock = 1000 + 3000;
    Frame();
    EXPECT_EQ(manager.WindowCount(), 1);
    EXPECT_EQ(manager.Windows().front()->TypeName(), "MsgBase");
    // A new text starts the time again.
    auto* popup = dynamic_cast<PopupWindow*>(manager.Windows().front().Get());
    ASSERT_NE(popup, nullptr);
    // The new text is set at clock 4000. The popup is still open at 4001, where the first text
    // would have run out, and closes at 7001, which is 3001 after the reset.
    ASSERT_TRUE(popup->SetText("Still not enough."));
    clock = 1000 + 3001;
    Frame();
    EXPECT_EQ(manager.WindowCount(), 1);
    clock = 1000 + 6001;
    Frame();
    EXPECT_EQ(manager.WindowCount(), 0);
    // The popup plays no sound.
    EXPECT_TRUE(sounds.empty());
}

TEST_F(AnnouncementWindowTest, TheHelpPanelHidesASecondAfterTheCursorLeftItsAnchor) {
    // The cursor position (350, 320) used below lies inside this anchor.
    const Rect anchor{300, 300, 400, 340};
    const std::string heading = "Longsword";
    // A fresh text returns true. Until a frame runs, the panel stays at (0, 0).
    EXPECT_TRUE(manager.ShowHelpText("A blade of the Vale smiths.", &heading, anchor));
    HelpWindow* help = manager.GetHelpWindow();
    EXPECT_FALSE(help->hidden);
    EXPECT_EQ(help->x, 0);
    EXPECT_EQ(help->y, 0);
    // The same texts again only keep it shown.
    EXPECT_FALSE(manager.ShowHelpText("A blade of the Vale smiths.", &heading, anchor));
    EXPECT_EQ(manager.WindowCount(), 1);

    Frame(350, 320);
    // Sized by the "Help" definition around its texts: heading at the "msg" plane, text 3 below.
    EXPECT_EQ(help->InfoRect().left, 12);
    EXPECT_EQ(help->InfoRect().top, 20);
    EXPECT_EQ(help->TextRect().top, 20 + help->InfoRect().Height() + HelpWindow::InfoGap);
    EXPECT_EQ(help->w, 200 - 176 + std::max(help->TextRect().Width(), help->InfoRect().Width()));

    // While the cursor stays on the anchor, the panel never times out.
    clock += 5000;
    Frame(350, 320); // still pointing at the element
    EXPECT_FALSE(help->hidden);
    // The last frame with the cursor on the anchor was at 6000. The panel is still shown 1000
    // later and hidden at 1001, so the second is counted from the last frame that saw the cursor
    // on the anchor.
    clock += 1000;
    Frame(10, 400);
    EXPECT_FALSE(help->hidden);
    clock += 1; // away for more than a second
    Frame(10, 400);
    EXPECT_TRUE(help->hidden);

    // Shown again; another window taking the capture hides it.
    EXPECT_FALSE(manager.ShowHelpText("A blade of the Vale smiths.", &heading, anchor));
    EXPECT_FALSE(help->hidden);
    auto other = MakeRef<ProbeWindow>("Other", 400, 100, 100, 100);
    manager.AddWindow(other.Get());
    // When another window takes the capture, the panel hides at once, without waiting for a frame.
    manager.SetCaptureWindow(other.Get());
    EXPECT_TRUE(help->hidden);
    manager.SetCaptureWindow(nullptr);
    // New text returns true, and a null heading clears the old one.
    EXPECT_TRUE(manager.ShowHelpText("Other text", nullptr, anchor));
    EXPECT_EQ(help->InfoText(), "");
    // Only one panel ever.
    EXPECT_EQ(manager.GetHelpWindow(), help);
}

TEST_F(AnnouncementWindowTest, ATutorialExplainsItsSubjectOrOnePlaneOfIt) {
    // "sysmenu" has a definition with the plane "Close" at (10, 76), 170 x 24.
    auto menu = MakeRef<ProbeWindow>("sysmenu", 400, 100, 190, 112);
    manager.AddWindow(menu.Get());
    // The help target chosen here becomes the subject of the next tutorial.
    manager.SetHelpTarget(menu.Get());
    // The plane to explain is named by the taget attribute.
    manager.OpenTutorial(Element(R"(<Tutorial msg="Closes the menu." taget="Close"/>)"));
    auto* tutorial = dynamic_cast<TutorialWindow*>(manager.WaitingWindows().back().Get());
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->Subject(), menu.Get());
    // The subject rectangle is relative to the window: (10, 76), 170 x 24, not moved by the
    // window's (400, 100).
    EXPECT_EQ(tutorial->SubjectRect(), (Rect{10, 76, 180, 100}));
    Frame();
    // The balloon is kept inside the screen horizontally.
    EXPECT_GE(tutorial->x, 0);
    EXPECT_LE(tutorial->x + tutorial->w, 640);
    // ClearAll removes the menu as well, so it is added again below.
    manager.ClearAll();

    // The definition lacks the last plane named: the whole window is explained.
    manager.AddWindow(menu.Get());
    manager.SetHelpTarget(menu.Get());
    // When the last plane in the path is missing, the whole window, 190 x 112, is the subject.
    manager.OpenTutorial(Element(R"(<Tutorial msg="The menu." taget="Close/nosuch"/>)"));
    tutorial = dynamic_cast<TutorialWindow*>(manager.WaitingWindows().back().Get());
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->SubjectRect(), (Rect{0, 0, 190, 112}));
}

TEST_F(AnnouncementWindowTest, ATutorialGoesWithTheWindowItExplains) {
    auto menu = MakeRef<ProbeWindow>("sysmenu", 400, 100, 190, 112);
    manager.AddWindow(menu.Get());
    manager.SetHelpTarget(menu.Get());
    manager.OpenTutorial(Element(R"(<Tutorial msg="The menu."/>)"));
    Frame();
    ASSERT_TRUE(manager.HasMessageWindow());
    EXPECT_EQ(holds, 1);
    // Removing the subject takes the balloon with it on the next frame, and the pause the balloon
    // held is released.
    manager.ScheduleRemoval(menu.Get());
    manager.ProcessRemovals();
    Frame();
    EXPECT_EQ(manager.WindowCount(), 0) << "the balloon outlived the window it explained";
    EXPECT_EQ(releases, 1) << "the battle pause the balloon held is given back";
    Click(InputKind::None, 0, 0);
    EXPECT_FALSE(manager.HasMessageWindow());
}

// The guide (the game's set "tutoria") stands left of a balloon without a subject, left of a window
// with room on its left and right of one at the screen's left edge; its picture is drawn where it
// stands, on the black ground beside the balloon.
TEST_F(AnnouncementWindowTest, TheGuideIsDrawnBesideTheBalloon) {
    // The character cache is installed through a copy of the current host, so the recording
    // callbacks stay in place.
    CharaCache charas(PlaneSources{&textures, &planeFiles});
    WindowHost host = manager.Host();
    host.charas = &charas;
    manager.SetHost(host);
    struct Case {
        const char* what;
        bool subject;
        int32_t menuX;
        bool guideRight;
    };
    // At menuX 400 there is room left of the window; at menuX 4 there is not, so the guide should
    // stand on the right.
    for (const Case c : {Case{"no subject", false, 0, false}, Case{"room on the left", true, 400, false},
                         Case{"at the left edge", true, 4, true}}) {
        Ref<ProbeWindow> menu;
        if (c.subject) {
            menu = MakeRef<ProbeWindow>("sysmenu", c.menuX, 260, 190, 112);
            manager.AddWindow(menu.Get());
        }
        manager.SetHelpTarget(menu.Get());
        manager.OpenTutorial(Element(R"(<Tutorial msg="Look here."/>)"));
        auto* tutorial = dynamic_cast<TutorialWindow*>(manager.WaitingWindows().back().Get());
        ASSERT_NE(tutorial, nullptr);
        const std::vector<uint8_t> rgba = Frame();
        ASSERT_TRUE(tutorial->HasGuide()) << c.what;
        EXPECT_FLOAT_EQ(tutorial->guideSize, 24) << c.what;
        EXPECT_FLOAT_EQ(tutorial->guideHight, 44) << c.what;
        // Where the guide's body lies: its feet at (gx, gy), 24 wide and 44 high.
        int32_t gx = 0, gy = 0;
        if (c.subject) {
            const Rect area{c.menuX, 260, c.menuX + 190, 260 + 112};
            // Place is called with the balloon's own size and the guide's 24 x 44. The balloon
            // must sit at the x it returns, and its gx and gy give the guide's feet.
            const TutorialWindow::Placement p =
                TutorialWindow::Place(area, tutorial->w, tutorial->h, 24, 44, 640, 480);
            EXPECT_EQ(p.guideRight, c.guideRight) << c.what;
            EXPECT_EQ(tutorial->x, p.x) << c.what;
            gx = p.gx;
            gy = p.gy;
        } else {
            // Without a subject, the feet sit 25 left of the balloon and 22 below its middle.
            gx = tutorial->x - 25; // left of the balloon and its tail
            gy = tutorial->y + tutorial->h / 2 + 22;
        }
        int drawn = 0;
        // This scans a 20 x 40 box just above the feet. More than 60 of its 800 pixels must have
        // red above 40.
        for (int32_t y = gy - 40; y < gy; ++y)
            for (int32_t x = gx - 10; x < gx + 10; ++x)
                drawn +=
                    x >= 0 && y >= 0 && x < 640 && y < 480 && Brightest(rgba, Rect{x, y, x + 1, y + 1}) > 40;
        EXPECT_GT(drawn, 60) << c.what; // black there without the guide
        manager.ClearAll();
    }
}

TEST_F(AnnouncementWindowTest, ARightDoubleClickClosesATutorialEvenWithChoices) {
    manager.OpenTutorial(
        Element(R"(<Tutorial msg="Shall I go on?"><Com msg="Yes"/><Com msg="No"/></Tutorial>)"));
    ASSERT_TRUE(manager.HasMessageWindow());
    EXPECT_EQ(manager.WaitingWindows().front()->TypeName(), "Tutorial");
    Frame();
    EXPECT_EQ(holds, 1);
    // A right double click closes the balloon even while it offers choices. It releases the pause,
    // and exactly one "msg" sound is heard across opening and closing.
    Click(InputKind::RightDouble, 5, 5);
    EXPECT_FALSE(manager.HasMessageWindow());
    EXPECT_EQ(manager.WindowCount(), 0);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "msg"), 1);

    // An element with nothing to say still opens a balloon that waits for a click.
    manager.OpenTutorial(Element(R"(<Tutorial/>)"));
    ASSERT_TRUE(manager.HasMessageWindow());
    Frame();
    Click(InputKind::LeftPress, 5, 5);
    EXPECT_FALSE(manager.HasMessageWindow());
}

} // namespace
} // namespace banneret
