#include "core/Paths.h"

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace banneret {
namespace {

// Points the game root at a scratch folder and puts the previous root back afterwards.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("System/Fonts.xml", "<Fonts/>");
        dir.Write("Tex/Chara/Hero.xml", "<Chara/>");
        gameRoot.Set(root());
    }

    std::string root() const { return dir.Path().string(); }

    test::ScratchDir dir;
    test::ScopedGameRoot gameRoot;
};

TEST_F(PathsTest, ComponentsMatchIgnoringCaseWithEitherSeparator) {
    struct Case {
        const char* path;
        const char* resolved;
    };
    for (const Case& c :
         {Case{"System/Fonts.xml", "/System/Fonts.xml"}, Case{"system/fonts.XML", "/System/Fonts.xml"},
          Case{"SYSTEM\\FONTS.xml", "/System/Fonts.xml"}, Case{"tex\\chara/HERO.xml", "/Tex/Chara/Hero.xml"},
          Case{"./system//Fonts.xml", "/./System/Fonts.xml"}, Case{"system/", "/System"}})
        EXPECT_EQ(root() + c.resolved, ResolvePath(c.path)) << c.path;
    // Absolute paths are matched the same way, without the game root.
    EXPECT_EQ(root() + "/System/Fonts.xml", ResolvePath(root() + "\\SYSTEM\\fonts.xml"));
}

TEST_F(PathsTest, MissingComponentsAreKeptAsWritten) {
    // A file about to be created: the folders are found, the new name kept.
    EXPECT_EQ(root() + "/System/NewFile.DAT", ResolvePath("system\\NewFile.DAT"));
    // Once one component is missing, everything after it is kept as written.
    EXPECT_EQ(root() + "/Save/SYSTEM/fonts.xml", ResolvePath("Save/SYSTEM/fonts.xml"));
    EXPECT_EQ(root() + "/System/Fonts.xml/x", ResolvePath("system/fonts.xml/x"));
}

TEST_F(PathsTest, ExactNameWinsOverAFoldedOne) {
    dir.Write("data/lower.txt", "1");
    dir.Write("Data/upper.txt", "2");
    EXPECT_EQ(root() + "/Data/upper.txt", ResolvePath("Data/upper.txt"));
    EXPECT_EQ(root() + "/data/lower.txt", ResolvePath("data/lower.txt"));
    std::string folded = ResolvePath("DATA");
    EXPECT_TRUE(folded == root() + "/data" || folded == root() + "/Data") << folded;
}

TEST_F(PathsTest, FileExistsFollowsTheResolver) {
    EXPECT_TRUE(FileExists("SYSTEM\\fonts.xml"));
    EXPECT_FALSE(FileExists("System")); // a folder is not a file
    EXPECT_FALSE(FileExists("System/Missing.xml"));
}

TEST_F(PathsTest, GameRootIsNormalised) {
    SetGameRoot(root() + "\\//");
    EXPECT_EQ(root(), GameRoot());
    EXPECT_EQ(root() + "/System/Fonts.xml", ResolvePath("system/fonts.xml"));
    SetGameRoot("");
    EXPECT_EQ(".", GameRoot());
    SetGameRoot("/");
    EXPECT_EQ("/", GameRoot());
    EXPECT_EQ("a/b/c", NormaliseSeparators("a\\b/c"));
}

} // namespace
} // namespace banneret
