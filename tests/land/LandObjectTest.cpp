// Terrain objects on a land: the four layers, the footprint test, the walkable area, the way to a
// target, the time of the last change.
#include <gtest/gtest.h>

#include "data/XmlNode.h"
#include "gfx/PolyModelCache.h"
#include "land/Land.h"
#include "platform/GameClock.h"

namespace banneret {
namespace {

// A 20 x 20 box from (-10, -10) to (10, 10), 10 high, radius about 17.
Ref<PolyModel> Box() {
    // Failures use EXPECT because gtest's ASSERT macros only work in functions returning void; the
    // model is returned whether or not the load worked.
    XmlNode root;
    EXPECT_EQ(root.LoadText(R"(<Model>
        <Poly type="index"><V x="-10" y="-10" z="0"/><V x="10" y="-10" z="0"/><V x="10" y="10" z="10"/>
          <V x="-10" y="10" z="0"/><I a="0" b="1" c="2"/><I a="0" b="2" c="3"/></Poly></Model>)"),
              S_OK);
    Ref<PolyModel> model = MakeRef<PolyModel>();
    EXPECT_EQ(model->ReadXml(nullptr, root), S_OK);
    return model;
}

// Parses one element for the AddObject overload that reads a Poly node; the node is returned
// whether or not the parse worked.
XmlNode Element(const std::string& xml) {
    XmlNode node;
    EXPECT_EQ(node.LoadText(xml), S_OK);
    return node;
}

class LandObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        land.Initialise(nullptr);
        // A flat land with no graphics device, which is enough for the object and walkability
        // queries.
        ASSERT_EQ(land.CreateFlat(10, 10, 48, 48), S_OK);
        box = Box();
        ASSERT_GT(box->Radius(), 10.0f);
    }
    Land land;
    Ref<PolyModel> box;
};

TEST_F(LandObjectTest, LayersBlockAsTheirKindSays) {
    struct Case {
        ObjectLayer layer;
        bool blocks;
    };
    for (const Case c : {Case{ObjectLayer::Block, true}, Case{ObjectLayer::Glass, true},
                         Case{ObjectLayer::Decoration, false}, Case{ObjectLayer::Bridge, false}}) {
        // Clearing at the start of each case leaves only the one box, so each result comes from
        // that layer alone.
        land.ClearObjects();
        land.AddObject(box, glm::vec3(200, 200, 0), 1.0f, 0.0f, c.layer);
        // (205, 195) lies inside the box's -10..10 footprint around (200, 200); (222, 200) is 12
        // past its edge at 210, so only a radius above 12, here 15, reaches it.
        EXPECT_EQ(land.IsFree(glm::vec3(205, 195, 0), 0, 0), !c.blocks) << static_cast<int>(c.layer);
        EXPECT_TRUE(land.IsFree(glm::vec3(222, 200, 0), 0, 0)) << "outside the footprint";
        EXPECT_EQ(land.IsFree(glm::vec3(222, 200, 0), 15, 0), !c.blocks) << "widened by the radius";
    }
}

TEST_F(LandObjectTest, FootprintFollowsScaleAndTurn) {
    // Scaled 2 and turned a quarter: the box covers -20..20 around its position.
    Ref<PlacedObject> o = land.AddObject(box, glm::vec3(200, 200, 0), 2.0f, 0.5f, ObjectLayer::Block);
    // (218, 182) is 18 off on both axes, inside the half-width of 20; (222, 200) is 22 off, which
    // is outside until a margin of 3 makes the reach 23.
    EXPECT_TRUE(o->Contains(glm::vec3(218, 182, 0), 0));
    EXPECT_FALSE(o->Contains(glm::vec3(222, 200, 0), 0));
    EXPECT_TRUE(o->Contains(glm::vec3(222, 200, 0), 3));
}

TEST_F(LandObjectTest, WalkableAreaAndMargin) {
    // x from 24 to 480, y from 24 to 456 on a 10 x 10 land of 48.
    EXPECT_TRUE(land.IsFree(glm::vec3(24, 24, 0), 0, 0));
    // The bounds are inclusive below and exclusive above: 24 is free, while 23 and 480 are not.
    EXPECT_FALSE(land.IsFree(glm::vec3(23, 100, 0), 0, 0));
    EXPECT_FALSE(land.IsFree(glm::vec3(480, 100, 0), 0, 0));
    EXPECT_FALSE(land.IsFree(glm::vec3(100, 456, 0), 0, 0));
    // A margin of 48 moves the lower bound from 24 to 72, so 71 is refused.
    EXPECT_TRUE(land.IsFree(glm::vec3(72, 100, 0), 0, 48));
    EXPECT_FALSE(land.IsFree(glm::vec3(71, 100, 0), 0, 48));
}

TEST_F(LandObjectTest, ReachablePointStopsAtTheLastFreeStep) {
    land.AddObject(box, glm::vec3(240, 200, 0), 1.0f, 0.0f, ObjectLayer::Block);
    // From x 100 in steps of 16: 212 is free with a radius of 8 (the box starts at 230 - 8 = 222),
    // 228 is not.
    const glm::vec3 stop = land.ReachablePoint(glm::vec3(400, 200, 0), glm::vec3(100, 200, 0), 8);
    EXPECT_FLOAT_EQ(stop.x, 212.0f);
    EXPECT_FLOAT_EQ(stop.y, 200.0f);
    // With no object on y 300 the whole way is free and the target itself comes back; a start
    // equal to the target returns that point.
    const glm::vec3 free = land.ReachablePoint(glm::vec3(150, 300, 0), glm::vec3(100, 300, 0), 8);
    EXPECT_EQ(free, glm::vec3(150, 300, 0));
    EXPECT_EQ(land.ReachablePoint(glm::vec3(100, 300, 0), glm::vec3(100, 300, 0), 8), glm::vec3(100, 300, 0));
}

TEST_F(LandObjectTest, PolyElementsPlaceAndDelete) {
    PolyModelCache models;
    LandServices services;
    services.models = &models;
    land.SetServices(services);
    // Unknown models fail; the cache has no game folder here, so every name is unknown.
    EXPECT_FALSE(land.AddObject(Element(R"(<Poly type="block" name="nothing" x="10" y="10"/>)")));
    land.AddObject(box, glm::vec3(200, 200, 0), 1.0f, 0.0f, ObjectLayer::Block);
    land.AddObject(box, glm::vec3(205, 200, 0), 1.0f, 0.0f, ObjectLayer::Glass);
    land.AddObject(box, glm::vec3(195, 200, 0), 1.0f, 0.0f, ObjectLayer::Bridge);
    land.AddObject(box, glm::vec3(300, 300, 0), 1.0f, 0.0f, ObjectLayer::Decoration);
    // No footprint covers (100, 100), so this delete reports false and removes nothing.
    EXPECT_FALSE(land.AddObject(Element(R"(<Poly type="delete" x="100" y="100"/>)")));
    EXPECT_EQ(land.ObjectCount(), 4);
    // (200, 200) lies inside the Block, Glass and Bridge boxes, which stand within 5 of it, so all
    // three go; the Decoration at (300, 300) stays.
    EXPECT_TRUE(land.AddObject(Element(R"(<Poly type="delete" x="200" y="200"/>)")));
    EXPECT_EQ(land.ObjectCount(), 1) << "one delete empties every layer at the point";
    EXPECT_EQ(land.Layer(ObjectLayer::Decoration).size(), 1u);
    // RemoveObject returns how many objects it removed, 1 here.
    EXPECT_EQ(land.RemoveObject(land.Layer(ObjectLayer::Decoration)[0].Get()), 1);
    EXPECT_EQ(land.ObjectCount(), 0);
}

TEST_F(LandObjectTest, ChangedRecentlyWithinHalfASecond) {
    uint32_t ticks = 1000;
    GameClock clock;
    // The clock reads the captured ticks, so each advance moves time by exactly the given
    // milliseconds; the first Advance starts it at 1000.
    clock.SetTickSource([&] { return ticks; });
    clock.Advance();
    LandServices services;
    services.clock = &clock;
    land.SetServices(services);
    auto advance = [&](uint32_t ms) {
        ticks += ms;
        clock.Advance();
    };
    advance(100);
    const double before = clock.Now();
    advance(100);
    // The change is stamped 100 ms after `before`.
    land.AddObject(box, glm::vec3(200, 200, 0));
    EXPECT_TRUE(land.ChangedRecently(before));
    EXPECT_FALSE(land.ChangedRecently(clock.Now())) << "not after the time asked about";
    // 499 ms after the change it still counts; at 500 ms it no longer does.
    advance(499);
    EXPECT_TRUE(land.ChangedRecently(before));
    advance(1);
    EXPECT_FALSE(land.ChangedRecently(before));
}

} // namespace
} // namespace banneret
