#pragma once
// Small WAV and MIDI files built byte by byte for the sound tests.
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace banneret::test {

inline void PutLe16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
inline void PutLe32(std::string& s, uint32_t v) {
    PutLe16(s, v & 0xFFFF);
    PutLe16(s, v >> 16);
}
inline void PutBe16(std::string& s, uint32_t v) {
    s += static_cast<char>((v >> 8) & 0xFF);
    s += static_cast<char>(v & 0xFF);
}
inline void PutBe32(std::string& s, uint32_t v) {
    PutBe16(s, v >> 16);
    PutBe16(s, v & 0xFFFF);
}

// The outputs the players are tested on: OpenAL's null output (ALSOFT_DRIVERS=null in the test
// environment), a device that does not open, and a muted run that asks for no device at all. Only the
// first sounds; names, volumes and results are the same on all three.
struct Output {
    const char* device;
    bool silent;
    const char* label;

    bool Sounds() const { return device[0] == '\0' && !silent; }
};
// Test names and failures show the output's label.
inline void PrintTo(const Output& output, std::ostream* os) {
    *os << output.label;
}
inline constexpr Output Outputs[] = {
    {"", false, "Null"}, {"banneret-no-such-device", false, "Silent"}, {"", true, "Muted"}};

struct WaveShape {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    int32_t blockAlign = -1; // -1: channels * bits / 8
    uint32_t frames = 2205;  // 100 ms at 22050
    double frequency = 440;
};

// The samples of a sine tone at a quarter of full scale.
inline std::string WaveSamples(const WaveShape& w) {
    std::string data;
    for (uint32_t i = 0; i < w.frames; ++i) {
        double v = 0.25 * std::sin(2 * M_PI * w.frequency * i / w.rate);
        for (int c = 0; c < w.channels; ++c) {
            if (w.bits == 8)
                data += static_cast<char>(static_cast<uint8_t>(128 + std::lround(v * 127)));
            else
                PutLe16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))));
        }
    }
    return data;
}

inline std::string FmtChunk(const WaveShape& w) {
    uint16_t align = w.blockAlign >= 0 ? static_cast<uint16_t>(w.blockAlign) : w.channels * w.bits / 8;
    std::string fmt = "fmt ";
    PutLe32(fmt, 16);
    PutLe16(fmt, w.formatTag);
    PutLe16(fmt, w.channels);
    PutLe32(fmt, w.rate);
    PutLe32(fmt, w.rate * align);
    PutLe16(fmt, align);
    PutLe16(fmt, w.bits);
    return fmt;
}

inline std::string RiffWave(const std::string& chunks) {
    std::string out = "RIFF";
    PutLe32(out, static_cast<uint32_t>(chunks.size() + 4));
    return out + "WAVE" + chunks;
}

inline std::string DataChunk(const std::string& samples) {
    std::string data = "data";
    PutLe32(data, static_cast<uint32_t>(samples.size()));
    data += samples;
    if (samples.size() % 2)
        data += '\0'; // chunks are padded to an even length
    return data;
}

inline std::string MakeWave(const WaveShape& w = {}) {
    return RiffWave(FmtChunk(w) + DataChunk(WaveSamples(w)));
}

// --- MIDI ---

inline std::string Vlq(uint32_t v) {
    std::string out(1, static_cast<char>(v & 0x7F));
    while (v >>= 7)
        out.insert(out.begin(), static_cast<char>(0x80 | (v & 0x7F)));
    return out;
}

inline std::string Chunk(const char* id, const std::string& body) {
    std::string out = id;
    PutBe32(out, static_cast<uint32_t>(body.size()));
    return out + body;
}

inline std::string MidiHeader(uint16_t format, uint16_t tracks, uint16_t division) {
    std::string body;
    PutBe16(body, format);
    PutBe16(body, tracks);
    PutBe16(body, division);
    return Chunk("MThd", body);
}

// A track body from (delta, bytes) pairs; end of track after `endDelta`.
struct TrackBuilder {
    std::string body;
    TrackBuilder& Event(uint32_t delta, std::string bytes) {
        body += Vlq(delta) + bytes;
        return *this;
    }
    TrackBuilder& Tempo(uint32_t delta, uint32_t microsPerQuarter) {
        std::string t = "\xFF\x51\x03";
        t += static_cast<char>(microsPerQuarter >> 16);
        t += static_cast<char>((microsPerQuarter >> 8) & 0xFF);
        t += static_cast<char>(microsPerQuarter & 0xFF);
        return Event(delta, t);
    }
    std::string End(uint32_t delta = 0) const {
        return Chunk("MTrk", body + Vlq(delta) + std::string("\xFF\x2F\x00", 3));
    }
};

inline std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

// Four quarter notes (60, 62, 64, 65) on channel 0 with program 5 at the start; `ticks` a quarter,
// 120 beats a minute, so one note every 0.5 s and 2 s in all.
inline std::string FourNotes(uint16_t ticks = 96) {
    TrackBuilder t;
    t.Event(0, Bytes({0xC0, 5}));
    int keys[] = {60, 62, 64, 65};
    for (int i = 0; i < 4; ++i) {
        t.Event(0, Bytes({0x90, keys[i], 100}));
        t.Event(ticks, Bytes({0x80, keys[i], 0}));
    }
    return MidiHeader(0, 1, ticks) + t.End();
}

} // namespace banneret::test
