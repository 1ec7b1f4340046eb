/*
 * Tests that character sets load from XML into actions, directions and timed frames, and that
 * lookups return the right frame, pose action, sound and portrait scale. The fixture chains a
 * texture cache over the device and a plane-file cache over that, and keeps one action table that
 * every set and every Id() call shares. FromText wraps Action elements in a document around the
 * Duo file, loads it, then resolves poses; PoseAction answers only after that second step. The
 * last test runs the same load over every shipped set.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "core/Paths.h"
#include "data/XmlNode.h"
#include "gfx/Canvas.h"
#include "gfx/CharaActionTable.h"
#include "gfx/CharaCache.h"
#include "gfx/CharaSet.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/PlaneFileCache.h"
#include "gfx/TextureCache.h"
#include "gfx/TextureFormatRule.h"

namespace banneret {
namespace {

// The set "Duo" of tests/fixtures/gfx/chara: two 8 x 8 planes, "red" and "blue".
class CharaSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resets the global texture format rule to its default so a rule set by another test does
        // not change how Duo.png loads.
        TextureFormatRule::Set(TextureFormatRule{});
        // The file path "Tex/Chara/Duo.png" in FromText is relative, so the game root must point
        // at the fixture folder before any set loads.
        gameRoot.Set((test::FixtureDir() / "gfx" / "chara").string());
    }

    // A set from `body` (the Action elements) over Duo's planes.
    Ref<CharaSet> FromText(const std::string& body,
                           const std::string& root = "<Chara size=\"8\" hight=\"8\">") {
        XmlNode doc;
        // The body follows the File element, so its actions can name "red" and "blue"; blue
        // carries px 2 of its own, which later checks add onto.
        EXPECT_TRUE(Succeeded(doc.LoadText(root +
                                           "<File path=\"Tex/Chara/Duo.png\">"
                                           "<Plane name=\"red\" x=\"0\" y=\"0\" w=\"8\" h=\"8\"/>"
                                           "<Plane name=\"blue\" x=\"8\" y=\"0\" w=\"8\" h=\"8\" px=\"2\"/>"
                                           "</File>" +
                                           body + "</Chara>")));
        Ref<CharaSet> set = MakeRef<CharaSet>();
        // Loads into the fixture's shared action table, which is why Id() below finds the same ids
        // this set uses.
        EXPECT_TRUE(Succeeded(set->LoadDocument(Sources(), actions, doc)));
        // Must follow LoadDocument: poses pick from the actions that were loaded.
        set->ResolvePoses(actions);
        return set;
    }
    PlaneSources Sources() { return PlaneSources{&textures, &planeFiles}; }
    // Gives -1 for a name that was never registered; the skipped "copy" action shows this.
    int32_t Id(const char* name) { return actions.Find(name); }
    // Encodes each plane as x (or "inline" for a plane given by coordinates in the frame), then w
    // and px; for example plain blue gives "8/8/2;".
    static std::string Planes(const CharaFrame& f) {
        std::string s;
        for (const CharaPlane& p : f.planes)
            s += (p.isInline ? std::string("inline") : std::to_string(p.plane.x)) + "/" +
                 std::to_string(p.plane.w) + "/" + std::to_string(p.plane.px) + ";";
        return s;
    }

    // Declaration order is construction order: textures needs the device and planeFiles needs
    // textures, so these members must stay in this order.
    GraphicsDevice device;
    TextureCache textures{&device};
    PlaneFileCache planeFiles{&textures};
    CharaActionTable actions;
    test::ScopedGameRoot gameRoot;
};

TEST_F(CharaSetTest, PosesFollowTheirChains) {
    const std::string only =
        "<Direction min=\"0\" max=\"2\"><Time min=\"0\" max=\"100\"><Plane name=\"red\"/>"
        "</Time></Direction>";
    // With only "move" present, every pose chain falls through to it.
    Ref<CharaSet> moveOnly = FromText("<Action name=\"move\">" + only + "</Action>");
    for (int32_t pose = 0; pose < CharaSet::PoseCount; ++pose)
        EXPECT_EQ(moveOnly->PoseAction(pose), Id("move")) << pose;
    EXPECT_EQ(moveOnly->PoseAction(-1), -1);
    // Indexes past either end of the pose table give -1 rather than an action.
    EXPECT_EQ(moveOnly->PoseAction(8), -1);

    Ref<CharaSet> imaged = FromText("<Action name=\"move\">" + only + "</Action><Action name=\"image\">" +
                                    only + "</Action><Action name=\"attack\">" + only + "</Action>");
    const int32_t image = Id("image"), move = Id("move"), attack = Id("attack");
    // Each pose takes the first action of its chain that the set has; the streamed PoseChain names
    // the chain when a pose fails.
    const std::vector<int32_t> expected{image, move, attack, move, image, attack, move, image};
    for (int32_t pose = 0; pose < CharaSet::PoseCount; ++pose)
        EXPECT_EQ(imaged->PoseAction(pose), expected[pose]) << CharaSet::PoseChain(pose);

    // Ids are process-wide: the same name has the same id in every set, new names count on.
    EXPECT_EQ(actions.Id("move"), move);
    // An unseen name is given a new id above every id handed out so far.
    EXPECT_GT(actions.Id("brand new"), attack);
}

TEST_F(CharaSetTest, FramesLoopOverTheDirectionLength) {
    // The direction's length is the last max, 1200, and times wrap modulo it.
    Ref<CharaSet> set = FromText("<Action name=\"stop\"><Direction min=\"0\" max=\"2\">"
                                 "<Time min=\"100\" max=\"600\"><Plane name=\"red\"/></Time>"
                                 "<Time min=\"600\" max=\"1200\"><Plane name=\"blue\"/></Time>"
                                 "</Direction></Action>");
    const int32_t stop = Id("stop");
    struct Case {
        int64_t time;
        int32_t x; // the plane shown
    };
    for (Case c : {Case{100, 0}, Case{599, 0}, Case{600, 8}, Case{1300, 0}, Case{1199, 8},
                   Case{2400 + 700, 8}, Case{50, 0} /* before every frame: the first */,
                   Case{-100, 8} /* 1100 */, Case{int64_t{1} << 40, 8} /* 976 */}) {
        const CharaFrame& f = set->GetFrame(stop, 0.5f, c.time);
        ASSERT_EQ(f.planes.size(), 1u) << c.time;
        EXPECT_EQ(f.planes[0].plane.x, c.x) << c.time;
    }
}

TEST_F(CharaSetTest, MirroredDirectionsAndMissingOnesFallBackToTheDefault) {
    Ref<CharaSet> set = FromText(
        "<Action name=\"image\"><Direction min=\"1\" max=\"1.5\"><Time min=\"0\" max=\"10\">"
        "<Plane name=\"blue\" px=\"1\"/></Time></Direction></Action>"
        "<Action name=\"move\" sound=\"step\">"
        "<Direction min=\"0.25\" max=\"0.75\" as=\"0.1\" ae=\"0.9\"><Time min=\"0\" max=\"100\">"
        "<Plane name=\"red\" px=\"3\" a=\"0.25\"/><Plane x=\"0\" y=\"0\" w=\"4\" h=\"4\" px=\"5\"/></Time>"
        "</Direction>"
        "<Direction rev=\"0.5\" min=\"1.25\" max=\"1.75\"/>"
        "</Action>");
    const int32_t move = Id("move");
    // 0.5 falls in the first direction's range and 1.5 in the mirrored one, which copies the
    // direction at 0.5.
    const CharaFrame& right = set->GetFrame(move, 0.5f, 0);
    const CharaFrame& left = set->GetFrame(move, 1.5f, 0);
    // An action plane's px adds to the file plane's: red 0 + 3 = 3, and the blue default below
    // shows 2 + 1 = 3.
    EXPECT_EQ(Planes(right), "0/8/3;inline/4/5;");
    // Mirroring negates w, px and a of every plane, inline ones included.
    EXPECT_EQ(Planes(left), "0/-8/-3;inline/-4/-5;");
    EXPECT_FLOAT_EQ(left.planes[0].plane.a, -0.25f);
    // A mirrored direction takes its sweep from its own "as" and "ae", not from the copy: without
    // them it has none (its sweep angles are its range); with them they are its own.
    const CharaDirection& mirrored = set->FindAction(move)->directions[1];
    EXPECT_FALSE(mirrored.hasSweep);
    EXPECT_FLOAT_EQ(mirrored.sweepStart, 1.25f);
    EXPECT_FLOAT_EQ(mirrored.sweepEnd, 1.75f);
    Ref<CharaSet> swept =
        FromText("<Action name=\"move\"><Direction min=\"0.25\" max=\"0.75\" as=\"0.1\" "
                 "ae=\"0.9\"><Time min=\"0\" max=\"100\"><Plane name=\"red\"/></Time></Direction>"
                 "<Direction rev=\"0.5\" min=\"1.25\" max=\"1.75\" as=\"1.9\" ae=\"1.1\"/>"
                 "<Direction rev=\"0.5\" min=\"0.75\" max=\"1\" ae=\"0.8\"/></Action>");
    const CharaAction* sweptMove = swept->FindAction(move);
    ASSERT_EQ(sweptMove->directions.size(), 3u);
    EXPECT_TRUE(sweptMove->directions[0].hasSweep);
    EXPECT_TRUE(sweptMove->directions[1].hasSweep);
    EXPECT_FLOAT_EQ(sweptMove->directions[1].sweepStart, 1.9f);
    EXPECT_FLOAT_EQ(sweptMove->directions[1].sweepEnd, 1.1f);
    EXPECT_TRUE(sweptMove->directions[2].hasSweep); // "as" absent is 0
    EXPECT_FLOAT_EQ(sweptMove->directions[2].sweepStart, 0.0f);
    EXPECT_FLOAT_EQ(sweptMove->directions[2].sweepEnd, 0.8f);
    // The third direction mirrors the frame at 0.5 of this set, where red has px 0, so its px
    // stays 0 while w becomes -8.
    EXPECT_EQ(Planes(sweptMove->directions[2].frames[0]), "0/-8/0;");

    // Angles outside every range, and unknown actions, give the default frame: "image" at 1.25.
    EXPECT_EQ(Planes(set->DefaultFrame()), "8/8/3;");
    // 1.0 lies between 0.75 and 1.25, outside both ranges, so the default frame itself is
    // returned, which the address comparison checks.
    EXPECT_EQ(&set->GetFrame(move, 1.0f, 0), &set->DefaultFrame());
    EXPECT_EQ(&set->GetFrame(9999, 0.5f, 0), &set->DefaultFrame());
    // A facing past a full turn is the same facing.
    EXPECT_EQ(Planes(set->GetFrame(move, 2.5f, 0)), Planes(right));
    EXPECT_EQ(Planes(set->GetFrame(move, -0.5f, 0)), Planes(left));

    std::string played;
    auto player = [&](const std::string& sound, const glm::vec3&) {
        played = sound;
        return true;
    };
    // The Move pose resolves to "move", whose sound is passed to the player along with the
    // position.
    EXPECT_TRUE(set->PlayPoseSound(static_cast<int32_t>(CharaPose::Move), glm::vec3(0), player));
    EXPECT_EQ(played, "step");
    // Stop resolves to "image", which has no sound, so the player is not called.
    EXPECT_FALSE(set->PlayPoseSound(static_cast<int32_t>(CharaPose::Stop), glm::vec3(0), player)); // image
    EXPECT_FALSE(set->PlayPoseSound(-1, glm::vec3(0), player));
}

TEST_F(CharaSetTest, SweepsInsertInterpolatedFramesInBoundedNumber) {
    Ref<CharaSet> set =
        FromText("<Action name=\"stop\"><Direction min=\"0\" max=\"2\">"
                 "<Time min=\"0\" max=\"100\"><Plane name=\"red\" px=\"0\" py=\"0\" a=\"0\"/></Time>"
                 "<Time min=\"500\" max=\"600\" sweep=\"100\">"
                 "<Plane name=\"red\" px=\"40\" py=\"-7\" a=\"1\"/></Time>"
                 "</Direction></Action>");
    const CharaDirection& d = set->FindAction(Id("stop"))->directions[0];
    // The 400 ms gap from 100 to 500 split by the sweep step of 100 yields the four inserted
    // frames.
    ASSERT_EQ(d.frames.size(), 6u); // the first, four between, the last
    struct Shown {
        int64_t time;
        int32_t px, py;
        float a;
    };
    for (Shown s : {Shown{50, 0, 0, 0}, Shown{100, 0, 0, 0}, Shown{250, 10, -1, 0.25f},
                    Shown{350, 20, -3, 0.5f}, Shown{499, 30, -5, 0.75f}, Shown{500, 40, -7, 1.0f}}) {
        const PlaneDef& p = set->GetFrame(Id("stop"), 0, s.time).planes[0].plane;
        EXPECT_EQ(p.px, s.px) << s.time;
        EXPECT_EQ(p.py, s.py) << s.time;
        EXPECT_FLOAT_EQ(p.a, s.a) << s.time;
    }

    // A sweep not shorter than the gap inserts nothing; a huge gap with a tiny step inserts at most
    // 1000 frames that still reach the next one.
    Ref<CharaSet> wide = FromText("<Action name=\"a\"><Direction min=\"0\" max=\"2\">"
                                  "<Time min=\"0\" max=\"100\"><Plane name=\"red\"/></Time>"
                                  "<Time min=\"200\" max=\"300\" sweep=\"100\"><Plane name=\"red\"/></Time>"
                                  "</Direction></Action>"
                                  "<Action name=\"b\"><Direction min=\"0\" max=\"2\">"
                                  "<Time min=\"-2147483648\" max=\"-2147483000\"><Plane name=\"red\"/></Time>"
                                  "<Time min=\"2147483000\" max=\"2147483647\" sweep=\"1\">"
                                  "<Plane name=\"red\" px=\"1000\"/></Time>"
                                  "</Direction></Action>");
    // Here the gap from 100 to 200 equals the sweep, so no frame is inserted.
    EXPECT_EQ(wide->FindAction(Id("a"))->directions[0].frames.size(), 2u);
    const CharaDirection& b = wide->FindAction(Id("b"))->directions[0];
    // The first frame, the cap of 1000 inserted frames, and the last.
    ASSERT_EQ(b.frames.size(), 1002u);
    // The last inserted frame ends where the next frame begins, with px 999 of the way to 1000, so
    // the sweep still reaches its target despite the cap.
    EXPECT_EQ(b.frames[1000].max, 2147483000);
    EXPECT_EQ(b.frames[1000].planes[0].plane.px, 999);
    for (size_t i = 1; i < b.frames.size(); ++i)
        EXPECT_LE(b.frames[i - 1].max, b.frames[i].max) << i;
}

TEST_F(CharaSetTest, BrokenActionsAreSkippedWithTheirPlace) {
    // The newlines make each action start a new source line, which the problem messages below
    // quote as ":N:".
    Ref<CharaSet> set = FromText(
        "<Action name=\"stop\" sound=\"a\"><Direction min=\"0\" max=\"2\"><Time min=\"0\" max=\"100\">"
        "<Plane name=\"red\"/></Time></Direction></Action>\n"
        "<Action><Direction min=\"0\" max=\"2\"/></Action>\n"
        "<Action name=\"copy\" src=\"nothing\"/>\n"
        "<Action name=\"walk\" src=\"stop\"><Direction min=\"2\" max=\"3\"><Time min=\"0\" max=\"9\">"
        "<Plane name=\"red\"/><Plane name=\"nope\" px=\"4\"/><Plane name=\"blue\"/></Time>"
        "<Time min=\"9\" max=\"20\"><Plane name=\"nope\"/></Time></Direction></Action>");
    // The nameless action and "copy", whose src names no action, are dropped; "stop" and "walk"
    // remain.
    EXPECT_EQ(set->Actions().size(), 2u);
    const CharaAction* walk = set->FindAction(Id("walk"));
    ASSERT_NE(walk, nullptr);
    // "walk" inherits its sound from its src action "stop", together with stop's direction.
    EXPECT_EQ(walk->sound, "a");
    // The copied direction and its own: an unknown plane keeps its place and draws nothing, and the
    // frame keeps its other planes.
    ASSERT_EQ(walk->directions.size(), 2u);
    const CharaDirection& own = walk->directions[1];
    ASSERT_EQ(own.frames.size(), 2u);
    // The unknown "nope" keeps its slot between red and blue, with its own px 4 and width 0.
    EXPECT_EQ(Planes(own.frames[0]), "0/8/0;0/0/4;8/8/2;");
    EXPECT_FALSE(own.frames[0].planes[0].plane.Empty());
    EXPECT_TRUE(own.frames[0].planes[1].plane.Empty());
    EXPECT_EQ(own.frames[0].planes[1].plane.texture, nullptr);
    EXPECT_FALSE(own.frames[0].planes[2].plane.Empty());
    // The length is the last frame's max, 20.
    EXPECT_EQ(own.length, 20);
    EXPECT_EQ(Id("copy"), -1);
    // Only the first three messages are checked by content.
    ASSERT_EQ(set->Problems().size(), 4u);
    EXPECT_NE(set->Problems()[0].find(":2: an action without a name"), std::string::npos)
        << set->Problems()[0];
    EXPECT_NE(set->Problems()[1].find(":3: "), std::string::npos) << set->Problems()[1];
    EXPECT_NE(set->Problems()[2].find(":4: no plane \"nope\" in the set; it draws nothing"),
              std::string::npos)
        << set->Problems()[2];
}

TEST_F(CharaSetTest, PortraitsFitTheirRectangle) {
    // Without body text the set has no actions; only its 64 x 32 size matters here.
    Ref<CharaSet> set = FromText("", "<Chara size=\"64\" hight=\"32\">");
    struct Case {
        Rect rect;
        bool fit;
        float scale;
    };
    for (Case c : {Case{Rect{0, 0, 32, 100}, true, 0.5f}, Case{Rect{0, 0, 32, 100}, false, 1.0f},
                   Case{Rect{0, 0, 100, 100}, true, 1.0f}, Case{Rect{0, 0, 32, 8}, true, 0.25f},
                   Case{Rect{0, 0, 16, 24}, true, 0.25f}}) {
        EXPECT_FLOAT_EQ(set->PortraitScale(c.rect, c.fit), c.scale) << c.rect.right << "x" << c.rect.bottom;
    }
}

TEST_F(CharaSetTest, CacheLoadsSetsOnceAndMissingOnesFail) {
    CharaCache cache{Sources()};
    Ref<CharaSet> duo = cache.Get("Duo");
    ASSERT_TRUE(duo);
    EXPECT_EQ(duo->Name(), "Duo");
    // A second Get returns the same object, not a fresh load.
    EXPECT_EQ(cache.Get("Duo"), duo);
    EXPECT_EQ(duo->PoseAction(static_cast<int32_t>(CharaPose::Stop)), cache.Actions().Find("image"));
    EXPECT_EQ(duo->PoseAction(static_cast<int32_t>(CharaPose::Wait)), cache.Actions().Find("move"));
    EXPECT_FALSE(cache.Get("Nobody"));
    EXPECT_FALSE(cache.Get(""));
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0u);
    // Clear empties the cache, but the Ref held here keeps the set and its actions alive.
    EXPECT_EQ(duo->Actions().size(), 2u); // the holder's set lives on
}

// Every set the game ships loads without a skipped part and resolves every pose.
TEST_F(CharaSetTest, ShippedSetsLoad) {
    const std::filesystem::path game = test::SourceDir() / "game";
    // Declared before the cache, so every Get below searches the shipped game folder.
    test::ScopedGameRoot scopedRoot(game.string());
    CharaCache cache{Sources()};
    int sets = 0;
    for (const auto& entry : std::filesystem::directory_iterator(game / "Tex" / "Chara")) {
        if (entry.path().extension() != ".xml")
            continue;
        const std::string name = entry.path().stem().string();
        Ref<CharaSet> set = cache.Get(name);
        ASSERT_TRUE(set) << name;
        ++sets;
        // The streamed message, with its front(), is evaluated only when the expectation fails,
        // that is when the list is non-empty.
        EXPECT_TRUE(set->Problems().empty()) << name << ": " << set->Problems().front();
        for (int32_t pose = 0; pose < CharaSet::PoseCount; ++pose)
            EXPECT_GT(set->PoseAction(pose), 0) << name << " " << CharaSet::PoseChain(pose);
        EXPECT_FALSE(set->DefaultFrame().planes.empty()) << name;
        // Facing left is the mirror image of facing right.
        const int32_t move = cache.Actions().Find("move");
        const CharaFrame& right = set->GetFrame(move, 0.5f, 0);
        const CharaFrame& left = set->GetFrame(move, 1.5f, 0);
        ASSERT_EQ(right.planes.size(), 1u) << name;
        ASSERT_EQ(left.planes.size(), 1u) << name;
        EXPECT_EQ(left.planes[0].plane.w, -right.planes[0].plane.w) << name;
        // A fallen unit stays down: actions loop, so the fallen frame must last (not the hurt frame
        // again every second and a half).
        const int32_t dead = set->PoseAction(static_cast<int32_t>(CharaPose::Dead));
        for (int64_t later : {1500, 4000, 600000}) {
            const CharaFrame& fallen = set->GetFrame(dead, 0.5f, 1000);
            const CharaFrame& then = set->GetFrame(dead, 0.5f, later);
            ASSERT_FALSE(then.planes.empty()) << name;
            // Compared by address: every later time must wrap back into the very frame shown at
            // 1000 ms.
            EXPECT_EQ(&then, &fallen) << name << " at " << later << " ms";
        }
    }
    // Fails if the folder held too few sets, so an empty or misplaced folder cannot pass.
    EXPECT_GE(sets, 20);
}

} // namespace
} // namespace banneret
