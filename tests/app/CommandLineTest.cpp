#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace banneret {
namespace {

TEST(CommandLine, ReadsEveryOption) {
    AppOptions o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--data", "g",          "--frames", "50",         "--screenshot",
                                  "f.png",  "--shots",    "s",        "--replay",   "r.txt",
                                  "--dump", "d.json",     "--seed",   "4294967295", "--fixed-step",
                                  "--mute", "--windowed", "1024",     "768",        "--instance-dir",
                                  "i"},
                                 o, error))
        << error;
    EXPECT_EQ(o.dataDir, "g");
    EXPECT_EQ(o.frames, 50);
    EXPECT_EQ(o.screenshot, "f.png");
    EXPECT_EQ(o.shotsDir, "s");
    EXPECT_EQ(o.replay, "r.txt");
    EXPECT_EQ(o.dump, "d.json");
    ASSERT_TRUE(o.seed.has_value());
    EXPECT_EQ(*o.seed, 4294967295u);
    EXPECT_TRUE(o.fixedStep);
    EXPECT_TRUE(o.mute);
    EXPECT_EQ(o.windowedWidth, 1024);
    EXPECT_EQ(o.windowedHeight, 768);
    EXPECT_EQ(o.instanceDir, "i");
}

TEST(CommandLine, RefusesBadInput) {
    const std::vector<std::vector<std::string>> cases = {
        {"--frames"},
        {"--frames", "-1"},
        {"--frames", "1.5"},
        {"--seed", "4294967296"},
        {"--windowed", "100", "200"},
        {"--windowed", "800"},
        {"--frobnicate"},
        {"--frames", "ten"},
    };
    for (const auto& args : cases) {
        AppOptions o;
        o.dataDir = "kept";
        std::string error;
        EXPECT_FALSE(ParseCommandLine(args, o, error)) << args[0];
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(o.dataDir, "kept"); // a failed parse changes nothing
    }
}

} // namespace
} // namespace banneret
