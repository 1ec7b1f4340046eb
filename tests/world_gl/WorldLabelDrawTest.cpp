// The world map's place names drawn on a hidden window with the shipped fonts: each visible house
// shows its name under its icon, legible over the ground, and the names move with the camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "data/XmlNode.h"
#include "gfx/FontTable.h"
#include "ui_gl/ShippedWindowsTest.h"
#include "world/WorldView.h"

namespace banneret {
namespace {

constexpr int32_t Width = 640, Height = 480;
constexpr uint32_t Ground = 0xFF3C8C3C; // a grass green under the names

// Alder shows its label, Birch has none and shows its key, Cedar stays hidden (no road).
constexpr const char* HouseList = R"(<Houses worldpath="World/20/10">
    <House name="Alder" type="town" str="Alder Hall" x="100" y="100"/>
    <House name="Birch" type="fort" x="300" y="100"/>
    <House name="Cedar" type="town" str="Cedar" x="200" y="300"/>
</Houses>)";

class WorldLabelDrawTest : public ShippedWindowsTest {
protected:
    void SetUp() override {
        OpenDevice(Width, Height, true);
        ASSERT_FALSE(HasFatalFailure());
        device.SetClearColour(Ground);
        XmlNode root;
        ASSERT_EQ(root.LoadText(HouseList), S_OK);
        world.ReadHouses(root, "Data/AllHouse.xml");
        ASSERT_TRUE(world.Connect("Alder", "Birch"));
        device.SetTarget(200, 150, 0);
    }
    void TearDown() override { CloseDevice(); }

    // The names drawn over the ground, read back.
    std::vector<uint8_t> DrawNames() {
        world.PlaceIcons(device);
        EXPECT_EQ(device.BeginFrame(true), S_OK);
        EXPECT_EQ(world.DrawLabels(manager.Fonts()), S_OK);
        std::vector<uint8_t> rgba;
        int32_t w = 0, h = 0;
        EXPECT_TRUE(device.ReadBackBuffer(rgba, w, h));
        EXPECT_EQ(w, Width);
        device.EndFrame();
        return rgba;
    }
    Rect LabelOf(const std::string& name) {
        const House& house = world.Houses().at(name);
        const Rect size = manager.Fonts().MeasureText(WorldView::LabelFont, WorldView::LabelText(house));
        return WorldView::LabelRect(house.rect, size.Width(), size.Height());
    }
    static bool IsText(const Pixel& p) { return p[0] > 220 && p[1] > 200 && p[2] > 150; }
    static bool IsDark(const Pixel& p) { return p[0] < 40 && p[1] < 40 && p[2] < 40; }
    // The bounding box of the text-coloured pixels in `r`.
    static Rect TextBox(const std::vector<uint8_t>& rgba, const Rect& r) {
        Rect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, Height); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, Width); ++x)
                if (IsText(At(rgba, Width, x, y)))
                    box = Rect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                               std::max(box.bottom, y + 1)};
        return box;
    }
    static Rect Grown(const Rect& r, int32_t by) {
        return Rect{r.left - by, r.top - by, r.right + by, r.bottom + by};
    }

    WorldView world;
};

TEST_F(WorldLabelDrawTest, EachVisibleHouseShowsItsNameUnderItsIconAndNothingElseIsDrawn) {
    const std::vector<uint8_t> rgba = DrawNames();
    const Pixel ground = At(rgba, Width, 0, 0);
    std::vector<Rect> labels;
    for (const char* name : {"Alder", "Birch"}) {
        const House& house = world.Houses().at(name);
        const Rect label = LabelOf(name);
        ASSERT_FALSE(label.IsEmpty()) << name;
        ASSERT_TRUE(label.left >= 0 && label.right <= Width && label.bottom <= Height)
            << name << " on the screen";
        EXPECT_GT(label.top, house.rect[3]) << name << ": under the icon's foot";
        const Rect text = TextBox(rgba, label);
        ASSERT_FALSE(text.IsEmpty()) << name << ": its name is drawn";
        EXPECT_GE(text.Width(), label.Width() - 4) << name << ": the whole name, across its rectangle";
        EXPECT_NEAR((text.left + text.right) / 2, (house.rect[0] + house.rect[2]) / 2, 2)
            << name << ": centred";
        // Dark pixels around the letters keep the name legible over any ground.
        int dark = 0, lit = 0;
        for (int y = label.top; y < label.bottom + 2; ++y)
            for (int x = label.left - 1; x < label.right + 2; ++x) {
                dark += IsDark(At(rgba, Width, x, y));
                lit += IsText(At(rgba, Width, x, y));
            }
        EXPECT_GT(lit, 20) << name;
        EXPECT_GT(dark, lit / 2) << name << ": an outline and a shadow";
        labels.push_back(Grown(label, 2));
    }
    // Cedar, without a road, has no name on the map; no pixel outside the two names changed.
    int changed = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const bool inLabel = std::any_of(labels.begin(), labels.end(), [&](const Rect& r) {
                return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            });
            changed += !inLabel && At(rgba, Width, x, y) != ground;
        }
    EXPECT_EQ(changed, 0);

    // Leaving the map hides every house (their rectangles stay as last placed): no names at all.
    world.Leave();
    const std::vector<uint8_t> left = DrawNames();
    int drawn = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            drawn += At(left, Width, x, y) != ground;
    EXPECT_EQ(drawn, 0);
}

TEST_F(WorldLabelDrawTest, TheNamesFollowTheCamera) {
    const std::vector<uint8_t> before = DrawNames();
    const House& alder = world.Houses().at("Alder");
    const Rect wasIcon{alder.rect[0], alder.rect[1], alder.rect[2], alder.rect[3]};
    const Rect wasLabel = LabelOf("Alder");
    const Rect wasText = TextBox(before, Grown(wasLabel, 1));
    // The camera looks further right and down: the map, names and all, moves left and up.
    device.SetTarget(230, 170, 0);
    const std::vector<uint8_t> after = DrawNames();
    const int32_t dx = alder.rect[0] - wasIcon.left, dy = alder.rect[3] - wasIcon.bottom;
    ASSERT_LT(dx, -10);
    ASSERT_LT(dy, -10);
    const Rect label = LabelOf("Alder");
    EXPECT_NEAR(label.left - wasLabel.left, dx, 1) << "the name moves with its icon";
    EXPECT_EQ(label.top - wasLabel.top, dy);
    // The same letters, where the new rectangle is.
    const Rect text = TextBox(after, Grown(label, 1));
    const int32_t lx = label.left - wasLabel.left, ly = label.top - wasLabel.top;
    EXPECT_EQ(text, (Rect{wasText.left + lx, wasText.top + ly, wasText.right + lx, wasText.bottom + ly}));
    EXPECT_TRUE(TextBox(after, Grown(wasLabel, 1)) != wasText) << "nothing left where the name was";
}

} // namespace
} // namespace banneret
