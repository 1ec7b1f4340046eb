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
#include "land/LandCommands.h"

namespace banneret {
namespace {

class Lands final : public LandAccess {
public:
    EditableLand* BattleLand() override { return &battle; }
    Land* CurrentLand() override { return battleShown ? static_cast<Land*>(&battle) : &world; }
    bool BattleLandIsCurrent() const override { return battleShown; }
    GraphicsDevice* Camera() override { return &camera; }

    Land world;
    EditableLand battle;
    bool battleShown = true;
    GraphicsDevice camera;
};

class LandCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        lands.world.Initialise(nullptr);
        lands.battle.Initialise(nullptr);
        RegisterLandEvents(events, lands);
    }
    bool Run(const std::string& xml) {
        XmlNode element;
        EXPECT_EQ(element.LoadText(xml), S_OK);
        return events.ExecuteElement(element);
    }
    bool Verb(const std::string& text) { return RunCommandString(text, events.Context()); }

    Lands lands;
    EventManager events;
};

TEST_F(LandCommandsTest, LandOpensBoundsAndLooks) {
    EXPECT_TRUE(Run(R"(<Land path="Field/10/8"/>)"));
    EXPECT_EQ(lands.battle.Path(), "Land/Field.lnd");
    EXPECT_EQ(lands.camera.Target(), glm::vec3(240, 192, 0)) << "the centre";
    const float* b = lands.camera.Bounds();
    EXPECT_EQ((std::vector<float>{b[0], b[1], b[2], b[3]}), (std::vector<float>{24, 24, 480, 360}));
    EXPECT_TRUE(Run(R"(<Land path="Field/10/8" x="100" y="120"/>)"));
    EXPECT_EQ(lands.camera.Target(), glm::vec3(100, 120, 0));
    // A land opened while the world is shown leaves the bounds alone.
    lands.battleShown = false;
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
    EXPECT_TRUE(Verb("landedit/rndhight/3/3"));
    float total = 0;
    for (const LandVertex& v : lands.battle.Vertices())
        total += v.z;
    EXPECT_GE(total, 0.0f);
}

TEST_F(LandCommandsTest, SaveAndLoadThroughTheVerb) {
    test::ScratchDir scratch;
    test::ScopedGameRoot root(scratch.Path());
    Run(R"(<Land path="Saved/3/3"/>)");
    lands.battle.SelectChip(2, "road");
    lands.battle.ApplyChip(4);
    EXPECT_TRUE(Verb("landedit/save"));
    EXPECT_TRUE(std::filesystem::exists(scratch / "Land/Saved.lnd"));
    lands.battle.ApplyChip(5);
    EXPECT_TRUE(Verb("landedit/load"));
    EXPECT_EQ(lands.battle.Types()[4], 2);
    EXPECT_EQ(lands.battle.Types()[5], 1) << "the unsaved change is gone";
    EXPECT_TRUE(Run(R"(<Land path="Land/Saved.lnd" x="50" y="50"/>)"));
    EXPECT_EQ(lands.battle.Path(), "Land/Saved.lnd");
}

TEST_F(LandCommandsTest, PolyGoesToTheCurrentLand) {
    Run(R"(<Land path="Field/4/4"/>)");
    // No model cache: every model is unknown, and a delete that finds nothing is false.
    EXPECT_FALSE(Run(R"(<Poly type="block" name="tree" x="50" y="50"/>)"));
    EXPECT_FALSE(Run(R"(<Poly type="delete" x="50" y="50"/>)"));
}

} // namespace
} // namespace banneret
