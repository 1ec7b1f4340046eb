#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "data/ResourceCache.h"
#include "gfx/CharaCache.h"
#include "gfx/PolyModelCache.h"
#include "sound/BgmPlayer.h"

namespace banneret {
namespace {

using test::CommandFixture;
using Calls = std::vector<std::string>;
using GameCommandsTest = CommandFixture;

TEST_F(GameCommandsTest, ModeKeywordsAndTheCurrentMode) {
    struct Case {
        const char* element;
        bool result;
        int32_t mode;
    };
    const Case cases[] = {
        {R"(<Mode mode="world"/>)", true, 0},
        {R"(<Mode mode="world"/>)", false, 0}, // already
        {R"(<Mode mode="battle"/>)", true, 1},
        {R"(<Mode mode="event"/>)", true, 2},
        {R"(<Mode mode="none"/>)", true, -1},
        {R"(<Mode mode="none"/>)", false, -1},
        {R"(<Mode mode="World"/>)", false, -1}, // any other text is -1, which is current
        {R"(<Mode/>)", false, -1},
        {R"(<Mode mode="battle"/>)", true, 1},
        {R"(<Mode mode="map"/>)", true, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.element), c.result) << c.element;
        EXPECT_EQ(app.mode, c.mode) << c.element;
    }
    // Only real switches reach the application.
    EXPECT_EQ(app.calls,
              (Calls{"SetMode 0", "SetMode 1", "SetMode 2", "SetMode -1", "SetMode 1", "SetMode -1"}));
}

TEST_F(GameCommandsTest, ShopListsAreProcessedPieceByPiece) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Run(R"(<Shop items="1/2/0/x/3/999"/>)"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("999"), std::string::npos);
    EXPECT_EQ(shop.ForSale(), (std::vector<int32_t>{1, 2, 3}));
    // An empty piece empties the list; the numbers after it are appended.
    EXPECT_TRUE(Run(R"(<Shop items="5//6/10"/>)"));
    EXPECT_EQ(shop.ForSale(), (std::vector<int32_t>{6, 10}));

    const int32_t ann = pasons.IdOf("Ann"), bert = pasons.IdOf("Bert"), cara = pasons.IdOf("Cara");
    // Registered persons are offered for hire; other names join the fallback jobs. A missing list
    // changes nothing.
    EXPECT_TRUE(Run(R"(<Shop employ="Ann"/>)"));
    EXPECT_EQ(shop.ForSale(), (std::vector<int32_t>{6, 10}));
    EXPECT_EQ(shop.ForHire(), (std::set<int32_t>{ann}));
    EXPECT_EQ(shop.FallbackJobs(), "default");
    EXPECT_TRUE(Run(R"(<Shop employ="Knight/Bert"/>)"));
    EXPECT_EQ(shop.ForHire(), (std::set<int32_t>{ann, bert}));
    EXPECT_EQ(shop.FallbackJobs(), "default/Knight");
    EXPECT_TRUE(Run(R"(<Shop employ="/Bowman/Cara/Monk" items="/"/>)"));
    EXPECT_EQ(shop.ForHire(), (std::set<int32_t>{cara}));
    EXPECT_EQ(shop.FallbackJobs(), "Bowman/Monk");
    EXPECT_TRUE(shop.ForSale().empty());
    // A present but empty list is one empty piece: it empties.
    EXPECT_TRUE(Run(R"(<Shop items="4"/>)"));
    EXPECT_TRUE(Run(R"(<Shop employ=""/>)"));
    EXPECT_TRUE(shop.ForHire().empty());
    EXPECT_EQ(shop.ForSale(), (std::vector<int32_t>{4}));
    EXPECT_TRUE(Run(R"(<Shop items=""/>)"));
    EXPECT_TRUE(shop.ForSale().empty());
}

TEST_F(GameCommandsTest, UserDataChangesTheStoreInOrder) {
    Own("Cara", "Swordsman", 0);
    Own("Dan", "Monk");
    ASSERT_TRUE(vars.Scripts().Apply("bonus", "", "50"));
    ASSERT_TRUE(vars.Scripts().Apply("gift", "", "11"));
    vars.Roster().SetItemCount(1, 99);
    const uint32_t changes = vars.ChangeCount();

    testing::internal::CaptureStderr();
    EXPECT_TRUE(Run(R"(<UserData money="100" monlev="3" stage="two">
        <Member pason="Ann" job="Swordsman" lev="2" inpaty="1"/>
        <Member pason="Bert" job="Bowman"/>
        <Member pason="Nobody" job="Swordsman" inpaty="1"/>
        <Member pason="Ann" job="Bowman"/>
        <Member unview="Cara"/>
        <Member review="Cara"/>
        <Member unview="Dan"/>
        <Get money="=bonus" item="1"/>
        <Get item="=gift"/>
        <Get money="" item=""/>
      </UserData>)"));
    testing::internal::GetCapturedStderr(); // the unregistered person is reported

    EXPECT_EQ(vars.Roster().Money(), 150);
    Pason p;
    ASSERT_TRUE(vars.Roster().Person("Ann", p));
    EXPECT_EQ(p.level, 2);
    EXPECT_EQ(p.JobName(), "Swordsman"); // the second Ann found her owned
    EXPECT_EQ(vars.Roster().PartyOf("Ann"), 0);
    ASSERT_TRUE(vars.Roster().Person("Bert", p));
    EXPECT_EQ(vars.Roster().PartyOf("Bert"), -1);
    EXPECT_EQ(vars.Roster().Stock().IndexOf("Bert"), -1);
    EXPECT_FALSE(vars.Roster().Person("Nobody", p));
    // Hidden and brought back in document order: Cara is owned again, in no party; Dan stays hidden.
    ASSERT_TRUE(vars.Roster().Person("Cara", p));
    EXPECT_EQ(vars.Roster().PartyOf("Cara"), -1);
    EXPECT_FALSE(vars.Roster().Person("Dan", p));
    ASSERT_EQ(vars.Roster().HiddenMembers().size(), 1u);
    EXPECT_EQ(vars.Roster().HiddenMembers().begin()->second.Name(), "Dan");
    // Items come one at a time and a full stack stays at 99.
    EXPECT_EQ(vars.Roster().ItemCount(1), 99);
    EXPECT_EQ(vars.Roster().ItemCount(11), 1);
    EXPECT_EQ(vars.MonsterLevel(), 3);
    EXPECT_EQ(vars.Stage(), "two");
    EXPECT_GT(vars.ChangeCount(), changes);

    // Nothing given: still one change counted; a monster level of 0 and an empty stage are kept.
    const uint32_t before = vars.ChangeCount();
    EXPECT_TRUE(Run(R"(<UserData monlev="0" stage=""/>)"));
    EXPECT_GT(vars.ChangeCount(), before);
    EXPECT_EQ(vars.MonsterLevel(), 3);
    EXPECT_EQ(vars.Stage(), "two");
}

TEST_F(GameCommandsTest, CacheDoesNothingWithNoCache) {
    XmlDocumentCache documents{LoadXmlDocument};
    CharaCache charas;
    PolyModelCache models;
    context.documents = &documents;
    context.charas = &charas;
    context.models = &models;
    events->SetContext(context);
    app.noCache = true;
    EXPECT_FALSE(
        Run(R"(<Cache tex="Hero" texpath="Tex/a.png" poly="tree" xml="Data/Job.xml" clear="all"/>)"));
    EXPECT_TRUE(app.calls.empty());
    EXPECT_FALSE(documents.WorkerStarted());
    EXPECT_FALSE(charas.WorkerStarted());
    EXPECT_FALSE(models.WorkerStarted());

    app.noCache = false;
    EXPECT_TRUE(Run(
        R"(<Cache tex="Hero" texpath="Tex/a.png" poly="tree" bgm="town" wave="click" xml="Data/Job.xml" clear="all"/>)"));
    EXPECT_EQ(app.calls, (Calls{"PreloadTexture Tex/a.png", "ClearCache all"}));
    // The document, the character set and the model are queued on their loader threads.
    EXPECT_TRUE(documents.WorkerStarted());
    EXPECT_TRUE(charas.WorkerStarted());
    EXPECT_TRUE(models.WorkerStarted());
    EXPECT_TRUE(Run(R"(<Cache/>)"));
    EXPECT_EQ(app.calls.size(), 2u);
}

TEST_F(GameCommandsTest, ZoomInAnimatesTheCamera) {
    // Zoom 2 is a zoom factor of 1/2; the pitch goes from 30 to 60 degrees; both over 500 ms.
    EXPECT_TRUE(Run(R"(<ZoomIn zoom="2" angle="60"/>)"));
    EXPECT_FLOAT_EQ(graphics.Zoom(), 1.0f);
    graphics.Update(250);
    EXPECT_FLOAT_EQ(graphics.Zoom(), 0.75f);
    EXPECT_FLOAT_EQ(graphics.Angle(), 45.0f);
    graphics.Update(500);
    EXPECT_FLOAT_EQ(graphics.Zoom(), 0.5f);
    EXPECT_FLOAT_EQ(graphics.Angle(), 60.0f);

    // A position moves the target over the life; zoom and angle stay where they are.
    EXPECT_TRUE(Run(R"(<ZoomIn pos="100/50" life="100"/>)"));
    EXPECT_EQ(graphics.Target(), glm::vec3(0, 0, 0));
    graphics.Update(600);
    EXPECT_EQ(graphics.Target(), glm::vec3(100, 50, 0));
    EXPECT_FLOAT_EQ(graphics.Zoom(), 0.5f);

    // A life of 0 is the default 500 ms.
    EXPECT_TRUE(Run(R"(<ZoomIn zoom="1" life="0"/>)"));
    graphics.Update(850);
    EXPECT_FLOAT_EQ(graphics.Zoom(), 0.75f);
}

TEST_F(GameCommandsTest, ZoomInFollowsANamedUnitAndAPointEndsTheFollowing) {
    EXPECT_TRUE(Run(R"(<ZoomIn name="Ann" id="3"/>)"));
    EXPECT_TRUE(Run(R"(<ZoomIn id="4"/>)"));
    EXPECT_TRUE(Run(R"(<ZoomIn pos="10/10"/>)"));
    EXPECT_TRUE(Run(R"(<ZoomIn zoom="2"/>)")); // a zoom alone leaves the camera's target as it is
    EXPECT_EQ(app.calls, (Calls{"FollowSpeaker Ann 3", "FollowSpeaker  4 id", "StopFollowing"}));
}

TEST_F(GameCommandsTest, SoundRebasesTheClockAfterTheMusic) {
    BgmPlayer music;
    context.music = &music;
    events->SetContext(context);
    ticks += 300;
    EXPECT_TRUE(Run(R"(<Sound bgm="nosuch"/>)"));
    ticks += 20;
    clock.Advance();
    EXPECT_EQ(clock.Now(), 20.0);
    EXPECT_TRUE(Run(R"(<Sound/>)"));
    EXPECT_FALSE(Run(R"(<Sound wave="click"/>)")); // no sound effects here
}

TEST_F(GameCommandsTest, MsgAsksForTheSpeaker) {
    EXPECT_FALSE(Run(R"(<Msg name="Ann" id="3"/>)")); // no text and no choice: no window
    EXPECT_FALSE(Run(R"(<Msg name="Bert"/>)"));
    EXPECT_EQ(app.calls, (Calls{"FindSpeaker Ann 3 id", "FindSpeaker Bert 0"}));
    EXPECT_EQ(windows.WindowCount(), 0);
}

TEST_F(GameCommandsTest, WindowBringsAnOpenWindowForwardOrBuildsOne) {
    auto menu = OpenWindow("Menu");
    auto other = OpenWindow("Other");
    ASSERT_EQ(windows.Windows().front().Get(), other.Get());
    EXPECT_TRUE(Run(R"(<Window name="Menu"/>)"));
    EXPECT_EQ(windows.Windows().front().Get(), menu.Get());
    EXPECT_EQ(windows.WindowCount(), 2);

    EXPECT_TRUE(Run(R"(<Window name="Fresh" x="10" y="10" w="200" h="100">
        <Plane name="Go" x="8" y="8" w="60" h="20" com="ex/dance"/>
      </Window>)"));
    EXPECT_EQ(windows.WindowCount(), 3);
    EXPECT_NE(windows.FindWindow("Fresh"), nullptr);

    // Unnamed elements: each opens a window of its own.
    for (int32_t count : {4, 5}) {
        EXPECT_TRUE(Run(R"(<Window x="0" y="0" w="100" h="40"/>)"));
        EXPECT_EQ(windows.WindowCount(), count);
    }
}

TEST_F(GameCommandsTest, CommandsWhoseSubsystemIsMissingReportFalse) {
    EventManager bare;
    const char* elements[] = {
        R"(<UserData money="5"/>)", R"(<Mode mode="world"/>)",  R"(<Shop items="1"/>)",
        R"(<Sound bgm="town"/>)",   R"(<Cache clear="all"/>)",  R"(<ZoomIn zoom="2"/>)",
        R"(<Msg name="Ann"/>)",     R"(<Window name="Menu"/>)",
    };
    for (const char* xml : elements) {
        XmlNode root;
        ASSERT_EQ(root.LoadText(xml), S_OK);
        EXPECT_FALSE(bare.ExecuteElement(root)) << xml;
    }
}

} // namespace
} // namespace banneret
