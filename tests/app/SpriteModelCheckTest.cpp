/*
 * Builds a game folder with planted faults, points the game root at it and runs DataChecker over
 * it. The folder holds one sound character set, one whose poses have no action and whose actions
 * name an unknown plane and an unknown source, one whose planes cannot be read, and three poly
 * models. Problems under Tex/Chara/ and Poly/ are turned to text and compared with the expected
 * list as a whole. Their order, wording and line numbers therefore all count, and problems in
 * other folders are ignored.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../gfx/ImageFiles.h"
#include "TestPaths.h"
#include "app/DataChecker.h"
#include "core/Paths.h"

namespace banneret {
namespace {

// The checks of character sets and poly models on a small game folder with planted faults; only
// their lines are looked at.
TEST(DataChecker, CharacterSetsAndModels) {
    // Every file below is written into this folder, and the checker reads it only after
    // ScopedGameRoot points the game root at it.
    test::ScratchDir game;
    // A real 16x8 picture exists, so the File entry of Hero.xml and Bad.xml resolves and no
    // "missing" line is expected for it.
    ASSERT_TRUE(test::WriteImage(game / "Tex/Chara/Hero.png", 16, 8, [](int, int) { return 0xFF0000FFu; }));
    const std::string planes =
        "<File path=\"Tex/Chara/Hero.png\"><Plane name=\"a\" x=\"0\" y=\"0\" w=\"8\" h=\"8\"/>"
        "</File>\n";
    // Uses plane "a", which the set defines, so Hero.xml's move action adds no problem.
    const std::string time = "<Time min=\"0\" max=\"9\"><Plane name=\"a\"/></Time>";
    game.Write("Tex/Chara/Hero.xml", "<Chara>" + planes +
                                         "<Action name=\"move\"><Direction min=\"0\" max=\"2\">" + time +
                                         "</Direction></Action></Chara>");
    game.Write("Tex/Chara/Bad.xml",
               "<Chara>" + planes +
                   "<Action name=\"stop\"><Direction min=\"0\" max=\"2\">\n"
                   "<Time min=\"0\" max=\"9\"><Plane name=\"b\"/></Time></Direction></Action>\n"
                   "<Action name=\"wait\" src=\"walk\"/></Chara>");
    // No Plane children and a picture that does not exist: one line-1 problem for the set plus a
    // separate "missing" line for the picture path.
    game.Write("Tex/Chara/NoPlanes.xml", "<Chara><File path=\"Tex/Chara/None.png\"/></Chara>");
    // One fan part with three vertices and no texture, for which no line is expected.
    game.Write("Poly/fine.xml",
               "<Model><Poly type=\"fan\"><V x=\"0\" y=\"0\" z=\"0\"/><V x=\"1\" y=\"0\" z=\"0\"/>"
               "<V x=\"0\" y=\"1\" z=\"0\"/></Poly></Model>");
    game.Write("Poly/bad.xml", "<Model>\n<Poly type=\"fan\" tex=\"Tex/none.png\"/></Model>");
    // A part with nothing to draw is reported without a line number and counted from 1, as "part
    // 1".
    game.Write("Poly/empty.xml", "<Model><Poly type=\"wire\"/></Model>");

    test::ScopedGameRoot scopedRoot(game.Path().string());
    DataChecker checker;
    checker.Run();
    std::vector<std::string> lines;
    // rfind with a start of 0 can match only at position 0, so this is a starts-with test.
    for (const CheckProblem& p : checker.Problems())
        if (p.path.rfind("Tex/Chara/", 0) == 0 || p.path.rfind("Poly/", 0) == 0)
            lines.push_back(p.Text());
    // Poly paths come before Tex paths. Within Bad.xml the line-less pose problems precede the
    // numbered ones, and vector equality makes this order part of the check.
    const std::vector<std::string> expected = {
        "Poly/bad.xml:2: the part texture \"Tex/none.png\" cannot be loaded",
        "Poly/empty.xml: part 1 has nothing to draw",
        "Tex/Chara/Bad.xml: no action for the attack pose (one of \"attack/move\")",
        "Tex/Chara/Bad.xml: no action for the move pose (one of \"move\")",
        "Tex/Chara/Bad.xml: no action for the damage pose (one of \"damege/image/move\")",
        "Tex/Chara/Bad.xml: no action for the special attack pose (one of \"waza/attack/move\")",
        "Tex/Chara/Bad.xml: no action for the recover pose (one of \"recover/move\")",
        "Tex/Chara/Bad.xml: no action for the dead pose (one of \"dead/damege/image/move\")",
        "Tex/Chara/Bad.xml:3: no plane \"b\" in the set; it draws nothing",
        "Tex/Chara/Bad.xml:4: action \"wait\": no earlier action \"walk\" to copy",
        "Tex/Chara/NoPlanes.xml:1: the planes of the set cannot be read",
        "Tex/Chara/None.png: missing", // the picture itself is named too
    };
    // On failure the whole actual list is printed, not just the first difference.
    EXPECT_EQ(lines, expected) << ::testing::PrintToString(lines);
}

} // namespace
} // namespace banneret
