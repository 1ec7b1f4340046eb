// "Title", "Popup", "Powered", "Tutorial" and the help event (F1, the "tutorial" verb).
#include <gtest/gtest.h>

#include <string>

#include "CommandFixture.h"
#include "EventFixture.h"
#include "event/CommandString.h"
#include "ui/TutorialWindow.h"

namespace banneret::test {
namespace {

// The help event of a small game: one answer per window type, each logging and opening its balloon.
const char* const HelpEvent = R"(<Event>
  <Tutorial check="Millbrook"><Log name="town"/><Tutorial msg="The town menu."/></Tutorial>
  <Tutorial check="none"><Log name="none"/><Tutorial msg="Point at a window and press F1."/></Tutorial>
</Event>)";

class WindowCommandsTest : public EventFixture {
protected:
    WindowCommandsTest() {
        WindowHost host = windows.Host();
        host.runEventFile = [this](const std::string& path) { return events.RunFile(path); };
        windows.SetHost(std::move(host));
    }
    // A window of `type` covering (0, 0) to (200, 100).
    Ref<BaseWindow> Open(const std::string& type) {
        auto window = MakeRef<TypedWindow>(type);
        windows.AddWindow(window.Get());
        return window;
    }
    bool F1(int32_t x, int32_t y) {
        InputState input;
        input.x = x;
        input.y = y;
        return windows.KeyDown(GameWindowManager::KeyF1, false, input);
    }
    TutorialWindow* WaitingTutorial() const {
        const auto& list = windows.WaitingWindows();
        return list.empty() ? nullptr : dynamic_cast<TutorialWindow*>(list.back().Get());
    }

    class TypedWindow final : public BaseWindow {
    public:
        explicit TypedWindow(std::string type) : type(std::move(type)) {
            w = 200;
            h = 100;
        }
        std::string TypeName() const override { return type; }
        std::string type;
    };
};

TEST_F(WindowCommandsTest, F1OverAWindowOpensItsTutorialOnTheWaitList) {
    dir.Write("Event/Tutorial.xml", HelpEvent);
    Ref<BaseWindow> town = Open("Millbrook");
    Ref<BaseWindow> other = Open("Other");
    other->x = 300;
    EXPECT_TRUE(F1(10, 10));
    EXPECT_EQ(log, Log{"town"});
    TutorialWindow* tutorial = WaitingTutorial();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->Subject(), town.Get());
    EXPECT_EQ(tutorial->Text(), "The town menu.");
    // The subject was brought to the front of its layer, under the balloon.
    EXPECT_EQ(windows.Windows()[1].Get(), town.Get());
    // No second help while the balloon waits.
    EXPECT_FALSE(F1(10, 10));
    EXPECT_EQ(log.size(), 1u);

    // Queued script waits for the balloon.
    Run(R"(<List><Log name="after"/></List>)");
    EXPECT_EQ(log.back(), "town");
    CloseWaiting();
    EXPECT_EQ(log.back(), "after");

    // Over empty space: the answer for "none", which also forgets the subject.
    EXPECT_TRUE(F1(700, 500));
    EXPECT_EQ(log.back(), "none");
    ASSERT_NE(WaitingTutorial(), nullptr);
    EXPECT_EQ(WaitingTutorial()->Subject(), nullptr);
    EXPECT_EQ(windows.HelpTarget(), nullptr);
}

TEST_F(WindowCommandsTest, TutorialCheckForms) {
    Ref<BaseWindow> town = Open("Millbrook");
    windows.SetHelpTarget(town.Get());
    // Another type: false and nothing runs, so a Choice tries the next one.
    EXPECT_FALSE(Run(R"(<Tutorial check="sysmenu"><Log name="sys"/></Tutorial>)"));
    EXPECT_FALSE(Run(R"(<Tutorial check="none"><Log name="none"/></Tutorial>)"));
    Run(R"(<Choice>
        <Tutorial check="TitleMenu"><Log name="title"/></Tutorial>
        <Tutorial check="Millbrook"><Log name="town"/><Log name="town2" result="0"/></Tutorial>
        <Tutorial check="none"><Log name="none"/></Tutorial>
      </Choice>)");
    EXPECT_EQ(log, (Log{"town", "town2"}));
    EXPECT_EQ(windows.HelpTarget(), town.Get()); // a matching window type keeps the subject

    EXPECT_TRUE(Run(R"(<Tutorial check="drop"/>)"));
    EXPECT_EQ(windows.HelpTarget(), nullptr);
    EXPECT_FALSE(Run(R"(<Tutorial check="Millbrook"><Log name="town"/></Tutorial>)"));
    EXPECT_TRUE(Run(R"(<Tutorial check="none"><Log name="none"/></Tutorial>)"));
    EXPECT_EQ(log.back(), "none");

    // Without "check": a balloon about no window, waiting, also when the element says nothing.
    EXPECT_TRUE(Run(R"(<Tutorial/>)"));
    ASSERT_NE(WaitingTutorial(), nullptr);
    EXPECT_EQ(WaitingTutorial()->Subject(), nullptr);
}

TEST_F(WindowCommandsTest, TheTutorialVerbSetsTheSubjectAndRunsTheHelpEvent) {
    // No help event yet: the subject is set, but nothing could run.
    Ref<BaseWindow> town = Open("Millbrook");
    EXPECT_FALSE(RunCommandString("tutorial/Millbrook", events.Context()));
    dir.Write("Event/Tutorial.xml", HelpEvent);
    documents.Clear();
    EXPECT_TRUE(RunCommandString("tutorial/Millbrook", events.Context()));
    EXPECT_EQ(log, Log{"town"});
    ASSERT_NE(WaitingTutorial(), nullptr);
    EXPECT_EQ(WaitingTutorial()->Subject(), town.Get());
    CloseWaiting();

    EXPECT_TRUE(RunCommandString("tutorial/none", events.Context()));
    EXPECT_EQ(log.back(), "none");
    CloseWaiting();
    // A type with no open window (a closing one counts as gone) changes nothing.
    windows.SetHelpTarget(town.Get());
    EXPECT_FALSE(RunCommandString("tutorial/sysmenu", events.Context()));
    EXPECT_FALSE(RunCommandString("tutorial", events.Context()));
    town->Notify(nullptr, windows, static_cast<int32_t>(WindowNotice::Remove));
    EXPECT_FALSE(RunCommandString("tutorial/Millbrook", events.Context()));
    EXPECT_EQ(windows.HelpTarget(), town.Get());
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(WindowCommandsTest, AWaitingTitleHoldsTheScriptAndOneWithNothingToShowFails) {
    EXPECT_FALSE(Run(R"(<Title wait="1"/>)"));
    EXPECT_FALSE(Run(R"(<Title msg="" show="fade"></Title>)"));
    EXPECT_EQ(windows.WindowCount(), 0);

    Run(R"(<List><Title msg="Passing" life="500"/><Log name="at once"/></List>)");
    EXPECT_EQ(log, Log{"at once"});
    EXPECT_FALSE(windows.HasMessageWindow());

    Run(R"(<List><Title msg="Prologue" wait="1"/><Log name="later"/></List>)");
    EXPECT_EQ(log, Log{"at once"});
    EXPECT_TRUE(windows.HasMessageWindow());
    CloseWaiting();
    EXPECT_EQ(log, (Log{"at once", "later"}));
}

class WindowCommandSpeakerTest : public CommandFixture {};

TEST_F(WindowCommandSpeakerTest, PopupsFindTheirSpeakerLikeMessagesAndNeverWait) {
    EXPECT_TRUE(Run(R"(<Popup name="Aldous" id="3" msg="Watch the ford!"/>)"));
    EXPECT_EQ(app.calls, std::vector<std::string>{"FindSpeaker Aldous 3 id"});
    EXPECT_EQ(windows.WindowCount(), 1);
    EXPECT_FALSE(windows.HasMessageWindow());
    EXPECT_FALSE(Run(R"(<Popup name="Aldous"/>)"));
    EXPECT_EQ(windows.WindowCount(), 1);

    EXPECT_TRUE(Run(R"(<Powered w="100" h="20"><Tag msg="Chapter I"/></Powered>)"));
    EXPECT_FALSE(Run(R"(<Powered w="100" h="20"><Tag x="4"/></Powered>)"));
    EXPECT_EQ(windows.WindowCount(), 2);
    EXPECT_FALSE(windows.HasMessageWindow());
}

} // namespace
} // namespace banneret::test
