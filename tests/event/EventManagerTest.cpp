#include <gtest/gtest.h>

#include "EventFixture.h"
#include "core/Diagnostics.h"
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
    // A file that cannot be run is named with its reason, never passed over in silence.
    CollectingSink sink;
    {
        ScopedDiagnosticSink scope(&sink);
        EXPECT_EQ(events.RunFile("Event/Missing.xml"), E_FAIL);
        dir.Write("Event/Broken.xml", "<Event><Log name='x'></Event>");
        EXPECT_EQ(events.RunFile("Event/Broken.xml"), E_FAIL);
    }
    EXPECT_TRUE(log.empty());
    const std::vector<Diagnostic> problems = sink.Take();
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].Text(), "Event/Missing.xml: event file missing");
    EXPECT_EQ(problems[1].Text().rfind("Event/Broken.xml: event file cannot be read: ", 0), 0u)
        << problems[1].Text();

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

// The nesting limit bounds depth, not work: files that load themselves or each other twice would run
// 2^500 steps. One run stops at its bound of elements, names the file where it stopped, and the next
// run starts afresh.
TEST_F(EventFixture, FilesThatLoadEachOtherTwiceStopAtTheBoundOfOneRun) {
    dir.Write("Event/Twice.xml",
              R"(<Event><LoadEvent path="Event/Twice.xml"/><LoadEvent path="Event/Twice.xml"/></Event>)");
    dir.Write("Event/A.xml",
              R"(<Event><LoadEvent path="Event/B.xml"/><LoadEvent path="Event/B.xml"/></Event>)");
    dir.Write("Event/B.xml", R"(<Event><Log name="b"/><LoadEvent path="Event/A.xml"/>
<LoadEvent path="Event/A.xml"/></Event>)");
    for (const char* file : {"Event/Twice.xml", "Event/A.xml"}) {
        CollectingSink sink;
        ScopedDiagnosticSink scope(&sink);
        const int64_t before = events.Executed();
        EXPECT_EQ(events.RunFile(file), S_OK) << file;
        EXPECT_EQ(events.Executed() - before, EventManager::MaxRunElements) << file;
        EXPECT_EQ(events.Depth(), 0);
        const std::vector<Diagnostic> problems = sink.Take();
        ASSERT_EQ(problems.size(), 1u) << file;
        EXPECT_NE(problems[0].Text().find("went past 100000 elements"), std::string::npos);
        EXPECT_TRUE(problems[0].path == "Event/A.xml" || problems[0].path == "Event/B.xml" ||
                    problems[0].path == "Event/Twice.xml")
            << problems[0].path;
        // The next run has its own bound.
        log.clear();
        EXPECT_TRUE(Run(R"(<Log name="still"/>)"));
        EXPECT_EQ(log, Names({"still"}));
    }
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
