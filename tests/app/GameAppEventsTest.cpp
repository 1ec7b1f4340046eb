/*
 * Exercises the event side of a GameApp built without a window on a minimal scratch game: a System
 * file, a config with nocache set, and an added "Wait" command that holds the script. The tests
 * run event files, call the AppControl that commands see through the event context, clear caches
 * by word, drive the pending queue through window closing and mode changes, and call the
 * WindowHost callbacks. The game root is set before the app is built. Because gameRoot is declared
 * after app and so is destroyed first, TearDown resets the app while the root is still set.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TestPaths.h"
#include "app/GameApp.h"
#include "core/JsonWriter.h"
#include "core/Paths.h"
#include "sound/SoundTestFiles.h"
#include "ui/Speaker.h"

namespace banneret {
namespace {

// Opens a window that holds up the event script.
class WaitCommand final : public EventCommand {
public:
    const char* Name() const override { return "Wait"; }
    // Each Wait adds a 10 by 10 waiting window and returns true; the tests expect the script to
    // stop after it, leaving the later elements queued.
    bool Execute(const XmlNode&, EventContext& context) override {
        Ref<BaseWindow> window = MakeRef<BaseWindow>();
        window->w = 10;
        window->h = 10;
        context.windows->AddWaitingWindow(window.Get());
        return true;
    }
};

// The event side of a game application, without a window.
class GameAppEvents : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("System/System.xml", R"(<System name="Test Game"/>)");
        // nocache="1" is what control->NoCache() later reports as true.
        dir.Write("system/config.xml", R"(<config><System nocache="1"/></config>)");
        gameRoot.Set(dir.Path().string());
        options.instanceDir = (dir / "instance").string();
        app = std::make_unique<GameApp>(nullptr, options);
        // Registered on the app's own event manager, so RunFile understands <Wait/>.
        app->Events().Register(std::make_unique<WaitCommand>());
    }
    void TearDown() override { app.reset(); }

    int32_t Number(const char* name) {
        // Script values read as numbers; cast to int32_t so the checks compare exact integers.
        return static_cast<int32_t>(app->Variables().Scripts().GetValue(name).AsNumber());
    }

    std::string Dump() {
        JsonWriter json;
        app->WriteDump(json);
        // An incomplete dump fails the test here, though its text is still returned for the checks
        // that follow.
        EXPECT_TRUE(json.Complete());
        return json.Str();
    }

    test::ScratchDir dir;
    AppOptions options;
    std::unique_ptr<GameApp> app;
    test::ScopedGameRoot gameRoot;
};

TEST_F(GameAppEvents, EventFilesReachTheGameThroughTheApplication) {
    dir.Write("Event/Start.xml", R"(<Event>
        <Param name="gold" com="" val="7"/>
        <Event flg="started"/>
        <Command com="window/nomsg"><Param name="free" com="" val="1"/></Command>
      </Event>)");
    // A Param sets a variable, a nested Event with flg sets a flag, and a Command's child Param
    // runs along with the command.
    EXPECT_EQ(app->Events().RunFile("Event/Start.xml"), S_OK);
    EXPECT_EQ(Number("gold"), 7);
    EXPECT_TRUE(app->Variables().Flags().TestFlag("started"));
    EXPECT_EQ(Number("free"), 1);
    // Running the file leaves its document in the database's document cache, which only
    // ClearCache("xml") empties below.
    EXPECT_TRUE(app->Database().Documents().Contains("Event/Start.xml"));

    // The application's operations as the commands see them.
    AppControl* control = app->Events().Context().app;
    ASSERT_NE(control, nullptr);
    // The app starts in mode -1, so switching to 0 returns true; the control and the app report
    // the same mode.
    EXPECT_TRUE(control->SetMode(0));
    EXPECT_EQ(control->Mode(), 0);
    EXPECT_EQ(app->Mode(), 0);
    EXPECT_FALSE(control->PostNextMessage()); // no message waits
    EXPECT_FALSE(control->FindSpeaker("Ann", 0, false));
    EXPECT_TRUE(control->NoCache());
    // Clear words must match exactly; "textures" is not one, so the cached document stays.
    control->ClearCache("textures"); // not a word of the command: nothing goes
    EXPECT_TRUE(app->Database().Documents().Contains("Event/Start.xml"));
    control->ClearCache("xml");
    EXPECT_FALSE(app->Database().Documents().Contains("Event/Start.xml"));
}

// An author edits a sound while the game runs: "clear wave" (and "all") stop what plays and drop the
// masters the effects hold, so the next start reads the edited file.
TEST_F(GameAppEvents, ClearingTheWavesLetsAnEditedFileSound) {
    dir.Write("System/WaveDefine.xml", R"(<WaveDefine><File name="hit" path="Sound/hit.wav" interval="0"/>
        </WaveDefine>)");
    SoundEffects& sounds = app->Sounds();
    // Every start is a second after the last, so no start interval gets in the way.
    sounds.SetTickSource([ticks = std::make_shared<uint32_t>(0)] { return *ticks += 1000; });
    AppControl* control = app->Events().Context().app;
    ASSERT_NE(control, nullptr);
    // 2205 frames at 22050 Hz gives 2205*1000/22050 = 100 ms; tripled, 6615 frames give 300 ms,
    // which tells the rewritten file from the old one.
    uint32_t frames = 2205; // 100 ms
    for (const char* word : {"wave", "all"}) {
        test::WaveShape shape;
        shape.frames = frames;
        dir.Write("Sound/hit.wav", test::MakeWave(shape));
        ASSERT_EQ(sounds.Init(), S_OK);
        const int32_t id = sounds.IdOf("hit");
        ASSERT_EQ(sounds.Play("hit"), S_OK) << word;
        ASSERT_EQ(sounds.VoiceCount(id), 1) << word;
        ASSERT_EQ(sounds.Cache().Get("Sound/hit.wav")->DurationMs(), frames * 1000u / 22050u) << word;

        frames *= 3;
        shape.frames = frames;
        dir.Write("Sound/hit.wav", test::MakeWave(shape));
        // Clearing must stop the playing voice and empty the master cache; otherwise the next Play
        // would reuse the 100 ms master.
        control->ClearCache(word);
        EXPECT_EQ(sounds.VoiceCount(id), 0) << word;
        EXPECT_EQ(sounds.Cache().Count(), 0u) << word;
        ASSERT_EQ(sounds.Play("hit"), S_OK) << word;
        ASSERT_TRUE(sounds.Cache().Contains("Sound/hit.wav")) << word; // the effect took its master anew
        EXPECT_EQ(sounds.Cache().Get("Sound/hit.wav")->DurationMs(), frames * 1000u / 22050u) << word;
        // Shut down so the next word's Init starts with nothing loaded.
        sounds.Shutdown();
    }
}

TEST_F(GameAppEvents, TheWindowsResumeTheQueueAndModeChangesDropIt) {
    // Running stops at the first Wait; the Param and two Waits remain, so PendingCount is 3.
    dir.Write("Event/Talk.xml", R"(<List><Wait/><Param name="after" com="" val="1"/><Wait/><Wait/></List>)");
    app->Events().RunFile("Event/Talk.xml");
    EXPECT_EQ(app->Events().PendingCount(), 3);
    std::string dump = Dump();
    EXPECT_NE(dump.find("\"waiting\": 1"), std::string::npos) << dump;
    // The dump lists the queue in order with two-space JSON indentation, matched literally.
    EXPECT_NE(dump.find("\"queue\": [\n    \"Param\",\n    \"Wait\",\n    \"Wait\"\n  ]"), std::string::npos)
        << dump;

    // Closing the window: the next input pass of the window manager resumes the script.
    GameWindowManager& windows = app->Windows();
    // Sending the Remove notice is how the window is closed here; the script resumes only on the
    // next HandleMouse pass.
    windows.WaitingWindows().front()->Notify(nullptr, windows, static_cast<int32_t>(WindowNotice::Remove));
    windows.HandleMouse(app->Input());
    EXPECT_EQ(Number("after"), 1);
    // The resumed run sets "after" and stops at the second Wait, leaving the last Wait pending.
    EXPECT_EQ(app->Events().PendingCount(), 1);

    // Between modes the queue stays (the windows go); leaving for the title drops it.
    EXPECT_TRUE(app->SetMode(1));
    EXPECT_EQ(app->Events().PendingCount(), 1);
    EXPECT_TRUE(windows.WaitingWindows().empty());
    EXPECT_TRUE(app->SetMode(-1));
    EXPECT_EQ(app->Events().PendingCount(), 0);
    dump = Dump();
    EXPECT_NE(dump.find("\"queue\": []"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"waiting\": 0"), std::string::npos) << dump;
}

TEST_F(GameAppEvents, TheWindowHostReachesTheEvents) {
    const WindowHost& host = app->Windows().Host();
    // All five callbacks must be set before any is called.
    ASSERT_TRUE(host.runCommand && host.queueChildren && host.eventsLocked && host.now && host.mode);
    EXPECT_TRUE(host.runCommand("window/nomsg"));
    // An unknown verb makes runCommand return false.
    EXPECT_FALSE(host.runCommand("nosuchverb"));
    EXPECT_FALSE(host.eventsLocked());
    app->Events().Lock();
    EXPECT_TRUE(host.eventsLocked());
    app->Events().Unlock();
    EXPECT_EQ(host.mode(), -1);
    EXPECT_EQ(host.variables, &app->Variables());
    EXPECT_EQ(host.faces, &app->Database().Faces());

    XmlNode answer;
    ASSERT_EQ(answer.LoadText(
                  R"(<Answer><Param name="a" com="" val="2"/><Param name="b" com="" val="3"/></Answer>)"),
              S_OK);
    // queueChildren returns how many children it queued; both Params have run by the next line,
    // since a + b is already 5.
    EXPECT_EQ(host.queueChildren(answer), 2);
    EXPECT_EQ(Number("a") + Number("b"), 5);

    glm::vec3 point{};
    ASSERT_TRUE(host.landPoint);
    // landPoint reads "x/y/z"; missing parts become 0, so "7" gives (7, 0, 0), while empty text or
    // a non-numeric part fails.
    EXPECT_TRUE(host.landPoint("10/20/5", point));
    EXPECT_EQ(point, glm::vec3(10, 20, 5));
    EXPECT_TRUE(host.landPoint("7", point));
    EXPECT_EQ(point, glm::vec3(7, 0, 0));
    EXPECT_FALSE(host.landPoint("", point));
    EXPECT_FALSE(host.landPoint("north/3", point));
}

} // namespace
} // namespace banneret
