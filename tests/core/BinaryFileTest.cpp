/*
 * Checks a binary file reader and writer. Values written through Create and the Write calls stay
 * invisible at the target until Commit replaces it. A Create that is closed, destroyed, dropped by
 * another Open, or hit by a failed or refused write leaves the old file and no temporary file
 * beside it. Reads are bounded from the current position and leave their outputs untouched on
 * failure, and Seek stays within the file. CheckCount refuses counts whose byte total exceeds what
 * remains, and calls made in the wrong mode, or with nothing open, return E_PENDING.
 */
#include "core/BinaryFile.h"

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace banneret {
namespace {

namespace fs = std::filesystem;
using test::EntryCount;
using test::Slurp;

TEST(BinaryFileTest, WritesLittleEndianAndReadsBack) {
    test::ScratchDir dir;
    std::string target = (dir / "out.bin").string();
    {
        BinaryFile f;
        ASSERT_EQ(S_OK, f.Create(target));
        EXPECT_TRUE(f.IsWriting());
        EXPECT_EQ(S_OK, f.WriteU8(0xAB));
        EXPECT_EQ(S_OK, f.WriteU16(0x1234));
        EXPECT_EQ(S_OK, f.WriteU32(0x11223344));
        EXPECT_EQ(S_OK, f.WriteI32(-2));
        EXPECT_EQ(S_OK, f.WriteF32(1.0f));
        EXPECT_EQ(S_OK, f.WriteFixedText("日本語", 8)); // 7 bytes of room: "日本" and zeros
        EXPECT_EQ(S_OK, f.Write("xyz", 3));
        ASSERT_EQ(S_OK, f.Commit());
        EXPECT_FALSE(f.IsWriting());
    }
    std::string raw = Slurp(target);
    // The expected 26 bytes are 1 + 2 + 4 + 4 + 4 for the five numbers, 8 for the fixed text field
    // and 3 for the raw bytes, in the order they were written.
    EXPECT_EQ(std::string("\xAB\x34\x12\x44\x33\x22\x11\xFE\xFF\xFF\xFF\x00\x00\x80\x3F"
                          "\xE6\x97\xA5\xE6\x9C\xAC\x00\x00xyz",
                          26),
              raw);

    BinaryFile f;
    ASSERT_EQ(S_OK, f.Open(target));
    EXPECT_TRUE(f.IsReading());
    // The file time is only required to be nonzero once a file is open; the test further down
    // expects 0 when nothing is open.
    EXPECT_NE(0u, f.FileTime());
    EXPECT_EQ(26u, f.Size());
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    int32_t i32 = 0;
    float f32 = 0;
    std::string text;
    std::vector<uint8_t> bytes;
    EXPECT_EQ(S_OK, f.ReadU8(u8));
    EXPECT_EQ(S_OK, f.ReadU16(u16));
    EXPECT_EQ(S_OK, f.ReadU32(u32));
    EXPECT_EQ(S_OK, f.ReadI32(i32));
    EXPECT_EQ(S_OK, f.ReadF32(f32));
    // Reading the 8-byte field gives back the text before the zero padding and consumes the whole
    // field, so the next read starts at the raw bytes.
    EXPECT_EQ(S_OK, f.ReadFixedText(text, 8));
    EXPECT_EQ(S_OK, f.ReadBytes(bytes, 3));
    EXPECT_EQ(0xAB, u8);
    EXPECT_EQ(0x1234, u16);
    EXPECT_EQ(0x11223344u, u32);
    EXPECT_EQ(-2, i32);
    EXPECT_EQ(1.0f, f32);
    EXPECT_EQ("日本", text);
    EXPECT_EQ((std::vector<uint8_t>{'x', 'y', 'z'}), bytes);
    // Every byte has been read, so nothing remains and the position equals the file size of 26.
    EXPECT_EQ(0u, f.Remaining());
    EXPECT_EQ(26u, f.Tell());
}

TEST(BinaryFileTest, ReadingPastTheEndFailsWithoutConsuming) {
    test::ScratchDir dir;
    auto p = dir.Write("three.bin", "\x01\x02\x03");
    BinaryFile f;
    ASSERT_EQ(S_OK, f.Open(p.string()));
    uint32_t u32 = 77;
    std::string text = "kept";
    std::vector<uint8_t> bytes{9};
    char buffer[4] = {'a', 'b', 'c', 'd'};
    // Each of these reads asks for 4 bytes from a 3-byte file and fails as a whole, so the checks
    // below find every output and the read position unchanged.
    EXPECT_EQ(E_FAIL, f.ReadU32(u32));
    EXPECT_EQ(E_FAIL, f.ReadFixedText(text, 4));
    EXPECT_EQ(E_FAIL, f.ReadBytes(bytes, 4));
    EXPECT_EQ(E_FAIL, f.Read(buffer, 4));
    // A size_t-max length must fail like any other overlong read, not wrap around when added to
    // the position.
    EXPECT_EQ(E_FAIL, f.Read(buffer, std::numeric_limits<size_t>::max()));
    EXPECT_EQ(77u, u32);
    EXPECT_EQ("kept", text);
    EXPECT_EQ(std::vector<uint8_t>{9}, bytes);
    EXPECT_EQ('a', buffer[0]);
    EXPECT_EQ(0u, f.Tell());
    EXPECT_EQ(3u, f.Remaining());

    // What is there can still be read, and Seek moves within the file only.
    uint16_t u16 = 0;
    EXPECT_EQ(S_OK, f.ReadU16(u16));
    EXPECT_EQ(0x0201, u16);
    EXPECT_EQ(E_FAIL, f.ReadU16(u16));
    // Seeking to 4, one past the 3-byte end, is refused and keeps the position at 2 from the read
    // before.
    EXPECT_EQ(E_INVALIDARG, f.Seek(4));
    EXPECT_EQ(2u, f.Tell());
    EXPECT_EQ(S_OK, f.Seek(1));
    EXPECT_EQ(S_OK, f.ReadU16(u16));
    EXPECT_EQ(0x0302, u16);
    EXPECT_EQ(S_OK, f.Seek(3)); // the end itself is a valid position
    EXPECT_EQ(0u, f.Remaining());
}

TEST(BinaryFileTest, CheckCountGuardsAllocations) {
    test::ScratchDir dir;
    auto p = dir.Write("eight.bin", "12345678");
    BinaryFile f;
    ASSERT_EQ(S_OK, f.Open(p.string()));
    struct Case {
        uint64_t count, size;
        bool fits;
    };
    constexpr uint64_t max = std::numeric_limits<uint64_t>::max();
    // The 8-byte file fits 2 x 4 exactly but not 3 x 3 = 9. Zero items fit whatever their size,
    // yet one item of size 0 is refused. 2^62 x 4 wraps to 0 and 0x8000000000000001 x 2 wraps to
    // 2, and both must still be refused.
    for (const Case& c : {Case{2, 4, true}, Case{8, 1, true}, Case{3, 3, false}, Case{9, 1, false},
                          Case{0, 0, true}, Case{0, 100, true}, Case{1, 0, false},
                          // Products that wrap around to a small number.
                          Case{uint64_t(1) << 62, 4, false}, Case{0x8000000000000001ull, 2, false},
                          Case{max, max, false}, Case{max, 2, false}})
        EXPECT_EQ(c.fits, f.CheckCount(c.count, c.size)) << c.count << " x " << c.size;
    uint8_t skip;
    ASSERT_EQ(S_OK, f.ReadU8(skip));
    // One byte has been read, so 7 remain: 2 x 4 = 8 no longer fits and 7 x 1 does.
    EXPECT_FALSE(f.CheckCount(2, 4)); // measured from the read position
    EXPECT_TRUE(f.CheckCount(7, 1));
}

TEST(BinaryFileTest, NothingOpenIsPending) {
    test::ScratchDir dir;
    BinaryFile f;
    uint32_t v = 0;
    std::string text;
    EXPECT_EQ(E_PENDING, f.ReadU32(v));
    EXPECT_EQ(E_PENDING, f.ReadFixedText(text, 4));
    EXPECT_EQ(E_PENDING, f.Seek(0));
    EXPECT_EQ(E_PENDING, f.WriteU32(1));
    EXPECT_EQ(E_PENDING, f.Commit());
    EXPECT_EQ(0u, f.Remaining());
    EXPECT_EQ(0u, f.FileTime());
    // Close with nothing open must not fail or change state.
    f.Close(); // harmless

    // A file open for reading is not open for writing, and the other way round.
    auto p = dir.Write("a.bin", "abcd");
    ASSERT_EQ(S_OK, f.Open(p.string()));
    EXPECT_EQ(E_PENDING, f.WriteU32(1));
    EXPECT_EQ(E_PENDING, f.Commit());
    // Create on a reader ends the read, so the read call after it finds no file open for reading
    // and nothing remaining.
    ASSERT_EQ(S_OK, f.Create((dir / "b.bin").string()));
    EXPECT_EQ(E_PENDING, f.ReadU32(v));
    EXPECT_EQ(0u, f.Remaining());
}

TEST(BinaryFileTest, OpenFailuresAndCaseInsensitivePaths) {
    test::ScratchDir dir;
    dir.Write("Save/File00.Dat", "data");
    BinaryFile f;
    EXPECT_EQ(E_FAIL, f.Open((dir / "missing.bin").string()));
    // A folder is refused like a missing file, and the failed opens leave the object not reading.
    EXPECT_EQ(E_FAIL, f.Open((dir / "Save").string())); // a folder
    EXPECT_FALSE(f.IsReading());
    EXPECT_EQ(E_FAIL, f.Create((dir / "NoSuchFolder/x.bin").string()));
    EXPECT_FALSE(f.IsWriting());

    // A backslash-separated path in different case still opens the file, and Path reports the name
    // as it is on disk.
    ASSERT_EQ(S_OK, f.Open(dir.Path().string() + "\\save\\FILE00.dat"));
    EXPECT_EQ((dir / "Save/File00.Dat").string(), f.Path());
    EXPECT_EQ(4u, f.Remaining());

    // Creating through a differently cased path replaces the existing file, not a twin of it.
    ASSERT_EQ(S_OK, f.Create(dir.Path().string() + "/SAVE/file00.DAT"));
    ASSERT_EQ(S_OK, f.Write("new!", 4));
    ASSERT_EQ(S_OK, f.Commit());
    EXPECT_EQ("new!", Slurp(dir / "Save/File00.Dat"));
    // Only one entry in Save after the commit shows the differently cased path replaced the file,
    // rather than a second file being made beside it.
    EXPECT_EQ(1u, EntryCount(dir / "Save"));
}

TEST(BinaryFileTest, CommitReplacesTheTarget) {
    test::ScratchDir dir;
    auto target = dir.Write("slot.dat", "old contents");
    BinaryFile f;
    ASSERT_EQ(S_OK, f.Create(target.string()));
    ASSERT_EQ(S_OK, f.Write("new", 3));
    EXPECT_EQ("old contents", Slurp(target)); // nothing visible before the commit
    EXPECT_EQ(2u, EntryCount(dir.Path()));    // the target and one temporary file beside it
    ASSERT_EQ(S_OK, f.Commit());
    EXPECT_EQ("new", Slurp(target));
    EXPECT_EQ(1u, EntryCount(dir.Path()));

    // Large files (more than one internal flush) arrive whole.
    std::string big(300000, '\0');
    // The pattern i * 7 makes every position distinct within a short span, so a dropped or
    // misordered chunk among the 300 writes of 1000 bytes shows in the comparison.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    ASSERT_EQ(S_OK, f.Create(target.string()));
    for (size_t i = 0; i < big.size(); i += 1000)
        ASSERT_EQ(S_OK, f.Write(big.data() + i, 1000));
    ASSERT_EQ(S_OK, f.Commit());
    EXPECT_EQ(big, Slurp(target));
    EXPECT_EQ(1u, EntryCount(dir.Path()));
}

TEST(BinaryFileTest, AbandonedWritesLeaveTheOldFile) {
    test::ScratchDir dir;
    const std::string old("old\0bytes\xFF", 10);
    auto target = dir.Write("land.lnd", old);

    { // destroyed without a commit
        BinaryFile f;
        ASSERT_EQ(S_OK, f.Create(target.string()));
        // 100000 bytes are written and the object then goes out of scope without a commit.
        ASSERT_EQ(S_OK, f.Write(std::string(100000, 'x').data(), 100000));
    }
    EXPECT_EQ(old, Slurp(target));
    EXPECT_EQ(1u, EntryCount(dir.Path()));

    BinaryFile f;
    ASSERT_EQ(S_OK, f.Create(target.string()));
    ASSERT_EQ(S_OK, f.WriteU32(5));
    f.Close(); // closed without a commit
    // After Close the pending write is gone, so Commit has nothing to act on and returns
    // E_PENDING.
    EXPECT_EQ(E_PENDING, f.Commit());
    EXPECT_EQ(old, Slurp(target));

    ASSERT_EQ(S_OK, f.Create(target.string()));
    ASSERT_EQ(S_OK, f.WriteU32(5));
    ASSERT_EQ(S_OK, f.Open(target.string())); // opening another file drops the pending write
    EXPECT_EQ(old, Slurp(target));
    EXPECT_EQ(1u, EntryCount(dir.Path()));

    // A brand-new target that is abandoned never appears.
    ASSERT_EQ(S_OK, f.Create((dir / "fresh.dat").string()));
    ASSERT_EQ(S_OK, f.WriteU32(5));
    f.Close();
    EXPECT_FALSE(fs::exists(dir / "fresh.dat"));
    EXPECT_EQ(1u, EntryCount(dir.Path()));
}

TEST(BinaryFileTest, AFailedWriteRefusesTheCommit) {
    test::ScratchDir dir;
    const std::string old = "previous save";
    auto target = dir.Write("File00.Dat", old);
    BinaryFile f;
    ASSERT_EQ(S_OK, f.Create(target.string()));
    ASSERT_EQ(S_OK, f.WriteU32(1));
    EXPECT_EQ(E_POINTER, f.Write(nullptr, 4));
    EXPECT_EQ(E_FAIL, f.WriteU32(2)); // the file stays failed
    // The earlier failed Write makes the commit fail, and the file stops writing.
    EXPECT_EQ(E_FAIL, f.Commit());
    EXPECT_FALSE(f.IsWriting());
    EXPECT_EQ(old, Slurp(target));
    EXPECT_EQ(1u, EntryCount(dir.Path()));
}

TEST(BinaryFileTest, AnIoErrorRefusesTheCommit) {
    // The system refuses to grow a file past the size limit (EFBIG): the disk-full case.
    test::ScratchDir dir;
    const std::string old = "previous land";
    auto target = dir.Write("Map.lnd", old);
    rlimit saved{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &saved));
    // With SIGXFSZ ignored, growing past the limit makes the write return an error instead of
    // ending the test process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Up to 40 chunks of 4096 bytes (160 KiB) are tried against a 16 KiB limit; the loop stops at
    // the first write that fails.
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));

    BinaryFile f;
    ASSERT_EQ(S_OK, f.Create(target.string()));
    std::string chunk(4096, 'z');
    Result writes = S_OK;
    for (int i = 0; i < 40 && Succeeded(writes); ++i)
        writes = f.Write(chunk.data(), chunk.size());
    Result commit = f.Commit();

    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(E_FAIL, writes);
    EXPECT_EQ(E_FAIL, commit);
    EXPECT_EQ(old, Slurp(target));
    EXPECT_EQ(1u, EntryCount(dir.Path()));
}

TEST(BinaryFileTest, FixedTextFieldsAreBounded) {
    test::ScratchDir dir;
    // "ab" + the first two bytes of a three-byte character, no terminator, then more data.
    auto p = dir.Write("names.bin", std::string("ab\xE6\x97"
                                                "cd\0zzzz",
                                                10));
    BinaryFile f;
    ASSERT_EQ(S_OK, f.Open(p.string()));
    std::string text;
    // The 4-byte field holds "ab" and the first two bytes of a three-byte character; the
    // incomplete character is dropped and all 4 bytes are consumed.
    ASSERT_EQ(S_OK, f.ReadFixedText(text, 4));
    EXPECT_EQ("ab", text);
    // The file is cut to 10 bytes, so this 6-byte field is "cd", a zero and "zzz"; the text ends
    // at the zero and the field ends exactly at the end of the file.
    ASSERT_EQ(S_OK, f.ReadFixedText(text, 6));
    EXPECT_EQ("cd", text); // stops at the zero byte, the rest of the field consumed
    EXPECT_EQ(0u, f.Remaining());
}

} // namespace
} // namespace banneret
