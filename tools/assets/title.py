"""Title art: game/Tex/Title/back.png (800 x 600, opaque) and game/Tex/Title/logo.png (560 x 150,
transparent).

back.png: the Vale at dusk: a sky shading from night blue to a warm horizon, a moon and fixed
stars, three ridges of hills, the river winding toward the viewer, and the keep of Ashford on its
hill flying the red and gold banner of the Vale. The lower third is darker and quiet, so the title
menu's windows stand on it.

millbrook.png: morning at Millbrook, the backdrop of the prologue and the town menu: a pale dawn
sky, the mill with its turning wheel on the mill race, cottages with red roofs, orchards, and a
column of smoke rising over the lower village. The lower third is darker, as on back.png.
millbrook_calm.png is the same morning before the raid, without the smoke.

result.png: the plate behind the battle result (340 x 200): a dark, slightly translucent panel with a
gold frame, a thin inner line and gold corner studs; the text of the result is drawn over it.

logo.png: the words "Banners of the Vale" in gold with an ink outline, over a red pennant ribbon
with gold edges; the whole picture (0, 0, 560, 150) is one plane.
"""
import math
import sys

import numpy as np
from PIL import Image

from palette import C, Sketch, mix, save_png

W, H = 800, 600


def sky():
    y = np.linspace(0.0, 1.0, H)[:, None, None]
    top = np.array(C["night"], dtype=np.float64)
    mid = np.array(C["blue"], dtype=np.float64)
    low = np.array(mix("fire", "gold_light", 0.35), dtype=np.float64)
    t1 = np.clip(y / 0.45, 0, 1)
    t2 = np.clip((y - 0.45) / 0.2, 0, 1)
    col = top * (1 - t1) + mid * t1
    col = col * (1 - t2) + low * t2
    arr = np.broadcast_to(col, (H, W, 3)).copy()
    rng = np.random.default_rng(11)  # fixed: the same stars on every run
    for _ in range(140):
        sx, sy = int(rng.integers(0, W)), int(rng.integers(0, int(H * 0.4)))
        b = 150 + int(rng.integers(0, 100))
        arr[sy, sx] = (b, b, min(255, b + 10))
    img = Image.fromarray(arr.clip(0, 255).astype(np.uint8), "RGB").convert("RGBA")
    return img


def ridge(base, amp, freq, phase, x0=0):
    pts = [(-10, H + 10)]
    for x in range(-10, W + 20, 10):
        y = base + amp * math.sin(x * freq + phase) + amp * 0.4 * math.sin(x * freq * 2.7 + phase * 1.9)
        pts.append((x, y))
    pts.append((W + 10, H + 10))
    return pts


def keep(s, x, y):
    """The keep of Ashford standing on (x, y): a hall, two towers and a banner."""
    stone, dark = "stone_dark", "ink_soft"
    s.rect((x - 46, y - 58, x + 46, y + 4), stone, width=2)
    for tx in (x - 52, x + 30):
        s.rect((tx, y - 96, tx + 22, y + 4), stone, width=2)
        for k in range(3):
            s.rect((tx + k * 8, y - 104, tx + k * 8 + 6, y - 94), stone, width=2)
        s.rect((tx + 8, y - 80, tx + 14, y - 68), "fire_light", outline=dark, width=1.2)
    for k in range(6):
        s.rect((x - 30 + k * 10, y - 66, x - 24 + k * 10, y - 56), stone, width=2)
    s.rect((x - 10, y - 26, x + 10, y + 4), dark, width=2, radius=9)
    s.rect((x - 30, y - 44, x - 24, y - 34), "fire_light", outline=dark, width=1.2)
    s.rect((x + 24, y - 44, x + 30, y - 34), "fire_light", outline=dark, width=1.2)
    # The banner on the left tower.
    px, py = x - 41, y - 104
    s.line([(px, py), (px, py - 58)], "wood_light", 2.5)
    s.poly([(px + 1, py - 58), (px + 48, py - 50), (px + 38, py - 42), (px + 50, py - 32), (px + 1, py - 36)],
           "vale_red", width=2)
    s.poly([(px + 6, py - 52), (px + 22, py - 47), (px + 6, py - 42)], "gold", width=1)


def pennant(s, x, y, h, col="vale_red"):
    s.line([(x, y), (x, y - h)], "wood", 2)
    s.poly([(x + 1, y - h), (x + 26, y - h + 6), (x + 1, y - h + 12)], col, width=1.5)


def save_shaded(img, sketch, path):
    """Lays the sketch over the picture, darkens the lower part gently so windows read well over it,
    and writes it as an opaque PNG."""
    img.alpha_composite(sketch.done())
    arr = np.asarray(img).astype(np.float64)
    yy = np.linspace(0, 1, H)[:, None]
    shade = 1.0 - 0.45 * np.clip((yy - 0.72) / 0.28, 0, 1)
    arr[..., :3] *= shade[..., None]
    save_png(Image.fromarray(arr.round().astype(np.uint8), "RGBA").convert("RGB"), path)


def make_back(path):
    img = sky()
    s = Sketch(W, H)
    s.ellipse((680, 196, 728, 244), "gold_light", outline="paper_dark", width=1.5)
    s.ellipse((693, 205, 705, 217), "paper", outline=None)
    s.poly(ridge(330, 22, 0.009, 0.5), mix("blue", "moss", 0.5), width=2)
    s.poly(ridge(372, 26, 0.012, 2.1), "moss", width=2)
    # Ashford hill with the keep.
    s.poly([(380, 600), (430, 392), (500, 352), (600, 350), (680, 388), (740, 600)], "moss", width=2)
    keep(s, 560, 352)
    s.poly(ridge(430, 18, 0.015, 4.0), mix("moss", "moss_deep", 0.5), width=2)
    s.poly(ridge(500, 14, 0.02, 1.2), "moss_deep", width=2)
    # The river, winding out of the hills and widening toward the viewer.
    left, right = [], []
    for y in range(404, 612, 4):
        cx = 372 + 46 * math.sin((y - 404) / 46.0)
        half = 3 + (y - 404) * 0.2
        left.append((cx - half, y))
        right.append((cx + half, y))
    s.poly(left + right[::-1], "blue_light", width=2)
    for y in (450, 500, 560):
        cx = 372 + 46 * math.sin((y - 404) / 46.0)
        s.line([(cx - 8, y), (cx + 6, y + 3)], "sky", 2)
    for x, yy, hh in ((90, 468, 54), (150, 480, 40), (700, 474, 50)):
        pennant(s, x, yy, hh, "vale_red" if x != 150 else "gold")
    # Trees: round crowns on short trunks.
    for tx, ty, r in ((40, 505, 16), (70, 515, 12), (200, 520, 14), (470, 512, 15), (640, 520, 12),
                      (760, 508, 16), (250, 470, 10), (120, 445, 9), (690, 440, 9)):
        s.rect((tx - 2, ty, tx + 2, ty + r), "wood", width=1.5)
        s.ellipse((tx - r, ty - r * 1.4, tx + r, ty + r * 0.4), "leaf", width=2)
    save_shaded(img, s, path)


def dawn_sky():
    y = np.linspace(0.0, 1.0, H)[:, None, None]
    top = np.array(C["blue_light"], dtype=np.float64)
    low = np.array(mix("gold_light", "paper", 0.4), dtype=np.float64)
    t = np.clip(y / 0.55, 0, 1)
    col = top * (1 - t) + low * t
    arr = np.broadcast_to(col, (H, W, 3)).copy()
    return Image.fromarray(arr.clip(0, 255).astype(np.uint8), "RGB").convert("RGBA")


def cottage(s, x, y, w, roof="vale_red"):
    """A cottage standing on (x, y) (bottom left), w wide."""
    h = w * 0.55
    s.rect((x, y - h, x + w, y), "paper_dark", width=2)
    s.poly([(x - 6, y - h), (x + w / 2, y - h - w * 0.45), (x + w + 6, y - h)], roof, width=2)
    s.rect((x + w * 0.4, y - h * 0.55, x + w * 0.6, y), "wood", width=1.5)
    s.rect((x + w * 0.12, y - h * 0.75, x + w * 0.3, y - h * 0.45), "fire_light", outline="ink_soft", width=1.2)


def mill(s, x, y):
    """The mill on (x, y): a stone house, a tall roof and the wheel on the race to its left."""
    s.ellipse((x - 74, y - 76, x - 6, y - 8), "wood_light", width=2.5)
    s.ellipse((x - 50, y - 52, x - 30, y - 32), "wood", width=2)
    for k in range(8):
        a = k * math.pi / 4 + 0.2
        s.line([(x - 40 + 14 * math.cos(a), y - 42 + 14 * math.sin(a)),
                (x - 40 + 32 * math.cos(a), y - 42 + 32 * math.sin(a))], "wood", 3)
    s.rect((x, y - 90, x + 96, y), "stone_light", width=2.5)
    s.poly([(x - 10, y - 90), (x + 48, y - 140), (x + 106, y - 90)], "wood", width=2.5)
    s.rect((x + 38, y - 40, x + 60, y), "wood", width=2, radius=6)
    s.rect((x + 12, y - 70, x + 28, y - 54), "fire_light", outline="ink_soft", width=1.2)
    s.rect((x + 68, y - 70, x + 84, y - 54), "fire_light", outline="ink_soft", width=1.2)


def make_mill(path, smoke=True):
    img = dawn_sky()
    s = Sketch(W, H)
    s.ellipse((96, 150, 160, 214), "gold_light", outline=None)
    s.poly(ridge(300, 20, 0.008, 1.3), mix("blue_light", "moss", 0.45), width=2)
    s.poly(ridge(352, 24, 0.011, 3.0), "leaf", width=2)
    # Smoke over the lower village, far right: grey puffs growing as they rise.
    for k in range(9 if smoke else 0):
        r = 10 + k * 6
        cx, cy = 648 + k * 9 + 6 * math.sin(k), 330 - k * 30
        s.ellipse((cx - r, cy - r * 0.8, cx + r, cy + r * 0.8), mix("stone_dark", "stone", k / 9.0), outline=None)
    s.poly(ridge(420, 16, 0.014, 0.4), mix("leaf", "moss", 0.5), width=2)
    # The mill race running down to the wheel, then the stream toward the viewer.
    s.poly([(0, 452), (250, 436), (262, 452), (0, 470)], "blue_light", width=2)
    mill(s, 280, 452)
    for x, y, w, roof in ((430, 440, 64, "vale_red"), (520, 452, 54, "wood"), (600, 438, 60, "vale_red")):
        cottage(s, x, y, w, roof)
    s.poly(ridge(500, 12, 0.018, 2.2), "moss", width=2)
    for tx, ty, r in ((60, 520, 15), (120, 532, 12), (380, 528, 14), (700, 520, 16), (760, 530, 11),
                      (180, 410, 9), (720, 412, 10)):
        s.rect((tx - 2, ty, tx + 2, ty + r), "wood", width=1.5)
        s.ellipse((tx - r, ty - r * 1.4, tx + r, ty + r * 0.4), "leaf", width=2)
        s.ellipse((tx - r * 0.3, ty - r * 0.9, tx - r * 0.05, ty - r * 0.65), "vale_red", outline=None)
    pennant(s, 500, 372, 40, "gold")
    save_shaded(img, s, path)


def make_logo(path):
    w, h = 560, 150
    s = Sketch(w, h)
    # Ribbon: a long pennant with swallow-tailed ends behind the words.
    s.poly([(20, 52), (540, 52), (520, 80), (540, 108), (20, 108), (40, 80)], "vale_red", width=3)
    s.line([(44, 60), (516, 60)], "gold", 2)
    s.line([(44, 100), (516, 100)], "gold", 2)
    s.text((w / 2, 46), "BANNERS", 50, fill="gold_light", bold=True, stroke=3.5, anchor="ms")
    s.text((w / 2, 100), "of the Vale", 40, fill="gold", bold=True, stroke=3, anchor="ms")
    for cx in (110, 450):
        s.poly([(cx, 122), (cx + 8, 130), (cx, 138), (cx - 8, 130)], "gold", width=1.5)
    s.line([(130, 130), (430, 130)], "gold_dark", 2)
    save_png(s.done(), path)


def make_result(path):
    w, h = 340, 200
    s = Sketch(w, h)
    s.rect((3, 3, w - 3, h - 3), (24, 20, 28, 240), outline="gold", width=3, radius=12)
    s.line([(18, 12), (w - 18, 12)], "gold_dark", 1.5)
    s.line([(18, h - 12), (w - 18, h - 12)], "gold_dark", 1.5)
    for cx, cy in ((14, 14), (w - 14, 14), (14, h - 14), (w - 14, h - 14)):
        s.poly([(cx, cy - 6), (cx + 6, cy), (cx, cy + 6), (cx - 6, cy)], "gold", width=1)
    save_png(s.done(), path)


if __name__ == "__main__":
    make_back(sys.argv[1] + "/back.png")
    make_logo(sys.argv[1] + "/logo.png")
    make_result(sys.argv[1] + "/result.png")
    make_mill(sys.argv[1] + "/millbrook.png")
    make_mill(sys.argv[1] + "/millbrook_calm.png", smoke=False)
