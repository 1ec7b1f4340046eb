"""Sound effects: game/Sound/Se/*.wav, mono 16-bit PCM at 22050 Hz, synthesised with numpy.

Every effect is short (under a second and a half), starts within a few milliseconds, fades to
silence at its end and peaks near -3 dB. Noise comes from generators with fixed seeds, so every
run writes the same bytes.

Files and what they are for:
    cursor.wav     soft tick when the highlighted element changes
    click.wav      button press
    cancel.wav     falling two-note blip (refused or cancelled)
    msg.wav        page-turn chime when a message closes
    question.wav   rising two-note chime when a choice is asked
    sysinfo.wav    three-note bell for notices
    test.wav       the volume test tone (a plain 440 Hz bell)
    money.wav      coin jingle
    useitem.wav    bottle uncorked and a sparkle
    levup.wav      rising major arpeggio fanfare
    swing.wav      weapon swing whoosh (attack launch)
    hit_slash.wav  blade strike
    hit_blunt.wav  heavy blow
    hit_arrow.wav  arrow thud
    fire.wav       fire magic: a roaring burst
    frost.wav      frost magic: glassy shimmer
    thunder.wav    thunder magic: a crack and rumble
    heal.wav       healing: soft rising shimmer
    trap.wav       a trap springs: metal snap and rattle
    down.wav       a unit falls
    water.wav      water magic: a splash and bubbles
    bomb.wav       an explosion
    drain.wav      life or mana drained: a falling, wavering tone
    kain.wav       a ringing blade (magic swords, edges)
    gao.wav        a beast's roar
    trap_cancel.wav  a trap found and disarmed: a click and a bright chime
    trap_dmg.wav   falling stones
    trap_mind.wav  a draining whine (mana lost)
    trap_down.wav  a low gong (courage lost)
    trap_mons.wav  an alarm horn (monsters called)
    bowshot.wav    a bow loosed: a string twang and the arrow's hiss (arrows in flight)
    firecast.wav   a fire spell cast: a hissing ignition that flares up (fire bolts and breath)
    blast.wav      a fiery blast where a spell lands: a thump, a roar and crackling embers
    lance.wav      a lance rush: a rising whoosh ending in a metal ring
    zap.wav        a lightning strike: a sharp electric buzz and crack

The names are the ones the engine and the attack definitions ask for; "suka" (an attack's launch)
is the swing, so System/WaveDefine.xml gives both names to swing.wav.
"""
import sys

import numpy as np

from palette import write_wav

RATE = 22050


def t_axis(dur):
    return np.arange(int(dur * RATE)) / RATE


def env(n, attack=0.005, release=0.05, shape=1.0):
    """Attack ramp, then a decay to zero at the end (power `shape`)."""
    t = np.arange(n) / RATE
    a = np.clip(t / max(attack, 1e-4), 0, 1)
    dur = n / RATE
    d = np.clip(1 - t / dur, 0, 1) ** shape
    r = np.clip((dur - t) / max(release, 1e-4), 0, 1)
    return a * d * r


def tone(freq, dur, kind="sine", shape=1.5, attack=0.004, harmonics=None):
    t = t_axis(dur)
    if callable(freq):
        phase = 2 * np.pi * np.cumsum(freq(t)) / RATE
    else:
        phase = 2 * np.pi * freq * t
    if kind == "sine":
        w = np.sin(phase)
    elif kind == "bell":
        w = np.sin(phase) + 0.4 * np.sin(2.01 * phase) + 0.2 * np.sin(3.02 * phase) * np.exp(-t * 12)
    elif kind == "square":
        w = np.sign(np.sin(phase)) * 0.5
    elif kind == "tri":
        w = 2 / np.pi * np.arcsin(np.sin(phase))
    else:
        raise ValueError(kind)
    return w * env(len(t), attack=attack, shape=shape)


def noise(dur, seed, smooth=1):
    rng = np.random.default_rng(seed)
    n = rng.uniform(-1, 1, int(dur * RATE))
    if smooth > 1:
        n = np.convolve(n, np.ones(smooth) / smooth, mode="same") * np.sqrt(smooth)
    return n


def seq(*parts):
    """Concatenates (offset seconds, signal) parts into one signal by mixing."""
    end = max(int(off * RATE) + len(sig) for off, sig in parts)
    out = np.zeros(end)
    for off, sig in parts:
        i = int(off * RATE)
        out[i:i + len(sig)] += sig
    return out


def norm(x, peak=0.7):
    m = np.max(np.abs(x))
    x = x / m * peak if m > 0 else x
    # 4 ms fade-out guard so nothing clicks at the end.
    k = min(len(x), int(0.004 * RATE))
    x[-k:] *= np.linspace(1, 0, k)
    return x


def effects():
    fx = {}
    fx["cursor"] = norm(seq((0, tone(1760, 0.035, "sine", shape=2)), (0, 0.3 * tone(3520, 0.02, "sine", shape=2))), 0.35)
    fx["click"] = norm(seq((0, tone(880, 0.06, "tri", shape=2)),
                           (0, 0.4 * noise(0.012, 1, 2) * env(int(0.012 * RATE)))), 0.55)
    fx["cancel"] = norm(seq((0, tone(660, 0.07, "square", shape=1)), (0.07, tone(440, 0.11, "square", shape=1.5))),
                        0.45)
    fx["msg"] = norm(seq((0, tone(1046.5, 0.18, "bell", shape=2)), (0.05, 0.5 * tone(1568, 0.2, "bell", shape=2))),
                     0.5)
    fx["question"] = norm(seq((0, tone(784, 0.12, "bell", shape=1.5)), (0.11, tone(1174.7, 0.25, "bell", shape=2))),
                          0.55)
    fx["sysinfo"] = norm(seq((0, tone(1318.5, 0.3, "bell", shape=2)), (0.09, tone(1046.5, 0.3, "bell", shape=2)),
                             (0.18, tone(1568, 0.45, "bell", shape=2))), 0.55)
    fx["test"] = norm(tone(440, 0.6, "bell", shape=1.2), 0.6)
    fx["money"] = norm(seq((0, tone(2093, 0.12, "bell", shape=2)), (0.06, tone(2637, 0.14, "bell", shape=2)),
                           (0.12, tone(3136, 0.25, "bell", shape=2))), 0.5)
    pop = noise(0.03, 2, 3) * env(int(0.03 * RATE), shape=3)
    sparkle = seq(*[(0.06 + 0.035 * i, 0.5 * tone(2000 + 350 * i, 0.12, "sine", shape=2)) for i in range(5)])
    fx["useitem"] = norm(seq((0, pop), (0, tone(lambda t: 300 + 900 * t / 0.08, 0.08, "sine")), (0, sparkle)), 0.55)
    notes = [523.25, 659.25, 783.99, 1046.5]
    fx["levup"] = norm(seq(*[(0.09 * i, tone(f, 0.5 - 0.05 * i, "tri", shape=1.3)) for i, f in enumerate(notes)],
                           (0.36, 0.6 * tone(1318.5, 0.6, "bell", shape=1.5))), 0.6)

    def whoosh(dur, seed, lo, hi):
        n = noise(dur, seed)
        t = t_axis(dur)
        out = np.zeros_like(n)
        # A moving smoothing width sweeps the noise colour from dull to bright and back.
        widths = (hi + (lo - hi) * np.abs(np.sin(np.pi * t / dur))).astype(int)
        cs = np.concatenate([[0], np.cumsum(n)])
        idx = np.arange(len(n))
        a = np.clip(idx - widths // 2, 0, len(n))
        b = np.clip(idx + widths // 2 + 1, 0, len(n))
        out = (cs[b] - cs[a]) / (b - a)
        return out * np.sin(np.pi * t / dur) ** 2

    fx["swing"] = norm(whoosh(0.22, 3, 4, 24), 0.5)
    fx["hit_slash"] = norm(seq((0, noise(0.09, 4, 2) * env(int(0.09 * RATE), shape=3)),
                               (0, 0.6 * tone(lambda t: 1800 - 6000 * t, 0.08, "tri", shape=2))), 0.7)
    fx["hit_blunt"] = norm(seq((0, noise(0.12, 5, 8) * env(int(0.12 * RATE), shape=3)),
                               (0, 0.9 * tone(lambda t: 140 - 300 * t, 0.16, "sine", shape=2))), 0.75)
    fx["hit_arrow"] = norm(seq((0, 0.5 * noise(0.03, 6, 3) * env(int(0.03 * RATE), shape=2)),
                               (0.01, tone(lambda t: 420 - 900 * t, 0.1, "sine", shape=2.5))), 0.65)
    t = t_axis(0.7)
    roar = noise(0.7, 7, 12) * env(len(t), attack=0.02, shape=1.5) * (1 + 0.4 * np.sin(2 * np.pi * 9 * t))
    fx["fire"] = norm(seq((0, roar), (0, 0.3 * tone(lambda t: 200 + 400 * t, 0.4, "tri", shape=2))), 0.65)
    fx["frost"] = norm(seq(*[(0.04 * i, 0.5 * tone(2200 + 260 * ((i * 5) % 7), 0.35, "bell", shape=2))
                             for i in range(8)]), 0.55)
    crack = noise(0.05, 8) * env(int(0.05 * RATE), shape=2)
    rumble = noise(1.0, 9, 40) * env(int(1.0 * RATE), attack=0.05, shape=1.5)
    fx["thunder"] = norm(seq((0, crack), (0.03, 1.5 * rumble)), 0.75)
    fx["heal"] = norm(seq(*[(0.06 * i, 0.6 * tone(f, 0.45, "sine", shape=1.5, attack=0.03))
                            for i, f in enumerate((659.25, 783.99, 987.77, 1318.5, 1567.98))]), 0.5)
    snap = noise(0.02, 10) * env(int(0.02 * RATE), shape=2)
    rattle = seq(*[(0.03 + 0.045 * i, (0.7 ** i) * tone(1400 + 90 * i, 0.05, "square", shape=3))
                   for i in range(6)])
    fx["trap"] = norm(seq((0, snap), (0, rattle), (0, 0.5 * tone(lambda t: 220 - 100 * t, 0.3, "tri", shape=2))),
                      0.65)
    fx["down"] = norm(seq((0, tone(lambda t: 330 - 260 * t / 0.45, 0.45, "tri", shape=1.5)),
                          (0.25, 0.7 * noise(0.2, 11, 10) * env(int(0.2 * RATE), shape=3))), 0.6)
    drops = [(0.0, noise(0.5, 12, 6) * env(int(0.5 * RATE), attack=0.005, shape=1.5))]
    drops += [(0.04 + 0.05 * i, 0.5 * tone(lambda t, i=i: 500 + 150 * i + 1500 * t, 0.06, "sine", shape=2))
              for i in range(6)]
    fx["water"] = norm(seq(*drops), 0.6)
    boom = noise(0.9, 13, 30) * env(int(0.9 * RATE), attack=0.003, shape=2.2)
    fx["bomb"] = norm(seq((0, 1.4 * boom), (0, tone(lambda t: 90 - 50 * t, 0.5, "sine", shape=2)),
                          (0, 0.5 * noise(0.04, 14) * env(int(0.04 * RATE), shape=2))), 0.8)
    t = t_axis(0.6)
    fx["drain"] = norm(tone(lambda t: 700 - 500 * t + 40 * np.sin(2 * np.pi * 12 * t), 0.6, "tri", shape=1.2), 0.5)
    fx["kain"] = norm(seq((0, tone(2637, 0.6, "bell", shape=2.5)), (0, 0.6 * tone(3951, 0.4, "bell", shape=3)),
                          (0, 0.4 * noise(0.02, 15) * env(int(0.02 * RATE), shape=2))), 0.55)
    t = t_axis(0.55)
    growl = noise(0.55, 16, 5) * (0.6 + 0.4 * np.sin(2 * np.pi * 28 * t))
    fx["gao"] = norm(seq((0, growl * env(len(t), attack=0.04, shape=1.4)),
                         (0, 0.8 * tone(lambda t: 160 + 120 * np.sin(np.pi * t / 0.55), 0.55, "square", shape=1.4))),
                     0.65)
    fx["trap_cancel"] = norm(seq((0, 0.6 * noise(0.015, 17) * env(int(0.015 * RATE), shape=2)),
                                 (0.05, tone(1568, 0.25, "bell", shape=2)), (0.12, tone(2093, 0.35, "bell", shape=2))),
                             0.55)
    stones = [(0.07 * i + 0.01 * (i % 3), (0.9 ** i) * noise(0.09, 20 + i, 12) * env(int(0.09 * RATE), shape=2.5))
              for i in range(8)]
    fx["trap_dmg"] = norm(seq(*stones, (0, 0.7 * tone(lambda t: 70 - 20 * t, 0.7, "sine", shape=2))), 0.7)
    fx["trap_mind"] = norm(seq((0, tone(lambda t: 1200 - 900 * t / 0.7, 0.7, "sine", shape=1.2)),
                               (0, 0.5 * tone(lambda t: 1210 - 905 * t / 0.7, 0.7, "sine", shape=1.2))), 0.5)
    fx["trap_down"] = norm(tone(110, 1.2, "bell", shape=1.6, attack=0.01), 0.6)
    horn = seq((0, tone(293.66, 0.35, "square", shape=0.6, attack=0.03)),
               (0.35, tone(220, 0.6, "square", shape=1.2, attack=0.03)))
    fx["trap_mons"] = norm(horn, 0.5)
    # Attack effects.
    t = t_axis(0.18)
    twang = tone(lambda t: 196 + 30 * np.exp(-t * 40), 0.18, "tri", shape=2.5, attack=0.001)
    twang *= 1 + 0.5 * np.sin(2 * np.pi * 24 * t)
    fx["bowshot"] = norm(seq((0, twang), (0, 0.35 * noise(0.008, 30) * env(int(0.008 * RATE), shape=2)),
                             (0.03, 0.45 * whoosh(0.2, 31, 2, 10))), 0.6)
    t = t_axis(0.45)
    hiss = noise(0.45, 32, 2) * env(len(t), attack=0.06, shape=1.2)
    flare = noise(0.45, 33, 14) * env(len(t), attack=0.12, shape=1.6) * (1 + 0.5 * np.sin(2 * np.pi * 14 * t))
    fx["firecast"] = norm(seq((0, 0.5 * hiss), (0, 1.2 * flare),
                              (0, 0.25 * tone(lambda t: 260 + 500 * t, 0.45, "tri", shape=2, attack=0.05))), 0.6)
    t = t_axis(0.8)
    thump = tone(lambda t: 120 - 70 * t / 0.3, 0.3, "sine", shape=2, attack=0.002)
    roar = noise(0.8, 34, 16) * env(len(t), attack=0.01, shape=2.0)
    embers = seq(*[(0.1 + 0.06 * i + 0.013 * ((i * 7) % 5), (0.8 ** i) * noise(0.012, 40 + i) *
                    env(int(0.012 * RATE), shape=2)) for i in range(9)])
    fx["blast"] = norm(seq((0, thump), (0, 1.3 * roar), (0, 0.5 * embers)), 0.75)
    fx["lance"] = norm(seq((0, whoosh(0.3, 35, 3, 30)),
                           (0.24, 0.5 * tone(1760, 0.3, "bell", shape=2.5)),
                           (0.24, 0.4 * noise(0.015, 36) * env(int(0.015 * RATE), shape=2))), 0.6)
    t = t_axis(0.35)
    buzz = tone(lambda t: 90 + 40 * np.sin(2 * np.pi * 7 * t), 0.35, "square", shape=1.5, attack=0.002)
    fx["zap"] = norm(seq((0, noise(0.03, 37) * env(int(0.03 * RATE), shape=1.5)), (0, 0.7 * buzz),
                         (0.02, 0.6 * noise(0.3, 38, 3) * env(int(0.3 * RATE), shape=2.5))), 0.65)
    return fx


def make(out_dir):
    for name, sig in effects().items():
        write_wav("%s/%s.wav" % (out_dir, name), sig, RATE)


if __name__ == "__main__":
    make(sys.argv[1])
