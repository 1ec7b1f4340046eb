"""Background music: game/Sound/Bgm/<name>.mid, standard MIDI files (format 1, 480 ticks a
quarter note) for a General MIDI synthesiser.

Each piece is written from its chord progression: a bass line on the roots, sustained or broken
chords, and a melody that moves by steps of the key's scale from chord tone to chord tone along a
fixed contour, so every run writes the same notes. Every piece loops from its start (loop point 0)
except where noted; each ends on a bar line, so the loop is seamless.

    title.mid    D major, 84 bpm, horn over strings and harp           (title screen)
    world.mid    G major, 100 bpm, flute over pizzicato and strings     (world map; played at start-up)
    town.mid     F major, 3/4 at 132 bpm, recorder and guitar          (towns and menus)
    battle.mid   E minor, 150 bpm, brass, string ostinato, drums        (battles)
    boss.mid     C minor, 132 bpm, choir and organ over low strings     (chapters 6 and 9)
    victory.mid  C major, 120 bpm, trumpet fanfare (four bars)          (the result window)
    sorrow.mid   A minor, 66 bpm, piano and strings                     (Aldous wounded, the barrow)
"""
import struct
import sys

TPQ = 480
NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def track(events, end=0):
    """events: (tick, order, bytes); sorted by tick, then order (note-offs before note-ons). The end
    of the track falls on `end` (or right after the last event, if that is later)."""
    data = b""
    last = 0
    for tick, _, ev in sorted(events, key=lambda e: (e[0], e[1])):
        data += vlq(tick - last) + ev
        last = tick
    data += vlq(max(0, end - last)) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def midi_file(tracks):
    return b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), TPQ) + b"".join(tracks)


def chord_pitches(name, octave):
    """'Em' -> MIDI pitches of the triad with the root in `octave`; '7' adds the seventh."""
    root = NOTE[name[0]]
    rest = name[1:]
    if rest.startswith("b"):
        root -= 1
        rest = rest[1:]
    elif rest.startswith("#"):
        root += 1
        rest = rest[1:]
    minor = rest.startswith("m")
    base = 12 * (octave + 1) + root
    tones = [base, base + (3 if minor else 4), base + 7]
    if rest.endswith("7"):
        tones.append(base + (10 if minor or rest == "7" else 11))
    return tones


def scale(key_root, minor):
    steps = [0, 2, 3, 5, 7, 8, 10] if minor else [0, 2, 4, 5, 7, 9, 11]
    return sorted({(key_root + s) % 12 for s in steps})


def step(pitch, n, sc):
    """Moves a pitch by n steps of the scale (pitch classes in `sc`)."""
    p = pitch
    d = 1 if n > 0 else -1
    for _ in range(abs(n)):
        p += d
        while p % 12 not in sc:
            p += d
    return p


class Piece:
    def __init__(self, tempo, beats, key, minor):
        self.tempo = tempo
        self.beats = beats
        self.key = NOTE[key[0]] + (-1 if key[1:] == "b" else 0)
        self.minor = minor
        self.sc = scale(self.key, minor)
        self.parts = []   # (channel, program, events)

    def bar_ticks(self):
        return self.beats * TPQ

    def part(self, channel, program, volume=100, pan=64):
        ev = []
        ev.append((0, 0, bytes([0xC0 | channel, program])))
        ev.append((0, 0, bytes([0xB0 | channel, 7, volume])))
        ev.append((0, 0, bytes([0xB0 | channel, 10, pan])))
        ev.append((0, 0, bytes([0xB0 | channel, 91, 40])))
        self.parts.append((channel, ev))
        return ev

    @staticmethod
    def note(ev, channel, tick, length, pitch, vel):
        ev.append((tick, 2, bytes([0x90 | channel, pitch, vel])))
        ev.append((tick + length, 1, bytes([0x80 | channel, pitch, 0])))

    def write(self, path):
        tempo_track = [(0, 0, b"\xff\x51\x03" + struct.pack(">I", int(60_000_000 / self.tempo))[1:]),
                       (0, 0, b"\xff\x58\x04" + bytes([self.beats, 2, 24, 8]))]
        # Every track ends on the bar line after the last note, so a repeat keeps the beat.
        last = max(tick for _, ev in self.parts for tick, _, _ in ev)
        end = -(-last // self.bar_ticks()) * self.bar_ticks()
        tracks = [track(tempo_track, end)] + [track(ev, end) for _, ev in self.parts]
        with open(path, "wb") as f:
            f.write(midi_file(tracks))


def bass(p, prog, chords, octave=2, pattern=(0,), vel=90, ch=2):
    ev = p.part(ch, prog, 100)
    bt = p.bar_ticks()
    for i, c in enumerate(chords):
        root = chord_pitches(c, octave)[0]
        for k, beat in enumerate(pattern):
            nxt = pattern[k + 1] if k + 1 < len(pattern) else p.beats
            pitch = root + (7 if k % 2 and len(pattern) > 2 else 0)
            Piece.note(ev, ch, i * bt + int(beat * TPQ), int((nxt - beat) * TPQ) - 20, pitch, vel)


def pad(p, prog, chords, octave=4, vel=60, ch=1, volume=80):
    ev = p.part(ch, prog, volume)
    bt = p.bar_ticks()
    for i, c in enumerate(chords):
        for pitch in chord_pitches(c, octave)[:3]:
            Piece.note(ev, ch, i * bt, bt - 10, pitch, vel)


def arpeggio(p, prog, chords, octave=4, per_beat=2, vel=64, ch=3, volume=80, order=(0, 1, 2, 1)):
    ev = p.part(ch, prog, volume)
    bt = p.bar_ticks()
    n = p.beats * per_beat
    length = TPQ // per_beat
    for i, c in enumerate(chords):
        tones = chord_pitches(c, octave)
        tones = tones + [tones[0] + 12]
        for k in range(n):
            Piece.note(ev, ch, i * bt + k * length, length - 10, tones[order[k % len(order)] % len(tones)], vel)


def melody(p, prog, chords, rhythm, contour, start, vel=100, ch=0, volume=110, low=60, high=84):
    """rhythm: per bar, a list of note lengths in beats (a negative length is a rest)."""
    ev = p.part(ch, prog, volume)
    bt = p.bar_ticks()
    prev = start
    ci = 0
    for i, c in enumerate(chords):
        tones = chord_pitches(c, 5)
        pcs = {t % 12 for t in tones}
        t = i * bt
        bar = rhythm[i % len(rhythm)]
        for k, length in enumerate(bar):
            dur = int(abs(length) * TPQ)
            if length > 0:
                if k == 0:
                    # Land on the chord tone nearest to where the line stands.
                    cands = [q for q in range(low, high + 1) if q % 12 in pcs]
                    pitch = min(cands, key=lambda q: (abs(q - step(prev, contour[ci % len(contour)], p.sc)), q))
                else:
                    pitch = step(prev, contour[ci % len(contour)], p.sc)
                while pitch > high:
                    pitch -= 12
                while pitch < low:
                    pitch += 12
                Piece.note(ev, ch, t, dur - 30, pitch, vel if k == 0 else vel - 12)
                prev = pitch
                ci += 1
            t += dur


def drums(p, pattern_bars, bars, ch=9, volume=90):
    """pattern_bars: list of bars; each bar a list of (beat, GM drum note, velocity)."""
    ev = p.part(ch, 0, volume)
    bt = p.bar_ticks()
    for i in range(bars):
        for beat, drum, vel in pattern_bars[i % len(pattern_bars)]:
            Piece.note(ev, ch, i * bt + int(beat * TPQ), TPQ // 4, drum, vel)


def title():
    p = Piece(84, 4, "D", False)
    chords = ["D", "A", "Bm", "G", "D", "G", "A", "D"] * 2
    melody(p, 60, chords, [[2, 1, 1], [3, 1], [1, 1, 1, 1], [4]], [0, 1, 1, -1, 2, -1, -1, 0, 1, 2, -2], 69,
           low=62, high=81)
    pad(p, 48, chords)
    arpeggio(p, 46, chords, octave=4, per_beat=2, vel=50, order=(0, 1, 2, 3, 2, 1, 0, 1))
    bass(p, 43, chords, octave=2, pattern=(0, 2))
    return p


def world():
    p = Piece(100, 4, "G", False)
    chords = ["G", "D", "Em", "C", "G", "C", "D", "G", "Em", "C", "G", "D", "C", "D", "G", "G"]
    melody(p, 73, chords, [[1, 0.5, 0.5, 1, 1], [1.5, 0.5, 2], [1, 1, 0.5, 0.5, 1], [3, -1]],
           [0, 1, 1, -2, 1, 2, -1, -1, 3, -1, -2, 1], 74, low=67, high=88)
    pad(p, 48, chords, vel=52)
    bass(p, 45, chords, octave=2, pattern=(0, 1, 2, 3), vel=80)
    return p


def town():
    p = Piece(132, 3, "F", False)
    chords = ["F", "C", "Dm", "Bb", "F", "Bb", "C", "F"] * 2
    melody(p, 74, chords, [[2, 1], [1, 1, 1], [3], [1.5, 0.5, 1]], [0, 1, -1, 2, 1, -2, -1, 1, 1], 72, low=65,
           high=84)
    arpeggio(p, 24, chords, octave=3, per_beat=2, vel=60, order=(0, 2, 1, 2, 3, 2))
    bass(p, 32, chords, octave=2, pattern=(0,), vel=80)
    return p


def battle():
    p = Piece(150, 4, "E", True)
    chords = ["Em", "C", "D", "Em", "Em", "C", "D", "B", "Am", "Em", "C", "B", "Em", "C", "D", "Em"]
    melody(p, 61, chords, [[1.5, 0.5, 1, 1], [2, 1, 1], [0.5, 0.5, 1, 2], [3, 1]],
           [0, 1, 1, -1, 2, -3, 1, 1, 1, -2, -1, 2], 71, low=64, high=83)
    arpeggio(p, 48, chords, octave=3, per_beat=2, vel=70, order=(0, 0, 2, 0, 1, 0, 2, 3))
    bass(p, 33, chords, octave=1, pattern=(0, 0.5, 1.5, 2, 2.5, 3.5), vel=95)
    drums(p, [[(0, 36, 110), (1, 38, 90), (1.5, 36, 80), (2, 36, 100), (3, 38, 95), (3.5, 38, 70)],
              [(0, 36, 110), (1, 38, 90), (2, 36, 100), (2.5, 36, 80), (3, 38, 95), (3.25, 38, 60),
               (3.5, 38, 75), (3.75, 38, 85)]], len(chords))
    tim = p.part(4, 47, 90)
    for i, c in enumerate(chords):
        if i % 4 == 3:
            Piece.note(tim, 4, i * p.bar_ticks() + 3 * TPQ, TPQ, chord_pitches(c, 2)[0], 100)
    return p


def boss():
    p = Piece(132, 4, "C", True)
    chords = ["Cm", "Ab", "Bb", "G", "Cm", "Fm", "G", "G"] * 2
    melody(p, 52, chords, [[2, 2], [3, 1], [1, 1, 2], [4]], [0, -1, 1, 2, -1, -2, 1, 3, -1], 67, low=60, high=79,
           vel=92)
    pad(p, 19, chords, octave=3, vel=58)
    arpeggio(p, 48, chords, octave=2, per_beat=2, vel=78, order=(0, 0, 1, 0, 2, 0, 1, 0))
    drums(p, [[(0, 36, 110), (2, 38, 100), (2.5, 36, 90)], [(0, 36, 110), (1.5, 36, 90), (2, 38, 100),
                                                           (3, 38, 80), (3.5, 38, 90)]], len(chords))
    return p


def victory():
    p = Piece(120, 4, "C", False)
    ev = p.part(0, 56, 115)
    line = [(0, 0.5, 67), (0.5, 0.5, 67), (1, 0.5, 67), (1.5, 2.5, 72), (4, 1, 68), (5, 1, 70), (6, 1, 72),
            (7, 0.5, 70), (7.5, 0.5, 72), (8, 4, 76), (12, 4, 72)]
    for beat, length, pitch in line:
        Piece.note(ev, 0, int(beat * TPQ), int(length * TPQ) - 20, pitch, 110)
    chords = ["C", "Ab", "C", "C"]
    pad(p, 61, ["C", "Ab", "Bb", "C"], octave=4, vel=70)
    bass(p, 57, chords, octave=2, pattern=(0, 2), vel=90)
    tim = p.part(4, 47, 90)
    for beat in (0, 8, 12):
        Piece.note(tim, 4, int(beat * TPQ), TPQ, 36, 105)
    return p


def sorrow():
    p = Piece(66, 4, "A", True)
    chords = ["Am", "F", "C", "G", "Am", "Dm", "E", "Am"]
    melody(p, 0, chords, [[3, 1], [2, 2], [1, 1, 2], [4]], [0, -1, -1, 1, 2, -1, -2, 1], 72, low=64, high=81,
           vel=80)
    pad(p, 49, chords, octave=3, vel=50)
    arpeggio(p, 0, chords, octave=3, per_beat=2, vel=44, order=(0, 1, 2, 3, 2, 1, 2, 1))
    bass(p, 42, chords, octave=2, pattern=(0,), vel=70)
    return p


PIECES = [("title", title), ("world", world), ("town", town), ("battle", battle), ("boss", boss),
          ("victory", victory), ("sorrow", sorrow)]


def make(out_dir):
    for name, fn in PIECES:
        fn().write("%s/%s.mid" % (out_dir, name))


if __name__ == "__main__":
    make(sys.argv[1])
