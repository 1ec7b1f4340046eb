#include <gtest/gtest.h>

#include "TestPaths.h"
#include "core/Diagnostics.h"
#include "data/XmlNode.h"
#include "gfx/ImageLimits.h"
#include "ui/WindowDef.h"
#include "ui/WindowSkin.h"

namespace banneret {
namespace {

TEST(WindowDefTest, PlaneLookupsFollowTheBaseChainAndLaterNamesGiveNoBase) {
    WindowDef::Map defs;
    ASSERT_EQ(WindowDef::LoadFile((test::FixtureDir() / "ui" / "WindowDefine.xml").string(), defs), S_OK);
    ASSERT_EQ(defs.size(), 5u); // the nameless element is skipped, the second Base replaces the first

    Rect r;
    const WindowDef& leaf = *defs.at("Leaf");
    EXPECT_TRUE(leaf.FindPlane("extra", r));
    EXPECT_EQ(r, Rect::FromXYWH(0, 0, 8, 8));
    EXPECT_TRUE(leaf.FindPlane("text", r)); // from Mid, which hides Base's
    EXPECT_EQ(r, Rect::FromXYWH(6, 6, 60, 20));
    EXPECT_TRUE(leaf.FindPlane("icon", r)); // two steps down, in the Base that Mid was made with
    EXPECT_EQ(r, Rect::FromXYWH(1, 2, 3, 4));
    EXPECT_FALSE(leaf.FindPlane("missing", r));
    EXPECT_TRUE(r.IsEmpty());

    const WindowDef& early = *defs.at("Early");
    EXPECT_FALSE(early.base);
    EXPECT_FALSE(early.FindPlane("icon", r));

    EXPECT_EQ(defs.at("Base")->w, 300);
    EXPECT_TRUE(defs.at("Base")->planes.empty());
    ASSERT_TRUE(defs.at("Mid")->base);
    EXPECT_EQ(defs.at("Mid")->base->w, 100);
    EXPECT_EQ(defs.at("Mid")->base->x, 10);
    EXPECT_EQ(defs.at("Mid")->base->planes.size(), 2u); // the plane without a name is skipped
    // The element stays for the window types' own attributes.
    EXPECT_EQ(defs.at("Late")->node.GetAttrInt("w"), 20);
}

// A window becomes a texture of its size: a size the device cannot hold is cut where it is read.
TEST(WindowDefTest, SizesPastTheDeviceAreCutWhereTheyAreRead) {
    XmlNode root;
    ASSERT_EQ(root.LoadText(R"(<Windows><Window name="Wide" w="33554432" h="-4">
        <Plane name="p" x="2147483647" y="0" w="2147483647" h="1"/></Window></Windows>)"),
              S_OK);
    WindowDef::Map defs;
    CollectingSink sink;
    {
        ScopedDiagnosticSink scope(&sink);
        WindowDef::ReadAll(root, defs);
    }
    EXPECT_EQ(defs.at("Wide")->w, MaxTextureSide());
    EXPECT_EQ(defs.at("Wide")->h, 0);
    Rect r;
    ASSERT_TRUE(defs.at("Wide")->FindPlane("p", r));
    EXPECT_EQ(r, Rect::FromXYWH(1 << 20, 0, 1 << 20, 1));
    EXPECT_EQ(sink.Take().size(), 3u); // the window's size, the plane's x and w
}

TEST(WindowDefTest, MissingFileFails) {
    WindowDef::Map defs;
    EXPECT_TRUE(Failed(WindowDef::LoadFile((test::FixtureDir() / "ui" / "none.xml").string(), defs)));
}

TEST(WindowDefTest, ShippedDefinitions) {
    WindowDef::Map defs;
    ASSERT_EQ(
        WindowDef::LoadFile((test::SourceDir() / "game" / "System" / "WindowDefine.xml").string(), defs),
        S_OK);
    for (const char* name : {"MsgBase", "Tutorial", "title", "menu", "msg"}) {
        ASSERT_TRUE(defs.count(name)) << name;
        EXPECT_GT(defs.at(name)->w, 0) << name;
        EXPECT_GT(defs.at(name)->h, 0) << name;
    }
    Rect r;
    EXPECT_TRUE(defs.at("Tutorial")->FindPlane("face", r)); // from MsgBase
}

TEST(WindowSkinTest, ImagesPiecesAndSelection) {
    XmlNode section;
    ASSERT_EQ(section.LoadText(R"(<Window texno="1"><File path="a.png"/><File path="b.png"/></Window>)"),
              S_OK);
    WindowSkin skin;
    skin.Configure(section);
    ASSERT_EQ(skin.Images().size(), 2u);
    EXPECT_EQ(skin.Images().at(1), "b.png");

    WindowSkin none;
    EXPECT_EQ(none.Select(nullptr, 0), E_FAIL); // no images at all

    ASSERT_EQ(skin.LoadPieces((test::SourceDir() / "game" / "System" / "WindowTexture.xml").string()), S_OK);
    EXPECT_EQ(skin.PieceCount(), 9u);
    EXPECT_EQ(skin.Find("rb"), Rect::FromXYWH(52, 52, 12, 12));
    EXPECT_EQ(skin.Find("nope"), Rect{});
    NineSlice pieces = skin.Pieces();
    EXPECT_EQ(pieces.c, Rect::FromXYWH(26, 26, 12, 12));

    EXPECT_TRUE(Failed(skin.LoadPieces((test::FixtureDir() / "ui" / "none.xml").string())));
    EXPECT_EQ(skin.PieceCount(), 0u);
}

} // namespace
} // namespace banneret
