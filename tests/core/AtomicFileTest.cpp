#include "core/AtomicFile.h"

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace banneret {
namespace {

namespace fs = std::filesystem;
using test::EntryCount;
using test::Slurp;

TEST(AtomicFile, ReplacesARegularFileOrNothing) {
    test::ScratchDir dir;
    EXPECT_EQ(WriteFileAtomically((dir / "new.json").string(), "{}\n"), S_OK);
    EXPECT_EQ(Slurp(dir / "new.json"), "{}\n");
    dir.Write("old.json", "old");
    EXPECT_EQ(WriteFileAtomically((dir / "old.json").string(), "new"), S_OK);
    EXPECT_EQ(Slurp(dir / "old.json"), "new");
    EXPECT_EQ(EntryCount(dir.Path()), 2u); // no temporary file left behind
}

// Targets that are no regular file are refused by name, before and at the commit, and stay what
// they were; the temporary file goes.
TEST(AtomicFile, NeverReplacesAFolderFifoLinkOrDevice) {
    test::ScratchDir dir;
    fs::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    dir.Write("real", "kept");
    fs::create_symlink(dir / "real", dir / "link");
    struct Case {
        std::string path;
        const char* kind;
    };
    const Case cases[] = {{(dir / "folder").string(), "a folder"},
                          {(dir / "fifo").string(), "a FIFO"},
                          {(dir / "link").string(), "a symbolic link"},
                          {"/dev/null", "a device"}};
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(WriteFileAtomically(c.path, "data"), E_FAIL) << c.path;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.path + ": is " + c.kind), std::string::npos) << err;
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(Slurp(dir / "real"), "kept");
    EXPECT_EQ(EntryCount(dir.Path()), 4u);

    // The target turns into a folder or a FIFO while the file is written: the commit refuses it.
    for (const char* name : {"late-folder", "late-fifo"}) {
        const fs::path target = dir / name;
        AtomicFile file;
        ASSERT_EQ(file.Create(target.string()), S_OK);
        ASSERT_EQ(file.Write("data", 4), S_OK);
        if (std::string(name) == "late-folder")
            fs::create_directories(target);
        else
            ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(file.Commit(), E_FAIL) << name;
        EXPECT_NE(testing::internal::GetCapturedStderr().find(target.string() + ": is "), std::string::npos);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_FALSE(fs::is_regular_file(target)) << name;
    }
    EXPECT_EQ(EntryCount(dir.Path()), 6u);
}

TEST(AtomicFile, FailuresAreNeverSuccess) {
    test::ScratchDir dir;
    testing::internal::CaptureStderr();
    // No folder to put the temporary file in.
    EXPECT_EQ(WriteFileAtomically((dir / "missing" / "x.json").string(), "data"), E_FAIL);
    EXPECT_EQ(WriteFileAtomically("", "data"), E_INVALIDARG);
    EXPECT_EQ(WriteFileAtomically((dir / "folder/").string(), "data"), E_INVALIDARG);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find((dir / "missing" / "x.json").string() + ": cannot be written"), std::string::npos)
        << err;

    // A file made with its folder; a discarded file leaves nothing and no commit happens later.
    AtomicFile file;
    ASSERT_EQ(file.Create((dir / "Save" / "File00.Dat").string(), true), S_OK);
    ASSERT_EQ(file.Write("abc", 3), S_OK);
    file.Discard();
    EXPECT_EQ(file.Commit(), E_PENDING);
    EXPECT_EQ(EntryCount(dir / "Save"), 0u);
    ASSERT_EQ(file.Create((dir / "Save" / "File00.Dat").string(), true), S_OK);
    EXPECT_EQ(file.Write(nullptr, 3), E_POINTER);
    EXPECT_EQ(file.Commit(), E_FAIL); // a failed write is remembered
    EXPECT_EQ(EntryCount(dir / "Save"), 0u);
}

// A save cut short by a crash leaves its temporary file; the next start removes those of processes
// that are gone, and nothing else.
TEST(AtomicFile, StaleTemporaryFilesOfGoneProcessesAreRemoved) {
    test::ScratchDir dir;
    const std::string folder = (dir / "Save").string();
    std::filesystem::create_directories(folder);
    const std::string gone = ".File01.Dat.999999999.0.tmp"; // above any process id of this system
    const std::string mine = ".File02.Dat." + std::to_string(::getpid()) + ".3.tmp";
    for (const std::string& name : {gone, mine, std::string("File01.Dat"), std::string(".notes.tmp")})
        dir.Write("Save/" + name, "x");
    EXPECT_EQ(RemoveStaleTemporaryFiles(folder), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / ("Save/" + gone)));
    EXPECT_TRUE(std::filesystem::exists(dir / ("Save/" + mine)));
    EXPECT_TRUE(std::filesystem::exists(dir / "Save/File01.Dat"));
    EXPECT_TRUE(std::filesystem::exists(dir / "Save/.notes.tmp"));
    EXPECT_EQ(RemoveStaleTemporaryFiles((dir / "none").string()), 0);
}

} // namespace
} // namespace banneret
