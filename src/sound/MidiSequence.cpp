/*
 * Turns the bytes of a Standard MIDI File into a MidiSequence. Parse checks the header and the
 * division, then walks each MTrk chunk with a bounds-checked Reader, collecting channel and system
 * exclusive events at absolute ticks and tempo changes on the side. The events of all tracks are
 * merged by a stable sort on tick, and the tempo changes become segments of start tick, start
 * second and seconds per tick. SecondsAt and TicksFromMusicTime read those segments later.
 */
#include "sound/MidiSequence.h"

#include <algorithm>
#include <cstring>

#include "core/FileBytes.h"

namespace banneret {

namespace {

// Caps both Parse and the file read in Load at 16 MiB.
constexpr size_t MaxMidiBytes = 16u << 20;
constexpr uint32_t DefaultMicrosPerQuarter = 500000; // 120 beats a minute

Result Fail(std::string* error, const char* what) {
    if (error)
        *error = what;
    return E_FAIL;
}

// A cursor over [p, end): each read checks the end first and reports running out as false instead
// of reading past it.
struct Reader {
    const uint8_t* p;
    const uint8_t* end;

    size_t Left() const { return static_cast<size_t>(end - p); }
    bool Byte(uint8_t& out) {
        if (p >= end)
            return false;
        out = *p++;
        return true;
    }
    // A variable-length quantity of at most four bytes.
    bool Vlq(uint32_t& out) {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!Byte(b))
                return false;
            out = (out << 7) | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return false;
    }
};

uint32_t Be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t Be16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

struct TempoChange {
    int64_t tick;
    uint32_t microsPerQuarter;
};

} // namespace

Result MidiSequence::Parse(std::span<const uint8_t> bytes, Ref<MidiSequence>& out, std::string* error) {
    if (bytes.size() > MaxMidiBytes)
        return Fail(error, "larger than 16 MB");
    if (bytes.size() < 14 || std::memcmp(bytes.data(), "MThd", 4) != 0)
        return Fail(error, "not a standard MIDI file");
    uint32_t headerSize = Be32(bytes.data() + 4);
    // The header body must fit after its 8-byte head. Bytes beyond its 6 fields are skipped,
    // because tracks are read from 8 + headerSize.
    if (headerSize < 6 || headerSize > bytes.size() - 8)
        return Fail(error, "the header chunk is longer than the file");
    uint16_t format = Be16(bytes.data() + 8);
    uint16_t trackCount = Be16(bytes.data() + 10);
    uint16_t division = Be16(bytes.data() + 12);
    if (format > 1)
        return Fail(error, "only formats 0 and 1 are played");
    if (trackCount == 0)
        return Fail(error, "no tracks");

    Ref<MidiSequence> seq(new MidiSequence);
    // Time-code division: the high byte is the negative frame rate and the low byte is ticks per
    // frame, so 25 frames of 40 ticks give 1000 ticks a second. A rate of 29 stands for 29.97.
    if (division & 0x8000) {
        int fps = -static_cast<int8_t>(division >> 8);
        int perFrame = division & 0xFF;
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || perFrame == 0)
            return Fail(error, "a time-code division that is not valid");
        seq->ticksPerSecond = (fps == 29 ? 29.97 : fps) * perFrame;
    } else {
        if (division == 0)
            return Fail(error, "a division of 0 ticks per quarter note");
        seq->ticksPerQuarter = division;
    }

    std::vector<TempoChange> tempoChanges;
    // An unknown chunk is skipped whole and does not count, so the file must still hold trackCount
    // MTrk chunks.
    Reader file{bytes.data() + 8 + headerSize, bytes.data() + bytes.size()};
    int tracksRead = 0;
    while (tracksRead < trackCount) {
        if (file.Left() < 8)
            return Fail(error, "fewer tracks than the header says");
        const uint8_t* head = file.p;
        uint32_t size = Be32(head + 4);
        file.p += 8;
        if (size > file.Left())
            return Fail(error, "a chunk is longer than what is left of the file");
        Reader track{file.p, file.p + size};
        file.p += size;
        if (std::memcmp(head, "MTrk", 4) != 0)
            continue; // unknown chunks are skipped
        ++tracksRead;

        int64_t tick = 0;
        uint8_t running = 0;
        bool ended = false;
        // Reading stops at end-of-track or at the end of the chunk, whichever comes first; bytes
        // after end-of-track are ignored.
        while (!ended && track.Left() > 0) {
            uint32_t delta;
            if (!track.Vlq(delta))
                return Fail(error, "a track ends inside an event");
            tick += delta;
            uint8_t status;
            if (!track.Byte(status))
                return Fail(error, "a track ends inside an event");
            // Of the meta events, only end-of-track and tempo matter; the rest are skipped by
            // their length, and running status survives all of them.
            if (status == 0xFF) {
                uint8_t type;
                uint32_t length;
                if (!track.Byte(type) || !track.Vlq(length) || length > track.Left())
                    return Fail(error, "a meta event is longer than its track");
                const uint8_t* body = track.p;
                track.p += length;
                if (type == 0x2F) {
                    ended = true;
                } else if (type == 0x51) {
                    if (length != 3)
                        return Fail(error, "a tempo event that is not 3 bytes");
                    uint32_t micros = uint32_t(body[0]) << 16 | uint32_t(body[1]) << 8 | body[2];
                    if (micros == 0)
                        return Fail(error, "a tempo of 0");
                    tempoChanges.push_back({tick, micros});
                }
                continue;
            }
            // An 0xF7 escape packet is skipped, while an 0xF0 message is kept in the shared sysex
            // buffer without a closing 0xF7. Both cancel running status.
            if (status == 0xF0 || status == 0xF7) {
                uint32_t length;
                if (!track.Vlq(length) || length > track.Left())
                    return Fail(error, "a system exclusive event is longer than its track");
                const uint8_t* body = track.p;
                track.p += length;
                running = 0;
                if (status == 0xF0) {
                    uint32_t payload = length;
                    if (payload > 0 && body[payload - 1] == 0xF7)
                        --payload;
                    MidiEvent e;
                    e.tick = tick;
                    e.status = 0xF0;
                    e.sysexOffset = static_cast<uint32_t>(seq->sysex.size());
                    e.sysexLength = payload;
                    seq->sysex.insert(seq->sysex.end(), body, body + payload);
                    seq->events.push_back(e);
                }
                continue;
            }
            uint8_t first;
            if (status & 0x80) {
                if (status >= 0xF0)
                    return Fail(error, "a system message that does not belong in a file");
                running = status;
                if (!track.Byte(first))
                    return Fail(error, "a track ends inside an event");
            } else {
                // A data byte where a status belongs reuses the running status and is itself the
                // first data byte.
                if (!running)
                    return Fail(error, "running status without a status");
                first = status;
                status = running;
            }
            MidiEvent e;
            e.tick = tick;
            e.status = status;
            e.data1 = first & 0x7F;
            uint8_t kind = status & 0xF0;
            if (kind != 0xC0 && kind != 0xD0) {
                uint8_t second;
                if (!track.Byte(second))
                    return Fail(error, "a track ends inside an event");
                e.data2 = second & 0x7F;
            }
            seq->events.push_back(e);
        }
        seq->lengthTicks = std::max(seq->lengthTicks, tick);
    }

    // The sort is stable, so events of one tick keep their track and file order: a note-off before
    // a note-on at the same tick stays before it.
    std::stable_sort(seq->events.begin(), seq->events.end(),
                     [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
    std::stable_sort(tempoChanges.begin(), tempoChanges.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    if (seq->ticksPerQuarter > 0) {
        // The map starts at 120 beats a minute, so 480 ticks per quarter give 0.5 / 480 s a tick.
        // A change to 250000 at tick 960 opens a segment at 960 × 0.5 / 480 = 1.0 s, with 0.25 /
        // 480 s a tick.
        double perTick = DefaultMicrosPerQuarter / 1e6 / seq->ticksPerQuarter;
        seq->tempos.push_back({0, 0.0, perTick});
        for (const TempoChange& change : tempoChanges) {
            Tempo& last = seq->tempos.back();
            double at = last.seconds + static_cast<double>(change.tick - last.tick) * last.secondsPerTick;
            double next = change.microsPerQuarter / 1e6 / seq->ticksPerQuarter;
            // A change at the tick where the last segment starts replaces that segment's rate, so
            // of several changes at one tick the last wins.
            if (change.tick == last.tick)
                last.secondsPerTick = next;
            else
                seq->tempos.push_back({change.tick, at, next});
        }
    } else {
        // Time-code files ignore tempo events and get one segment at a fixed rate.
        seq->tempos.push_back({0, 0.0, 1.0 / seq->ticksPerSecond});
    }
    out = std::move(seq);
    return S_OK;
}

Result MidiSequence::Load(const std::string& path, Ref<MidiSequence>& out, std::string* error) {
    std::vector<uint8_t> bytes;
    if (Failed(ReadFileBytes(path, MaxMidiBytes, bytes, error)))
        return E_FAIL;
    return Parse(bytes, out, error);
}

double MidiSequence::SecondsAt(int64_t tick) const {
    if (tempos.empty() || tick <= 0)
        return 0.0;
    // This finds the first segment after `tick`; the one before it governs. That one exists
    // because the first segment starts at 0 and tick is positive here.
    auto it = std::upper_bound(tempos.begin(), tempos.end(), tick,
                               [](int64_t t, const Tempo& tempo) { return t < tempo.tick; });
    const Tempo& tempo = *(it - 1);
    return tempo.seconds + static_cast<double>(tick - tempo.tick) * tempo.secondsPerTick;
}

int64_t MidiSequence::TicksFromMusicTime(int64_t musicTicks) const {
    // Scaling truncates: two quarters, 1536 music ticks, in a 480-per-quarter file are 1536 × 480
    // / 768 = 960 ticks.
    if (ticksPerQuarter > 0)
        return musicTicks * ticksPerQuarter / MusicTicksPerQuarter;
    // Time-code files have no quarter notes: music time counts at the default 120 beats a minute.
    double seconds = static_cast<double>(musicTicks) / MusicTicksPerQuarter * (DefaultMicrosPerQuarter / 1e6);
    return static_cast<int64_t>(seconds * ticksPerSecond);
}

} // namespace banneret
