#include <gtest/gtest.h>

#include <array>

#include "TestPaths.h"
#include "core/Paths.h"
#include "gfx/FaceCache.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/PlaneFileCache.h"
#include "gfx/TextureCache.h"
#include "gfx/TextureFormatRule.h"

namespace banneret {
namespace {

// Face sets of tests/fixtures/ui/faces: "Hero" (default and smile, 24 x 24 each, side by side) and
// "NoDefault" (smile only).
class FaceCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        TextureFormatRule::Set(TextureFormatRule{});
        gameRoot.Set((test::FixtureDir() / "ui" / "faces").string());
    }

    static std::array<int32_t, 4> Box(const TextureRegion& r) { return {r.x, r.y, r.w, r.h}; }

    GraphicsDevice device;
    TextureCache textures{&device};
    PlaneFileCache planeFiles{&textures};
    FaceCache faces{PlaneSources{&textures, &planeFiles}};
    test::ScopedGameRoot gameRoot;
};

TEST_F(FaceCacheTest, FaceNamesPickTheExpressionOrTheDefault) {
    const std::array<int32_t, 4> defaultFace{0, 0, 24, 24}, smile{24, 0, 24, 24};
    struct Case {
        const char* name;
        std::array<int32_t, 4> box;
    };
    for (const Case& c :
         {Case{"Hero", defaultFace}, Case{"Hero/smile", smile}, Case{"Hero/wink", defaultFace},
          Case{"Hero/", defaultFace}, Case{"Hero/smile/extra", smile}, Case{"NoDefault/smile", smile}}) {
        TextureRegion face = faces.Get(c.name);
        ASSERT_FALSE(face.Empty()) << c.name;
        EXPECT_EQ(Box(face), c.box) << c.name;
        EXPECT_EQ(face.texture, textures.Get("Tex/Face/Hero.png").texture) << c.name;
    }
    // One entry per set, however often it is asked for.
    EXPECT_EQ(faces.Count(), 2u);
    // No picture: an empty face name, a set without the expression and without a default.
    EXPECT_TRUE(faces.Get("").Empty());
    EXPECT_TRUE(faces.Get("NoDefault").Empty());
    EXPECT_TRUE(faces.Get("NoDefault/wink").Empty());
}

TEST_F(FaceCacheTest, MissingSetsStayEnteredUntilCleared) {
    EXPECT_TRUE(faces.Get("Nobody/smile").Empty());
    EXPECT_TRUE(faces.Has("Nobody"));
    EXPECT_EQ(faces.Count(), 1u);

    // The set appears on disk: still not read again, the miss is remembered.
    test::ScratchDir dir;
    test::ScopedGameRoot scopedRoot(dir.Path().string());
    dir.Write("Tex/Face/Nobody.xml", R"(<Planes><File path="Tex/Face/Hero.png">
        <Plane name="default" x="0" y="0" w="24" h="24"/></File></Planes>)");
    std::filesystem::copy_file(test::FixtureDir() / "ui/faces/Tex/Face/Hero.png",
                               dir.Path() / "Tex/Face/Hero.png");
    EXPECT_TRUE(faces.Get("Nobody").Empty());
    // After a flush it is read.
    faces.Clear();
    EXPECT_EQ(faces.Count(), 0u);
    EXPECT_FALSE(faces.Get("Nobody").Empty());
}

TEST_F(FaceCacheTest, ABrokenSetFileGivesNoFace) {
    test::ScratchDir dir;
    test::ScopedGameRoot scopedRoot(dir.Path().string());
    dir.Write("Tex/Face/Broken.xml", "<Planes><File path=");
    dir.Write("Tex/Face/NoImage.xml", R"(<Planes><File path="Tex/Face/missing.png">
        <Plane name="default" x="0" y="0" w="24" h="24"/></File></Planes>)");
    EXPECT_TRUE(faces.Get("Broken").Empty());
    EXPECT_TRUE(faces.Get("NoImage/smile").Empty());
    EXPECT_EQ(faces.Count(), 2u);
}

} // namespace
} // namespace banneret
