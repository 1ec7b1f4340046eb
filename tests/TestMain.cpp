#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/Paths.h"

namespace {

// Tests set the process-wide game folder through test::ScopedGameRoot, which puts it back. A test
// that leaves it changed fails the run by name, and the folder is put back for the next test.
class GameRootGuard : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { root = banneret::GameRoot(); }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        if (banneret::GameRoot() == root)
            return;
        std::fprintf(stderr, "%s.%s left the game folder at \"%s\"\n", info.test_suite_name(), info.name(),
                     banneret::GameRoot().c_str());
        banneret::SetGameRoot(root);
        leaked = true;
    }
    bool leaked = false;

private:
    std::string root;
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    auto* guard = new GameRootGuard; // owned by the listener list
    ::testing::UnitTest::GetInstance()->listeners().Append(guard);
    const int result = RUN_ALL_TESTS();
    return result != 0 || guard->leaked ? 1 : 0;
}
