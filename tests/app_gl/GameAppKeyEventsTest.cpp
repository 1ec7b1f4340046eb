#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "TestPaths.h"
#include "app/GameApp.h"
#include "core/Paths.h"

namespace banneret {
namespace {

// The shipped game started on a scratch copy whose key table binds F1 and a key without a file.
class KeyEventsOfAStartedGame : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(test::SourceDir() / "game", dir.Path(),
                              std::filesystem::copy_options::recursive);
        dir.Write("System/KeyEvents.xml", R"(<KeyEvents>
            <Event key="112" path="Event/KeyTest.xml"/>
            <Event key="114" path="Event/NoSuchFile.xml"/>
          </KeyEvents>)");
        dir.Write("Event/KeyTest.xml", R"(<Param name="pressed" com="+" val="1"/>)");
        dir.Write("Event/Tutorial.xml", R"(<Param name="help" com="+" val="1"/>)");
        gameRoot.Set(dir.Path().string());
        options.instanceDir = (dir / "instance").string();
        app = std::make_unique<GameApp>(nullptr, options);
        ASSERT_TRUE(app->CheckFirstInstance());
        ASSERT_TRUE(app->LoadSystemFile("System/System.xml"));
        ASSERT_TRUE(Succeeded(app->CreateMainWindow()));
        ASSERT_TRUE(Succeeded(app->Initialise()));
    }
    void TearDown() override { app.reset(); }

    bool Key(int32_t key, bool repeat = false) {
        PlatformMessage m;
        m.type = MessageType::KeyDown;
        m.key = key;
        m.repeat = repeat;
        return app->HandleMessage(m);
    }
    float Count(const char* name) { return app->Variables().Scripts().GetValue(name).AsNumber(); }

    test::ScratchDir dir;
    AppOptions options;
    std::unique_ptr<GameApp> app;
    test::ScopedGameRoot gameRoot;
};

TEST_F(KeyEventsOfAStartedGame, ABoundKeyRunsItsFileBeforeTheWindows) {
    EXPECT_EQ(app->KeyEvents().Lookup(112), "Event/KeyTest.xml");
    EXPECT_TRUE(Key(112));
    EXPECT_FLOAT_EQ(Count("pressed"), 1.0f);
    EXPECT_FLOAT_EQ(Count("help"), 0.0f); // F1's help event did not run
    // Holding the key down runs nothing more and is not handled.
    EXPECT_FALSE(Key(112, true));
    EXPECT_FALSE(Key(112, true));
    EXPECT_FLOAT_EQ(Count("pressed"), 1.0f);
    // A bound file that is missing: not handled.
    EXPECT_FALSE(Key(114));
}

} // namespace
} // namespace banneret
