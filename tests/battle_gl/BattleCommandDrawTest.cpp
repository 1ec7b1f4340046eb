// The shipped battle command bar drawn on a hidden window: each button shows the state it switches,
// and a switch changes its own button only.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "battle/BattleCommandWindow.h"
#include "battle/BattleField.h"
#include "ui_gl/ShippedWindowsTest.h"

namespace banneret {
namespace {

class BattleCommandDrawTest : public ShippedWindowsTest {
protected:
    void SetUp() override {
        OpenDevice(800, 600, true);
        ASSERT_FALSE(HasFatalFailure());
        bar = MakeRef<BattleCommandWindow>(field);
        ASSERT_TRUE(bar->InitByType(manager));
        manager.AddWindow(bar.Get());
    }
    void TearDown() override {
        bar = nullptr;
        CloseDevice();
    }
    std::vector<uint8_t> Draw() {
        int32_t w = 0, h = 0;
        std::vector<uint8_t> rgba = Frame(input, w, h);
        EXPECT_EQ(w, 800);
        return rgba;
    }
    Rect OnScreen(int32_t button) const {
        const Rect r = bar->ButtonOf(button).rect;
        return Rect{r.left + bar->x, r.top + bar->y, r.right + bar->x, r.bottom + bar->y};
    }
    // The mean of red + green over a region: the lit plate of a button that is on is far brighter.
    static double Brightness(const std::vector<uint8_t>& rgba, const Rect& r) {
        double sum = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const Pixel p = At(rgba, 800, x, y);
                sum += p[0] + p[1];
            }
        return sum / ((r.right - r.left) * (r.bottom - r.top));
    }

    BattleField field;
    Ref<BattleCommandWindow> bar;
    InputState input;
};

TEST_F(BattleCommandDrawTest, EachButtonLightsWhileItsStateIsOn) {
    const std::vector<uint8_t> off = Draw();
    for (int32_t i = 0; i < BattleCommandWindow::ButtonCount; ++i) {
        const Rect r = OnScreen(i);
        ASSERT_FALSE(r.IsEmpty());
        ASSERT_GE(r.left, 0);
        ASSERT_LE(r.bottom, 600) << "on the screen";
        EXPECT_LT(Brightness(off, r), 260) << "a dark plate while off: button " << i;
    }
    // The speed flag, then the stop hold: each lights its own button only.
    const std::pair<int32_t, std::function<void()>> cases[] = {
        {BattleCommandWindow::Speed, [&] { field.ToggleSpeed(); }},
        {BattleCommandWindow::Stop, [&] { field.ToggleStop(); }},
    };
    for (const auto& [button, toggle] : cases) {
        toggle();
        const std::vector<uint8_t> on = Draw();
        EXPECT_GT(Brightness(on, OnScreen(button)), 300) << "lit while on: button " << button;
        for (int32_t other = 0; other < BattleCommandWindow::ButtonCount; ++other)
            if (other != button) {
                EXPECT_EQ(Differing(off, on, 800, OnScreen(other)), 0) << "button " << other;
            }
        toggle();
        EXPECT_EQ(Differing(off, Draw(), 800, Rect{0, 0, 800, 600}), 0) << "off again: as before";
    }
}

} // namespace
} // namespace banneret
