// The minimap's layout, its mapping between the land and the screen, and its clicks, without a GL
// context.
#include <gtest/gtest.h>
#include <optional>

#include "data/XmlNode.h"
#include "gfx/GraphicsDevice.h"
#include "land/EditableLand.h"
#include "land/LandCommands.h"
#include "platform/InputState.h"
#include "ui/GameWindowManager.h"
#include "ui/WindowDef.h"
#include "ui/WindowTypeRegistry.h"
#include "world/LandMapWindow.h"
#include "world/WorldView.h"

namespace banneret {
namespace {

// Gives the map window a flat world land and a camera that works without a GL context; the battle
// land exists but is never current.
class Lands final : public LandAccess {
public:
    EditableLand* BattleLand() override { return &battle; }
    Land* CurrentLand() override { return &world.WorldLand(); }
    bool BattleLandIsCurrent() const override { return false; }
    GraphicsDevice* Camera() override { return &camera; }
    glm::vec3 PickedPoint() const override { return glm::vec3(0.0f); }

    WorldView world;
    EditableLand battle;
    GraphicsDevice camera;
};

// A bare window used only to fill the manager's waiting list.
class BlockingWindow final : public BaseWindow {};

// Each test defines a LandMap window from XML text and builds a LandMapWindow over the fixture's
// lands and world.
class LandMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        lands.world.WorldLand().Initialise(nullptr);
        // 50 x 25 cells of 48: the walkable rectangle is 24..2400 by 24..1176.
        ASSERT_EQ(lands.world.WorldLand().CreateFlat(50, 25, 48, 48), S_OK);
        // A screen size and default caps let the camera hold and report a target without a window.
        lands.camera.Resize(800, 600);
        lands.camera.ApplyCaps(DeviceCaps{});
        windows.SetScreenSize(800, 600);
    }
    void Define(const char* xml) {
        XmlNode root;
        ASSERT_EQ(root.LoadText(xml), S_OK);
        // ReadAll returns how many definitions it read; each test's XML holds exactly one window.
        ASSERT_EQ(WindowDef::ReadAll(root, windows.Definitions()), 1);
    }
    // A left press with the button held at a screen point, in the form OnMouse receives.
    InputState Click(int32_t x, int32_t y) {
        InputState input{};
        input.kind = InputKind::LeftPress;
        input.leftDown = true;
        input.x = x;
        input.y = y;
        return input;
    }

    Lands lands;
    GameWindowManager windows;
};

TEST_F(LandMapTest, TheMapIsSquareAndMapsTheLandCentreToItsCentre) {
    Define(R"(<W><Window name="LandMap" x="0" y="0" w="0" h="160" col="0xFF00FF00">
        <Plane name="land" x="10" y="20" w="120" h="80"/></Window></W>)");
    Ref<LandMapWindow> ref = MakeRef<LandMapWindow>(lands, lands.world, nullptr);
    LandMapWindow& map = *ref;
    ASSERT_TRUE(map.InitByType(windows));
    EXPECT_EQ(map.w, LandMapWindow::DefaultSize) << "a width below 1";
    // The "land" plane is x 10, y 20, w 120, h 80, yet the bottom is 140: the height follows the
    // width of 120, so the map is square.
    EXPECT_EQ(map.MapRect(), (Rect{10, 20, 130, 140}));
    // The walkable land is 2400 - 24 = 2376 wide and 1176 - 24 = 1152 high; the width is larger,
    // so 120 pixels span 2376 units.
    EXPECT_FLOAT_EQ(map.Scale(), 120.0f / 2376.0f);
    map.SetPosition(300, 200);
    // The land's centre (1212, 600) maps to the window position plus the map centre: 300 + (10 +
    // 130) / 2 = 370 and 200 + (20 + 140) / 2 = 280.
    const glm::vec2 centre = map.ToScreen((24 + 2400) / 2.0f, (24 + 1176) / 2.0f);
    EXPECT_FLOAT_EQ(centre.x, 300 + 70);
    EXPECT_FLOAT_EQ(centre.y, 200 + 80);
    // Moving 12 pixels right and 6 up converts back by dividing by the scale, which shows ToWorld
    // undoing ToScreen.
    const glm::vec2 back = map.ToWorld(centre.x + 12, centre.y - 6);
    EXPECT_NEAR(back.x, 1212 + 12 / map.Scale(), 1e-2);
    EXPECT_NEAR(back.y, 600 - 6 / map.Scale(), 1e-2);
}

TEST_F(LandMapTest, AClickOnTheMapMovesTheCameraAtOnce) {
    Define(R"(<W><Window name="LandMap" x="0" y="0" w="140" h="160">
        <Plane name="land" x="10" y="20" w="120" h="120"/></Window></W>)");
    Ref<LandMapWindow> ref = MakeRef<LandMapWindow>(lands, lands.world, nullptr);
    LandMapWindow& map = *ref;
    // Layout reads the definition without InitByType; w 120 and h 120 already make a square map.
    ASSERT_TRUE(map.Layout(windows));
    map.SetPosition(0, 0);
    lands.camera.SetTarget(50, 50, 0);
    // In the frame, outside the map: the camera stays.
    InputState frame = Click(5, 5);
    // (5, 5) lies in the window's frame but outside the map rectangle, which starts at (10, 20).
    map.OnMouse(windows, frame);
    EXPECT_EQ(lands.camera.Target(), glm::vec3(50, 50, 0));
    // On the map: the camera jumps to the point under the cursor.
    InputState inside = Click(100, 90);
    EXPECT_TRUE(map.OnMouse(windows, inside));
    const glm::vec2 want = map.ToWorld(100, 90);
    EXPECT_NEAR(lands.camera.Target().x, want.x, 1e-3);
    EXPECT_NEAR(lands.camera.Target().y, want.y, 1e-3);
    // While a message waits, clicks do nothing.
    lands.camera.SetTarget(50, 50, 0);
    // While a window is waiting, the map still takes the click (OnMouse returns true) but leaves
    // the camera where it was.
    windows.AddWaitingWindow(MakeRef<BlockingWindow>().Get());
    InputState waiting = Click(100, 90);
    EXPECT_TRUE(map.OnMouse(windows, waiting));
    EXPECT_EQ(lands.camera.Target(), glm::vec3(50, 50, 0));
}

TEST_F(LandMapTest, WithoutAMapRectangleThereIsNoMap) {
    Define(R"(<W><Window name="LandMap" x="0" y="0" w="140" h="160"/></W>)");
    Ref<LandMapWindow> ref = MakeRef<LandMapWindow>(lands, lands.world, nullptr);
    LandMapWindow& map = *ref;
    ASSERT_TRUE(map.Layout(windows));
    // With no "land" plane the map rectangle is empty and the scale falls back to 1, so a click
    // has nothing to map.
    EXPECT_TRUE(map.MapRect().IsEmpty());
    EXPECT_FLOAT_EQ(map.Scale(), 1.0f);
    lands.camera.SetTarget(50, 50, 0);
    InputState click = Click(60, 60);
    map.OnMouse(windows, click);
    EXPECT_EQ(lands.camera.Target(), glm::vec3(50, 50, 0));
    // No definition at all: the window cannot be laid out.
    GameWindowManager empty;
    EXPECT_FALSE(map.Layout(empty));
}

TEST_F(LandMapTest, TheTypeMakesMinimapsOnlyOverSubsystemsThatLive) {
    // Registration returns a scope object; holding it in an optional lets the test end the first
    // registration on demand with reset.
    std::optional<WindowTypeScope> first(RegisterLandMapWindow(lands, lands.world, nullptr));
    Ref<BaseWindow> made;
    {
        // A second set registered for a while (as the data checker does), then gone.
        WorldView passing;
        // While the newer registration lives, it decides: windows made now see the passing world.
        WindowTypeScope second = RegisterLandMapWindow(lands, passing, nullptr);
        made = CreateWindowByType(LandMapWindow::Type);
        ASSERT_TRUE(made);
        EXPECT_EQ(&static_cast<LandMapWindow&>(*made).World(), &passing);
    }
    // Once the second scope is destroyed, the type falls back to the first registration instead of
    // disappearing.
    made = CreateWindowByType(LandMapWindow::Type);
    ASSERT_TRUE(made) << "the first set still lives";
    EXPECT_EQ(&static_cast<LandMapWindow&>(*made).World(), &lands.world);
    EXPECT_TRUE(IsWindowType(LandMapWindow::Type));
    // Dropping the last scope removes the type altogether.
    first.reset();
    EXPECT_FALSE(CreateWindowByType(LandMapWindow::Type));
    EXPECT_FALSE(IsWindowType(LandMapWindow::Type));
}

} // namespace
} // namespace banneret
