/*
 * Checks the command-line reader and the path check run before the game starts. ParseCommandLine
 * fills an AppOptions from a list of argument strings, or returns false with a message on bad
 * input. CheckCommandLinePaths then looks at the files and folders those options name, reports a
 * wrong one as "path: what is wrong", and creates a missing screenshot folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestPaths.h"
#include "app/CommandLine.h"

namespace banneret {
namespace {

TEST(CommandLine, ReadsEveryOption) {
    AppOptions o;
    std::string error;
    // "--fixed-step" and "--mute" take no value, while "--windowed" takes two, the width then the
    // height. The seed is the largest value a 32-bit unsigned number holds.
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

    AppOptions sim;
    // The simulation options go into a fresh AppOptions, so their values are checked apart from
    // the play options above.
    ASSERT_TRUE(ParseCommandLine({"--simulate", "b.xml", "--seeds", "7", "--minutes", "3", "--soak", "60"},
                                 sim, error))
        << error;
    EXPECT_EQ(sim.simulate, "b.xml");
    EXPECT_EQ(sim.seeds, 7);
    EXPECT_EQ(sim.minutes, 3);
    EXPECT_EQ(sim.soakMinutes, 60);
}

TEST(CommandLine, RefusesBadInput) {
    // Each case breaks one rule: a value that is missing, negative, fractional or a word, an
    // unknown option, a seed one past 4294967295, a windowed size of 100 by 200 or of one number
    // only, or a soak of zero minutes.
    const std::vector<std::vector<std::string>> cases = {
        {"--frames"},
        {"--frames", "-1"},
        {"--frames", "1.5"},
        {"--seed", "4294967296"},
        {"--windowed", "100", "200"},
        {"--windowed", "800"},
        {"--frobnicate"},
        {"--frames", "ten"},
        {"--soak", "0"},
        {"--soak"},
    };
    for (const auto& args : cases) {
        AppOptions o;
        o.dataDir = "kept";
        std::string error;
        // The failure message names only the first argument, so the cases that start with
        // "--frames" share one label.
        EXPECT_FALSE(ParseCommandLine(args, o, error)) << args[0];
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(o.dataDir, "kept"); // a failed parse changes nothing
    }
}

// Paths named on the command line are checked before the game starts: a clear "path: what is wrong"
// and no exception, whatever lies at the path.
TEST(CommandLine, PathsAreCheckedBeforeTheGameStarts) {
    test::ScratchDir dir;
    const std::string file = dir.Write("file.txt", "x").string();
    const std::string folder = dir.Path().string();
    struct Case {
        AppOptions options;
        std::string error;
    };
    // Builds default options with one path changed, so each case tests a single path on its own.
    auto with = [](auto set) {
        AppOptions o;
        set(o);
        return o;
    };
    const Case cases[] = {
        {with([&](AppOptions& o) { o.replay = folder; }), folder + ": is a folder, not a replay file"},
        {with([&](AppOptions& o) { o.replay = folder + "/none.rpl"; }),
         folder + "/none.rpl: no such replay file"},
        {with([&](AppOptions& o) { o.shotsDir = file; }),
         file + ": cannot be used as the screenshot folder: it is not a folder"},
        {with([&](AppOptions& o) { o.shotsDir = file + "/below"; }),
         file + "/below: cannot be used as the screenshot folder: Not a directory"},
        {with([&](AppOptions& o) { o.screenshot = folder; }), folder + ": is a folder, not a file to write"},
        {with([&](AppOptions& o) { o.dump = folder + "/none/dump.json"; }),
         folder + "/none/dump.json: its folder " + folder + "/none does not exist"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(CheckCommandLinePaths(c.options, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
    AppOptions fine;
    fine.replay = file;
    fine.shotsDir = folder + "/shots/new";
    fine.screenshot = folder + "/last.png";
    // A bare name passes, unlike the dump path above, whose folder does not exist.
    fine.dump = "dump.json";
    std::string error;
    EXPECT_TRUE(CheckCommandLinePaths(fine, error)) << error;
    // Passing the check leaves the missing screenshot folder created, two levels deep.
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/shots/new"));
}

} // namespace
} // namespace banneret
