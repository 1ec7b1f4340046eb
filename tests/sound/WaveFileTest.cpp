/*
 * Builds WAV files in memory and checks that WaveFile::Parse accepts 8- and 16-bit mono and stereo
 * PCM while stepping over unknown chunks, and that it rejects truncated, lying or unsupported
 * files without touching its outputs. The last test goes through WaveFile::Read, the game root and
 * path resolution, and checks that a trailing partial frame is dropped and that a missing file
 * reports "missing".
 */
#include <gtest/gtest.h>

#include "SoundTestFiles.h"
#include "TestPaths.h"
#include "core/Paths.h"
#include "sound/WaveFile.h"

namespace banneret {
namespace {

using namespace test;

// The span only views the string's bytes, so the string must outlive it.
std::span<const uint8_t> AsBytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(WaveFile, ReadsPcmFormatsAndSkipsOtherChunks) {
    struct Case {
        const char* what;
        WaveShape shape;
    };
    // Frame counts give both parities of data size: 101 mono 8-bit frames are 101 bytes, so
    // DataChunk adds a pad byte, while 7 stereo 8-bit frames are 14 bytes with no pad.
    const Case cases[] = {
        {"mono 16", {1, 1, 22050, 16, -1, 100}},
        {"stereo 16", {1, 2, 44100, 16, -1, 100}},
        {"mono 8", {1, 1, 11025, 8, -1, 101}},
        {"stereo 8", {1, 2, 8000, 8, -1, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string samples = WaveSamples(c.shape);
        // An odd-sized chunk with its pad byte before the samples, and a trailing chunk after them.
        std::string list = "LIST";
        PutLe32(list, 3);
        list += "abc";
        list += '\0';
        // A chunk after the samples, which must not end up in the output.
        std::string junk = "junk";
        PutLe32(junk, 4);
        junk += "xyzw";
        std::string file = RiffWave(FmtChunk(c.shape) + list + DataChunk(samples) + junk);
        WaveFormat format;
        std::vector<uint8_t> out;
        ASSERT_EQ(WaveFile::Parse(AsBytes(file), format, out), S_OK);
        EXPECT_EQ(format.channels, c.shape.channels);
        EXPECT_EQ(format.bitsPerSample, c.shape.bits);
        EXPECT_EQ(format.samplesPerSec, c.shape.rate);
        // The samples come back byte for byte as written, without the data chunk's pad byte.
        EXPECT_EQ(std::string(out.begin(), out.end()), samples);
    }
}

TEST(WaveFile, RefusesFilesThatLieOrAreNotPlainPcm) {
    const std::string good = MakeWave();
    std::string riffTooLong = good;
    // Overwrites the low two bytes of the RIFF size so that it claims more than the file holds.
    riffTooLong[4] = static_cast<char>(0xFF);
    riffTooLong[5] = static_cast<char>(0xFF);
    // The data chunk claims 0x1000 = 4096 bytes but only four follow.
    std::string dataTooLong = RiffWave(FmtChunk({}) + "data" + std::string("\x00\x10\x00\x00", 4) + "abcd");
    std::string fmtShort = RiffWave(std::string("fmt ") + std::string("\x0E\x00\x00\x00", 4) +
                                    std::string(14, '\x01') + DataChunk("abcd"));
    WaveShape oddAlign;
    // The shape's 1 channel and 16 bits make an alignment of 2, so 3 does not match.
    oddAlign.blockAlign = 3;
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"header cut short", good.substr(0, 10)},
        {"truncated samples", good.substr(0, good.size() - 100)},
        {"RIFF size beyond the file", riffTooLong},
        {"data chunk beyond the file", dataTooLong},
        {"fmt shorter than 16 bytes", fmtShort},
        {"not RIFF", "RIFX" + good.substr(4)},
        {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12)},
        {"no fmt chunk", RiffWave(DataChunk("abcd"))},
        {"no data chunk", RiffWave(FmtChunk({}))},
        {"empty data", RiffWave(FmtChunk({}) + DataChunk(""))},
        {"IEEE float", MakeWave({3, 1, 22050, 32, -1, 10})},
        {"three channels", MakeWave({1, 3, 22050, 16, -1, 10})},
        {"24 bits", MakeWave({1, 1, 22050, 24, -1, 10})},
        {"rate 0", MakeWave({1, 1, 0, 16, -1, 10})},
        {"block alignment that does not match", MakeWave(oddAlign)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WaveFormat format;
        // The outputs are filled with known values beforehand so that any write on failure would
        // show.
        format.channels = 7;
        std::vector<uint8_t> out = {1, 2, 3};
        std::string error;
        EXPECT_EQ(WaveFile::Parse(AsBytes(c.bytes), format, out, &error), E_FAIL);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(format.channels, 7); // untouched
        EXPECT_EQ(out.size(), 3u);
    }
}

TEST(WaveFile, DropsAPartialFrameAndReadsThroughThePathResolver) {
    ScratchDir dir;
    WaveShape stereo{1, 2, 22050, 16, -1, 10};
    std::string samples = WaveSamples(stereo);
    // Stereo 16-bit frames are 4 bytes, so 10 frames make 40 bytes; the extra "xy" gives 42, and
    // the last 2 bytes are not a whole frame.
    dir.Write("Sound/Se/Odd.wav", RiffWave(FmtChunk(stereo) + DataChunk(samples + "xy")));
    test::ScopedGameRoot scopedRoot(dir.Path().string());
    WaveFormat format;
    std::vector<uint8_t> out;
    // Lower case and backslashes still find Sound/Se/Odd.wav under the scratch root.
    ASSERT_EQ(WaveFile::Read("sound\\se\\odd.wav", format, out), S_OK);
    EXPECT_EQ(out.size(), samples.size());
    std::string error;
    EXPECT_EQ(WaveFile::Read("Sound/Se/none.wav", format, out, &error), E_FAIL);
    EXPECT_EQ(error, "missing");
}

} // namespace
} // namespace banneret
