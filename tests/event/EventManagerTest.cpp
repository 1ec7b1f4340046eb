#include <gtest/gtest.h>

#include "EventFixture.h"
#include "data/XmlNodeList.h"

namespace banneret {
namespace {

using test::EventFixture;
using Names = std::vector<std::string>;

TEST_F(EventFixture, ListOpensOneWaitingWindowPerWaitCycle) {
    EXPECT_FALSE(events.ResumeQueue()); // nothing pending
    EXPECT_TRUE(Run(R"(<List><Wait name="a"/><Wait name="b"/><Wait name="c"/><Log name="end"/></List>)"));
    EXPECT_EQ(log, Names({"a"}));
    EXPECT_EQ(Waiting(), "a");
    EXPECT_EQ(events.PendingNames(), Names({"Wait", "Wait", "Log"}));
    // Held up: resuming runs nothing while the window waits.
    EXPECT_FALSE(events.ResumeQueue());
    EXPECT_EQ(log, Names({"a"}));

    CloseWaiting();
    EXPECT_EQ(log, Names({"a", "b"}));
    EXPECT_EQ(Waiting(), "b");
    CloseWaiting();
    EXPECT_EQ(log, Names({"a", "b", "c"}));
    CloseWaiting();
    EXPECT_EQ(log, Names({"a", "b", "c", "end"}));
    EXPECT_EQ(events.PendingCount(), 0);
    EXPECT_TRUE(windows.WaitingWindows().empty());
    EXPECT_EQ(windows.WindowCount(), 0);
}

TEST_F(EventFixture, EventOpensEveryWaitingWindowAtOnce) {
    EXPECT_TRUE(Run(R"(<Event><Wait name="a"/><Wait name="b"/><Wait name="c"/></Event>)"));
    EXPECT_EQ(log, Names({"a", "b", "c"}));
    EXPECT_EQ(windows.WaitingWindows().size(), 3u);
    EXPECT_EQ(events.PendingCount(), 0);
}

TEST_F(EventFixture, AWindowThatDoesNotWaitDoesNotHoldTheList) {
    windows.AddWindow(MakeRef<test::WaitWindow>("popup").Get()); // open, not on the wait list
    EXPECT_TRUE(Run(R"(<List><Log name="a"/><Log name="b"/></List>)"));
    EXPECT_EQ(log, Names({"a", "b"}));
}

TEST_F(EventFixture, ANestedListRunsBeforeOlderPendingElements) {
    Run(R"(<List>
             <Wait name="a"/>
             <List><Wait name="b"/><Log name="c"/></List>
             <Log name="d"/>
           </List>)");
    EXPECT_EQ(log, Names({"a"}));
    EXPECT_EQ(events.PendingNames(), Names({"List", "Log"}));
    CloseWaiting(); // the inner list puts b and c in front of d; b waits
    EXPECT_EQ(log, Names({"a", "b"}));
    EXPECT_EQ(events.PendingNames(), Names({"Log", "Log"}));
    CloseWaiting();
    EXPECT_EQ(log, Names({"a", "b", "c", "d"}));

    // A list started from outside while another one waits goes in front of it too.
    log.clear();
    Run(R"(<List><Wait name="x"/><Log name="older"/></List>)");
    Run(R"(<List><Log name="newer"/></List>)"); // held: x still waits
    EXPECT_EQ(log, Names({"x"}));
    EXPECT_EQ(events.PendingNames(), Names({"Log", "Log"}));
    CloseWaiting();
    EXPECT_EQ(log, Names({"x", "newer", "older"}));
}

// A watcher that completes once its flag is set, then runs its children.
class FlagWatch final : public EventObject {
public:
    const char* Name() const override { return "Watch"; }
    bool Execute(const XmlNode& element, EventContext& context) override {
        return Start(MakeRef<Instance>(element), context);
    }

private:
    class Instance final : public EventObjectInstance {
    public:
        explicit Instance(const XmlNode& e) : element(e), flag(e.GetAttrString("flg")) {}
        bool Check(EventContext& context) override {
            if (!context.variables->Flags().TestFlag(flag))
                return false;
            context.events->ExecuteChildren(element);
            return true;
        }

    private:
        XmlNode element;
        std::string flag;
    };
};

TEST_F(EventFixture, AnEventObjectInsideAListDoesNotHoldIt) {
    auto watch = std::make_unique<FlagWatch>();
    FlagWatch* raw = watch.get();
    events.RegisterObject(std::move(watch));

    Run(R"(<List><Watch flg="go"><Log name="late"/></Watch><Log name="next"/></List>)");
    EXPECT_EQ(log, Names({"next"}));
    EXPECT_EQ(raw->PendingCount(), 1);
    events.TickObjects();
    EXPECT_EQ(log, Names({"next"}));
    variables.Flags().SetFlag("go", true);
    events.TickObjects();
    EXPECT_EQ(log, Names({"next", "late"}));
    EXPECT_EQ(raw->PendingCount(), 0);

    // Completion at once: the element reports true and nothing stays pending.
    EXPECT_TRUE(Run(R"(<Watch flg="go"><Log name="now"/></Watch>)"));
    EXPECT_EQ(raw->PendingCount(), 0);
}

TEST_F(EventFixture, LeavingForTheTitleDropsQueueAndWatchers) {
    events.RegisterObject(std::make_unique<FlagWatch>());
    Run(R"(<List><Wait name="a"/><Log name="after"/></List>)");
    Run(R"(<Watch flg="go"><Log name="watched"/></Watch>)");

    // Any mode change: the watchers go, the queue stays.
    events.ClearObjects();
    variables.Flags().SetFlag("go", true);
    events.TickObjects();
    EXPECT_EQ(log, Names({"a"}));
    EXPECT_EQ(events.PendingCount(), 1);

    // Mode -1 also drops the queue (the windows go with the mode change).
    events.ClearQueue();
    windows.ClearAll();
    EXPECT_FALSE(events.ResumeQueue());
    EXPECT_EQ(log, Names({"a"}));
}

TEST_F(EventFixture, UnknownElementsAndCommentsAreSkipped) {
    EXPECT_FALSE(Run(R"(<Nope/>)"));
    const char* scripts[] = {
        R"(<Event><Log name="a"/><Nope/><!-- note --><?pi data?><Log name="b"/></Event>)",
        R"(<List><Log name="a"/><!-- note --><Nope/><Log name="b"/></List>)",
    };
    for (const char* script : scripts) {
        log.clear();
        Run(script);
        EXPECT_EQ(log, Names({"a", "b"})) << script;
    }
}

TEST_F(EventFixture, RunFile) {
    EXPECT_EQ(events.RunFile("Event/Missing.xml"), E_FAIL);
    dir.Write("Event/Broken.xml", "<Event><Log name='x'></Event>");
    EXPECT_EQ(events.RunFile("Event/Broken.xml"), E_FAIL);
    EXPECT_TRUE(log.empty());

    // The root's own result does not matter.
    dir.Write("Event/False.xml", R"(<Log name="ran" result="0"/>)");
    EXPECT_EQ(events.RunFile("Event/False.xml"), S_OK);
    dir.Write("Event/Unknown.xml", R"(<Nothing/>)");
    EXPECT_EQ(events.RunFile("Event/Unknown.xml"), S_OK);
    EXPECT_EQ(log, Names({"ran"}));
}

TEST_F(EventFixture, AFileThatLoadsItselfStopsAt500NestedExecutions) {
    dir.Write("Event/Self.xml", R"(<LoadEvent path="Event/Self.xml"/>)");
    EXPECT_EQ(events.RunFile("Event/Self.xml"), S_OK);
    EXPECT_EQ(events.Executed(), EventManager::MaxNesting);
    EXPECT_EQ(events.Depth(), 0);

    // Children of a deep level: each level is an Event and a LoadEvent, so the last Log runs at depth
    // 500 and the 250th level's LoadEvent is refused.
    dir.Write("Event/Deep.xml", R"(<Event><Log name="x"/><LoadEvent path="Event/Deep.xml"/></Event>)");
    EXPECT_EQ(events.RunFile("Event/Deep.xml"), S_OK);
    EXPECT_EQ(log.size(), 250u);
    EXPECT_EQ(events.Depth(), 0);
    // And the manager goes on working.
    EXPECT_TRUE(Run(R"(<Log name="still"/>)"));
}

TEST_F(EventFixture, AttributesReadVariablesThroughTheView) {
    variables.Scripts().Apply("who", "", "Ann");
    variables.Scripts().Apply("n", "", "0");
    Run(R"(<Event><Log name="=who"/><Log name="="/><Log name="=nobody"/></Event>)");
    EXPECT_EQ(log, Names({"Ann", "=", ""}));
    // Numbers as well: the result is read from the variable.
    EXPECT_FALSE(Run(R"(<Log name="n" result="=n"/>)"));
    variables.Scripts().Apply("n", "", "1");
    EXPECT_TRUE(Run(R"(<Log name="n" result="=n"/>)"));
}

} // namespace
} // namespace banneret
