#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TestPaths.h"
#include "app/GameApp.h"
#include "core/Paths.h"

namespace banneret {
namespace {

// A started game (hidden offscreen window, GL device) on a scratch folder, with a clock the test drives.
class StartedGame : public ::testing::Test {
protected:
    void SetUp() override {
        // The shipped game, with its window locked.
        std::filesystem::copy(test::SourceDir() / "game", dir.Path(), std::filesystem::copy_options::recursive);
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
    // A repeated Escape is not handled; a fresh one ends the game in a window.
    PlatformMessage repeat = Message(MessageType::KeyDown, 27);
    repeat.repeat = true;
    EXPECT_FALSE(app->HandleMessage(repeat));
    EXPECT_FALSE(app->QuitRequested());
    EXPECT_TRUE(app->HandleMessage(Message(MessageType::KeyDown, 27)));
    EXPECT_TRUE(app->QuitRequested());
}

TEST_F(StartedGame, RenderNeedsAStartedDevice) {
    EXPECT_EQ(app->Render(), S_OK);
    app->Graphics().Destroy();
    EXPECT_EQ(app->Render(), E_PENDING);
}

} // namespace
} // namespace banneret
