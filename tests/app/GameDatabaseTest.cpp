#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestPaths.h"
#include "app/GameDatabase.h"
#include "core/Paths.h"

namespace banneret {
namespace {

// The "clear" words of the "Cache" command over a database whose outside steps write down what they
// see: which step ran, and whether the database's document cache was still filled at that moment.
class ClearWords : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("Event/a.xml", "<Event/>");
        dir.Write("Poly/bush.xml", R"(<Model><Poly type="fan"><V x="0" y="0" z="0"/><V x="1" y="0" z="0"/>
            <V x="1" y="1" z="0"/></Poly></Model>)");
        SetGameRoot(dir.Path().string());
        const std::pair<ClearStep, const char*> outside[] = {{ClearStep::WindowReset, "windows"},
                                                             {ClearStep::Music, "music"},
                                                             {ClearStep::DeviceResources, "vram"},
                                                             {ClearStep::Waves, "waves"}};
        for (const auto& [step, name] : outside)
            database.SetClearStep(step, [this, name = std::string(name)] {
                seen.push_back(name + (database.Documents().Contains("Event/a.xml") ? "+xml" : ""));
            });
    }
    void TearDown() override { SetGameRoot("."); }

    // Runs a word with the document and model caches filled; the steps seen.
    std::vector<std::string> Clear(const char* word, bool expected = true) {
        seen.clear();
        EXPECT_FALSE(database.Documents().Get("Event/a.xml").IsEmpty());
        EXPECT_TRUE(database.Models().Get("bush"));
        EXPECT_EQ(database.ClearCaches(word), expected) << word;
        return seen;
    }

    test::ScratchDir dir;
    GameDatabase database;
    std::vector<std::string> seen;
};

TEST_F(ClearWords, EachWordReachesItsCachesInOrder) {
    using Seen = std::vector<std::string>;
    // "all": the windows, the music and the device first, then the database's caches, the waves last.
    EXPECT_EQ(Clear("all"), (Seen{"windows+xml", "music+xml", "vram+xml", "waves"}));
    EXPECT_FALSE(database.Documents().Contains("Event/a.xml"));
    EXPECT_EQ(database.Models().Count(), 0u);

    EXPECT_EQ(Clear("wave"), Seen{"waves+xml"});
    EXPECT_EQ(Clear("bgm"), Seen{"music+xml"});
    EXPECT_EQ(Clear("vram"), Seen{"vram+xml"});
    EXPECT_EQ(database.Models().Count(), 1u); // none of those is "tex"
    EXPECT_EQ(Clear("tex"), Seen{});
    EXPECT_EQ(database.Models().Count(), 0u);
    EXPECT_TRUE(database.Documents().Contains("Event/a.xml")); // "tex" keeps the documents
    EXPECT_EQ(Clear("xml"), Seen{});
    EXPECT_FALSE(database.Documents().Contains("Event/a.xml"));
    EXPECT_EQ(database.Models().Count(), 1u);

    // Words are whole and exact; anything else clears nothing.
    for (const char* word : {"", "ALL", "textures", "tex/xml", "all "}) {
        EXPECT_EQ(Clear(word, false), Seen{}) << word;
        EXPECT_TRUE(database.Documents().Contains("Event/a.xml")) << word;
        EXPECT_EQ(database.Models().Count(), 1u) << word;
    }
}

TEST_F(ClearWords, AStepLeftUninstalledIsSkipped) {
    database.SetClearStep(ClearStep::Music, nullptr);
    EXPECT_EQ(Clear("bgm"), std::vector<std::string>{});
    EXPECT_EQ(Clear("all"), (std::vector<std::string>{"windows+xml", "vram+xml", "waves"}));
}

} // namespace
} // namespace banneret
