/*
 * Checks how SystemConfig turns XML into settings: ReadConfig parses text into an XmlNode and
 * hands the root to Read, while Load is driven on files under a scratch game root. The cases fix
 * which keys are read, how volumes and the frame-set number are clamped, the floor of 0.5 on scale
 * and the Zoom derived from it, and which letters of the emulation string count. They also fix the
 * defaults kept when a file is broken or missing, and when RememberWindow stores a rectangle.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TestPaths.h"
#include "app/SystemConfig.h"
#include "core/Diagnostics.h"
#include "core/Paths.h"
#include "data/XmlNode.h"
#include "platform/ControlMessage.h"

namespace banneret {
namespace {

// EXPECT rather than ASSERT: a parse failure marks the test failed but Read still runs on whatever
// the root holds.
SystemConfig ReadConfig(const std::string& xml) {
    XmlNode root;
    EXPECT_TRUE(Succeeded(root.LoadText(xml))) << xml;
    SystemConfig c;
    c.Read(root);
    return c;
}

TEST(SystemConfig, ReadsEveryKey) {
    SystemConfig c = ReadConfig(R"(<config>
        <display width="1024" height="768" scale="1.25" adjust="0.5" emulation="xv"/>
        <BGM vol="-1500"/><Sound vol="-200"/><Window texno="2"/>
        <System nocache="1" managetex="3"/></config>)");
    // Entries 2 and 3 of windowRect take the display width and height.
    EXPECT_EQ(c.windowRect[2], 1024);
    EXPECT_EQ(c.windowRect[3], 768);
    EXPECT_FLOAT_EQ(c.scale, 1.25f);
    // Zoom is the reciprocal of scale: 1 / 1.25 = 0.8.
    EXPECT_FLOAT_EQ(c.Zoom(), 0.8f);
    EXPECT_FLOAT_EQ(c.adjust, 0.5f);
    // "xv" holds a "v" but no "d", so only software vertex emulation is set.
    EXPECT_TRUE(c.emulateSoftwareVertex);
    EXPECT_FALSE(c.emulateReference);
    EXPECT_EQ(c.bgmVolume, -1500);
    EXPECT_EQ(c.soundVolume, -200);
    EXPECT_EQ(c.windowTexture, 2);
    EXPECT_TRUE(c.noCache);
    EXPECT_TRUE(c.manageTextures);
}

// Volumes outside -10000..0 are kept inside where they are read (and reported), so nothing later
// computes with 2^31 hundredths of a decibel.
TEST(SystemConfig, VolumesAreClampedWhereTheyAreRead) {
    // 2147483647 and 500 both lie above 0, so each is held at 0.
    const SystemConfig loud = ReadConfig(R"(<config><BGM vol="2147483647"/><Sound vol="500"/></config>)");
    EXPECT_EQ(loud.bgmVolume, 0);
    EXPECT_EQ(loud.soundVolume, 0);
    const SystemConfig quiet =
        ReadConfig(R"(<config><BGM vol="-2147483648"/><Sound vol="-10001"/></config>)");
    EXPECT_EQ(quiet.bgmVolume, -10000);
    EXPECT_EQ(quiet.soundVolume, -10000);
}

TEST(SystemConfig, FrameSetNumbersAreClampedWhereTheyAreRead) {
    // Each pair gives the texno text and the value kept: a negative number or unreadable text
    // gives 0, and a number above kMaxSkinNumber gives kMaxSkinNumber.
    const std::pair<const char*, int32_t> cases[] = {{"3", 3}, {"-5", 0}, {"250", kMaxSkinNumber}, {"x", 0}};
    for (const auto& [texno, kept] : cases)
        EXPECT_EQ(ReadConfig(std::string("<config><Window texno=\"") + texno + "\"/></config>").windowTexture,
                  kept)
            << texno;
}

TEST(SystemConfig, ScaleRules) {
    struct Case {
        const char* xml;
        float scale;
        float zoom;
    };
    const Case cases[] = {
        {"<config/>", 0.0f, 1.0f},                                   // no display: zoom stays 1
        {R"(<config><display width="640"/></config>)", 0.5f, 2.0f},  // no scale: raised to 0.5
        {R"(<config><display scale="0.25"/></config>)", 0.5f, 2.0f}, // below 0.5: raised
        {R"(<config><display scale="abc"/></config>)", 0.5f, 2.0f},  // unreadable reads 0
        {R"(<config><display scale="2"/></config>)", 2.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SystemConfig cfg = ReadConfig(c.xml);
        EXPECT_FLOAT_EQ(cfg.scale, c.scale) << c.xml;
        EXPECT_FLOAT_EQ(cfg.Zoom(), c.zoom) << c.xml;
    }
}

TEST(SystemConfig, EmulationLetters) {
    struct Case {
        const char* emulation;
        bool reference, software;
    };
    // A letter counts wherever it stands in the string, so "advice" sets both flags. The match is
    // case-sensitive, so "D" sets nothing.
    const Case cases[] = {{"", false, false}, {"d", true, false},     {"v", false, true},
                          {"dv", true, true}, {"advice", true, true}, {"D", false, false}};
    for (const Case& c : cases) {
        SystemConfig cfg =
            ReadConfig(std::string("<config><display emulation=\"") + c.emulation + "\"/></config>");
        EXPECT_EQ(cfg.emulateReference, c.reference) << c.emulation;
        EXPECT_EQ(cfg.emulateSoftwareVertex, c.software) << c.emulation;
    }
}

TEST(SystemConfig, MissingOrBrokenFileKeepsDefaults) {
    test::ScratchDir dir;
    // The text stops inside the display element, so parsing fails.
    dir.Write("system/config.xml", "<config><display width=\"900\"");
    test::ScopedGameRoot scopedRoot(dir.Path().string());
    CollectingSink problems;
    // While this scope lasts, diagnostics go to `problems`, so the test can count what each Load
    // reported.
    ScopedDiagnosticSink scoped(&problems);
    SystemConfig broken;
    EXPECT_TRUE(Failed(broken.Load("system/config.xml")));
    // A broken file is named with the parser's reason; a missing one is no problem.
    std::vector<Diagnostic> said = problems.Take();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].path, "system/config.xml");
    // The parser's reason names the element where it stopped.
    EXPECT_NE(said[0].what.find("display"), std::string::npos) << said[0].what;
    SystemConfig missing;
    // A missing file still makes Load fail but adds no diagnostic, so the count is still 0 after
    // Take emptied the sink.
    EXPECT_TRUE(Failed(missing.Load("system/nothing.xml")));
    EXPECT_EQ(problems.Count(), 0u);
    for (const SystemConfig* c : {&broken, &missing}) {
        // The defaults, 640x480 and scale 0, survive in both cases.
        EXPECT_EQ(c->windowRect[2], 640);
        EXPECT_EQ(c->windowRect[3], 480);
        EXPECT_FLOAT_EQ(c->scale, 0.0f);
    }
}

TEST(SystemConfig, RememberWindowSkipsTheDesktop) {
    SystemConfig c;
    const int32_t desktop[4] = {0, 0, 1920, 1080};
    // A rectangle equal to the desktop is not stored, so the width keeps its default of 640.
    c.RememberWindow(desktop, desktop);
    EXPECT_EQ(c.windowRect[2], 640);
    const int32_t window[4] = {100, 50, 806, 629};
    // A rectangle that differs from the desktop is stored as given, entry by entry.
    c.RememberWindow(window, desktop);
    EXPECT_EQ(c.windowRect[0], 100);
    EXPECT_EQ(c.windowRect[3], 629);
}

} // namespace
} // namespace banneret
