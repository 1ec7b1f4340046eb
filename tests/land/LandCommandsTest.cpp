// "Land", "Poly" and "landedit" over a world land and a battle land, with the camera of a device
// without a GL context.
#include <gtest/gtest.h>

#include "TestPaths.h"
#include "data/XmlNode.h"
#include "event/CommandString.h"
#include "event/EventContext.h"
#include "event/EventManager.h"
#include "gfx/GraphicsDevice.h"
#include "land/EditableLand.h"
#include "land/InfomationWindow.h"
#include "land/LandCommands.h"
#include "land/LandTypeTable.h"
#include "ui/WindowTypeRegistry.h"

namespace banneret {
namespace {

// Answers the commands with a world land and a battle land. CurrentLand switches between them on
// battleShown, while BattleLand always gives the editable one.
class Lands final : public LandAccess {
public:
    EditableLand* BattleLand() override { return &battle; }
    // The cast gives both branches of the conditional the type Land*.
    Land* CurrentLand() override { return battleShown ? static_cast<Land*>(&battle) : &world; }
    bool BattleLandIsCurrent() const override { return battleShown; }
    GraphicsDevice* Camera() override { return &camera; }
    glm::vec3 PickedPoint() const override { return pick; }

    Land world;
    EditableLand battle;
    // Starts true, so commands act on the battle land unless a test clears it.
    bool battleShown = true;
    GraphicsDevice camera;
    glm::vec3 pick{0, 0, 0};
};

class LandCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        lands.world.Initialise(nullptr);
        lands.battle.Initialise(nullptr);
        // The scope returned by the registration is held for the whole test; the Infomation test
        // checks that window type while it lives.
        infomation = RegisterLandEvents(events, lands);
    }
    // Parses one element and hands it to the event manager; a parse failure is flagged, but the
    // element is still executed.
    bool Run(const std::string& xml) {
        XmlNode element;
        EXPECT_EQ(element.LoadText(xml), S_OK);
        return events.ExecuteElement(element);
    }
    // Runs slash-separated command text against the manager's own context.
    bool Verb(const std::string& text) { return RunCommandString(text, events.Context()); }

    Lands lands;
    EventManager events;
    WindowTypeScope infomation;
};

TEST_F(LandCommandsTest, LandOpensBoundsAndLooks) {
    EXPECT_TRUE(Run(R"(<Land path="Field/10/8"/>)"));
    EXPECT_EQ(lands.battle.Path(), "Land/Field.lnd");
    // 10 cells of 48 make the land 480 wide, and 8 rows make it 384 high, so the centre is (240,
    // 192).
    EXPECT_EQ(lands.camera.Target(), glm::vec3(240, 192, 0)) << "the centre";
    const float* b = lands.camera.Bounds();
    EXPECT_EQ((std::vector<float>{b[0], b[1], b[2], b[3]}), (std::vector<float>{24, 24, 480, 360}));
    EXPECT_TRUE(Run(R"(<Land path="Field/10/8" x="100" y="120"/>)"));
    EXPECT_EQ(lands.camera.Target(), glm::vec3(100, 120, 0));
    // A land opened while the world is shown leaves the bounds alone.
    lands.battleShown = false;
    // Zeroed first, so any change the next Land makes would show in Bounds()[2].
    lands.camera.SetBounds(0, 0, 0, 0);
    EXPECT_TRUE(Run(R"(<Land path="Small/2/2"/>)"));
    EXPECT_EQ(lands.battle.CellsPerRow(), 2);
    EXPECT_EQ(lands.camera.Bounds()[2], 0.0f);
}

TEST_F(LandCommandsTest, LandEditWords) {
    Run(R"(<Land path="Field/4/4"/>)");
    struct Case {
        const char* text;
        bool result;
        EditableLand::Tool tool;
    };
    // Each case runs in order against the same land. An unknown word returns false and leaves the
    // tool the previous case set, hence Paint.
    const Case cases[] = {
        {"landedit/edit", true, EditableLand::Edit},    {"landedit/chip/3/water", true, EditableLand::Chip},
        {"landedit/hight", true, EditableLand::Height}, {"landedit/paint", true, EditableLand::Paint},
        {"landedit/dance", false, EditableLand::Paint},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Verb(c.text), c.result) << c.text;
        EXPECT_EQ(lands.battle.CurrentTool(), c.tool) << c.text;
    }
    Verb("landedit/chip/3/water");
    EXPECT_EQ(lands.battle.ChipType(), 3);
    EXPECT_EQ(lands.battle.ChipName(), "water");
    // Only checks that the heights did not sum below zero; the heights themselves are random.
    EXPECT_TRUE(Verb("landedit/rndhight/3/3"));
    float total = 0;
    for (const LandVertex& v : lands.battle.Vertices())
        total += v.z;
    EXPECT_GE(total, 0.0f);
}

TEST_F(LandCommandsTest, SaveAndLoadThroughTheVerb) {
    test::ScratchDir scratch;
    test::ScopedGameRoot root(scratch.Path());
    // Under the scratch root the spec names the file Land/Saved.lnd, which is where save writes
    // and load reads.
    Run(R"(<Land path="Saved/3/3"/>)");
    lands.battle.SelectChip(2, "road");
    lands.battle.ApplyChip(4);
    EXPECT_TRUE(Verb("landedit/save"));
    EXPECT_TRUE(std::filesystem::exists(scratch / "Land/Saved.lnd"));
    lands.battle.ApplyChip(5);
    EXPECT_TRUE(Verb("landedit/load"));
    EXPECT_EQ(lands.battle.Types()[4], 2);
    // Type 1 is what a created land starts with, so triangle 5 reverts when the saved file is
    // reloaded.
    EXPECT_EQ(lands.battle.Types()[5], 1) << "the unsaved change is gone";
    // Opening by file path instead of a spec keeps that path as given.
    EXPECT_TRUE(Run(R"(<Land path="Land/Saved.lnd" x="50" y="50"/>)"));
    EXPECT_EQ(lands.battle.Path(), "Land/Saved.lnd");
}

TEST_F(LandCommandsTest, PolyGoesToTheCurrentLand) {
    Run(R"(<Land path="Field/4/4"/>)");
    // No model cache: every model is unknown, and a delete that finds nothing is false.
    EXPECT_FALSE(Run(R"(<Poly type="block" name="tree" x="50" y="50"/>)"));
    EXPECT_FALSE(Run(R"(<Poly type="delete" x="50" y="50"/>)"));
}

TEST_F(LandCommandsTest, InfomationReadsOutThePoint) {
    EXPECT_TRUE(IsWindowType("Infomation"));
    // 12.4 is written as 12, and with no land given no type line follows.
    EXPECT_EQ(InfomationWindow::TextOf(glm::vec3(12.4f, 300, -5), nullptr), "x   12 Y  300 z  -5");
    test::ScratchDir scratch;
    test::ScopedGameRoot root(scratch.Path());
    scratch.Write("Data/LandType.xml",
                  R"(<LandType><Type type="grass" num="1"/><Type type="marsh" num="7"/></LandType>)");
    LandTypeTable types;
    types.LoadLandTypes("Data/LandType.xml");
    LandServices services;
    // The battle land gets the type table through its services, so TextOf can name type 7.
    services.types = &types;
    lands.battle.SetServices(services);
    Run(R"(<Land path="Field/4/4"/>)");
    lands.battle.SelectChip(7, "");
    lands.battle.ApplyChip(0);
    // While a tool is on, the picked triangle's type is added on a second line, with its name and
    // a two-digit number.
    EXPECT_EQ(InfomationWindow::TextOf(glm::vec3(2, 2, 0), &lands.battle), "x    2 Y    2 z   0\nmarsh:07");
    lands.battle.SetTool(EditableLand::Off);
    // With the editor off, only the coordinates are given.
    EXPECT_EQ(InfomationWindow::TextOf(glm::vec3(2, 2, 0), &lands.battle), "x    2 Y    2 z   0");
}

} // namespace
} // namespace banneret
