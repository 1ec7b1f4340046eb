/*
 * Builds a GameApp without a window on a scratch game holding a System file, a config (800 by 600
 * display, music volume -500) and a global flag list. It checks how the app reads the System file,
 * switches modes and their flags, handles control messages, steps and saves settings, and writes
 * its dump. SetUp only writes files and sets the root and instance folder; each test builds its
 * own app so that construction itself can be checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TestPaths.h"
#include "app/GameApp.h"
#include "core/JsonWriter.h"
#include "core/Paths.h"

namespace banneret {
namespace {

// A game application on a scratch game folder, without a window.
class GameAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        // windowlock and mirror feed WindowLock() and Mirror(); backcolor is read as hex into the
        // display's back colour.
        dir.Write("System/System.xml", R"(<System name="Test Game" windowlock="1" mirror="1">
              <Display backcolor="0xFF000000"/></System>)");
        dir.Write("system/config.xml", R"(<config><display width="800" height="600" scale="1"/>
              <BGM vol="-500"/></config>)");
        // "story" is a global flag, so it survives the mode change that clears local flags.
        dir.Write("System/GlobalFlg.xml", R"(<G><Flg no="3" name="story"/></G>)");
        gameRoot.Set(dir.Path().string());
        options.instanceDir = (dir / "instance").string();
    }

    test::ScratchDir dir;
    AppOptions options;
    test::ScopedGameRoot gameRoot;
};

TEST_F(GameAppTest, ReadsTheSystemFile) {
    GameApp app(nullptr, options);
    // Constructing the app makes it the one TheApp() returns.
    EXPECT_EQ(TheApp(), &app);
    // windowRect[2] comes from the config's display width, before any System file is loaded.
    EXPECT_EQ(app.Config().windowRect[2], 800);
    ASSERT_TRUE(app.LoadSystemFile("System/System.xml"));
    EXPECT_EQ(app.Title(), "Test Game");
    EXPECT_TRUE(app.WindowLock());
    EXPECT_TRUE(app.Mirror());
    EXPECT_FALSE(app.NoEx());
    EXPECT_EQ(app.Graphics().Display().backColor, 0xFF000000u);
}

TEST_F(GameAppTest, SystemFileFailures) {
    dir.Write("System/NoName.xml", R"(<System windowlock="1"/>)");
    dir.Write("System/Broken.xml", R"(<System name="x">)");
    GameApp app(nullptr, options);
    // A missing file, an unclosed element and a missing name all fail, and none of them leaves a
    // title behind.
    EXPECT_FALSE(app.LoadSystemFile("System/Missing.xml"));
    EXPECT_FALSE(app.LoadSystemFile("System/Broken.xml"));
    EXPECT_FALSE(app.LoadSystemFile("System/NoName.xml"));
    EXPECT_EQ(app.Title(), "");
}

TEST_F(GameAppTest, SetModeSetsTheModeFlags) {
    GameApp app(nullptr, options);
    app.Variables().Flags().LoadGlobalFlags();
    EXPECT_EQ(app.Mode(), -1);
    // The app starts in mode -1; asking for the current mode returns false and changes nothing.
    EXPECT_FALSE(app.SetMode(-1)); // same mode: false, nothing changes

    app.Variables().Flags().SetFlag("local_note", true);
    app.Variables().Flags().SetFlag("story", true);
    // A running shake is started so the check below can show that switching modes stops it.
    app.Graphics().Shake(5.0f, 1000.0);
    EXPECT_TRUE(app.SetMode(1));
    EXPECT_EQ(app.Mode(), 1);
    // Mode 1 sets m_battle, mode 0 sets m_world, mode 2 sets m_event, and -1 sets none of them.
    EXPECT_TRUE(app.Variables().Flags().TestFlag("m_battle"));
    EXPECT_FALSE(app.Variables().Flags().TestFlag("local_note")); // local flags cleared
    EXPECT_TRUE(app.Variables().Flags().TestFlag("story"));       // global flags stay
    EXPECT_FLOAT_EQ(app.Graphics().ShakeAmplitude(), 0.0f);

    EXPECT_FALSE(app.SetMode(1));
    EXPECT_TRUE(app.Variables().Flags().TestFlag("m_battle"));
    EXPECT_TRUE(app.SetMode(0));
    // TestFlags takes "/"-separated names and the state all of them must have.
    EXPECT_TRUE(app.Variables().Flags().TestFlags("m_world", true));
    EXPECT_TRUE(app.Variables().Flags().TestFlags("m_battle/m_event", false));
    EXPECT_TRUE(app.SetMode(-1));
    EXPECT_TRUE(app.Variables().Flags().TestFlags("m_world/m_battle/m_event", false));
}

TEST_F(GameAppTest, ControlMessagesChangeTheSettings) {
    GameApp app(nullptr, options);
    // Scale 2.0 outside battle: the zoom moves to 0.5 over 500 ms of game time.
    app.HandleControlMessage({ControlKind::Scale, FloatToControlBits(2.0f)});
    EXPECT_FLOAT_EQ(app.Config().scale, 2.0f);
    // Zoom is the inverse of scale, 1 / 2.0 = 0.5, reached only after 25 updates of 20 ms up to
    // 500 ms.
    EXPECT_FLOAT_EQ(app.Graphics().Zoom(), 1.0f);
    for (double t = 20; t <= 500; t += 20)
        app.Graphics().Update(t);
    EXPECT_FLOAT_EQ(app.Graphics().Zoom(), 0.5f);

    // In battle the zoom changes at once.
    app.SetMode(1);
    app.HandleControlMessage({ControlKind::Scale, FloatToControlBits(4.0f)});
    // In battle, scale 4 gives zoom 1 / 4 = 0.25 with no update in between.
    EXPECT_FLOAT_EQ(app.Graphics().Zoom(), 0.25f);

    // Refused values change nothing; volumes are clamped.
    app.HandleControlMessage({ControlKind::Scale, FloatToControlBits(0.0f)});
    app.HandleControlMessage(
        {ControlKind::Scale, FloatToControlBits(std::numeric_limits<float>::infinity())});
    EXPECT_FLOAT_EQ(app.Config().scale, 4.0f);
    // -20000 is clamped to the floor of -10000, which also reaches the music player; below, 300 is
    // clamped to the ceiling of 0.
    app.HandleControlMessage({ControlKind::BgmVolume, -20000});
    EXPECT_EQ(app.Config().bgmVolume, -10000);
    EXPECT_EQ(app.Music().Volume(), -10000);
    app.HandleControlMessage({ControlKind::SoundVolume, 300});
    EXPECT_EQ(app.Config().soundVolume, 0);
    app.HandleControlMessage({ControlKind::Skin, 3});
    EXPECT_EQ(app.Config().windowTexture, 3);
    app.HandleControlMessage({ControlKind::Adjust, FloatToControlBits(0.5f)});
    EXPECT_FLOAT_EQ(app.Config().adjust, 0.5f);
    // An unknown kind, 99, is consumed and changes nothing.
    app.HandleControlMessage({99, 1}); // consumed without effect
}

TEST_F(GameAppTest, TheSettingsMenuChangesAndKeepsTheSettings) {
    // The steps are not of one size: -500 goes up to -300, -2600 to -2500, and silence (-10000) to
    // -3000, while 0 stays 0; going down, -3000 falls to -10000 and -550 to -600.
    const std::pair<int32_t, int32_t> steps[] = {{-500, -300}, {0, 0}, {-2600, -2500}, {-10000, -3000}};
    for (const auto& [from, up] : steps)
        EXPECT_EQ(GameApp::StepVolume(from, 1), up) << from;
    EXPECT_EQ(GameApp::StepVolume(-3000, -1), -10000);
    EXPECT_EQ(GameApp::StepVolume(-10000, -1), -10000);
    EXPECT_EQ(GameApp::StepVolume(-550, -1), -600);

    {
        GameApp app(nullptr, options);
        // The locked window is why "full"/"on" is refused below.
        ASSERT_TRUE(app.LoadSystemFile("System/System.xml")); // the window is locked: no full screen
        EXPECT_TRUE(app.ChangeSetting("bgm", "up"));
        EXPECT_TRUE(app.ChangeSetting("sound", "down"));
        // 250 is beyond the last skin and is stored as kMaxSkinNumber, as the read-back shows.
        EXPECT_TRUE(app.ChangeSetting("skin", "250"));
        EXPECT_EQ(app.Music().Volume(), -300);
        // Refused: an unknown value, full screen on a locked window, a non-numeric skin and an
        // unknown setting.
        for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
                 {"bgm", "louder"}, {"full", "on"}, {"skin", "x"}, {"colour", "up"}})
            EXPECT_FALSE(app.ChangeSetting(name, value)) << name << " " << value;

        // Written whole and read back the same; what the file held besides stays.
        SystemConfig back;
        // Reading the file back shows ChangeSetting saved it: music -500 up to -300, sound down to
        // -300, and the display size and scale from the file kept.
        ASSERT_EQ(back.Load(SystemConfig::Path), S_OK);
        EXPECT_EQ(back.bgmVolume, -300);
        EXPECT_EQ(back.soundVolume, -300);
        EXPECT_EQ(back.windowTexture, kMaxSkinNumber);
        EXPECT_EQ(back.displaySize[0], 800);
        EXPECT_FLOAT_EQ(back.scale, 1.0f);
        EXPECT_FALSE(back.fullScreen);
        EXPECT_EQ(back.ToXml(), app.Config().ToXml());
    }

    // A replay's changes hold for its run and leave the file alone.
    const std::string before = test::Slurp(dir / "system/config.xml");
    // With a replay set, setting changes hold for the app only and the config file keeps its
    // bytes.
    options.replay = (dir / "demo.txt").string();
    GameApp demo(nullptr, options);
    EXPECT_TRUE(demo.ChangeSetting("bgm", "down"));
    // The new app reads the -300 saved above, and one step down gives -600.
    EXPECT_EQ(demo.Config().bgmVolume, -600);
    EXPECT_EQ(test::Slurp(dir / "system/config.xml"), before);
}

TEST_F(GameAppTest, DumpHasTheStableKeys) {
    GameApp app(nullptr, options);
    ASSERT_TRUE(app.LoadSystemFile("System/System.xml"));
    // Mode 2 sets m_event and opens the field window whose type the dump shows as "none".
    app.SetMode(2);
    JsonWriter json;
    app.WriteDump(json);
    ASSERT_TRUE(json.Complete());
    const std::string text = json.Str();
    // The only window is the field window behind all others ("none"), which every mode above the
    // menus opens.
    for (const char* key : {"\"mode\": 2", "\"title\": \"Test Game\"", "\"zoom\"", "\"frames\": 0",
                            "\"clock_ms\"", "\"flags\": [\n    \"m_event\"\n  ]",
                            "\"windows\": [\n    {\n      \"type\": \"none\"", "\"world\": {"})
        EXPECT_NE(text.find(key), std::string::npos) << key << "\n" << text;
}

} // namespace
} // namespace banneret
