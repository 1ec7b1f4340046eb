// Routes around the objects of a land: the object grid against the land's own free test, the
// straight probe, the node search around walls, and its bound when nothing leads to the target.
#include <gtest/gtest.h>

#include "battle/RouteSearch.h"
#include "core/Random.h"
#include "data/XmlNode.h"
#include "land/Land.h"

namespace banneret {
namespace {

// A 20 x 20 box from (-10, -10) to (10, 10): scaled, a square block of 20 x scale.
Ref<PolyModel> Box() {
    XmlNode root;
    EXPECT_EQ(root.LoadText(R"(<Model>
        <Poly type="index"><V x="-10" y="-10" z="0"/><V x="10" y="-10" z="0"/><V x="10" y="10" z="10"/>
          <V x="-10" y="10" z="0"/><I a="0" b="1" c="2"/><I a="0" b="2" c="3"/></Poly></Model>)"),
              S_OK);
    Ref<PolyModel> model = MakeRef<PolyModel>();
    EXPECT_EQ(model->ReadXml(nullptr, root), S_OK);
    return model;
}

class RouteSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        land.Initialise(nullptr);
        ASSERT_EQ(land.CreateFlat(40, 40, 48, 48), S_OK); // walkable from 24 to about 1900
        box = Box();
    }
    // A square block of side 20 x scale centred at (x, y).
    void Block(float x, float y, float scale, ObjectLayer layer = ObjectLayer::Block) {
        land.AddObject(box, glm::vec3(x, y, 0), scale, 0.0f, layer);
    }
    const RouteMap& Map() {
        map.Sync(&land);
        return map;
    }
    // Every segment of the route from `start` stays out of every footprint (sampled every unit).
    void ExpectClear(glm::vec2 start, const std::vector<glm::vec2>& route) {
        glm::vec2 a = start;
        for (glm::vec2 b : route) {
            const float len = glm::length(b - a);
            for (float t = 0; t <= len; t += 1.0f) {
                const glm::vec2 p = len > 0 ? a + (b - a) * (t / len) : a;
                ASSERT_EQ(Map().Blocker(p, 0), nullptr) << "through an object at " << p.x << ", " << p.y;
            }
            a = b;
        }
    }

    Land land;
    Ref<PolyModel> box;
    RouteMap map;
};

TEST_F(RouteSearchTest, TheObjectGridAnswersAsTheLandsOwnFreeTest) {
    Random::Seed(11);
    for (int i = 0; i < 60; ++i)
        Block(static_cast<float>(RandomFactor(0, 1900)), static_cast<float>(RandomFactor(0, 1900)),
              static_cast<float>(RandomFactor(0.5, 6)), i % 3 ? ObjectLayer::Block : ObjectLayer::Glass);
    land.AddObject(box, glm::vec3(900, 900, 0), 2.0f, 0.0f, ObjectLayer::Decoration); // never blocks
    int32_t blocked = 0;
    for (int i = 0; i < 4000; ++i) {
        const glm::vec2 p(static_cast<float>(RandomFactor(-50, 2000)),
                          static_cast<float>(RandomFactor(-50, 2000)));
        const float r = static_cast<float>(RandomFactor(0, 140)); // past the grid's pad too
        const float margin = i % 2 ? 48.0f : r;
        const bool expected = land.IsFree({p.x, p.y, land.HeightAt(p.x, p.y)}, r, margin);
        ASSERT_EQ(Map().IsFree(p, r, margin), expected) << p.x << ", " << p.y << " r " << r;
        blocked += !expected;
    }
    EXPECT_GT(blocked, 400); // the sample met objects, not only open ground
    // An object added later is seen: the grid follows the land's changes.
    glm::vec2 open(100, 100);
    while (!land.IsFree({open.x, open.y, 0}, 16, 48))
        open.x += 20;
    EXPECT_TRUE(Map().IsFree(open, 16, 48));
    Block(open.x, open.y, 2);
    EXPECT_FALSE(Map().IsFree(open, 16, 48));
}

TEST_F(RouteSearchTest, ATargetOutsideTheShrunkRectangleFailsEmpty) {
    const AttributeGrid& a = land.Attributes();
    const float r = 16;
    for (glm::vec2 target : {glm::vec2(a.x0 + r - 1, 500), glm::vec2(500, a.y1 - r + 0.5f),
                             glm::vec2(-100, -100), glm::vec2(a.x1 + 10, 500)}) {
        const RouteResult found = SearchRoute(Map(), r, {500, 500}, target);
        EXPECT_FALSE(found.success) << target.x << ", " << target.y;
        EXPECT_TRUE(found.route.empty());
    }
    EXPECT_TRUE(SearchRoute(Map(), r, {500, 500}, {a.x0 + r, 500}).success); // on the edge is inside
}

TEST_F(RouteSearchTest, AClearStraightPathIsTheTargetAlone) {
    Block(1000, 200, 3); // off the way
    const RouteResult found = SearchRoute(Map(), 16, {200, 200}, {700, 650});
    ASSERT_TRUE(found.success);
    ASSERT_EQ(found.route.size(), 1u);
    EXPECT_EQ(found.route[0], glm::vec2(700, 650));
    EXPECT_EQ(found.nodes, 0);
}

TEST_F(RouteSearchTest, TheProbeStopsBeforeTheFirstBlockedStep) {
    Block(500, 300, 5); // from 450 to 550
    const ProbeResult probe = ProbeStraight(Map(), 16, {200, 300}, {800, 300});
    ASSERT_NE(probe.blocker, nullptr);
    // Steps of 8 from 200: 416 is the last point whose body (16) stays clear of 450.
    EXPECT_FLOAT_EQ(probe.point.y, 300);
    EXPECT_GT(probe.point.x, 410);
    EXPECT_LE(probe.point.x, 434);
    EXPECT_EQ(Map().Blocker(probe.point, 16), nullptr);
}

TEST_F(RouteSearchTest, RoutesGoAroundWallsAndThroughTheGapBetweenThem) {
    struct Case {
        const char* what;
        std::vector<glm::vec3> blocks; // x, y, scale
    };
    const Case cases[] = {
        {"one block", {{600, 600, 6}}},
        {"a long wall",
         {{600, 300, 4}, {600, 380, 4}, {600, 460, 4}, {600, 540, 4}, {600, 620, 4}, {600, 700, 4}}},
        {"a wall with a gap", {{600, 200, 10}, {600, 380, 4}, {600, 700, 10}}},
        {"a turned block", {}},
    };
    for (const Case& c : cases) {
        land.ClearObjects();
        for (glm::vec3 b : c.blocks)
            Block(b.x, b.y, b.z);
        if (c.blocks.empty())
            land.AddObject(box, glm::vec3(600, 600, 0), 8.0f, 0.25f, ObjectLayer::Glass);
        const glm::vec2 start(300, 600), target(900, 600);
        const RouteResult found = SearchRoute(Map(), 16, start, target);
        ASSERT_TRUE(found.success) << c.what;
        EXPECT_GE(found.route.size(), 2u) << c.what;
        EXPECT_LE(glm::length(found.route.back() - target), 3.0f) << c.what;
        ExpectClear(start, found.route);
    }
}

TEST_F(RouteSearchTest, AnUnreachableTargetEndsWithinTheNodeBound) {
    // The target stands in a closed box of walls; the search ends near it without a route in.
    for (float t = 0; t < 4; ++t) {
        const float off = -160 + t * 80;
        Block(1000 + off, 840, 4);
        Block(1000 + off, 1160, 4);
        Block(840, 1000 + off, 4);
        Block(1160, 1000 + off, 4);
    }
    Block(1160, 1160, 4);
    for (int32_t limit : {16, 64, RouteNodeLimit}) {
        const RouteResult found = SearchRoute(Map(), 16, {300, 300}, {1000, 1000}, limit);
        EXPECT_FALSE(found.success) << limit;
        EXPECT_LE(found.nodes, limit);
        EXPECT_FALSE(found.route.empty());
        ExpectClear({300, 300}, found.route);
    }
}

TEST_F(RouteSearchTest, RandomLandsGiveBoundedSearchesAndClearRoutes) {
    Random::Seed(5);
    int32_t arrived = 0;
    for (int round = 0; round < 12; ++round) {
        land.ClearObjects();
        for (int i = 0; i < 25; ++i)
            Block(static_cast<float>(RandomFactor(200, 1500)), static_cast<float>(RandomFactor(200, 1500)),
                  static_cast<float>(RandomFactor(1, 6)));
        glm::vec2 start, target;
        do
            start = {static_cast<float>(RandomFactor(50, 1800)), static_cast<float>(RandomFactor(50, 1800))};
        while (!Map().IsFree(start, 16, 16));
        do
            target = {static_cast<float>(RandomFactor(50, 1800)), static_cast<float>(RandomFactor(50, 1800))};
        while (!Map().IsFree(target, 16, 16));
        const RouteResult found = SearchRoute(Map(), 16, start, target);
        EXPECT_LE(found.nodes, RouteNodeLimit);
        ExpectClear(start, found.route);
        if (found.success) {
            ++arrived;
            EXPECT_LE(glm::length(found.route.back() - target), 3.0f);
        }
    }
    EXPECT_GE(arrived, 9); // open lands: most targets are reached
}

} // namespace
} // namespace banneret
