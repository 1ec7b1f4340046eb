#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "app/GameApp.h"
#include "core/Paths.h"
#include "world/WorldView.h"

namespace banneret {
namespace {

// A started game (hidden offscreen window, GL device) on a scratch folder, with a clock the test drives.
class StartedGame : public ::testing::Test {
protected:
    void SetUp() override {
        // The shipped game, with its window locked.
        std::filesystem::copy(test::SourceDir() / "game", dir.Path(),
                              std::filesystem::copy_options::recursive);
        std::ifstream in(dir / "System/System.xml");
        std::string system((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::string unlocked = "windowlock=\"0\"";
        ASSERT_NE(system.find(unlocked), std::string::npos);
        system.replace(system.find(unlocked), unlocked.size(), "windowlock=\"1\"");
        dir.Write("System/System.xml", system);
        gameRoot.Set(dir.Path().string());
        options.instanceDir = (dir / "instance").string();
        app = std::make_unique<GameApp>(nullptr, options);
        ASSERT_TRUE(app->CheckFirstInstance());
        ASSERT_TRUE(app->LoadSystemFile("System/System.xml"));
        ASSERT_TRUE(Succeeded(app->CreateMainWindow()));
        ASSERT_TRUE(Succeeded(app->Initialise()));
        app->Clock().SetTickSource([this] { return ticks; });
    }
    void TearDown() override { app.reset(); }

    PlatformMessage Message(MessageType type, int32_t key = 0) {
        PlatformMessage m;
        m.type = type;
        m.key = key;
        return m;
    }

    test::ScratchDir dir;
    AppOptions options;
    std::unique_ptr<GameApp> app;
    uint32_t ticks = 5000;
    test::ScopedGameRoot gameRoot;
};

TEST_F(StartedGame, FramesArePacedAndTheClockStopsWhileInactive) {
    ASSERT_TRUE(app->Initialised());
    app->Frame(); // the first frame runs at once
    EXPECT_EQ(app->FramesRun(), 1);
    ticks += 10;
    app->Frame(); // 10 ms later: too early
    EXPECT_EQ(app->FramesRun(), 1);
    ticks += 10;
    app->Frame();
    EXPECT_EQ(app->FramesRun(), 2);
    const double before = app->Clock().Now();

    app->HandleMessage(Message(MessageType::Deactivate));
    EXPECT_FALSE(app->Active());
    ticks += 5000;
    app->Frame();
    EXPECT_EQ(app->FramesRun(), 2);
    EXPECT_DOUBLE_EQ(app->Clock().Now(), before);
    // A window resized or restored in the background stays paused: only an activation resumes it.
    app->HandleMessage(Message(MessageType::Restored));
    EXPECT_FALSE(app->Active());
    ticks += 100;
    app->Frame();
    EXPECT_EQ(app->FramesRun(), 2);

    app->HandleMessage(Message(MessageType::Activate));
    ticks += 20;
    app->Frame();
    EXPECT_EQ(app->FramesRun(), 3);
    EXPECT_DOUBLE_EQ(app->Clock().Now(), before + 20.0); // the inactive time never counted
}

TEST_F(StartedGame, KeysOfTheApplication) {
    // The game locks its window: F2 does not switch to full screen.
    EXPECT_TRUE(app->HandleMessage(Message(MessageType::KeyDown, 113)));
    EXPECT_FALSE(app->IsFullScreen());
    // A repeated Escape is not handled. On the title nothing can be closed: a fresh one asks before
    // the game ends; Escape again closes the question, and its first answer ends the game.
    PlatformMessage repeat = Message(MessageType::KeyDown, 27);
    repeat.repeat = true;
    EXPECT_FALSE(app->HandleMessage(repeat));
    EXPECT_FALSE(app->QuitRequested());
    EXPECT_TRUE(app->HandleMessage(Message(MessageType::KeyDown, 27)));
    EXPECT_FALSE(app->QuitRequested());
    EXPECT_NE(app->Windows().FindOpenWindow("quit"), nullptr);
    EXPECT_TRUE(app->HandleMessage(Message(MessageType::KeyDown, 27)));
    EXPECT_EQ(app->Windows().FindOpenWindow("quit"), nullptr);
    EXPECT_FALSE(app->QuitRequested());
    EXPECT_TRUE(app->HandleMessage(Message(MessageType::KeyDown, 27)));
    EXPECT_TRUE(app->HandleMessage(Message(MessageType::KeyDown, 40))); // Down: "Leave the game"
    EXPECT_TRUE(app->HandleMessage(Message(MessageType::KeyDown, 13))); // Return
    EXPECT_TRUE(app->QuitRequested());
}

TEST_F(StartedGame, NextMessageWaitsUntilTheFileThatAskedHasFinished) {
    // The list waits on its message; "nextmsg" asks for the message to be clicked away. The rest of
    // the file runs first: the list goes on only when the posted click is handled.
    dir.Write("Event/Talk.xml", R"(<Event>
        <List><Msg msg="Hello."/><Param name="after" com="" val="1"/></List>
        <Command com="window/nextmsg"><Param name="asked" com="" val="1"/></Command>
        <Param name="seen" com="" val="=after"/>
      </Event>)");
    auto number = [this](const char* name) {
        return static_cast<int32_t>(app->Variables().Scripts().GetValue(name).AsNumber());
    };
    ASSERT_EQ(app->Events().RunFile("Event/Talk.xml"), S_OK);
    EXPECT_EQ(number("asked"), 1);
    EXPECT_EQ(number("seen"), 0); // the list had not gone on inside the file
    EXPECT_EQ(number("after"), 0);
    EXPECT_TRUE(app->Windows().HasMessageWindow());

    EXPECT_EQ(app->HandlePostedMessages(), 1);
    for (int i = 0; i < 10 && number("after") == 0; ++i) {
        ticks += 20;
        app->Frame();
    }
    EXPECT_EQ(number("after"), 1);
    EXPECT_FALSE(app->Windows().HasMessageWindow());
    EXPECT_EQ(app->HandlePostedMessages(), 0); // handled once
    EXPECT_FALSE(app->PostNextMessage());      // nothing waits: nothing is posted
}

// Play time: none on the title, and once the company exists, every frame counts, in a town's menu
// (the menu mode) as on the map.
TEST_F(StartedGame, PlayTimeCountsInTheTownsButNotOnTheTitle) {
    auto run = [this](int frames) {
        for (int i = 0; i < frames; ++i) {
            ticks += 20;
            app->Frame();
        }
    };
    run(50);
    EXPECT_EQ(app->Variables().PlayTime(), 0.0);
    dir.Write("Event/Start.xml", R"(<Event><Mode mode="none"/>
        <UserData money="10"><Member pason="Aldric" job="Squire" lev="1" inpaty="1"/></UserData></Event>)");
    ASSERT_EQ(app->Events().RunFile("Event/Start.xml"), S_OK);
    ASSERT_EQ(app->Variables().Roster().Members().size(), 1u);
    run(100);
    EXPECT_NEAR(app->Variables().PlayTime(), 2.0, 0.1);
}

// A saved game opens where it was saved: the place's menu, whichever town it is, over the world map
// the save describes.
TEST_F(StartedGame, AContinuedGameOpensThePlaceItWasSavedAt) {
    struct Case {
        const char* place;
        std::vector<const char*> flags;
        const char* menu;
    };
    const Case cases[] = {
        {"Millbrook", {"prologue_done"}, "Millbrook"},
        {"Marchwood", {"prologue_done", "ch1_done", "ch2_done"}, "Marchwood"},
        {"Stonebridge",
         {"prologue_done", "ch1_done", "ch2_done", "fen_asked", "ch3_done", "ch4_done"},
         "Stonebridge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        app->Windows().ClearAll();
        for (const char* flag : c.flags)
            ASSERT_TRUE(app->Variables().Flags().SetFlag(flag, true));
        app->Variables().SetPosition(c.place);
        ASSERT_EQ(app->Events().RunFile("Event/LoadGame.xml"), S_OK);
        for (int i = 0; i < 10 && !app->Windows().FindOpenWindow(c.menu); ++i) {
            ticks += 20;
            app->Frame();
        }
        EXPECT_NE(app->Windows().FindOpenWindow(c.menu), nullptr);
        EXPECT_EQ(app->World().Location(), c.place);
    }
}

// One texture cache, one plane-file cache and one system plane set serve the whole game: the windows
// draw from the database's, so the "Cache" command's preloads and clears reach them.
TEST_F(StartedGame, TheWindowsDrawFromTheDatabaseCaches) {
    GameDatabase& database = app->Database();
    GameWindowManager& windows = app->Windows();
    EXPECT_EQ(windows.Textures(), &database.Textures());
    EXPECT_EQ(windows.Sources().planeFiles, &database.PlaneFiles());
    EXPECT_EQ(&windows.SystemPlanes(), &database.SystemPlanes());
    EXPECT_FALSE(windows.SystemPlanes().Find("cursor").Empty());

    app->Frame(); // the title draws its pictures through the cache
    ASSERT_GT(database.Textures().Count(), 0u);
    AppControl* control = app->Events().Context().app;
    ASSERT_NE(control, nullptr);
    control->PreloadTexture("Tex/System/Clear.png");
    EXPECT_FALSE(windows.Image("Tex/System/Clear.png").Empty());
    EXPECT_TRUE(database.Textures().Contains("Tex/System/Clear.png"));
    control->ClearCache("tex");
    EXPECT_EQ(database.Textures().Count(), 0u);
}

TEST_F(StartedGame, RenderNeedsAStartedDevice) {
    // "ex/backcolor" answers with the device's result: it sets the colour of a started device, and
    // a device without its context keeps the colour for later but reports that it cannot use it.
    const WindowHost& host = app->Windows().Host();
    ASSERT_TRUE(host.runCommand);
    EXPECT_TRUE(host.runCommand("ex/backcolor/0xFF102030"));
    EXPECT_EQ(app->Graphics().ClearColour(), 0xFF102030u);
    EXPECT_EQ(app->Render(), S_OK);
    app->Graphics().Destroy();
    EXPECT_EQ(app->Render(), E_PENDING);
    EXPECT_FALSE(host.runCommand("ex/backcolor/0xFF405060"));
    EXPECT_EQ(app->Graphics().ClearColour(), 0xFF405060u);
}

} // namespace
} // namespace banneret
