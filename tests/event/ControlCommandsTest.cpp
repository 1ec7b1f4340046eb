/*
 * Tests the control elements of event scripts: flag guards on Event and ChkFlg, Choice, Rnd,
 * Param, LoadEvent, Command and CallTrans. Each test runs XML through the event fixture's Run and
 * checks its result against the names that Log children record in log. Files go into the fixture's
 * scratch folder dir before a script loads them. Wait elements leave waiting windows, and
 * CloseWaiting resumes a list that stopped at one of them.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "EventFixture.h"
#include "core/Random.h"

namespace banneret {
namespace {

using Names = std::vector<std::string>;

class ControlCommands : public test::EventFixture {};

// A flg attribute runs the body only while the flag is clear and then sets it, so the second Run
// is false and logs nothing.
TEST_F(ControlCommands, EventWithFlgRunsOnce) {
    const std::string once = R"(<Event flg="met"><Log name="hello"/></Event>)";
    EXPECT_TRUE(Run(once));
    EXPECT_TRUE(variables.Flags().TestFlag("met"));
    EXPECT_FALSE(Run(once));
    EXPECT_EQ(log, Names({"hello"}));
}

// unflg is the opposite guard: the body runs only while the flag is set, and running clears the
// flag again.
TEST_F(ControlCommands, EventWithUnflgRunsWhileTheFlagIsSetAndClearsIt) {
    const std::string script = R"(<Event unflg="pending"><Log name="ran"/></Event>)";
    EXPECT_FALSE(Run(script));
    variables.Flags().SetFlag("pending", true);
    EXPECT_TRUE(Run(script));
    EXPECT_FALSE(variables.Flags().TestFlag("pending"));
    EXPECT_FALSE(Run(script));
    EXPECT_EQ(log, Names({"ran"}));
}

TEST_F(ControlCommands, FlagListsOfEventAndChkFlg) {
    variables.Flags().SetFlag("a", true);
    variables.Flags().SetFlag("b", true);
    struct Case {
        const char* attributes;
        bool runs;
    } cases[] = {
        {"", true},
        {R"(on="a/b")", true},
        {R"(on="a/c")", false},
        {R"(off="c/d")", true},
        {R"(off="c/b")", false},
        {R"(on="a" off="c")", true},
        {R"(on="a" off="a")", false},
    };
    // Both elements take the same slash-separated lists: on needs every flag set, off needs every
    // flag clear. With a and b set, "a/c" fails on c and "c/b" fails on b.
    for (const char* element : {"Event", "ChkFlg"}) {
        for (const Case& c : cases) {
            log.clear();
            const std::string script =
                std::string("<") + element + " " + c.attributes + "><Log name='x'/></" + element + ">";
            EXPECT_EQ(Run(script), c.runs) << script;
            EXPECT_EQ(log.size(), c.runs ? 1u : 0u) << script;
        }
    }
    // "flg" with a failing list neither runs nor sets its flag.
    EXPECT_FALSE(Run(R"(<Event flg="once" on="c"><Log name="x"/></Event>)"));
    // The guard lists are checked before the flag is set, so a failed guard leaves "once" clear.
    EXPECT_FALSE(variables.Flags().TestFlag("once"));
}

TEST_F(ControlCommands, ChoiceStopsAtTheFirstTrueChild) {
    // The first child's flg names a flag that is already set, so that child is false; the second
    // child runs and Choice stops before the third.
    variables.Flags().SetFlag("seen", true);
    EXPECT_TRUE(Run(R"(<Choice>
                         <Event flg="seen"><Log name="1"/></Event>
                         <Event><Log name="2"/></Event>
                         <Event><Log name="3"/></Event>
                       </Choice>)"));
    EXPECT_EQ(log, Names({"2"}));

    log.clear();
    // A Log with result="0" and the unknown Nope are both false, so Choice tries each child and is
    // false. An empty Choice is also false.
    EXPECT_FALSE(Run(R"(<Choice><Log name="a" result="0"/><Nope/><Log name="b" result="0"/></Choice>)"));
    EXPECT_EQ(log, Names({"a", "b"}));
    EXPECT_FALSE(Run("<Choice/>"));
}

TEST_F(ControlCommands, RndRunsByPercent) {
    // With a fixed seed the count of true results is the same on every run, so the 400 to 600
    // bounds hold.
    Random::Seed(12345);
    int always = 0, never = 0;
    for (int i = 0; i < 200; ++i) {
        always += Run(R"(<Rnd p="100"><Log name="a"/></Rnd>)");
        never += Run(R"(<Rnd p="0"><Log name="n"/></Rnd>)");
    }
    EXPECT_EQ(always, 200);
    EXPECT_EQ(never, 0);
    EXPECT_EQ(log.size(), 200u);

    // About half for 50 (a fixed seed: the count is the sequence's).
    int half = 0;
    for (int i = 0; i < 1000; ++i)
        half += Run(R"(<Rnd p="50"><Log/></Rnd>)");
    EXPECT_GT(half, 400);
    EXPECT_LT(half, 600);

    // The result is whether a child said true.
    log.clear();
    EXPECT_FALSE(Run(R"(<Rnd p="100"><Log name="x" result="0"/></Rnd>)"));
    EXPECT_EQ(log, Names({"x"}));
    // The arrival roll needs the world view: nothing runs.
    log.clear();
    // With a monster attribute the roll needs the world view, and there is none here, so even
    // p="100" runs nothing.
    EXPECT_FALSE(Run(R"(<Rnd monster="30" p="100"><Log name="m"/></Rnd>)"));
    EXPECT_TRUE(log.empty());
}

TEST_F(ControlCommands, ParamRunsItsChildrenWhenTheOperatorHolds) {
    // An empty com sets gold to 3. "ld" holds for 3 against 5 but not against 2, "+" raises gold
    // to 7, and "=" then matches 7. A Param without a name fails.
    EXPECT_TRUE(Run(R"(<Param name="gold" com="" val="3"><Log name="set"/></Param>)"));
    EXPECT_TRUE(Run(R"(<Param name="gold" com="ld" val="5"><Log name="less"/></Param>)"));
    EXPECT_FALSE(Run(R"(<Param name="gold" com="ld" val="2"><Log name="no"/></Param>)"));
    EXPECT_TRUE(Run(R"(<Param name="gold" com="+" val="4"/>)"));
    EXPECT_TRUE(Run(R"(<Param name="gold" com="=" val="7"><Log name="seven"/></Param>)"));
    EXPECT_FALSE(Run(R"(<Param com="" val="1"><Log name="unnamed"/></Param>)"));
    EXPECT_EQ(log, Names({"set", "less", "seven"}));
}

TEST_F(ControlCommands, LoadEventRunsAnotherFileInPlace) {
    dir.Write("Event/Inner.xml", R"(<Event><Log name="inner"/></Event>)");
    // The inner file's events run at the LoadEvent's place, before the next sibling.
    EXPECT_TRUE(Run(R"(<Event><LoadEvent path="Event/Inner.xml"/><Log name="after"/></Event>)"));
    EXPECT_EQ(log, Names({"inner", "after"}));
    EXPECT_FALSE(Run(R"(<LoadEvent path="Event/Missing.xml"/>)"));
    EXPECT_FALSE(Run(R"(<LoadEvent/>)"));
}

TEST_F(ControlCommands, CommandRunsItsChildrenWhenTheStringSaysTrue) {
    const std::string script = R"(<Command com="window/nomsg"><Log name="free"/></Command>)";
    EXPECT_TRUE(Run(script));
    EXPECT_EQ(log, Names({"free"}));
    // The Wait leaves a waiting message window, so window/nomsg turns false; the Wait's own name
    // lands in log.
    Run(R"(<Wait name="msg"/>)");
    EXPECT_FALSE(Run(script));
    EXPECT_EQ(log, Names({"free", "msg"}));
    // An empty string and an unknown verb both report false, and the children do not run.
    EXPECT_FALSE(Run(R"(<Command com=""><Log name="x"/></Command>)"));
    EXPECT_FALSE(Run(R"(<Command com="nosuchverb/x"><Log name="x"/></Command>)"));
    EXPECT_EQ(log.size(), 2u);
}

class CallTransTest : public ControlCommands {
protected:
    CallTransTest() {
        std::filesystem::create_directories(dir / "Event");
        // Each CallTrans test needs the fixture stylesheet in the scratch Event folder.
        std::filesystem::copy_file(test::FixtureDir() / "event" / "Lines.xsl", dir / "Event/Lines.xsl");
    }
};

TEST_F(CallTransTest, AGeneratedListWaitsLikeAWrittenOne) {
    variables.Scripts().Apply("hero", "", "O'Brien\" or 1=1");
    variables.Scripts().Apply("n", "", "2");
    EXPECT_TRUE(Run(R"(<CallTrans path="Event/Lines.xsl" params="hero/n">
                         <Line text="one"/><Line text="two"/>
                       </CallTrans>)"));
    // The stylesheet's param names differ from the variables': they keep their defaults.
    EXPECT_EQ(log, Names({"one"}));
    // Each CloseWaiting lets the list go on past one waiting line. The lines after "two" come from
    // stylesheet parameters that kept their defaults.
    CloseWaiting();
    CloseWaiting();
    EXPECT_EQ(log, Names({"one", "two", "nobody", "1"}));
}

TEST_F(CallTransTest, VariablesArriveAsValues) {
    variables.Scripts().Apply("who", "", "O'Brien\" or 1=1");
    variables.Scripts().Apply("count", "", "2");
    // Empty tokens in params are skipped. The quoted text arrives unchanged as one value, not as
    // part of an expression.
    EXPECT_TRUE(Run(R"(<CallTrans path="Event/Lines.xsl" params="who//count/"/>)"));
    EXPECT_EQ(log, Names({"O'Brien\" or 1=1", "3"}));
}

TEST_F(CallTransTest, Failures) {
    dir.Write("Event/Broken.xsl",
              "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
              "<xsl:template match='/'><xsl:bogus/></xsl:template></xsl:stylesheet>");
    dir.Write("Event/NotXml.xsl", "<xsl:stylesheet");
    // A stylesheet that tries to write a file beside the game.
    dir.Write("Event/Writer.xsl",
              "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'"
              " xmlns:exsl='http://exslt.org/common' extension-element-prefixes='exsl'>"
              "<xsl:template match='/'><exsl:document href='written.xml'><Log name='w'/></exsl:document>"
              "<Log name='out'/></xsl:template></xsl:stylesheet>");
    EXPECT_FALSE(Run(R"(<CallTrans path="Event/Missing.xsl"/>)"));
    EXPECT_FALSE(Run(R"(<CallTrans/>)"));
    EXPECT_FALSE(Run(R"(<CallTrans path="Event/NotXml.xsl"/>)"));
    EXPECT_FALSE(Run(R"(<CallTrans path="Event/Broken.xsl"/>)"));
    // A failed load, a parse error, an unknown instruction and a file-writing extension each make
    // CallTrans false.
    EXPECT_FALSE(Run(R"(<CallTrans path="Event/Writer.xsl"/>)"));
    EXPECT_FALSE(std::filesystem::exists(dir / "written.xml"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Event/written.xml"));
    // No partial output runs: even the Writer's "out" Log is never logged.
    EXPECT_TRUE(log.empty());
}

} // namespace
} // namespace banneret
