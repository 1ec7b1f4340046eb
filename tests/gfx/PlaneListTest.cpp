/*
 * Tests how plane lists are read from XML files, where each File element binds its named Plane
 * rectangles to one image's texture from the TextureCache. A File with "src" instead pulls in
 * every plane of another plane file, shared through the PlaneFileCache. The fixture builds a
 * scratch game folder with two images and a base plane file, and its tests read through one
 * PlaneSources pair of caches into PlaneList or RegionList. The cases cover skipped and replaced
 * names, merging with keep, cutting of huge coordinates, errors that name file and line, include
 * cycles, and the plane file shipped with the game.
 */
#include <gtest/gtest.h>

#include "ImageFiles.h"
#include "TestPaths.h"
#include "core/Diagnostics.h"
#include "core/Paths.h"
#include "data/XmlNode.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/PlaneFileCache.h"
#include "gfx/TextureCache.h"
#include "gfx/TextureFormatRule.h"

namespace banneret {
namespace {

class PlaneListTest : public ::testing::Test {
protected:
    // The game root points at the scratch folder before any file is read, and the global format
    // rule is reset so no setting left by another test changes how the images load.
    void SetUp() override {
        gameRoot.Set(dir.Path().string());
        TextureFormatRule::Set(TextureFormatRule{});
        ASSERT_TRUE(test::WriteImage(dir / "Tex/a.png", 64, 32, [](int, int) { return 0xFF0000FFu; }));
        ASSERT_TRUE(test::WriteImage(dir / "Tex/b.png", 16, 16, [](int, int) { return 0x00FF00FFu; }));
        // Base.xml holds four planes in a.png, two of them without a usable name, then a second
        // "white" in b.png that comes later in the file.
        dir.Write("System/Base.xml", R"(<Planes>
            <File path="Tex/a.png">
              <Plane name="cursor" x="0" y="0" w="32" h="16" px="-3" py="4" a="0.5"/>
              <Plane name="white" x="36" y="0" w="8" h="8"/>
              <Plane x="1" y="1" w="1" h="1"/>
              <Plane name="" x="1" y="1" w="1" h="1"/>
            </File>
            <File path="Tex/b.png"><Plane name="white" x="2" y="3" w="4" h="5"/></File>
          </Planes>)");
    }

    // Members are built in declaration order, so the device exists before the texture cache that
    // takes its address, and both caches exist before the PlaneSources that points at them;
    // destruction runs the other way.
    test::ScratchDir dir;
    GraphicsDevice device;
    TextureCache textures{&device};
    PlaneFileCache planeFiles{&textures};
    PlaneSources sources{&textures, &planeFiles};
    test::ScopedGameRoot gameRoot;
};

TEST_F(PlaneListTest, ReadsPlanesWithTheirFileTexture) {
    PlaneList planes;
    ASSERT_EQ(planes.LoadFile(sources, "System/Base.xml", false), S_OK);
    // Of the five Plane elements, the one without a name and the one with an empty name are
    // dropped, and the two "white" entries collapse to one, leaving cursor and white.
    EXPECT_EQ(planes.Count(), 2u); // planes without a name are skipped
    PlaneDef cursor = planes.Find("cursor");
    // The pivot px and py are kept as written, negative values included.
    EXPECT_EQ((std::array{cursor.x, cursor.y, cursor.w, cursor.h, cursor.px, cursor.py}),
              (std::array{0, 0, 32, 16, -3, 4}));
    EXPECT_FLOAT_EQ(cursor.a, 0.5f);
    // The plane's texture is the very object the texture cache holds for that image.
    EXPECT_EQ(cursor.texture, textures.Get("Tex/a.png").texture);
    // A later plane of the same name replaces the earlier one, with its own file's texture.
    PlaneDef white = planes.Find("white");
    // These are b.png's numbers, not the earlier 36, 0, 8, 8 from a.png.
    EXPECT_EQ((std::array{white.x, white.y, white.w, white.h}), (std::array{2, 3, 4, 5}));
    EXPECT_EQ(white.texture, textures.Get("Tex/b.png").texture);
    // A name that was never read gives an empty PlaneDef rather than a failure.
    EXPECT_TRUE(planes.Find("nothing").Empty());

    RegionList regions;
    // The RegionList reads the same file, and its cursor entry carries the same rectangle and the
    // same texture as the PlaneDef.
    ASSERT_EQ(regions.LoadFile(sources, "System/Base.xml", false), S_OK);
    TextureRegion r = regions.Find("cursor");
    EXPECT_EQ((std::array{r.x, r.y, r.w, r.h}), (std::array{0, 0, 32, 16}));
    EXPECT_EQ(r.texture, cursor.texture);
}

// Positions and sizes near the integer limits are cut where they are read (and reported), so that
// x + w cannot overflow anywhere later.
TEST_F(PlaneListTest, CoordinatesNearTheIntegerLimitsAreCut) {
    // The out-of-range values all sit on the Plane element, the second line of this text, which is
    // the line the report names.
    dir.Write("System/Huge.xml", R"(<Planes><File path="Tex/a.png">
        <Plane name="far" x="2147483647" y="-2147483648" w="2147483647" h="5" px="-2147483648" py="1"/>
        </File></Planes>)");
    CollectingSink sink;
    PlaneList planes;
    {
        // The sink collects reports only while this scope lives, so only the load can add to it.
        ScopedDiagnosticSink scope(&sink);
        ASSERT_EQ(planes.LoadFile(sources, "System/Huge.xml", false), S_OK);
    }
    const PlaneDef far = planes.Find("far");
    // 1 << 20 is 1048576: x and w are cut down to it, y and px up to -1048576, while h = 5 and py
    // = 1 are in range and untouched.
    constexpr int32_t m = 1 << 20;
    EXPECT_EQ((std::array{far.x, far.y, far.w, far.h, far.px, far.py}), (std::array{m, -m, m, 5, -m, 1}));
    const std::vector<Diagnostic> problems = sink.Take();
    // Four values were out of range (x, y, w, px), one report each, and x comes first.
    ASSERT_EQ(problems.size(), 4u);
    EXPECT_EQ(problems[0].Text(), "System/Huge.xml:2: the plane \"far\" has x = 2147483647; cut to 1048576");
}

TEST_F(PlaneListTest, ALoadMustAddNewNames) {
    dir.Write("System/Again.xml", R"(<P><File path="Tex/b.png"><Plane name="cursor" x="9" y="9" w="9" h="9"/>
        </File></P>)");
    dir.Write("System/Extra.xml", R"(<P><File path="Tex/b.png"><Plane name="cursor" x="9" y="9" w="9" h="9"/>
        <Plane name="extra" x="1" y="2" w="3" h="4"/></File></P>)");
    RegionList list;
    // Base.xml gives cursor, 32 wide, and white.
    ASSERT_EQ(list.LoadFile(sources, "System/Base.xml", false), S_OK);
    // Only replacing names is a failure, and the list stays as it was.
    EXPECT_EQ(list.LoadFile(sources, "System/Again.xml", true), E_FAIL);
    // The failed merge of Again.xml left cursor's width from Base.xml.
    EXPECT_EQ(list.Find("cursor").w, 32);
    // With a new name the merge succeeds, replacing what it names.
    EXPECT_EQ(list.LoadFile(sources, "System/Extra.xml", true), S_OK);
    // cursor, white and extra; cursor now has Extra.xml's 9 x 9 rectangle from b.png.
    EXPECT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.Find("cursor").w, 9);
    // Without keep the list is replaced.
    EXPECT_EQ(list.LoadFile(sources, "System/Again.xml", false), S_OK);
    // Again.xml alone holds one plane, cursor.
    EXPECT_EQ(list.Count(), 1u);

    // An empty file, a missing file, a missing image.
    dir.Write("System/Empty.xml", "<P/>");
    dir.Write("System/NoImage.xml",
              R"(<P><File path="Tex/none.png"><Plane name="x" w="1" h="1"/></File></P>)");
    EXPECT_EQ(list.LoadFile(sources, "System/Empty.xml", false), E_FAIL);
    EXPECT_EQ(list.LoadFile(sources, "System/Missing.xml", false), E_FAIL);
    // A plane whose image cannot be had gives E_POINTER, unlike the E_FAIL of an empty or missing
    // plane file.
    EXPECT_EQ(list.LoadFile(sources, "System/NoImage.xml", false), E_POINTER);
    // None of the three failures touched the one-plane list left by Again.xml.
    EXPECT_EQ(list.Count(), 1u);
}

TEST_F(PlaneListTest, IncludedFiles) {
    // "src" takes every plane of the other file and ignores "path" and the File's own planes.
    dir.Write("System/Include.xml", R"(<P>
        <File src="System/Base.xml" path="Tex/b.png"><Plane name="ignored" w="1" h="1"/></File>
        <File path="Tex/b.png"><Plane name="own" x="1" y="1" w="2" h="2"/></File></P>)");
    RegionList list;
    ASSERT_EQ(list.LoadFile(sources, "System/Include.xml", false), S_OK);
    // Base.xml's cursor and white plus "own"; the including File's "ignored" plane and its path
    // attribute have no effect.
    EXPECT_EQ(list.Count(), 3u);
    EXPECT_TRUE(list.Find("ignored").Empty());
    EXPECT_EQ(list.Find("cursor").w, 32);
    // The included file is shared through the plane file cache.
    Ref<SharedPlaneList> shared = planeFiles.Get("System/Base.xml");
    ASSERT_TRUE(shared);
    // Asking again returns the same shared object.
    EXPECT_EQ(planeFiles.Get("System/Base.xml"), shared);
    EXPECT_EQ(list.Find("cursor").texture, shared->Find("cursor").texture);
    // An empty path gives no shared list.
    EXPECT_FALSE(planeFiles.Get(""));

    // Every failure says where and why, and leaves the list as it was.
    dir.Write("System/BadInclude.xml", R"(<P>
        <File src="System/Missing.xml"/></P>)");
    dir.Write("System/BadImage.xml",
              R"(<P><File path="Tex/none.png"><Plane name="x" w="1" h="1"/></File></P>)");
    dir.Write("System/Nothing.xml", R"(<P><File path="Tex/b.png"/></P>)");
    dir.Write("System/Broken.xml", R"(<P><File)");
    // Each text is the expected start of the error; Broken.xml's ends where the parser's own
    // detail begins, which is left unchecked.
    const std::pair<const char*, const char*> failures[] = {
        {"System/BadInclude.xml",
         "System/BadInclude.xml:2: \"System/Missing.xml\" cannot be included: System/Missing.xml: missing"},
        {"System/BadImage.xml", "System/BadImage.xml:1: the image \"Tex/none.png\" cannot be loaded"},
        {"System/Nothing.xml", "System/Nothing.xml:1: no new named planes"},
        {"System/Gone.xml", "System/Gone.xml: missing"},
        {"System/Broken.xml", "System/Broken.xml: cannot be read: "},
    };
    for (const auto& [path, why] : failures) {
        EXPECT_TRUE(Failed(list.LoadFile(sources, path, false))) << path;
        // rfind(why, 0) finds a match only at position 0, so this checks that the error begins
        // with the text.
        EXPECT_EQ(list.LastError().rfind(why, 0), 0u) << list.LastError();
        // The list still holds the three planes from Include.xml after every failure.
        EXPECT_EQ(list.Count(), 3u) << path;
    }
    ASSERT_EQ(list.LoadFile(sources, "System/Base.xml", false), S_OK);
    // A successful load clears the error left by the last failure.
    EXPECT_EQ(list.LastError(), "");
}

TEST_F(PlaneListTest, FilesThatIncludeThemselvesFail) {
    dir.Write("System/Self.xml", R"(<P><File src="System/Self.xml"/></P>)");
    // A cycle through two files, one of them spelt differently on the way back.
    dir.Write("System/A.xml", R"(<P><File src="System/B.xml"/></P>)");
    // B.xml reaches A.xml again through a lower-case name with a backslash, which still resolves
    // to A.xml, so the chain comes back round to B.xml.
    dir.Write("System/B.xml", R"(<P><File path="Tex/b.png"><Plane name="b" w="1" h="1"/></File>
        <File src="system\a.xml"/></P>)");
    RegionList list;
    // The failure names the files of the cycle, as they were spelt, where it closes.
    EXPECT_EQ(list.LoadFile(sources, "System/Self.xml", false), E_FAIL);
    EXPECT_EQ(list.LastError(),
              "System/Self.xml:1: \"System/Self.xml\" cannot be included: System/Self.xml:1: "
              "\"System/Self.xml\" cannot be included: the plane files include each other: "
              "System/Self.xml -> System/Self.xml");
    EXPECT_EQ(list.LoadFile(sources, "System/A.xml", false), E_FAIL);
    // Only the outer start and the cycle text are pinned; the nesting between them is left
    // unchecked.
    EXPECT_EQ(list.LastError().rfind("System/A.xml:1: \"System/B.xml\" cannot be included: ", 0), 0u)
        << list.LastError();
    EXPECT_NE(
        list.LastError().find(": \"System/B.xml\" cannot be included: the plane files include each other: "
                              "System/B.xml -> system\\a.xml -> System/B.xml"),
        std::string::npos)
        << list.LastError();
    std::string why;
    // Get tells through its optional string why it gave nothing.
    EXPECT_FALSE(planeFiles.Get("System/Self.xml", &why));
    EXPECT_NE(why.find("System/Self.xml -> System/Self.xml"), std::string::npos) << why;
    EXPECT_FALSE(planeFiles.Get("System/B.xml", &why));
    EXPECT_NE(why.find("System/B.xml -> system\\a.xml -> System/B.xml"), std::string::npos) << why;
    // The failures are not remembered: a mended file loads.
    dir.Write("System/Self.xml", R"(<P><File src="System/Base.xml"/></P>)");
    // Self.xml now includes Base.xml, and the cache loads it though it refused the same path
    // before.
    EXPECT_TRUE(planeFiles.Get("System/Self.xml"));
}

TEST(SystemPlanes, TheShippedFileLoads) {
    // This test reads the game folder in the source tree instead of a scratch folder.
    test::ScopedGameRoot scopedRoot((test::SourceDir() / "game").string());
    GraphicsDevice device;
    TextureCache textures(&device);
    PlaneFileCache planeFiles(&textures);
    RegionList planes;
    ASSERT_EQ(planes.LoadFile(PlaneSources{&textures, &planeFiles}, "System/SystemPlane.xml", false), S_OK);
    // A sample of names that must be present in the shipped file.
    for (const char* name : {"cursor", "white", "N0", "N9", "hpbar"})
        EXPECT_FALSE(planes.Find(name).Empty()) << name;
    // Every plane lies inside its image.
    for (const auto& [name, r] : planes.Entries()) {
        EXPECT_GT(r.w, 0) << name;
        // x + w cannot overflow here because plane values are cut to 1 << 20 when they are read.
        EXPECT_LE(r.x + r.w, r.texture->Width()) << name;
        EXPECT_LE(r.y + r.h, r.texture->Height()) << name;
    }
}

} // namespace
} // namespace banneret
