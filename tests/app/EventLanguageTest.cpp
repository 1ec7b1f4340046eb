/*
 * Extends a GameApp's event language from outside with a command, a ticking event object, a
 * command-string verb with its own check, and a window type, then runs a script that uses all
 * four. The fixture copies the shipped game folder into a scratch directory, points the game root
 * at it and builds the app before registering the four additions, so each test sees the shipped
 * data plus them. The first test follows execution and then the language table. The second runs
 * the data checker and expects exactly the problems the added file provokes, each with its line
 * number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "TestPaths.h"
#include "app/DataChecker.h"
#include "app/GameApp.h"
#include "core/Paths.h"
#include "data/XmlNode.h"
#include "event/EventCheck.h"
#include "ui/WindowTypeRegistry.h"

// A subsystem outside event/ and ui/ brings a command, an event object, a command-string verb and a
// window type; the game runs a file that uses them and the data checker knows them.
namespace banneret {
namespace {

// "Beacon": stores its "n" in the variable "beacon"; the checker wants an "n".
class Beacon final : public EventCommand {
public:
    // The name the event manager files this command under, so script elements named "Beacon" reach
    // Execute.
    const char* Name() const override { return "Beacon"; }
    bool Execute(const XmlNode& element, EventContext& context) override {
        // Stores the "n" attribute as text in the script variable "beacon"; whatever Apply returns
        // becomes the command's result.
        return context.variables->Scripts().Apply("beacon", "", element.GetAttrString("n"));
    }
    void Check(const XmlNode& element, EventCheck& check) const override {
        // Check runs at data-check time, not when the script runs; reporting at the element gives
        // the problem its line, as in the "Seam.xml:7" line of the second test.
        if (!element.HasAttr("n"))
            check.Report(element, "a Beacon needs an \"n\"");
    }
};

// "Watch": waits until the variable "go" is 1, then runs its children.
class Watch final : public EventObject {
public:
    const char* Name() const override { return "Watch"; }
    bool Execute(const XmlNode& element, EventContext& context) override {
        // Start hands a fresh Instance to the event manager; the test shows it is checked again on
        // each TickObjects until its Check returns true.
        return Start(MakeRef<Instance>(element), context);
    }

private:
    class Instance final : public EventObjectInstance {
    public:
        // Keeps its own XmlNode so the children can still be run on a later tick, after RunFile
        // has returned.
        explicit Instance(const XmlNode& element) : element(element) {}
        bool Check(EventContext& context) override {
            // While "go" does not read as the number 1 the watcher stays pending; the test's first
            // tick, with "go" unset, leaves "watched" empty.
            if (context.variables->Scripts().GetValue("go").AsNumber() != 1)
                return false;
            // Runs the children (here a Param that sets "watched" to 1) only once the condition
            // holds; returning true reports the watch as done.
            context.events->ExecuteChildren(element);
            return true;
        }

    private:
        XmlNode element;
    };
};

// A window type of its own that needs no definition.
class BannerWindow final : public BaseWindow {
public:
    // Matches the name given to RegisterWindowType in SetUp, which FindOpenWindow("Banner") and
    // "window/show/Banner" look for.
    std::string TypeName() const override { return "Banner"; }
    // A fixed 40 by 20 size instead of a definition, so showing this window needs no data file.
    bool InitByType(WindowManager&) override {
        w = 40;
        h = 20;
        return true;
    }
};

class EventLanguage : public ::testing::Test {
protected:
    void SetUp() override {
        // The whole shipped game is copied so the checker test runs against the real data, which
        // is expected to report no problems of its own.
        std::filesystem::copy(test::SourceDir() / "game", dir.Path(),
                              std::filesystem::copy_options::recursive);
        // The root must point at the scratch copy before the app is built, since paths such as
        // "Event/Seam.xml" are resolved against it.
        gameRoot.Set(dir.Path());
        options.instanceDir = (dir / "instance").string();
        app = std::make_unique<GameApp>(nullptr, options);
        // What the subsystem registers at start-up.
        EventManager& events = app->Events();
        events.Register(std::make_unique<Beacon>());
        events.RegisterObject(std::make_unique<Watch>());
        // A verb gets a runner over the "/"-split tokens (t[0] is "signal") and a checker;
        // "signal/up" stores "up", and a bare "signal" stores empty text.
        events.RegisterVerb("signal", {[](const CommandTokens& t, EventContext& c) {
                                           return c.variables->Scripts().Apply("signal", "",
                                                                               t.size() > 1 ? t[1] : "");
                                       },
                                       [](const CommandTokens& t, const XmlNode& at, EventCheck& check) {
                                           // Only "up" or "down" pass as the second token;
                                           // "signal/sideways" gives the line-8 problem.
                                           if (t.size() < 2 || (t[1] != "up" && t[1] != "down"))
                                               check.Report(at, "a signal goes up or down");
                                       }});
        // Called as a free function, not through the app, yet both "window/show/Banner" and the
        // checker find the type.
        RegisterWindowType("Banner", [] { return Ref<BaseWindow>(new BannerWindow()); });
    }
    // Destroys the app while the scratch folder and game root are still in place.
    void TearDown() override { app.reset(); }

    // Reads a script variable as text; an unset variable reads as "", which the Watch checks rely
    // on.
    std::string Text(const char* name) {
        std::string text;
        app->Variables().Scripts().GetValue(name).ToText(text);
        return text;
    }

    test::ScratchDir dir;
    test::ScopedGameRoot gameRoot;
    AppOptions options;
    std::unique_ptr<GameApp> app;
};

TEST_F(EventLanguage, ASubsystemBringsCommandsObjectsVerbsAndWindowTypes) {
    dir.Write("Event/Seam.xml", R"(<Event>
  <Beacon n="3"/>
  <Watch><Param name="watched" com="" val="1"/></Watch>
  <Command com="signal/up"/>
  <Command com="window/show/Banner"/>
</Event>
)");
    // The Beacon, the verb and the window show take effect during RunFile, while the Watch stays
    // pending.
    ASSERT_EQ(app->Events().RunFile("Event/Seam.xml"), S_OK);
    EXPECT_EQ(Text("beacon"), "3");
    EXPECT_EQ(Text("signal"), "up");
    ASSERT_NE(app->Windows().FindOpenWindow("Banner"), nullptr);
    EXPECT_EQ(Text("watched"), "");
    app->Events().TickObjects();
    EXPECT_EQ(Text("watched"), ""); // not yet
    // Only now does "go" become 1, so the next tick runs the Watch's children.
    app->Variables().Scripts().Apply("go", "", "1");
    app->Events().TickObjects();
    EXPECT_EQ(Text("watched"), "1");

    // The one table of the language names them as available, beside the names nothing handles.
    const std::vector<LanguageEntry> language = app->Events().Language();
    // Finds the entry matching both name and kind, or nullptr; the ASSERT_TRUE before each
    // dereference ends the test on a missing entry.
    auto entry = [&](const std::string& name, LanguageKind kind) {
        auto it = std::find_if(language.begin(), language.end(),
                               [&](const LanguageEntry& e) { return e.name == name && e.kind == kind; });
        return it == language.end() ? nullptr : &*it;
    };
    ASSERT_TRUE(entry("Beacon", LanguageKind::Command));
    EXPECT_TRUE(entry("Beacon", LanguageKind::Command)->available);
    ASSERT_TRUE(entry("Watch", LanguageKind::Object));
    EXPECT_TRUE(entry("Watch", LanguageKind::Object)->available);
    ASSERT_TRUE(entry("signal", LanguageKind::Verb));
    // Names brought by other subsystems (messages, windows, battle, world map, the event manager
    // itself) sit in the same table and are available too.
    EXPECT_TRUE(entry("Msg", LanguageKind::Command)->available);
    EXPECT_TRUE(entry("window", LanguageKind::Verb)->available);
    ASSERT_TRUE(entry("Paty", LanguageKind::Command));
    EXPECT_TRUE(entry("Paty", LanguageKind::Command)->available); // the battle's
    EXPECT_TRUE(entry("battle", LanguageKind::Verb)->available);
    ASSERT_TRUE(entry("AddLine", LanguageKind::Command));
    EXPECT_TRUE(entry("AddLine", LanguageKind::Command)->available); // the world map's
    EXPECT_TRUE(entry("world", LanguageKind::Verb)->available);
    ASSERT_TRUE(entry("Result", LanguageKind::Command));
    EXPECT_TRUE(entry("Result", LanguageKind::Command)->available); // the battle's rewards
    ASSERT_TRUE(entry("Count", LanguageKind::Object));
    EXPECT_TRUE(entry("Count", LanguageKind::Object)->available); // the battle's watchers
    ASSERT_TRUE(entry("Delay", LanguageKind::Object));
    EXPECT_TRUE(entry("Delay", LanguageKind::Object)->available); // the event manager's own
}

TEST_F(EventLanguage, TheCheckerKnowsWhatTheSubsystemsRegistered) {
    dir.Write("Event/Seam.xml", R"(<Event>
  <Beacon n="3"/>
  <Watch><Param name="watched" com="" val="1"/></Watch>
  <Command com="signal/up"/>
  <Command com="window/show/Banner"/>
  <Gizmo/>
  <Beacon/>
  <Command com="signal/sideways"/>
  <AddLine name="Aldric"/>
  <Result msg="Won"><Result type="odd"/></Result>
  <Command com="window/show/Banners"/>
</Event>
)");
    // The checker works from the app's event manager, so it knows Beacon, Watch, "signal" and
    // "Banner" as registered in SetUp.
    DataChecker checker(&app->Events());
    // Run checks all of the game's data, not only Seam.xml, hence the filter on the path below.
    checker.Run();
    std::vector<std::string> lines;
    for (const CheckProblem& p : checker.Problems())
        if (p.path == "Event/Seam.xml")
            lines.push_back(p.Text());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Event/Seam.xml:6: unknown command \"Gizmo\" is skipped",
                         "Event/Seam.xml:7: a Beacon needs an \"n\"",
                         "Event/Seam.xml:8: a signal goes up or down",
                         "Event/Seam.xml:9: an AddLine needs two houses, \"pos1\" and \"pos2\"",
                         "Event/Seam.xml:10: unknown result line type \"odd\"",
                         "Event/Seam.xml:11: command \"window/show/Banners\": no window type \"Banners\"",
                     }));
    // Nothing else of the shipped game is wrong.
    EXPECT_EQ(lines.size(), checker.Problems().size());
}

} // namespace
} // namespace banneret
