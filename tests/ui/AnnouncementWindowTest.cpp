// The parts of titles, tutorials and overlays that need no device: entry effects, placement, plane
// paths and fades.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "core/Paths.h"
#include "data/XmlNode.h"
#include "game/ItemRegistry.h"
#include "ui/GameWindowManager.h"
#include "ui/HelpWindow.h"
#include "ui/PoweredWindow.h"
#include "ui/TitleWindow.h"
#include "ui/TutorialWindow.h"
#include "ui/WindowDef.h"

namespace banneret {
namespace {

using Piece = TitleWindow::Piece;

// Names match only in exact case ("Fade" falls back to Label), "old" is a second name for Slash,
// an empty or unknown name gives Label, and "none" gives NoEffect.
TEST(TitleEffects, ShowValuesMapToEffectsAndRandomNeverGivesNone) {
    const std::pair<const char*, int32_t> cases[] = {
        {"slash", TitleWindow::Slash},     {"old", TitleWindow::Slash},     {"label", TitleWindow::Label},
        {"curtain", TitleWindow::Curtain}, {"slit", TitleWindow::Slit},     {"fade", TitleWindow::Fade},
        {"cutin", TitleWindow::Cutin},     {"rotate", TitleWindow::Rotate}, {"mist", TitleWindow::Mist},
        {"fall", TitleWindow::Fall},       {"none", TitleWindow::NoEffect}, {"", TitleWindow::Label},
        {"Fade", TitleWindow::Label},      {"sparkle", TitleWindow::Label},
    };
    for (const auto& [show, effect] : cases)
        EXPECT_EQ(TitleWindow::EffectOf(show, 0), effect) << show;
    // Every value of the 15-bit generator gives one of the nine effects, and each of them comes up.
    std::set<int32_t> seen;
    // Tries every value from 0 to 32767, the whole range of a 15-bit generator.
    for (int32_t r = 0; r <= 32767; ++r) {
        const int32_t effect = TitleWindow::EffectOf("random", r);
        ASSERT_GE(effect, 0) << r;
        ASSERT_LT(effect, TitleWindow::EffectCount) << r;
        seen.insert(effect);
    }
    EXPECT_EQ(seen.size(), 9u);
}

TEST(TitleEffects, HalfwayFadeIsHalfOpaqueAndCutinIsHalfwayIn) {
    // Effect, time in ms, window x and y, width and height: at 500 ms the entry is halfway through
    // the second that the later test shows every effect finishing in.
    const std::vector<Piece> fade = TitleWindow::EntryPieces(TitleWindow::Fade, 500, 100, 50, 200, 40);
    ASSERT_EQ(fade.size(), 1u);
    EXPECT_FLOAT_EQ(fade[0].alpha, 0.5f);
    EXPECT_FLOAT_EQ(fade[0].dx, 100);
    EXPECT_FLOAT_EQ(fade[0].dy, 50);
    EXPECT_EQ(fade[0].src, (Rect{0, 0, 200, 40}));

    const std::vector<Piece> cutin = TitleWindow::EntryPieces(TitleWindow::Cutin, 500, 100, 50, 200, 40);
    ASSERT_EQ(cutin.size(), 1u);
    // Halfway in, the window still stands half its width, 100 pixels, to the right of its place.
    EXPECT_FLOAT_EQ(cutin[0].dx, 100 + 200 / 2);
    EXPECT_FLOAT_EQ(cutin[0].dy, 50);
    EXPECT_FLOAT_EQ(cutin[0].alpha, 0.5f);

    const std::vector<Piece> fall = TitleWindow::EntryPieces(TitleWindow::Fall, 500, 100, 50, 200, 40);
    ASSERT_EQ(fall.size(), 1u);
    // At p = 0.5 that offset is -0.5 x 80 = -40, so the window is drawn at 10.
    EXPECT_FLOAT_EQ(fall[0].dy, 50 - 40); // (p - 1) x 2H above

    const std::vector<Piece> rotate = TitleWindow::EntryPieces(TitleWindow::Rotate, 500, 100, 50, 200, 40);
    ASSERT_EQ(rotate.size(), 1u);
    EXPECT_TRUE(rotate[0].turned);
    EXPECT_FLOAT_EQ(rotate[0].scale, 1.5f);
}

TEST(TitleEffects, RowsColumnsAndStripsStayInsideTheTexture) {
    // Odd sizes make W / 10 round down, which exercises the clipping of strips and columns.
    const int32_t W = 203, H = 37;
    for (int32_t effect = TitleWindow::NoEffect; effect < TitleWindow::EffectCount; ++effect) {
        // The times run up to 999.9 ms, just short of the one-second end checked in a later test.
        for (double t : {0.0, 1.0, 250.0, 499.0, 500.0, 901.0, 950.0, 999.9}) {
            const std::vector<Piece> pieces = TitleWindow::EntryPieces(effect, t, 10, 20, W, H);
            for (const Piece& piece : pieces) {
                EXPECT_GE(piece.src.left, 0) << effect << " at " << t;
                EXPECT_GE(piece.src.top, 0) << effect << " at " << t;
                EXPECT_LE(piece.src.right, W) << effect << " at " << t;
                EXPECT_LE(piece.src.bottom, H) << effect << " at " << t;
                EXPECT_FALSE(piece.src.IsEmpty()) << effect << " at " << t;
            }
        }
    }
    // The last slit strips reach past the right edge (W / 10 rounds down): they are cut at it.
    const std::vector<Piece> slit = TitleWindow::EntryPieces(TitleWindow::Slit, 950, 10, 20, W, H);
    // With W = 203, 9 * W / 10 is 182, so the part already in place is 182 wide and the two moving
    // strips cover the rest, the last one ending exactly at 203.
    ASSERT_EQ(slit.size(), 3u);
    EXPECT_EQ(slit[0].src, (Rect{0, 0, 9 * W / 10, H}));
    EXPECT_EQ(slit[1].src.left, 9 * W / 10);
    EXPECT_FLOAT_EQ(slit[1].dy, 20 + 25); // rising into place: e = (1000 - 950) / 2
    EXPECT_FLOAT_EQ(slit[2].dy, 20 - 25);
    EXPECT_EQ(slit[2].src.right, W);

    // Label: the left W x p columns in place, each further column one pixel lower and further left.
    const std::vector<Piece> label = TitleWindow::EntryPieces(TitleWindow::Label, 500, 10, 20, 100, 30);
    // At 500 ms with W = 100 the first 50 columns come as one piece, and each of the remaining 50
    // columns comes as a piece of its own.
    ASSERT_EQ(label.size(), 1u + 50u);
    EXPECT_EQ(label[0].src, (Rect{0, 0, 50, 30}));
    // Piece 3 is column 52, drawn at (58, 22).
    EXPECT_EQ(label[3].src, (Rect{52, 0, 53, 30}));
    EXPECT_FLOAT_EQ(label[3].dx, 10 + 50 - 2);
    EXPECT_FLOAT_EQ(label[3].dy, 20 + 2);

    // Slash at the start: row i stands 2i pixels aside, even rows right, odd rows left.
    const std::vector<Piece> slash = TitleWindow::EntryPieces(TitleWindow::Slash, 0, 10, 20, 100, 30);
    // One piece per row of the 30-pixel-high window.
    ASSERT_EQ(slash.size(), 30u);
    // Row 4 is even, so it stands 8 pixels right; row 5 is odd, so it stands 10 pixels left.
    EXPECT_FLOAT_EQ(slash[4].dx, 10 + 8);
    EXPECT_FLOAT_EQ(slash[5].dx, 10 - 10);
}

// At 1000 ms every effect gives a single opaque piece over the whole window, not turned.
TEST(TitleEffects, AfterTheFirstSecondEveryEffectDrawsTheWholeWindow) {
    for (int32_t effect = TitleWindow::NoEffect; effect < TitleWindow::EffectCount; ++effect) {
        const std::vector<Piece> pieces = TitleWindow::EntryPieces(effect, 1000, 10, 20, 80, 30);
        ASSERT_EQ(pieces.size(), 1u) << effect;
        EXPECT_EQ(pieces[0].src, (Rect{0, 0, 80, 30}));
        EXPECT_FLOAT_EQ(pieces[0].alpha, 1.0f);
        EXPECT_FALSE(pieces[0].turned);
    }
}

// The host's clock returns the fixture's `clock`, which is why CreatedAt reads 100; the pause
// callback counts holds and releases.
class TitleElementTest : public ::testing::Test {
protected:
    TitleElementTest() {
        WindowHost host;
        host.now = [this] { return clock; };
        host.battlePause = [this](bool hold) { (hold ? holds : releases)++; };
        manager.SetHost(host);
    }
    // `wait` is set before InitFromElement because the hold is already counted once Make returns;
    // a failed initialisation yields a null Ref.
    Ref<TitleWindow> Make(const std::string& xml, bool wait = false) {
        XmlNode element;
        EXPECT_EQ(element.LoadText(xml), S_OK);
        auto title = MakeRef<TitleWindow>(manager);
        title->wait = wait;
        return title->InitFromElement(element) ? title : Ref<TitleWindow>();
    }
    GameWindowManager manager;
    double clock = 100;
    int holds = 0, releases = 0;
};

TEST_F(TitleElementTest, LifeZeroKeepsTheDefaultAndTextComesFromMsgOrContent) {
    Ref<TitleWindow> plain = Make(R"(<Title msg="Prologue" life="0"/>)");
    ASSERT_TRUE(plain);
    // A life of 0 is not taken literally: the default of 3000 ms stays.
    EXPECT_DOUBLE_EQ(plain->Life(), 3000);
    EXPECT_DOUBLE_EQ(plain->CreatedAt(), 100);
    EXPECT_EQ(plain->EntryEffect(), TitleWindow::Label);
    EXPECT_EQ(plain->layer, 5u);
    // A title does not answer hit tests, so clicks pass through it.
    EXPECT_FALSE(plain->HitTest(plain->x, plain->y));

    Ref<TitleWindow> forever = Make(R"(<Title show="fade" life="-1" col="0xFF102030">
        Chapter One
      </Title>)");
    ASSERT_TRUE(forever);
    // Text inside the element is used with its surrounding whitespace trimmed.
    EXPECT_EQ(forever->Text(), "Chapter One");
    EXPECT_DOUBLE_EQ(forever->Life(), -1);
    EXPECT_EQ(forever->Colour(), 0xFF102030u);
    EXPECT_EQ(forever->EntryEffect(), TitleWindow::Fade);

    Ref<TitleWindow> picture = Make(R"(<Title tex="Tex/Title/logo.png"/>)");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Picture(), "Tex/Title/logo.png");

    // Nothing to show: no title.
    EXPECT_FALSE(Make(R"(<Title msg="" show="fade">   </Title>)"));
    EXPECT_EQ(holds, 0);
}

TEST_F(TitleElementTest, OnlyAWaitingTitleHoldsThePauseAndGivesItBackOnce) {
    Ref<TitleWindow> title = Make(R"(<Title msg="Hold"/>)", true);
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->HoldsPause());
    EXPECT_EQ(holds, 1);
    // Sending Remove twice must give the pause back only once.
    title->Notify(nullptr, manager, static_cast<int32_t>(WindowNotice::Remove));
    title->Notify(nullptr, manager, static_cast<int32_t>(WindowNotice::Remove));
    EXPECT_EQ(releases, 1);
    title = nullptr; // destroyed after closing: nothing more to give back
    EXPECT_EQ(releases, 1);

    // Destroyed without having closed: the hold goes with it.
    ASSERT_TRUE(Make(R"(<Title msg="Dropped"/>)", true));
    EXPECT_EQ(holds, 2);
    EXPECT_EQ(releases, 2);
}

TEST(TutorialPlacement, TheGuideStandsLeftUnlessTheScreenEdgeIsCloserThanItsSize) {
    // Room on the left: the balloon starts at the guide's left edge, above its head.
    TutorialWindow::Placement left =
        TutorialWindow::Place(Rect{200, 300, 300, 340}, 120, 50, 40, 60, 800, 600);
    EXPECT_FALSE(left.guideRight);
    EXPECT_FALSE(left.below);
    EXPECT_EQ(left.gx, 180);
    EXPECT_EQ(left.gy, 320 + 30);
    EXPECT_EQ(left.x, 160);
    EXPECT_EQ(left.y, 350 - 50 - 60);

    // The area's left edge nearer the screen edge than the guide's size: the guide stands right.
    TutorialWindow::Placement right =
        TutorialWindow::Place(Rect{30, 300, 130, 340}, 120, 50, 40, 60, 800, 600);
    EXPECT_TRUE(right.guideRight);
    EXPECT_EQ(right.gx, 150);
    EXPECT_EQ(right.x, 150 - 120 + 20); // the balloon ends at the guide's right edge

    // No room above: the balloon hangs from the guide's feet.
    TutorialWindow::Placement below =
        TutorialWindow::Place(Rect{200, 10, 300, 50}, 120, 50, 40, 60, 800, 600);
    EXPECT_TRUE(below.below);
    EXPECT_EQ(below.y, below.gy);

    // Kept on the screen.
    TutorialWindow::Placement edge =
        TutorialWindow::Place(Rect{780, 580, 800, 600}, 120, 50, 40, 60, 800, 600);
    EXPECT_LE(edge.x + 120, 800);
    EXPECT_GE(edge.x, 0);
}

TEST(TutorialPlacement, PlanePathsAreRelativeToThePlaneBefore) {
    XmlNode root;
    ASSERT_EQ(root.LoadText(R"(<WindowDefine>
        <Window name="Party" w="300" h="200">
          <Plane name="list" x="10" y="20" w="200" h="150"/>
          <Plane name="row" x="4" y="6" w="-80" h="12"/>
        </Window></WindowDefine>)"),
              S_OK);
    WindowDef::Map defs;
    ASSERT_EQ(WindowDef::ReadAll(root, defs), 1);
    const WindowDef& party = *defs.at("Party");
    // The rectangle runs from x, y to x + w, y + h: 10 + 200 = 210 and 20 + 150 = 170.
    EXPECT_EQ(TutorialWindow::ResolvePlanePath(party, "list"), (Rect{10, 20, 210, 170}));
    // Row starts at list's origin plus its own offset, (14, 26); its width -80 counts as 80,
    // giving a right edge of 94 and a bottom of 38.
    EXPECT_EQ(TutorialWindow::ResolvePlanePath(party, "list/row"), (Rect{14, 26, 94, 38}));
    // A trailing slash is ignored.
    EXPECT_EQ(TutorialWindow::ResolvePlanePath(party, "list/row/"), (Rect{14, 26, 94, 38}));
    // A missing last plane gives an empty rectangle (the caller then keeps the whole window).
    const Rect missing = TutorialWindow::ResolvePlanePath(party, "list/nosuch");
    EXPECT_EQ(missing.Width(), 0);
    EXPECT_EQ(missing.Height(), 0);
    EXPECT_EQ(TutorialWindow::ResolvePlanePath(party, ""), Rect{});
}

TEST(OverlayFade, FadesInThenOutAndTheFadeOutWins) {
    // With a life of 800 the values fit t / 500 before 300 and (800 - t) / 500 from 300 on, which
    // is where the fade-out takes over.
    const std::pair<double, float> withLife[] = {
        {0, 0.0f}, {100, 0.2f}, {299, 0.598f}, {300, 1.0f}, {500, 0.6f}, {700, 0.2f}, {800, 0.0f},
    };
    for (const auto& [t, alpha] : withLife)
        EXPECT_NEAR(PoweredWindow::AlphaAt(t, 800), alpha, 1e-4) << t;
    // A life of 0 means no fade-out: alpha climbs t / 500 and stays at 1.
    EXPECT_NEAR(PoweredWindow::AlphaAt(250, 0), 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(PoweredWindow::AlphaAt(501, 0), 1.0f);
    EXPECT_FLOAT_EQ(PoweredWindow::AlphaAt(1e9, 0), 1.0f);
}

TEST(OverlayElement, TagsNeedAPictureOrATextAndTheOverlayNeedsATag) {
    GameWindowManager manager;
    manager.SetScreenSize(800, 600);
    auto overlay = MakeRef<PoweredWindow>(manager);
    XmlNode element;
    // The first Tag has neither tex nor msg and is dropped; the second, at (4, -3) with width -20
    // and height 10, becomes {4, -3, 24, 7}.
    ASSERT_EQ(element.LoadText(R"(<Powered x="50" y="10" w="120" h="40" life="800">
        <Tag x="4" y="4"/>
        <Tag tex="cursor" x="4" y="-3" w="-20" h="10"/>
        <Tag msg="Chapter" col="0xFF00FF00"/>
      </Powered>)"),
              S_OK);
    ASSERT_TRUE(overlay->InitFromElement(element));
    ASSERT_EQ(overlay->Tags().size(), 2u);
    EXPECT_EQ(overlay->Tags()[0].rect, (Rect{4, -3, 24, 7}));
    EXPECT_EQ(overlay->Tags()[1].font, "default");
    EXPECT_EQ(overlay->Tags()[1].colour, 0xFF00FF00u);
    EXPECT_EQ(overlay->Background(), PoweredWindow::DefaultBackground);
    EXPECT_DOUBLE_EQ(overlay->Life(), 800);
    EXPECT_FALSE(overlay->HitTest(overlay->x + 1, overlay->y + 1));

    // A tag with no picture or text, no tags at all, and no size: none of these opens, so nothing
    // is left in the manager.
    for (const char* xml : {R"(<Powered w="10" h="10"><Tag x="1"/></Powered>)", R"(<Powered w="10" h="10"/>)",
                            R"(<Powered><Tag msg="no size"/></Powered>)"}) {
        XmlNode bad;
        ASSERT_EQ(bad.LoadText(xml), S_OK);
        EXPECT_FALSE(manager.OpenPowered(bad)) << xml;
    }
    EXPECT_EQ(manager.WindowCount(), 0);
}

TEST(ItemHelp, ShowsTheItemsDescriptionUnderItsNameAndKeepsItShown) {
    ItemRegistry items;
    {
        // The game root is changed only while the catalogue loads.
        test::ScopedGameRoot scopedRoot(test::SourceDir() / "game");
        ASSERT_TRUE(Succeeded(items.Load("Data/TypeName.xml", "Data/Item.xml")));
    }
    GameWindowManager manager;
    const Rect anchor{10, 10, 50, 30};
    // Without an item catalogue on the host nothing is shown.
    EXPECT_FALSE(manager.ShowItemHelp(1, anchor)); // no catalogue
    WindowHost host;
    host.items = &items;
    manager.SetHost(host);

    ASSERT_TRUE(manager.ShowItemHelp(1, anchor));
    HelpWindow* help = manager.GetHelpWindow();
    EXPECT_EQ(help->InfoText(), "Short Sword");
    EXPECT_EQ(help->HelpText(), "A plain soldier's blade.");
    EXPECT_EQ(help->anchor, anchor);
    EXPECT_FALSE(help->hidden);
    // The same item again: nothing to render again, but it stays shown.
    help->hidden = true;
    // The same item returns false but clears `hidden`.
    EXPECT_FALSE(manager.ShowItemHelp(1, anchor));
    EXPECT_FALSE(help->hidden);
    // An unknown id describes the default item.
    manager.ShowItemHelp(987654, Rect{});
    EXPECT_EQ(help->InfoText(), items.Default().str);
    EXPECT_EQ(help->HelpText(), items.Default().help);
    EXPECT_EQ(manager.WindowCount(), 1);
}

} // namespace
} // namespace banneret
