#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ShippedWindowsTest.h"
#include "TestPaths.h"
#include "core/Paths.h"
#include "game/GameVariables.h"
#include "game/SaveFile.h"
#include "ui/SlotWindow.h"

namespace banneret {
namespace {

// The shipped "Load" window on an 800 x 600 hidden window; its slot files come from a scratch game
// folder (the shipped skin, fonts and definitions are read before the folder changes).
class SlotWindowDrawTest : public ShippedWindowsTest {
protected:
    void SetUp() override {
        OpenDevice(800, 600, true);
        ASSERT_FALSE(HasFatalFailure());
        gameRoot.Set(dir.Path().string());
    }
    void TearDown() override { CloseDevice(); }

    // The window's picture once every label the reader will set has arrived.
    std::vector<uint8_t> Picture(uint32_t labels, int32_t& w) {
        EXPECT_TRUE(manager.OpenWindowByType("Load", "", false));
        auto* load = dynamic_cast<SlotWindow*>(manager.FindOpenWindow("Load"));
        EXPECT_NE(load, nullptr);
        if (!load)
            return {};
        InputState input{};
        int32_t h = 0;
        Frame(input, w, h); // drawn at once; a label that arrives later makes it render again
        for (int i = 0; i < 500 && load->LabelChanges() < labels; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(load->LabelChanges(), labels);
        std::vector<uint8_t> rgba = Frame(input, w, h);
        row0 = load->RowRect(0);
        row1 = load->RowRect(1);
        for (Rect* r : {&row0, &row1})
            *r = Rect{r->left + load->x, r->top + load->y, r->right + load->x, r->bottom + load->y};
        manager.ClearAll();
        return rgba;
    }
    static int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, const Rect& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (At(a, w, x, y) != At(b, w, x, y))
                    ++n;
        return n;
    }

    test::ScratchDir dir;
    Rect row0, row1;
};

TEST_F(SlotWindowDrawTest, TheStageTextOfASlotFileReplacesItsLabel) {
    int32_t w = 0;
    const std::vector<uint8_t> empty = Picture(0, w);
    GameVariables game;
    game.SetStage("Millbrook");
    ASSERT_EQ(S_OK, SaveFile::Save(game, SaveFile::SlotPath(0)));
    const std::vector<uint8_t> saved = Picture(1, w);
    ASSERT_EQ(empty.size(), saved.size());
    EXPECT_GT(Differing(empty, saved, w, row0), 100); // "File 00" became "Millbrook"
    EXPECT_EQ(Differing(empty, saved, w, row1), 0);
}

} // namespace
} // namespace banneret
