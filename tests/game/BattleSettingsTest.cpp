/*
 * Checks how BattleSettings::Read takes values from a parsed Battle section. Defaults stay when
 * attributes are absent, values in range replace them, and refused or unparsable values keep the
 * default and are reported on stderr. The Read helper parses the text, runs Read while capturing
 * stderr, and can hand the captured text back so a test can look for the keys that were refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/XmlNode.h"
#include "game/BattleSettings.h"

namespace banneret {
namespace {

BattleSettings Read(const char* xml, std::string* errors = nullptr) {
    XmlNode section;
    // EXPECT rather than ASSERT: a text that fails to parse still yields a default BattleSettings,
    // and the failure message shows the text.
    EXPECT_TRUE(Succeeded(section.LoadText(xml))) << xml;
    BattleSettings s;
    // Capture starts before Read and ends in GetCapturedStderr even when no errors pointer is
    // given, so warnings never reach the test log.
    testing::internal::CaptureStderr();
    s.Read(section);
    std::string err = testing::internal::GetCapturedStderr();
    if (errors)
        *errors = err;
    return s;
}

TEST(BattleSettings, DefaultsStayWithoutValues) {
    BattleSettings s = Read("<Battle/>");
    EXPECT_EQ(s.maxlev, 99);
    EXPECT_EQ(s.nextexp, 50);
    EXPECT_EQ(s.skilllev, 4);
    EXPECT_FLOAT_EQ(s.soul, 1.0f);
    EXPECT_FLOAT_EQ(s.combo, 0.01f);
    EXPECT_FLOAT_EQ(s.minscale, 0.5f);
    EXPECT_FLOAT_EQ(s.maxscale, 2.0f);
    EXPECT_EQ(s.patymove, 0);
    EXPECT_FLOAT_EQ(s.batin, 256);
    EXPECT_FLOAT_EQ(s.batkeep, 308);
    EXPECT_FLOAT_EQ(s.formation, 48);
    EXPECT_FLOAT_EQ(s.tactics, 170);
    EXPECT_FLOAT_EQ(s.escape, 128);
    EXPECT_FLOAT_EQ(s.runmax, 256);
    EXPECT_FLOAT_EQ(s.braveUp, 2);
    EXPECT_FLOAT_EQ(s.braveDown, -5);
    EXPECT_FLOAT_EQ(s.braveLeader, -100);
    EXPECT_EQ(s.money, (std::array<int32_t, 3>{300, 100, 100}));
}

TEST(BattleSettings, ValuesAreTakenWhenInRange) {
    std::string err;
    BattleSettings s =
        Read(R"(<Battle maxlev="50" nextexp="0" skilllev="-1" soul="1.5" combo="x" patymove="1">
        <Range batin="300" formation="-4"/>
        <BraveRate up="-1" down="-2" dleader="0"/>
        <Money name="user" val="500"/><Money name="ntl" val="7"/><Money name="pirates" val="9"/>
        <Money name="enemy" val="0"/>
      </Battle>)",
             &err);
    EXPECT_EQ(s.maxlev, 50);
    // nextexp="0" is refused and 50 stays; skilllev -1, combo "x" and formation -4 are refused the
    // same way, and each must be named in err.
    EXPECT_EQ(s.nextexp, 50);
    EXPECT_EQ(s.skilllev, 4);
    EXPECT_FLOAT_EQ(s.soul, 1.5f);
    EXPECT_FLOAT_EQ(s.combo, 0.01f);
    EXPECT_EQ(s.patymove, 1);
    EXPECT_FLOAT_EQ(s.batin, 300);
    EXPECT_FLOAT_EQ(s.formation, 48);
    EXPECT_FLOAT_EQ(s.braveUp, 2);     // must be 0 or more
    EXPECT_FLOAT_EQ(s.braveDown, -2);  // must be 0 or less
    EXPECT_FLOAT_EQ(s.braveLeader, 0); // taken whenever present
    // Unknown side names count as the enemy; a value of 0 keeps the default.
    EXPECT_EQ(s.money, (std::array<int32_t, 3>{500, 9, 7}));
    // "up" is searched with its quotes, so the bare letters occurring elsewhere in the text cannot
    // satisfy the check.
    for (const char* key : {"nextexp", "skilllev", "combo", "formation", "\"up\""})
        EXPECT_NE(err.find(key), std::string::npos) << key << "\n" << err;
}

} // namespace
} // namespace banneret
