#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "TestPaths.h"
#include "core/Paths.h"
#include "data/XmlNode.h"
#include "event/CommandString.h"
#include "game/GameValue.h"
#include "ui/TradeWindow.h"

namespace banneret {
namespace {

using test::CommandFixture;
using Tokens = std::vector<std::string>;

TEST(CommandStringSplit, KeepsEmptyTokensAndGivesNoneForAnEmptyText) {
    const std::pair<const char*, Tokens> cases[] = {
        {"", {}},        {"window", {"window"}}, {"a//b/", {"a", "", "b", ""}},
        {"/", {"", ""}}, {"=x/y", {"=x", "y"}},
    };
    for (const auto& [text, tokens] : cases)
        EXPECT_EQ(SplitCommandString(text), tokens) << text;
}

using CommandStringTest = CommandFixture;

TEST_F(CommandStringTest, ReferencesAreReplacedBeforeDispatch) {
    ASSERT_TRUE(vars.Scripts().Apply("verb", "", "ex"));
    EXPECT_TRUE(Command("=verb/dance")); // the verb itself comes from a variable: "ex" with any sub-verb

    // "param" stores a value that a later command string reads through "=".
    EXPECT_TRUE(Command("param/rnd/colour/0xFF102030"));
    EXPECT_EQ(vars.Scripts().GetValue("colour"), GameValue::Text("0xFF102030"));
    // The device here has no context: it keeps the colour and answers E_PENDING, which the command
    // reports.
    EXPECT_FALSE(Command("ex/backcolor/=colour"));
    EXPECT_EQ(graphics.ClearColour(), 0xFF102030u);

    // A number in a variable reads as its text; a text holding "/" stays one token.
    ASSERT_TRUE(vars.Scripts().Apply("id", "", "3"));
    EXPECT_TRUE(Command("param/itemname/name/=id"));
    EXPECT_EQ(vars.Scripts().GetValue("name"), GameValue::Text("Great Sword"));
    ASSERT_TRUE(vars.Scripts().Apply("path", "", "a/b"));
    EXPECT_TRUE(Command("param/rnd/copy/=path"));
    EXPECT_EQ(vars.Scripts().GetValue("copy"), GameValue::Text("a/b"));

    // "=" alone stays as it is; an unknown name reads as the empty text.
    EXPECT_TRUE(Command("param/rnd/copy/="));
    EXPECT_EQ(vars.Scripts().GetValue("copy"), GameValue::Text("="));
    EXPECT_FALSE(Command("data/member/=nobody")); // the empty name
    EXPECT_FALSE(Command("ex/backcolor/=nobody"));
    EXPECT_EQ(graphics.ClearColour(), 0u);
}

TEST_F(CommandStringTest, UnknownVerbsAndSubVerbsAreFalseExceptUnderEx) {
    const std::pair<const char*, bool> cases[] = {
        {"", false},
        {"nosuch/x", false},
        {"Window/nomsg", false}, // verbs are case-sensitive
        {"window/bogus", false},
        {"data/bogus", false},
        {"param/bogus/v", false},
        {"tutorial/Nosuch", false}, // no open window of that type
        // Verbs and sub-verbs of subsystems that are not built yet.
        {"world/stop", false},
        {"battle/blackout", false},
        {"landedit/edit", false},
        // No definition, no article, no field window, no news list file.
        {"window/show/News/first", false},
        {"window/new/Status", false},
        {"window/filter/a/b", false},
        {"ex/newscheck/a/b", false},
        // No "Load" window definition: no save slot to find a file in.
        {"ex/loadcheck", false},
        // "ex" reports true for anything it does not know.
        {"ex", true},
        {"ex/dance/1/2", true},
    };
    for (const auto& [text, result] : cases)
        EXPECT_EQ(Command(text), result) << text;
    EXPECT_TRUE(app.calls.empty());
    EXPECT_TRUE(vars.Scripts().Variables().empty());
}

TEST_F(CommandStringTest, ExVerbs) {
    EXPECT_TRUE(Command("ex/gameover"));
    EXPECT_EQ(app.calls, Tokens{"ResetToTitle"});

    EXPECT_TRUE(Command("ex/shake/5.5/300ms"));
    EXPECT_FLOAT_EQ(graphics.ShakeAmplitude(), 5.5f);

    // The time before "systemwait" is not game time.
    ticks += 500;
    EXPECT_TRUE(Command("ex/systemwait"));
    ticks += 20;
    clock.Advance();
    EXPECT_EQ(clock.Now(), 20.0);

    const std::pair<const char*, uint32_t> colours[] = {
        {"0xFF00FF00", 0xFF00FF00u}, {"0X1g", 1u},        {"0x", 0u}, {"255", 255u}, {"12abc", 12u},
        {"4294967295", ~0u},         {"-1", 0xFFFFFFFFu}, {"", 0u},   {"abc", 0u},
    };
    for (const auto& [text, colour] : colours) {
        graphics.SetClearColour(0x12345678);
        EXPECT_FALSE(Command(std::string("ex/backcolor/") + text)) << text; // no context: E_PENDING
        EXPECT_EQ(graphics.ClearColour(), colour) << text;
    }
}

// "loadcheck" looks for the file of any slot of the "Load" definition below the game folder.
TEST_F(CommandStringTest, LoadCheckFindsAnySlotFile) {
    test::ScratchDir dir;
    test::ScopedGameRoot scopedRoot(dir.Path().string());
    XmlNode defs;
    ASSERT_EQ(S_OK,
              defs.LoadText("<WindowDefine><Window name='Load' w='100' h='100' count='3'/></WindowDefine>"));
    WindowDef::ReadAll(defs, windows.Definitions());
    EXPECT_FALSE(Command("ex/loadcheck"));
    dir.Write("Save/File03.Dat", "x"); // beyond the three slots
    EXPECT_FALSE(Command("ex/loadcheck"));
    dir.Write("Save/file02.dat", "x"); // the resolver matches names case-insensitively
    EXPECT_TRUE(Command("ex/loadcheck"));
}

// "filter" hands the rest of the command, joined again, to the field window ("none").
class FilterWindow final : public BaseWindow {
public:
    std::string TypeName() const override { return "none"; }
    bool Command(const WindowArgument& argument) override {
        received.push_back(argument.Text() ? *argument.Text() : std::string("?"));
        return answer;
    }
    std::vector<std::string> received;
    bool answer = true;
};

TEST_F(CommandStringTest, WindowFilterGoesToTheFieldWindow) {
    Ref<FilterWindow> field = MakeRef<FilterWindow>();
    windows.AddWindow(field.Get());
    EXPECT_TRUE(Command("window/filter/a/b/c"));
    field->answer = false;
    EXPECT_FALSE(Command("window/filter"));
    EXPECT_EQ(field->received, (std::vector<std::string>{"a/b/c", ""}));
}

// "newscheck" is true at the first named list with an unread article (the item fixture's board:
// every article but "second" is unread until its "n_" flag is set).
TEST_F(CommandStringTest, NewsCheckLooksForAnUnreadArticle) {
    EXPECT_FALSE(Command("ex/newscheck/nosuch.xml"));
    EXPECT_TRUE(Command("ex/newscheck/nosuch.xml/NewsBoard.xml"));
    for (const char* flag : {"n_first", "n_third", "n_gone"})
        vars.Flags().SetFlag(flag, true);
    EXPECT_TRUE(Command("ex/newscheck/NewsBoard.xml")); // "second" names its own flag
    vars.Flags().SetFlag("seen_second", true);
    EXPECT_FALSE(Command("ex/newscheck/NewsBoard.xml"));
}

TEST_F(CommandStringTest, WindowNoMsgAndNextMsg) {
    EXPECT_TRUE(Command("window/nomsg"));
    windows.AddWaitingWindow(MakeRef<test::NamedWindow>("Msg").Get());
    EXPECT_FALSE(Command("window/nomsg"));

    EXPECT_FALSE(Command("window/nextmsg"));
    app.messageWaits = true;
    EXPECT_TRUE(Command("window/nextmsg"));
    EXPECT_EQ(app.calls, (Tokens{"PostNextMessage", "PostNextMessage"}));
}

// "show" and "new" open the game windows of the type registry; an open one only comes to the front.
TEST_F(CommandStringTest, WindowShowOpensGameWindowsByType) {
    // Without their definitions the shop windows cannot be set up.
    EXPECT_FALSE(Command("window/shopitem"));
    EXPECT_EQ(windows.WindowCount(), 0);

    XmlNode defs;
    ASSERT_EQ(S_OK, defs.LoadText(R"(<WindowDefine><Window name="Money" w="150" h="48"/>
        <Window name="ItemList" w="300" h="200"/><Window name="ShopList" w="300" h="200"/>
        <Window name="Buy" w="200" h="120"/><Window name="Sell" w="200" h="120"/></WindowDefine>)"));
    WindowDef::ReadAll(defs, windows.Definitions());
    WindowHost host;
    host.variables = &vars;
    host.items = &items;
    host.shop = &shop;
    windows.SetHost(host);

    const std::pair<const char*, bool> cases[] = {
        {"window/show/Money", true},   {"window/new/Money", true}, {"window/show/money", false},
        {"window/show/Nosuch", false}, {"window/shopitem", true},
    };
    for (const auto& [text, result] : cases)
        EXPECT_EQ(Command(text), result) << text;
    EXPECT_EQ(windows.WindowCount(), 3); // Money, ShopList, ItemList: each once

    // The argument reaches the window: "Buy" shows the item of that id.
    EXPECT_TRUE(Command("window/show/Buy/3"));
    auto* buy = dynamic_cast<TradeWindow*>(windows.FindOpenWindow("Buy"));
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(buy->ItemId(), 3);
    EXPECT_EQ(buy->ItemName(), "Great Sword");
    EXPECT_TRUE(Command("window/show/Buy/3")); // the same item again: one more piece
    EXPECT_EQ(buy->Count(), 2);
}

TEST_F(CommandStringTest, WindowCloseWithAndWithoutName) {
    auto a = OpenWindow("A");
    auto b = OpenWindow("B");
    EXPECT_TRUE(Command("window/close/A"));
    EXPECT_FALSE(windows.IsOpen(a.Get()));
    EXPECT_TRUE(windows.IsOpen(b.Get()));
    EXPECT_FALSE(Command("window/close/A")); // already closing: not found again
    EXPECT_FALSE(Command("window/close/Nope"));

    // A tuckable window is found and tucks aside instead of closing.
    auto bar = OpenWindow("Bar");
    bar->closeNow = false;
    bar->tuckable = true;
    EXPECT_TRUE(Command("window/close/Bar"));
    EXPECT_TRUE(windows.IsOpen(bar.Get()));
    EXPECT_NE(bar->offsetX, 0.0f);

    // Without a name (missing or empty) every window is asked to close.
    bar->closeNow = true;
    EXPECT_TRUE(Command("window/close/"));
    EXPECT_EQ(windows.WindowCount(), 0);
    OpenWindow("C");
    EXPECT_TRUE(Command("window/close"));
    EXPECT_EQ(windows.WindowCount(), 0);
}

TEST_F(CommandStringTest, WindowPlacementInputAndRestore) {
    auto a = OpenWindow("A"); // 100 x 50 on 800 x 600
    EXPECT_TRUE(Command("window/pos/A/50/100"));
    EXPECT_EQ(a->x, 350);
    EXPECT_EQ(a->y, 550);
    EXPECT_FALSE(Command("window/pos/Nope/50/50"));

    EXPECT_TRUE(Command("window/inmsg/A"));
    ASSERT_EQ(windows.InputWindows().size(), 1u);
    EXPECT_EQ(windows.InputWindows()[0].Get(), a.Get());
    EXPECT_FALSE(Command("window/inmsg/Nope"));

    EXPECT_TRUE(Command("window/restore/A"));
    EXPECT_EQ(a->notices, (std::vector<int32_t>{3, 2}));
    EXPECT_FALSE(Command("window/restore/Nope"));

    EXPECT_FALSE(Command("window/comwnd/NoSuchMenu")); // no such definition
    EXPECT_FALSE(Command("window/frame/1"));           // the skin has no images here
}

TEST_F(CommandStringTest, DataVerbs) {
    Own("Ann", "Swordsman", 0, 3);
    Own("Bert", "Bowman", 0, 5);
    Own("Cara", "Swordsman");
    vars.Roster().SetItemCount(1, 2);
    vars.Roster().SetItemCount(10, 1);
    vars.Roster().SetItemCount(11, 1);
    vars.Roster().SetItemCount(12, 3);
    auto owned = [this](const char* name) {
        Pason p;
        return vars.Roster().Person(name, p);
    };
    auto person = [this](const char* name) {
        Pason p = EmptyPason();
        vars.Roster().Person(name, p);
        return p;
    };

    struct Case {
        const char* command;
        bool result;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"data/member/Ann", true, nullptr},
        {"data/member/Zed", false, nullptr},
        {"data/member", false, nullptr},
        {"data/have/1/2", true, nullptr},
        {"data/have/1/3", false, nullptr},
        {"data/have/5/1", false, nullptr},
        // Hidden persons leave the parties and come back in none.
        {"data/unview/Ann", true,
         [&] {
             EXPECT_FALSE(owned("Ann"));
             EXPECT_EQ(vars.Roster().HiddenMembers().size(), 1u);
             EXPECT_EQ(vars.Roster().PartyOf("Ann"), -1);
             EXPECT_EQ(vars.Roster().PartyOf("Bert"), 0);
         }},
        {"data/unview/Ann", false, nullptr},
        {"data/member/Ann", false, nullptr},
        {"data/review/Ann", true,
         [&] {
             EXPECT_TRUE(owned("Ann"));
             EXPECT_TRUE(vars.Roster().HiddenMembers().empty());
             EXPECT_EQ(vars.Roster().PartyOf("Ann"), -1);
         }},
        {"data/review/Ann", false, nullptr},
        {"data/changepaty/Ann/1", true, [&] { EXPECT_EQ(vars.Roster().PartyOf("Ann"), 1); }},
        {"data/changepaty/Cara/ex", true, [&] { EXPECT_EQ(vars.Roster().Stock().IndexOf("Cara"), 0); }},
        {"data/changepaty/Zed/0", false, nullptr},
        {"data/class/Bert/Swordsman", true, [&] { EXPECT_EQ(person("Bert").JobName(), "Swordsman"); }},
        {"data/class/Bert/Swordsman", false, nullptr}, // already that job
        {"data/class/Zed/Swordsman", false, nullptr},
        {"data/skill/Bert/Tough/2", true, [&] { EXPECT_EQ(person("Bert").skills[0].level, 2); }},
        {"data/skill/Bert/Tough/-5", true, [&] { EXPECT_EQ(person("Bert").SkillCount(), 0); }},
        {"data/skill/Zed/Tough/1", false, nullptr},
        {"data/maxmember/0", false, [&] { EXPECT_EQ(vars.Roster().MaxMember(), 8); }},
        {"data/maxmember/3", true, [&] { EXPECT_EQ(vars.Roster().MaxMember(), 3); }},
        {"data/maxpaty/2x", true, [&] { EXPECT_EQ(vars.Roster().MaxPaty(), 2); }},
        {"data/deleteitem", false, nullptr},
        {"data/deleteitem//", false, nullptr},
        {"data/deleteitem/1/999", true, [&] { EXPECT_EQ(vars.Roster().ItemCount(1), 0); }},
        {"data/deleteitemtype/ghost", false, nullptr}, // not a registered type
        {"data/deleteitemtype/bow", false, nullptr},   // nothing of that type held
        {"data/deleteitemtype/cloth", true,
         [&] {
             EXPECT_EQ(vars.Roster().ItemCount(10), 0);
             EXPECT_EQ(vars.Roster().ItemCount(12), 0);
             EXPECT_EQ(vars.Roster().ItemCount(11), 1);
         }},
        {"data/delete/Bert", true,
         [&] {
             EXPECT_FALSE(owned("Bert"));
             EXPECT_EQ(vars.Roster().PartyOf("Bert"), -1);
             EXPECT_EQ(vars.Roster().ItemCount(5), 0); // the worn bow is not refunded, unlike a discharge
         }},
        {"data/delete/Bert", false, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Command(c.command), c.result) << c.command;
        if (c.check) {
            SCOPED_TRACE(c.command);
            c.check();
        }
    }
}

TEST_F(CommandStringTest, LockedPersonsAreHiddenAndDeletedByScripts) {
    XmlNode settings;
    ASSERT_EQ(settings.LoadText(R"(<GameData lock="Ann"/>)"), S_OK);
    vars.Roster().ReadSettings(settings);
    Own("Ann", "Swordsman", 0);
    EXPECT_TRUE(Command("data/unview/Ann"));
    EXPECT_EQ(vars.Roster().PartyOf("Ann"), -1);
    EXPECT_TRUE(Command("data/review/Ann"));
    EXPECT_TRUE(Command("data/delete/Ann"));
    EXPECT_TRUE(vars.Roster().Members().empty());
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(CommandStringTest, ClearDataKeepsTheInventoryWithTheRefundsAndAllDeleteDoesNot) {
    shop.SetRefundItems({30});
    Own("Ann", "Swordsman", 0, 3);
    Pason ann;
    ASSERT_TRUE(vars.Roster().Person("Ann", ann));
    ann.power.atc = 7;
    vars.Roster().UpdatePerson(ann);
    vars.Roster().SetItemCount(1, 2);
    vars.Roster().AddMoney(500);
    ASSERT_TRUE(vars.Scripts().Apply("v", "", "1"));

    EXPECT_TRUE(Command("data/cleardata"));
    EXPECT_TRUE(vars.Roster().Members().empty());
    EXPECT_TRUE(vars.Roster().Parties().empty());
    EXPECT_TRUE(vars.Scripts().Variables().empty());
    EXPECT_EQ(vars.Roster().Money(), 0);
    EXPECT_EQ(vars.Roster().ItemCount(1), 2);
    EXPECT_EQ(vars.Roster().ItemCount(3), 1);  // the worn sword
    EXPECT_EQ(vars.Roster().ItemCount(30), 2); // atc 7 at 3 a tonic

    EXPECT_TRUE(Command("data/alldelete"));
    EXPECT_TRUE(vars.Roster().Inventory().empty());
}

TEST_F(CommandStringTest, ParamValues) {
    Own("Ann", "Swordsman", 0, 3);
    ASSERT_TRUE(Command("data/skill/Ann/Tough/2"));
    ticks += 40;
    clock.Advance();

    const std::pair<const char*, GameValue> values[] = {
        {"param/itemname/v/3", GameValue::Text("Great Sword")},
        {"param/itemtype/v/11", GameValue::Text("Mail")},
        {"param/itemname/v/999", GameValue::Text("Nothing")}, // the default item
        {"param/member/v/Ann/job", GameValue::Text("Swordsman")},
        {"param/member/v/Ann/wep", GameValue::Number(3)},
        {"param/skilllev/v/Ann/Tough", GameValue::Number(2)},
        {"param/skilllev/v/Ann/Quick", GameValue::Number(0)},
        {"param/nowtime/v", GameValue::Number(40)},
        {"param/patycount/v", GameValue::Number(1)},
        {"param/leader/v/0", GameValue::Text("Ann")},
    };
    for (const auto& [command, value] : values) {
        EXPECT_TRUE(Command(command)) << command;
        EXPECT_EQ(vars.Scripts().GetValue("v"), value) << command;
    }

    ASSERT_TRUE(vars.Scripts().Apply("v", "", "kept"));
    const char* failing[] = {
        "param/patycount",        // no variable
        "param/patycount/",       // the empty variable name
        "param/member/v/Zed/job", // not owned
        "param/skilllev/v/Zed/Tough",
        "param/rnd/v",      // no choice
        "param/leader/v/4", // no such party
        "param/selchar/v",  // the battle values need a battle
        "param/batpos/v/Ann",
        "param/batresult/v/combo",
        "param/batcount/v/0/live",
    };
    for (const char* command : failing) {
        EXPECT_FALSE(Command(command)) << command;
        EXPECT_EQ(vars.Scripts().GetValue("v"), GameValue::Text("kept")) << command;
    }
}

TEST_F(CommandStringTest, VerbsWhoseSubsystemIsMissingReportFalse) {
    Own("Ann", "Swordsman", 0);
    EventContext bare;
    bare.variables = &vars;
    bare.events = events.get();
    const char* failing[] = {
        "window/nomsg",           "window/close",
        "window/nextmsg",         "ex/gameover",
        "ex/shake/1/100",         "ex/systemwait",
        "ex/backcolor/1",         "data/class/Ann/Bowman",
        "data/cleardata",         "data/deleteitemtype/cloth",
        "param/nowtime/v",        "param/itemname/v/1",
        "param/member/v/Ann/job",
    };
    for (const char* command : failing)
        EXPECT_FALSE(RunCommandString(command, bare)) << command;
    EXPECT_TRUE(RunCommandString("data/member/Ann", bare));
    EventContext empty;
    EXPECT_FALSE(RunCommandString("data/member/Ann", empty));
    EXPECT_TRUE(vars.Scripts().Variables().empty());
}

} // namespace
} // namespace banneret
