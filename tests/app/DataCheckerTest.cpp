/*
 * Runs the data checker over prepared game folders and compares the problem lines it reports with
 * the expected ones. CheckFolder makes the given folder the game root for one run, collects the
 * text of each problem, and puts the previous root back on return. The tests cover a fixture with
 * planted faults, one with bad event references, the shipped game, an empty folder, folders
 * standing where optional files belong, and a skill table with a doubtful heal rate.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TestPaths.h"
#include "app/DataChecker.h"
#include "core/Paths.h"

namespace banneret {
namespace {

std::vector<std::string> CheckFolder(const std::filesystem::path& dir) {
    // The checker reads the folder set as game root. The guard restores the earlier root when
    // CheckFolder returns, so the folder never leaks into the next test, which the listener in
    // TestMain would report.
    test::ScopedGameRoot scopedRoot(dir.string());
    DataChecker checker;
    checker.Run();
    std::vector<std::string> lines;
    for (const CheckProblem& p : checker.Problems())
        lines.push_back(p.Text());
    return lines;
}

TEST(DataChecker, ReportsEveryPlantedFault) {
    std::vector<std::string> lines = CheckFolder(test::FixtureDir() / "check" / "broken");
    // The folder holds no data tables: the game's own readers say what start-up would miss.
    const std::vector<std::string> expected = {
        "Data/ArmyFormation.xml: missing; its table stays empty",
        "Data/Item.xml: missing",
        "Data/Job.xml: missing",
        "Data/LandType.xml: missing; its table stays empty",
        "Data/MovType.xml: missing; its table stays empty",
        "Data/PasonFiles.xml: missing",
        "Data/Skill.xml: missing",
        "Data/TypeName.xml: missing",
        "Event/Broken.xml:4: Opening and ending tag mismatch: Mode line 3 and Event",
        "System/AttackObj.xml: missing; its table stays empty",
        "System/GlobalFlg.xml:4: flag \"b\" shares number 1 with \"a\"",
        "System/GlobalFlg.xml:5: flag \"c\" has number 4000, outside 1..2047",
        "System/GlobalFlg.xml:6: flag \"a\" is numbered again; the first number wins",
        "System/Labels.xml:4: no fixed text has the key \"progress.typo\"",
        "System/NowLoading.bmp: not a readable BMP picture",
        "System/System.xml:2: the root element needs a \"name\": the game's title",
        "System/SystemMsg.xml:4: Msg \"save\" is defined again and replaces the earlier text",
        "System/SystemMsg.xml:5: a Msg needs both \"name\" and \"str\"; this one is skipped",
        "System/SystemPlane.xml: missing",
        "System/config.xml:1: \"width\" 100 is outside 320..16384",
        "System/config.xml:1: BGM \"vol\" 500 is outside -10000..0; 0 is used",
    };
    // Each expected line only has to start a reported line, since rfind at position 0 is a prefix
    // test, so anything the checker adds after it does not matter.
    for (const std::string& want : expected) {
        bool found = std::any_of(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.rfind(want, 0) == 0; });
        EXPECT_TRUE(found) << "missing: " << want;
    }
    // The count check makes sure no report beyond the expected ones appears. The printed list
    // shows every line when it fails.
    EXPECT_EQ(lines.size(), expected.size()) << ::testing::PrintToString(lines);
}

TEST(DataChecker, EventReferences) {
    // One planted fault per line of the fixture's event file, key bindings and menu definitions; the
    // fine lines (a known face, a known verb, a comment, a "=" reference) report nothing.
    std::vector<std::string> lines = CheckFolder(test::FixtureDir() / "check" / "events");
    // Data/Job.xml, Data/PasonFiles.xml and System/System.xml are absent here, while an empty
    // folder reports all three missing, so this fixture supplies them.
    const std::vector<std::string> expected = {
        "Data/ArmyFormation.xml: missing; its table stays empty",
        "Data/Item.xml: missing",
        "Data/LandType.xml: missing; its table stays empty",
        "Data/MovType.xml: missing; its table stays empty",
        "Data/Pason.xml:1: person \"Hero\" has no start job",
        "Data/Skill.xml: missing",
        "Data/TypeName.xml: missing",
        "Event/Start.xml:2: mode \"battel\" is none of world, battle, event, none",
        "Event/Start.xml:3: sound \"boom\" is not in System/WaveDefine.xml",
        "Event/Start.xml:5: face set \"Hero\" has no \"cry\"; its default is shown",
        "Event/Start.xml:6: face set \"Nobody\" not found (Tex/Face/Nobody.xml)",
        "Event/Start.xml:7: event file \"Event/Gone.xml\" not found",
        "Event/Start.xml:9: command \"windwo/close\": unknown verb \"windwo\"",
        "Event/Start.xml:10: unknown command \"Wait\" is skipped",
        "Event/Start.xml:11: person \"Villain\" is not registered",
        "Event/Start.xml:12: \"Nobody\" to hire is neither a person nor a job",
        "Event/Start.xml:13: picture \"Tex/none.png\" is neither a system plane nor a file",
        "Event/Start.xml:14: a member of a party not on the player's side needs \"job\" (one without is "
        "taken from the player's persons)",
        "Logic/Bad.xml:1: \"Attack\" is not a logic node; it is skipped with its children",
        "Logic/New.xml: logic version \"1.1\" is newer than 1.0, which this game reads",
        "System/AttackObj.xml: missing; its table stays empty",
        "System/KeyEvents.xml:2: a key binding needs a \"key\" above 0 and a \"path\"; this one is skipped",
        "System/KeyEvents.xml:3: event file \"Event/Missing.xml\" not found",
        "System/SystemPlane.xml: missing",
        "System/WindowDefine.xml:3: command \"window/comwnd/nowhere\": no window definition \"nowhere\"",
        "System/WindowDefine.xml:4: a menu item needs a \"name\" (its caption) or a \"tex\" (its picture)",
    };
    // Unlike the prefix match above, the lines must match whole and in the same order.
    EXPECT_EQ(lines, expected);
}

TEST(DataChecker, ShippedGameIsClean) {
    // The game folder in the source tree must raise no problem at all. On failure the message
    // prints every line.
    std::vector<std::string> lines = CheckFolder(test::SourceDir() / "game");
    EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
}

TEST(DataChecker, MissingRequiredFiles) {
    test::ScratchDir dir;
    // An empty folder yields exactly these twelve missing-file lines. Optional files such as
    // System/KeyEvents.xml and System/config.xml stay silent when absent.
    std::vector<std::string> lines = CheckFolder(dir.Path());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Data/ArmyFormation.xml: missing; its table stays empty",
                         "Data/Item.xml: missing",
                         "Data/Job.xml: missing",
                         "Data/LandType.xml: missing; its table stays empty",
                         "Data/MovType.xml: missing; its table stays empty",
                         "Data/PasonFiles.xml: missing",
                         "Data/Skill.xml: missing",
                         "Data/TypeName.xml: missing",
                         "System/AttackObj.xml: missing; its table stays empty",
                         "System/System.xml: missing",
                         "System/SystemPlane.xml: missing",
                         "system/SystemMsg.xml: missing; its table stays empty",
                     }));
}

// Optional files may be missing, but something else in their place is named with what it is.
TEST(DataChecker, OptionalFilesThatAreNoFilesAreNamed) {
    test::ScratchDir dir;
    std::filesystem::create_directories(dir / "System/KeyEvents.xml");
    std::filesystem::create_directories(dir / "System/config.xml");
    std::vector<std::string> lines = CheckFolder(dir.Path());
    // Each folder must give exactly one line, so it is neither skipped as a missing file nor
    // reported twice.
    for (const char* want :
         {"System/KeyEvents.xml: a folder, not a file", "system/config.xml: a folder, not a file"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), want), 1) << want << ::testing::PrintToString(lines);
}

TEST(DataChecker, RegenerationGivenAsWholeHitPointsPerStep) {
    // A per-step heal of a whole maximum (a slip for a fraction) is named once per skill, at its first
    // such level; the slow rate and another passive with large numbers are fine.
    test::ScratchDir dir;
    // Regen level 1 at 0.0005 and Slow at 0.001 pass. Regen level 2 at 1 is named, and level 3 at
    // 2 is not, because it comes after the first. Evade's 25 belongs to "avoid", not "regene".
    dir.Write("Data/Skill.xml",
              "<SkillList>\n"
              "<Skill name=\"Regen\" type=\"p\" effect=\"regene\"><Level lev=\"1\" pow=\"0.0005\"/>"
              "<Level lev=\"2\" pow=\"1\"/><Level lev=\"3\" pow=\"2\"/></Skill>\n"
              "<Skill name=\"Slow\" type=\"p\" effect=\"regene\"><Level lev=\"1\" pow=\"0.001\"/></Skill>\n"
              "<Skill name=\"Evade\" type=\"p\" effect=\"avoid\"><Level lev=\"1\" pow=\"25\"/></Skill>\n"
              "</SkillList>\n");
    std::vector<std::string> lines;
    // The folder lacks the other tables, so their missing-file lines are dropped by keeping only
    // the lines about the battle step.
    for (const std::string& line : CheckFolder(dir.Path()))
        if (line.find("battle step") != std::string::npos)
            lines.push_back(line);
    // A pow of 1 is shown as 100 % of the maximum hp.
    const std::vector<std::string> expected = {
        "Data/Skill.xml: skill \"Regen\" level 2: \"regene\" heals 100 % of the maximum hp every 20 ms "
        "battle step (the unit cannot fall)",
    };
    EXPECT_EQ(lines, expected);
}

} // namespace
} // namespace banneret
