/*
 * Checks SplashWindow's hold count through a surface that logs each call. Each enabled
 * ProgressText holds the window and paints its text; the window opens on the first hold and closes
 * when the last holder releases. A disabled text neither holds nor paints, extra releases stop at
 * zero, and destroying an open splash closes its surface.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SplashWindow.h"

namespace banneret {
namespace {

// Records what the splash asks of its surface.
struct Log {
    // Calls in the order the splash made them, checked as a whole sequence.
    std::vector<std::string> calls;
};

class RecordingSurface : public SplashSurface {
public:
    explicit RecordingSurface(Log& log) : log(log) {}
    void Open() override { log.calls.push_back("open"); }
    void Paint(const std::string& text) override { log.calls.push_back("paint " + text); }
    void Close() override { log.calls.push_back("close"); }

private:
    // The Log is declared before the splash in every test, so it outlives the surface that writes
    // to it.
    Log& log;
};

TEST(SplashWindow, NestedProgressTextsKeepTheWindowOpen) {
    Log log;
    SplashWindow splash(std::make_unique<RecordingSurface>(log));
    {
        ProgressText outer(&splash, "first");
        EXPECT_TRUE(splash.IsOpen());
        {
            ProgressText inner(&splash, "second");
            EXPECT_EQ(splash.Holders(), 2);
        }
        // Closing the inner text keeps the window and its latest text.
        EXPECT_TRUE(splash.IsOpen());
        EXPECT_EQ(splash.Text(), "second");
    }
    EXPECT_FALSE(splash.IsOpen());
    EXPECT_EQ(splash.Holders(), 0);
    // Two nested holders still give only one open and one close.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"open", "paint first", "paint second", "close"}));

    // A later progress text opens the window again.
    { ProgressText again(&splash, "third"); }
    // The second cycle adds "open", "paint third" and "close", for seven calls in all.
    EXPECT_EQ(log.calls.size(), 7u);
    EXPECT_EQ(log.calls[4], "open");
    EXPECT_EQ(log.calls[5], "paint third");
}

TEST(SplashWindow, FullScreenProgressShowsAndReleasesNothing) {
    Log log;
    SplashWindow splash(std::make_unique<RecordingSurface>(log));
    ProgressText shown(&splash, "shown");
    { ProgressText hidden(&splash, "hidden", /*enabled=*/false); }
    EXPECT_EQ(splash.Holders(), 1);
    EXPECT_TRUE(splash.IsOpen());
    EXPECT_EQ(splash.Text(), "shown");
    splash.Release();
    splash.Release(); // an extra release never goes below zero
    EXPECT_EQ(splash.Holders(), 0);
}

TEST(SplashWindow, DestroyedWhileOpenClosesTheWindow) {
    Log log;
    {
        SplashWindow splash(std::make_unique<RecordingSurface>(log));
        // Show with nullptr opens the window with no ProgressText holding it; the destructor still
        // closes it.
        splash.Show(nullptr);
    }
    EXPECT_EQ(log.calls.back(), "close");
}

} // namespace
} // namespace banneret
