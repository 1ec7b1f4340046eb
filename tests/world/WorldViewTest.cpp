// The world map without a window: houses, roads, the route, the marker's walk, the arrival roll, the
// zoom, and what the map adds to the event language.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Diagnostics.h"
#include "core/JsonWriter.h"
#include "core/Random.h"
#include "data/XmlNode.h"
#include "event/CommandString.h"
#include "event/EventCommand.h"
#include "event/EventContext.h"
#include "event/EventManager.h"
#include "game/GameVariables.h"
#include "gfx/GraphicsDevice.h"
#include "platform/InputState.h"
#include "ui/GameWindowManager.h"
#include "ui/HelpWindow.h"
#include "ui/WindowArgument.h"
#include "world/FieldWindow.h"
#include "world/WorldEvents.h"
#include "world/WorldView.h"

namespace banneret {
namespace {

// Counts its runs and answers "result" (1 when missing).
class Tally final : public EventCommand {
public:
    // Keeps a reference to the fixture's counter, so the counter must outlive every registered
    // Tally.
    explicit Tally(int32_t& runs) : runs(runs) {}
    const char* Name() const override { return "Tally"; }
    // Returns true unless "result" is given as 0, so a missing attribute counts as 1.
    bool Execute(const XmlNode& element, EventContext&) override {
        ++runs;
        return !element.HasAttr("result") || element.GetAttrInt("result") != 0;
    }

private:
    int32_t& runs;
};

// Five houses in a row, 100 apart, and one without a name; no road yet.
constexpr const char* HouseList = R"(<Houses worldpath="World/20/10">
    <House name="Alder" type="town" str="Alder" help="A quiet town" x="100" y="100"/>
    <House name="Birch" type="fort" x="200" y="100"/>
    <House name="Cedar" type="town" x="300" y="100"/>
    <House name="Dune" type="cross" x="400" y="100"/>
    <House name="Elm" type="town" x="102" y="100"/>
    <House type="town" x="0" y="0"/>
</Houses>)";

// Builds a world from the houses in HouseList on a flat 20 x 10 land of 48-unit cells, standing at
// Alder. The event manager holds Tally and the world's events. Steps are driven by the fake clock
// now, in milliseconds.
class WorldViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The context is copied into the manager; the derived fixture later fetches it with
        // Context(), adds to it and sets it again.
        EventContext context;
        context.variables = &variables;
        events.SetContext(context);
        events.Register(std::make_unique<Tally>(runs));
        RegisterWorldEvents(events, world);
        world.WorldLand().Initialise(nullptr);
        XmlNode root;
        ASSERT_EQ(root.LoadText(HouseList), S_OK);
        // The sink collects, only for the rest of SetUp, what ReadHouses reports about the unnamed
        // house; the first test takes it from problems.
        ScopedDiagnosticSink sink(&problems);
        // The path only names the source in diagnostics; the houses come from the XML text.
        world.ReadHouses(root, "Data/AllHouse.xml");
        ASSERT_EQ(world.WorldLand().CreateFlat(20, 10, 48, 48), S_OK);
        // SetLocation needs a known house; Alder exists, so the marker starts there.
        ASSERT_TRUE(world.SetLocation("Alder"));
    }
    bool Run(const std::string& xml) {
        XmlNode element;
        EXPECT_EQ(element.LoadText(xml), S_OK) << xml;
        // Keeps each parsed element alive in the fixture, because a command such as House runs its
        // children later, on arrival, after Run has returned.
        kept.push_back(element);
        return events.ExecuteElement(element);
    }
    // Runs a slash-separated verb string against the manager's current context.
    bool Verb(const std::string& text) { return RunCommandString(text, events.Context()); }
    // Steps every 20 ms until the journey ends (or `limit` steps).
    int32_t WalkToEnd(int32_t limit = 1000) {
        int32_t steps = 0;
        // The limit keeps a journey that never ends from hanging the test; the return counts the
        // steps taken.
        while (!world.IsStaying() && steps < limit) {
            now += 20;
            world.Step(now);
            ++steps;
        }
        return steps;
    }

    CollectingSink problems;
    GameVariables variables;
    EventManager events;
    WorldView world;
    int32_t runs = 0;
    double now = 0;
    std::vector<XmlNode> kept;
};

TEST_F(WorldViewTest, HousesReadFromTheListStayHiddenUntilARoadTouchesThem) {
    // Six houses are listed, but the unnamed one is dropped, leaving five.
    EXPECT_EQ(world.Houses().size(), 5u);
    const std::vector<Diagnostic> reported = problems.Take();
    ASSERT_EQ(reported.size(), 1u) << "the unnamed house is reported";
    EXPECT_EQ(reported[0].path, "Data/AllHouse.xml");
    EXPECT_NE(reported[0].what.find("name"), std::string::npos);
    EXPECT_EQ(world.Houses().at("Alder").help, "A quiet town");
    for (const auto& [name, house] : world.Houses())
        EXPECT_FALSE(house.visible) << name;

    // A road makes both of its ends visible, while Cedar stays hidden.
    EXPECT_TRUE(Run(R"(<AddLine pos1="Alder" pos2="Birch"/>)"));
    EXPECT_TRUE(world.Houses().at("Alder").visible);
    EXPECT_TRUE(world.Houses().at("Birch").visible);
    EXPECT_FALSE(world.Houses().at("Cedar").visible);
    // Unknown names and a road from a house to itself are refused and change nothing.
    EXPECT_FALSE(Run(R"(<AddLine pos1="Cedar" pos2="Nowhere"/>)"));
    EXPECT_FALSE(Run(R"(<AddLine pos1="Cedar" pos2="Cedar"/>)"));
    EXPECT_FALSE(world.Houses().at("Cedar").visible);
    // Only the Alder to Birch road was added.
    EXPECT_EQ(world.Roads().size(), 1u);
}

TEST_F(WorldViewTest, RoutesFollowTheRoadsBreadthFirst) {
    ASSERT_TRUE(world.Connect("Alder", "Birch"));
    ASSERT_TRUE(world.Connect("Cedar", "Birch")); // roads join both ways
    // None of the refused journeys leaves a route behind.
    EXPECT_FALSE(world.TravelTo("Alder")) << "already there";
    EXPECT_FALSE(world.TravelTo(""));
    EXPECT_FALSE(world.TravelTo("Dune")) << "no road reaches it";
    EXPECT_FALSE(world.TravelTo("Nowhere"));
    EXPECT_TRUE(world.Route().empty());

    ASSERT_TRUE(world.TravelTo("Cedar"));
    // Alder to Cedar passes Birch; the route lists each stop after the start and ends at the
    // destination.
    EXPECT_EQ(world.Route(), (std::vector<std::string>{"Birch", "Cedar"}));
    EXPECT_FALSE(world.TravelTo("Birch")) << "the marker is busy";
    EXPECT_EQ(world.Route(), (std::vector<std::string>{"Birch", "Cedar"}));

    // A shortcut opened later is found: the fewest stops win.
    world.StopTravel();
    ASSERT_TRUE(world.Connect("Alder", "Cedar"));
    ASSERT_TRUE(world.TravelTo("Cedar"));
    // The direct road gives a route of one stop, fewer than the two stops through Birch.
    EXPECT_EQ(world.Route(), (std::vector<std::string>{"Cedar"}));
}

TEST_F(WorldViewTest, TheMarkerWalksInTwentyMillisecondSteps) {
    ASSERT_TRUE(world.Connect("Alder", "Birch"));
    ASSERT_TRUE(world.TravelTo("Birch"));
    // 0.2 units per millisecond over a 20 ms step moves the marker 4 units, from Alder's x of 100
    // to 104.
    ASSERT_FLOAT_EQ(world.Speed(), 0.2f);
    world.Step(20);
    EXPECT_FLOAT_EQ(world.MarkerPosition().x, 104.0f);
    EXPECT_FLOAT_EQ(world.MarkerFacing(), 0.5f) << "towards +x";
    // At 30 only 10 ms have passed since the step at 20, which is less than a step, so the marker
    // stays.
    world.Step(30); // less than a step since the last
    EXPECT_FLOAT_EQ(world.MarkerPosition().x, 104.0f);
    // At 40 a full 20 ms has passed, so the marker takes one more step to 108.
    world.Step(40);
    EXPECT_FLOAT_EQ(world.MarkerPosition().x, 108.0f);
    world.Step(6000); // a long pause counts as one step
    EXPECT_FLOAT_EQ(world.MarkerPosition().x, 112.0f);
    EXPECT_FLOAT_EQ(world.MarkerPosition().y, 100.0f);
    // The marker is still between houses, so the location stays Alder.
    EXPECT_EQ(world.Location(), "Alder");

    // A stop closer than one step is reached in that step.
    ASSERT_TRUE(world.StopTravel());
    ASSERT_TRUE(world.SetLocation("Alder"));
    // Elm lies 2 units from Alder, less than one 4-unit step.
    ASSERT_TRUE(world.Connect("Alder", "Elm"));
    ASSERT_TRUE(world.TravelTo("Elm"));
    // More than a step has passed since 6000; that step reaches Elm and ends the journey.
    world.Step(6020);
    EXPECT_EQ(world.Location(), "Elm");
    EXPECT_EQ(world.MarkerPosition(), world.Houses().at("Elm").position);
    EXPECT_TRUE(world.IsStaying());
    EXPECT_EQ(variables.Position(), "Elm") << "the game remembers where the party is";
}

TEST_F(WorldViewTest, ArrivalRollsStayInRange) {
    // A fixed seed makes the 60 trips roll the same numbers on every run.
    Random::Seed(7);
    ASSERT_TRUE(world.Connect("Alder", "Birch"));
    ASSERT_TRUE(world.Connect("Birch", "Cedar"));
    int32_t largestAtStop = 0, largestAtEnd = 0;
    for (int32_t trip = 0; trip < 60; ++trip) {
        // Trip 0 goes from Alder to Cedar and odd trips come back to Alder, each passing Birch.
        ASSERT_TRUE(world.TravelTo(trip % 2 ? "Alder" : "Cedar"));
        // The route shrinks to one entry once Birch is reached, so this loop ends at the middle
        // stop.
        while (world.Route().size() == 2) {
            now += 20;
            world.Step(now);
        }
        // Half way: a roll of 0..99.
        EXPECT_GE(world.ArrivalRoll(), 0);
        EXPECT_LT(world.ArrivalRoll(), 100);
        largestAtStop = std::max(largestAtStop, world.ArrivalRoll());
        WalkToEnd();
        EXPECT_GE(world.ArrivalRoll(), 0);
        EXPECT_LE(world.ArrivalRoll(), 11) << "a journey's end rolls low";
        largestAtEnd = std::max(largestAtEnd, world.ArrivalRoll());
    }
    EXPECT_GT(largestAtStop, 11) << "stops on the way use the whole range";
    EXPECT_GT(largestAtEnd, 0);
}

TEST_F(WorldViewTest, PendingRollOnlyWhenStayingAfterAnArrival) {
    ASSERT_TRUE(world.Connect("Alder", "Birch"));
    ASSERT_TRUE(world.TravelTo("Birch"));
    // -1 asks only whether a roll is pending; none is pending while on the road.
    EXPECT_FALSE(world.ArrivalRollBelow(-1)) << "while travelling";
    EXPECT_TRUE(world.StopTravel());
    EXPECT_FALSE(world.ArrivalRollBelow(-1)) << "a stop clears the roll";
    EXPECT_EQ(world.ArrivalRoll(), WorldView::NoRoll);
    EXPECT_FALSE(world.StopTravel()) << "nothing left to stop";

    ASSERT_TRUE(world.SetLocation("Alder"));
    ASSERT_TRUE(world.TravelTo("Birch"));
    WalkToEnd();
    // After an arrival a roll of 0..11 is pending: -1 reports it, 12 is above any end roll, and no
    // roll lies below 0.
    EXPECT_TRUE(world.ArrivalRollBelow(-1));
    EXPECT_TRUE(world.ArrivalRollBelow(12));
    EXPECT_FALSE(world.ArrivalRollBelow(0));

    // "Rnd" with "monster" asks the same question.
    EXPECT_TRUE(Run(R"(<Rnd monster="-1"><Tally/></Rnd>)"));
    world.StopTravel();
    // After StopTravel clears the roll, neither Rnd runs its child, so runs stays 1.
    EXPECT_FALSE(Run(R"(<Rnd monster="-1"><Tally/></Rnd>)"));
    EXPECT_FALSE(Run(R"(<Rnd monster="100"><Tally/></Rnd>)")) << "no roll is below 100 after a stop";
    EXPECT_EQ(runs, 1);
}

TEST_F(WorldViewTest, WheelZoomStepsAndClamps) {
    ASSERT_FLOAT_EQ(world.Zoom(), 1.0f);
    EXPECT_FLOAT_EQ(world.WheelZoom(true), 0.5f) << "clamped to the largest";
    // Each step down from the largest zoom is 0.06: 0.5, then 0.44, then 0.38.
    EXPECT_NEAR(world.WheelZoom(false), 0.44f, 1e-6);
    EXPECT_NEAR(world.WheelZoom(false), 0.38f, 1e-6);
    // Ten more steps would reach -0.22, so the zoom stops at the smallest, 0.2.
    for (int32_t i = 0; i < 10; ++i)
        world.WheelZoom(false);
    EXPECT_FLOAT_EQ(world.Zoom(), 0.2f);
    InputState wheel{};
    wheel.kind = InputKind::WheelForward;
    // A forward wheel sent through Mouse acts like WheelZoom(true): 0.2 + 0.06 = 0.26.
    EXPECT_TRUE(world.Mouse(wheel));
    EXPECT_NEAR(world.Zoom(), 0.26f, 1e-6);
    // The section's limits replace the defaults.
    XmlNode section;
    ASSERT_EQ(section.LoadText(R"(<World speed="100" minzoom="1" maxzoom="2" movingzoom="-3"/>)"), S_OK);
    // speed 100 gives 0.1. The limits 1..2 then clamp 0.26 up to 1, and one step up gives 1.2. The
    // step is a fifth of the range in both cases: 0.06 over 0.2..0.5 and 0.2 over 1..2.
    world.ReadSection(section);
    EXPECT_FLOAT_EQ(world.Speed(), 0.1f);
    EXPECT_FLOAT_EQ(world.WheelZoom(false), 1.0f);
    EXPECT_FLOAT_EQ(world.WheelZoom(true), 1.2f);
}

TEST_F(WorldViewTest, HouseRunsItsChildrenOnceOnArrival) {
    ASSERT_TRUE(world.Connect("Alder", "Birch"));
    EXPECT_FALSE(Run(R"(<House><Tally/></House>)")) << "a House needs a name";
    // The first child declines, the second answers and uses the roll up.
    Run(R"(<House name="Birch" rnd="100"><Tally result="0"/><Tally/><Tally/></House>)");
    ASSERT_TRUE(world.TravelTo("Birch"));
    now += 20;
    world.Step(now);
    // Only one 20 ms step has been taken, so the marker is still on the road and the watcher has
    // nothing to run.
    events.TickObjects();
    EXPECT_EQ(runs, 0) << "not there yet";
    WalkToEnd();
    // The first Tally declines (runs 1), the second answers (runs 2), and the third is never
    // reached.
    EXPECT_EQ(runs, 2);
    for (int32_t i = 0; i < 5; ++i) {
        now += 20;
        world.Step(now);
    }
    EXPECT_EQ(runs, 2) << "the roll is used up";
    EXPECT_EQ(world.ArrivalRoll(), WorldView::NoRoll);
    // A mode change drops the watcher.
    events.ClearObjects();
    world.Leave();
    EXPECT_TRUE(world.Roads().empty());
    EXPECT_FALSE(world.Houses().at("Birch").visible);
}

TEST_F(WorldViewTest, WorldVerbDrivesTheMarker) {
    ASSERT_TRUE(world.Connect("Alder", "Birch"));
    // The marker is already staying, so stay succeeds; once it is moving, stay fails, and stop
    // works only once.
    EXPECT_TRUE(Verb("world/stay"));
    EXPECT_FALSE(Verb("world/move/Dune"));
    EXPECT_TRUE(Verb("world/move/Birch"));
    EXPECT_FALSE(Verb("world/stay"));
    EXPECT_TRUE(Verb("world/stop"));
    EXPECT_FALSE(Verb("world/stop"));
    // locale puts the marker on a house at once, with no road or journey needed.
    EXPECT_TRUE(Verb("world/locale/Cedar"));
    EXPECT_EQ(world.MarkerPosition(), world.Houses().at("Cedar").position);
    EXPECT_FALSE(Verb("world/locale/Nowhere"));
    EXPECT_EQ(world.Location(), "Cedar");
    // Without a name: where the game variables say the party is.
    variables.SetPosition("Dune");
    EXPECT_TRUE(Verb("world/locale"));
    EXPECT_EQ(world.Location(), "Dune");
    EXPECT_TRUE(Verb("world/zoom/0.3"));
    EXPECT_FLOAT_EQ(world.Zoom(), 0.3f);
    // 0 and nan are both refused and leave the zoom at 0.3.
    EXPECT_FALSE(Verb("world/zoom/0"));
    EXPECT_FALSE(Verb("world/zoom/nan"));
    EXPECT_FLOAT_EQ(world.Zoom(), 0.3f);
    EXPECT_FALSE(Verb("world/main/")) << "no name";
    EXPECT_FALSE(Verb("world/main/someone")) << "no character cache to find it in";
    EXPECT_FALSE(Verb("world/fly"));
    // "land": the rest of the string is the path; the land already shown is not opened again, and
    // a land that cannot be read leaves the old one.
    EXPECT_TRUE(Verb("world/land/World/20/10"));
    problems.Take();
    ScopedDiagnosticSink sink(&problems);
    // The missing file raises exactly one diagnostic, and the land already shown stays: its path
    // and its 20 cells per row.
    EXPECT_FALSE(Verb("world/land/Land/missing.lnd"));
    EXPECT_EQ(problems.Count(), 1u);
    EXPECT_EQ(world.LandPath(), "World/20/10");
    EXPECT_EQ(world.WorldLand().CellsPerRow(), 20);
}

TEST_F(WorldViewTest, DumpShowsTheJourney) {
    ASSERT_TRUE(world.Connect("Alder", "Birch"));
    ASSERT_TRUE(world.Connect("Birch", "Cedar"));
    ASSERT_TRUE(world.TravelTo("Cedar"));
    JsonWriter json;
    json.BeginObject();
    world.WriteDump(json);
    json.EndObject();
    ASSERT_TRUE(json.Complete());
    const std::string text = json.Str();
    for (const char* part : {R"("location": "Alder")", R"("travelling": true)", R"("destination": "Cedar")",
                             R"("Birch")", R"("zoom": 1)"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    EXPECT_EQ(text.find("Dune"), std::string::npos) << "hidden houses are not listed";
}

// A camera without a GL context: 640 x 480, looking at Alder.
class WorldClickTest : public WorldViewTest {
protected:
    // Adds a camera and a window manager to the event context, so that clicks on house icons and
    // the help window can be tested.
    void SetUp() override {
        WorldViewTest::SetUp();
        camera.Resize(640, 480);
        camera.ApplyCaps(DeviceCaps{});
        camera.SetTarget(100, 100, 0);
        // Copies the base fixture's context so the variables pointer stays, then adds the graphics
        // and the windows.
        EventContext context = events.Context();
        context.graphics = &camera;
        context.windows = &windows;
        events.SetContext(context);
        windows.SetScreenSize(640, 480);
    }
    // The centre of a house's icon rectangle, whose elements are left, top, right and bottom in
    // screen pixels.
    InputState At(InputKind kind, const House& house) {
        InputState input{};
        input.kind = kind;
        input.x = (house.rect[0] + house.rect[2]) / 2;
        input.y = (house.rect[1] + house.rect[3]) / 2;
        return input;
    }
    GraphicsDevice camera;
    GameWindowManager windows;
};

TEST_F(WorldClickTest, ClickingAVisibleHouseStartsTheJourney) {
    ASSERT_TRUE(world.Connect("Alder", "Birch"));
    // PlaceIcons projects the visible houses through the camera into screen rectangles; HouseAt
    // and At depend on it.
    world.PlaceIcons(camera);
    const House& birch = world.Houses().at("Birch");
    const House& cedar = world.Houses().at("Cedar");
    EXPECT_LT(birch.rect[0], birch.rect[2]);
    EXPECT_LT(birch.rect[1], birch.rect[3]);
    EXPECT_EQ(cedar.rect[2], 0) << "hidden houses get no rectangle";
    // The rectangle is half-open: the top-left corner hits, the bottom-right corner does not.
    EXPECT_EQ(world.HouseAt(birch.rect[0], birch.rect[1]), &birch);
    EXPECT_EQ(world.HouseAt(birch.rect[2], birch.rect[3]), nullptr) << "right and bottom lie outside";

    // Through the field window, as the player clicks.
    Ref<FieldWindow> field = MakeRef<FieldWindow>(&world);
    InputState press = At(InputKind::LeftPress, birch);
    // The field window finds the house under the press, starts the journey and takes the event.
    EXPECT_TRUE(field->OnMouse(windows, press));
    EXPECT_EQ(world.Route(), (std::vector<std::string>{"Birch"}));
    // A click on empty ground starts nothing and is not taken.
    world.StopTravel();
    InputState ground{};
    ground.kind = InputKind::LeftPress;
    ground.x = 5;
    ground.y = 5;
    EXPECT_FALSE(field->OnMouse(windows, ground));
    EXPECT_TRUE(world.IsStaying());
    // Hovering shows the house's help.
    InputState hover = At(InputKind::Move, world.Houses().at("Alder"));
    field->OnMouse(windows, hover);
    ASSERT_NE(windows.GetHelpWindow(), nullptr);
    EXPECT_FALSE(windows.GetHelpWindow()->hidden);
    // The event stage's field window passes nothing on.
    Ref<FieldWindow> stage = MakeRef<FieldWindow>(nullptr);
    InputState again = At(InputKind::LeftPress, birch);
    EXPECT_FALSE(stage->OnMouse(windows, again));
    EXPECT_TRUE(world.IsStaying());
}

// LabelRect centres a w x h label one pixel below the icon. For the icon 90..110 the centre is
// 100, so a 40-wide label spans 80..120. Its top is the icon's bottom 100 plus 1, giving 101..116.
TEST(WorldLabelTest, ANameSitsCentredUnderItsIcon) {
    struct Case {
        int32_t icon[4];
        int32_t w, h;
        Rect expected;
    };
    // The last case has its centre at INT32_MAX - 5, so the left edge is INT32_MAX - 25; the right
    // edge and the top, one past INT32_MAX, clamp at INT32_MAX.
    const Case cases[] = {
        {{90, 80, 110, 100}, 40, 15, Rect{80, 101, 120, 116}},
        {{0, 0, 15, 10}, 5, 15, Rect{5, 11, 10, 26}},        // the centre of an odd icon rounds down
        {{-30, -20, -10, -5}, 21, 13, Rect{-30, -4, -9, 9}}, // partly off the screen: placed all the same
        {{90, 80, 90, 100}, 40, 15, Rect{}},                 // an icon never placed (hidden)
        {{90, 80, 110, 100}, 0, 15, Rect{}},                 // nothing to show
        {{90, 80, 110, 100}, 40, 0, Rect{}},
        // An icon whose corners saturated far off the screen: clamped, no overflow.
        {{INT32_MAX - 10, 0, INT32_MAX, INT32_MAX},
         40,
         15,
         Rect{INT32_MAX - 25, INT32_MAX, INT32_MAX, INT32_MAX}},
    };
    // Left is the centre minus w / 2 and right is left plus w. For example, -20 - 10 = -30 and -30
    // + 21 = -9.
    for (const Case& c : cases) {
        EXPECT_EQ(WorldView::LabelRect(c.icon, c.w, c.h), c.expected)
            << c.icon[0] << "," << c.icon[1] << "," << c.icon[2] << "," << c.icon[3] << " " << c.w << "x"
            << c.h;
    }
    // LabelText prefers the display string str and falls back to the name key when str is empty.
    House named;
    named.name = "HollowFen";
    named.str = "Hollow Fen";
    EXPECT_EQ(WorldView::LabelText(named), "Hollow Fen");
    named.str.clear();
    EXPECT_EQ(WorldView::LabelText(named), "HollowFen") << "the key when the list gives no label";
}

TEST_F(WorldClickTest, TheFieldWindowTakesAPicturePathAndAnEmptyOneTakesItAway) {
    // Command keeps the picture only from a string argument: an integer is refused and leaves the
    // old picture, and an empty string clears it.
    Ref<FieldWindow> field = MakeRef<FieldWindow>(&world);
    EXPECT_EQ(field->Picture(), "");
    EXPECT_TRUE(field->Command(WindowArgument(std::string("Tex/Filter/mist.png"))));
    EXPECT_EQ(field->Picture(), "Tex/Filter/mist.png");
    EXPECT_FALSE(field->Command(WindowArgument(int32_t{3}))) << "only a path";
    EXPECT_EQ(field->Picture(), "Tex/Filter/mist.png");
    EXPECT_TRUE(field->Command(WindowArgument(std::string())));
    EXPECT_EQ(field->Picture(), "");
}

TEST_F(WorldClickTest, TheCameraFollowsTheMarker) {
    ASSERT_TRUE(world.Connect("Alder", "Birch"));
    ASSERT_TRUE(world.TravelTo("Birch"));
    // The first 20 ms step moves the marker to x 104, and the camera target follows within the
    // same Step.
    world.Step(20);
    EXPECT_FLOAT_EQ(camera.Target().x, 104.0f);
    EXPECT_FLOAT_EQ(camera.Target().y, 100.0f);
    // Putting the marker somewhere looks there.
    world.StopTravel();
    // SetLocation moves the camera as well, to Dune's x of 400.
    ASSERT_TRUE(world.SetLocation("Dune"));
    EXPECT_FLOAT_EQ(camera.Target().x, 400.0f);
}

} // namespace
} // namespace banneret
