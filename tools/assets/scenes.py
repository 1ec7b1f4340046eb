"""Backdrops of the towns and story scenes after Millbrook, 800 x 600, opaque, in the manner of
title.py (whose sky, ridges, cottages, pennants and shading they share): the interest sits in the
middle and on the right, the left keeps quiet for the town menus, and the lower third is darker so
that windows and message balloons read well over it.

marchwood.png: the forest village of Marchwood at dusk, under the wolves: an amber sky going violet,
the wolves' hill with its crag and a howling wolf against the rising moon, dark pines all round, log
cottages in the clearing with their shutters nailed, and the charcoal burners' mound smoking thinly.
The backdrop of chapter 2 and of the Marchwood menu.

stonebridge.png: Stonebridge at midday: the river Aude across the picture, the old bridge of three
stone arches with a cart on it, the walled market town on the far bank with its gate tower and
red-and-gold pennants, the striped awnings of the market. The backdrop of chapter 3's opening and of
the Stonebridge menu.

hollowfen.png: the broken barrow of Hollow Fen at nightfall, quiet again: a grey-violet sky with a pale
moon, bands of mist, black pools with the moon in them, the raised road of stones, the barrow mound
with its standing stones (one fallen, set back against the mound), dead trees and reeds. The
backdrop of chapter 3's ending.

greyhaven.png: Greyhaven on its lake under a high grey sky: the scholars' round tower with its slate
spire and blue-and-silver flag on a rock by the water, the scholars' hall beside it, the little
harbour of quays, boats and grey-roofed houses along the shore, mist lying on the lake. The backdrop
of chapter 5's ending and of the Greyhaven menu. greyhaven_siege.png is the same place under siege
(chapter 5's opening): the besiegers' tents in the fields, their cook-fires smoking along the shore,
fire in the tower door and smoke going up past the windows.

redcliff.png: Redcliff Fort in the evening: the red cliffs banded and split by gullies, the fort
along their top with the Iron Company's grey pennants, the gatehouse and its shut gate with the
stone guardian standing before it, the road switching back up the cliff face, and the Company's
tents on the slope below with a cook-fire smoking. The backdrop of chapter 6 (its opening and its
ending) and of the Redcliff menu.

ashford.png: Ashford Keep on its hill under an overcast sky, the baron's black pennants on its
towers: the curtain wall, the hall, the great tower, the gatehouse with no gate in it, the road
winding down to the market town and the ford of the river below. The backdrop of chapter 7's
opening and of the Ashford menu before the keep is taken. ashford_banner.png is the same keep on a
golden afternoon with the red-and-gold banner of the house on the great tower and gold pennants on
the others: chapter 7's ending and the menu of the army's home.

highmoor.png: Highmoor Pass in falling snow: two snow-capped mountains with the pass between them,
the cairn at its top, the wardens' stone fort on the snowy shoulder below with its blue-and-white
flag, the road climbing to the gate and on up to the pass, snow-laden pines, a low cloud over the
pass. The backdrop of chapter 8 (its opening and its ending) and of the Highmoor menu.

blackmere.png: Blackmere at dusk under black clouds: the mere wide across the picture, the causeway
running straight over it from the viewer to the gate of the baron's black castle on its island
(three towers with dark spires, black pennants), reeds in the shallows, mist on the water. The
backdrop of chapter 9 (its opening and its ending). blackmere_dawn.png is the same place at dawn
after the war: a rose-and-gold sky, the sun rising over the far shore and laid on the water, the
red-and-gold banner of Ashford on the great tower and gold pennants on the others. The backdrop of
the ending's first scene and of the Blackmere menu.

greywatch.png: Greywatch, the border fort on the hill road, on a cool afternoon: the grey walls and
three towers on the brow of a green hill, the gate shut and barred, two spearmen on the wall walk,
the road climbing to the gate, gorse on the near slopes. The backdrop of the Greywatch menu.
"""
import math
import sys

import numpy as np
from PIL import Image

from palette import C, Sketch, mix
from title import H, W, cottage, pennant, ridge, save_shaded


def gradient(stops):
    """A vertical sky through (y fraction, colour) stops, top to bottom."""
    y = np.linspace(0.0, 1.0, H)
    cols = np.zeros((H, 3))
    for (y0, c0), (y1, c1) in zip(stops, stops[1:]):
        a = np.array(C[c0] if isinstance(c0, str) else c0, float)
        b = np.array(C[c1] if isinstance(c1, str) else c1, float)
        t = np.clip((y - y0) / max(y1 - y0, 1e-6), 0, 1)[:, None]
        inside = ((y >= y0) & (y <= y1))[:, None]
        cols = np.where(inside, a * (1 - t) + b * t, cols)
    arr = np.broadcast_to(cols[:, None, :], (H, W, 3)).copy()
    return Image.fromarray(arr.clip(0, 255).round().astype(np.uint8), "RGB").convert("RGBA")


def pine(s, x, y, h, col="moss_deep", outline="ink"):
    """A pine standing on (x, y), h high: a short trunk and three stacked tiers."""
    s.rect((x - 2, y - h * 0.18, x + 2, y), "ember", outline=outline, width=1.2)
    for k in range(3):
        base = y - h * 0.15 - k * h * 0.26
        half = h * (0.3 - k * 0.07)
        s.poly([(x - half, base), (x, base - h * 0.42), (x + half, base)], col, outline=outline, width=1.5)


def treeline(s, y, count, h, col, seed_phase, x0=-20, x1=None):
    """A row of pines along y, their heights varied by a fixed wave."""
    x1 = W + 20 if x1 is None else x1
    step = (x1 - x0) / count
    for k in range(count):
        x = x0 + step * (k + 0.5) + 6 * math.sin(k * 2.3 + seed_phase)
        hh = h * (0.8 + 0.25 * math.sin(k * 1.7 + seed_phase))
        pine(s, x, y + 4 * math.sin(k * 3.1), hh, col)


def log_cottage(s, x, y, w):
    """A log house standing on (x, y) (bottom left), w wide, its one window shuttered."""
    h = w * 0.5
    s.rect((x, y - h, x + w, y), "wood", width=2)
    for k in range(1, 4):
        s.line([(x + 2, y - h * k / 4), (x + w - 2, y - h * k / 4)], "ember", 1.2)
    s.poly([(x - 6, y - h), (x + w / 2, y - h - w * 0.42), (x + w + 6, y - h)], "ember_deep", width=2)
    s.rect((x + w * 0.62, y - h * 0.62, x + w * 0.84, y), "ember_deep", width=1.5)
    # The shutters, nailed across.
    sx0, sy0, sx1, sy1 = x + w * 0.14, y - h * 0.78, x + w * 0.4, y - h * 0.38
    s.rect((sx0, sy0, sx1, sy1), "wood_light", outline="ink_soft", width=1.2)
    s.line([(sx0 + 1, sy0 + 2), (sx1 - 1, sy1 - 2)], "ink_soft", 1.5)
    s.line([(sx0 + 1, sy1 - 2), (sx1 - 1, sy0 + 2)], "ink_soft", 1.5)


def wolf(s, x, y, k):
    """A wolf sitting on (x, y), k pixels to a unit, facing left with its muzzle raised to howl, as a
    dark silhouette."""
    pts = [(0, 0), (1, -8), (0, -14), (-2, -19), (-7, -23), (-12, -27), (-12.5, -28.5), (-7, -28.5),
           (-3, -30), (-2.5, -34), (-1, -37), (1, -32), (3, -30), (5, -24), (8, -16), (12, -10), (14.5, -5),
           (15.5, -2), (20, -4), (25, -3), (23, 0)]
    s.poly([(x + px * k, y + py * k) for px, py in pts], "ink", outline="ink", width=1)


def make_marchwood(path):
    img = gradient([(0.0, "violet"), (0.22, mix("violet", "fire", 0.45)), (0.42, "fire"),
                    (0.56, "fire_light"), (1.0, "fire_light")])
    s = Sketch(W, H)
    # The moon rising behind the wolves' hill, and the hill with its crag and the wolf.
    s.ellipse((560, 120, 650, 210), mix("gold_light", "paper", 0.5), outline=None)
    s.poly([(380, 360), (470, 260), (530, 240), (554, 220), (564, 206), (592, 202), (606, 216), (650, 250),
            (760, 330), (820, 370), (820, 600), (380, 600)], mix("violet", "ink_soft", 0.55), width=2)
    s.line([(566, 210), (576, 222), (572, 236)], mix("violet", "ink_soft", 0.8), 1.5)
    wolf(s, 584, 203, 1.5)
    s.poly(ridge(340, 16, 0.011, 2.4), mix("moss_deep", "violet", 0.35), width=2)
    treeline(s, 356, 26, 54, mix("moss_deep", "violet", 0.2), 0.7)
    # The clearing, with the charcoal mound and its thin smoke.
    s.poly([(150, 600), (230, 430), (360, 404), (560, 400), (700, 420), (780, 600)],
           mix(mix("leaf", "moss", 0.55), "violet", 0.15), width=2)
    s.poly([(624, 430), (640, 410), (676, 408), (694, 430)], "ink_soft", width=1.5)
    for x, y, w in ((300, 448, 70), (400, 438, 58), (500, 452, 66)):
        log_cottage(s, x, y, w)
    # A wolf-skin stretched on a frame by the path, and the hunters' pennant.
    s.rect((588, 412, 592, 452), "wood", width=1)
    s.rect((604, 412, 608, 452), "wood", width=1)
    s.poly([(592, 418), (604, 418), (602, 444), (594, 444)], "stone_light", width=1.2)
    pennant(s, 470, 392, 36, "leaf")
    # Dark pines framing the scene, nearest largest.
    treeline(s, 470, 5, 150, "moss_deep", 1.9, x0=-60, x1=250)
    treeline(s, 480, 3, 140, "moss_deep", 0.4, x0=690, x1=880)
    s.poly(ridge(520, 10, 0.02, 1.1), mix("moss", "moss_deep", 0.6), width=2)
    img.alpha_composite(s.done())
    # The charcoal smoke, thin and drifting east as it rises.
    puffs = [(660 + k * 10 + 5 * math.sin(k * 1.3), 398 - k * 22, 7 + k * 4, 6 + k * 3, 210 - k * 20)
             for k in range(8)]
    img.alpha_composite(veil(puffs, mix("stone", "violet_light", 0.3)))
    save_shaded(img, Sketch(W, H), path)


def river_at(y):
    """The river Aude at Stonebridge, winding out of the hills toward the viewer: (centre, half width)
    at height y."""
    return 430 + 26 * math.sin((y - 330) / 70.0), 6 + (y - 330) * 0.6


def bridge(s, x0, x1, deck, water):
    """The old bridge from bank to bank, x0 to x1: its parapet above `deck`, three arches springing
    from the water at `water`, cutwaters at the two piers."""
    s.rect((x0, deck, x1, water), "stone_light", width=2.5)
    span = (x1 - x0) / 3
    for k in range(3):
        cx = x0 + span * (k + 0.5)
        half = span * 0.38
        rise = (water - deck) * 0.72
        box = (cx - half, water - rise, cx + half, water + rise)
        s.chord(box, 180, 360, mix("blue", "ink_soft", 0.45))
        s.arc(box, 180, 360, "ink", 2)
        for j in range(5):  # the voussoirs of the arch ring
            a = math.pi * (1 + (j + 0.5) / 5)
            s.line([(cx + half * math.cos(a), water + rise * math.sin(a)),
                    (cx + (half + 7) * math.cos(a), water + (rise + 7) * math.sin(a))], "stone_dark", 1.2)
    for k in range(1, 3):
        px = x0 + span * k
        s.poly([(px - 9, water), (px, water + 14), (px + 9, water)], "stone", width=1.5)
    s.rect((x0 - 4, deck - 9, x1 + 4, deck + 1), "stone", width=2)
    for k in range(int((x1 - x0) / 20)):
        s.line([(x0 + 8 + k * 20, deck - 8), (x0 + 8 + k * 20, deck)], "stone_dark", 1)


def cart(s, x, y):
    """An ox cart on (x, y), bottom left, loaded with sacks."""
    s.rect((x + 20, y - 26, x + 64, y - 10), "wood", width=1.5)
    for k in range(3):
        s.ellipse((x + 24 + k * 12, y - 38, x + 38 + k * 12, y - 24), "paper_dark", width=1.2)
    s.ellipse((x + 30, y - 18, x + 48, y), "wood_light", width=1.5)
    s.ellipse((x + 37, y - 11, x + 41, y - 7), "ink_soft", outline=None)
    s.poly([(x, y - 4), (x + 2, y - 22), (x + 16, y - 24), (x + 20, y - 12), (x + 18, y - 2)], "paper_dark",
           width=1.5)
    s.line([(x + 4, y - 22), (x - 2, y - 28)], "ink", 1.5)


def make_stonebridge(path):
    img = gradient([(0.0, "blue_light"), (0.5, "sky"), (1.0, mix("sky", "paper", 0.5))])
    s = Sketch(W, H)
    s.ellipse((660, 60, 720, 120), "gold_light", outline=None)
    for cx, cy, r in ((250, 110, 34), (302, 100, 26), (500, 160, 30), (546, 152, 22)):
        s.ellipse((cx - r, cy - r * 0.6, cx + r, cy + r * 0.6), "white", outline=None)
    s.poly(ridge(300, 18, 0.009, 0.8), mix("blue_light", "moss", 0.5), width=2)
    s.poly(ridge(334, 8, 0.013, 2.0), "leaf", width=2)
    # The river, from the hills to the bottom of the picture.
    left, right = [], []
    for y in range(330, 612, 6):
        cx, half = river_at(y)
        left.append((cx - half, y))
        right.append((cx + half, y))
    s.poly(left + right[::-1], "blue_light", width=2)
    for y in (360, 400, 520, 570):
        cx, half = river_at(y)
        s.line([(cx - half * 0.4, y), (cx - half * 0.1, y + 2)], "sky", 2)
        s.line([(cx + half * 0.2, y + 8), (cx + half * 0.5, y + 9)], "sky", 2)
    # The market town on the east bank: roofs behind the wall, the gate tower at the bridge's end.
    for x, y, w, roof in ((520, 344, 54, "vale_red"), (584, 336, 62, "wood"), (656, 342, 58, "vale_red"),
                          (726, 334, 66, "vale_red")):
        cottage(s, x, y, w, roof)
    s.rect((500, 344, 820, 384), "stone", width=2)
    for k in range(15):
        s.rect((504 + k * 22, 336, 516 + k * 22, 346), "stone", width=1.5)
    s.rect((540, 282, 590, 392), "stone_light", width=2)
    for k in range(3):
        s.rect((540 + k * 18, 272, 554 + k * 18, 284), "stone_light", width=1.5)
    s.rect((552, 350, 578, 392), "ink_soft", width=1.5, radius=12)
    s.rect((560, 300, 570, 316), "ink_soft", width=1, radius=4)
    pennant(s, 565, 272, 40, "vale_red")
    pennant(s, 640, 334, 28, "gold")
    pennant(s, 790, 332, 28, "gold")
    # The west bank: two cottages of the bridge-keepers and an orchard.
    for x, y, w, roof in ((232, 398, 58, "vale_red"), (300, 388, 48, "wood")):
        cottage(s, x, y, w, roof)
    # The old bridge across, the cart on it, the market's awnings by the gate.
    bridge(s, 330, 560, 416, 458)
    cart(s, 404, 406)
    for x, col in ((604, "vale_red"), (660, "gold"), (716, "vale_red")):
        s.poly([(x, 396), (x + 46, 396), (x + 52, 408), (x - 6, 408)], col, width=1.5)
        for j in range(1, 4):
            s.line([(x + j * 12, 397), (x + j * 12 + 1.5 * j - 3, 407)], "paper", 2)
        s.line([(x + 2, 408), (x + 2, 422)], "wood", 1.5)
        s.line([(x + 44, 408), (x + 44, 422)], "wood", 1.5)
        s.rect((x + 4, 414, x + 42, 422), "wood_light", width=1.2)
    for tx, ty, r in ((720, 520, 16), (770, 540, 12), (110, 470, 14), (170, 490, 11), (60, 520, 13),
                      (700, 450, 10)):
        s.rect((tx - 2, ty, tx + 2, ty + r), "wood", width=1.5)
        s.ellipse((tx - r, ty - r * 1.4, tx + r, ty + r * 0.4), "leaf", width=2)
        s.ellipse((tx - r * 0.3, ty - r * 0.9, tx - r * 0.05, ty - r * 0.65), "gold", outline=None)
    save_shaded(img, s, path)


def dead_tree(s, x, y, h, lean):
    """A bare tree on (x, y), h high, leaning by `lean` pixels, with three crooked branches."""
    top = (x + lean, y - h)
    s.poly([(x - 4, y), (top[0] - 1.5, top[1]), (top[0] + 1.5, top[1]), (x + 4, y)], "ink_soft", width=1.2)
    for k, (dx, dy) in enumerate(((-22, -16), (18, -22), (-12, -30))):
        bx, by = x + lean * (0.4 + 0.2 * k), y - h * (0.45 + 0.18 * k)
        s.line([(bx, by), (bx + dx * 0.5, by + dy * 0.4), (bx + dx, by + dy)], "ink_soft", 2.5 - k * 0.5)


def veil(blobs, colour):
    """A layer of soft, translucent blobs (mist, smoke) of one colour: each (cx, cy, rx, ry, alpha) adds
    a Gaussian falling off over its radii. Drawn shapes replace the pixels under them, so what must
    let the picture show through is made here and laid over it."""
    yy, xx = np.mgrid[0:H, 0:W].astype(np.float64)
    alpha = np.zeros((H, W))
    for cx, cy, rx, ry, a in blobs:
        alpha += a * np.exp(-(((xx - cx) / rx) ** 2 + ((yy - cy) / ry) ** 2))
    arr = np.zeros((H, W, 4))
    arr[..., :3] = C[colour] if isinstance(colour, str) else colour
    arr[..., 3] = np.clip(alpha, 0, 255)
    return Image.fromarray(arr.round().astype(np.uint8), "RGBA")


def make_hollowfen(path):
    img = gradient([(0.0, "night"), (0.3, mix("night", "violet", 0.5)), (0.55, mix("violet", "stone", 0.6)),
                    (1.0, mix("violet", "stone", 0.6))])
    s = Sketch(W, H)
    s.ellipse((602, 98, 652, 148), mix("silver", "paper", 0.5), outline=None)
    s.poly(ridge(330, 10, 0.01, 1.7), mix("moss_deep", "violet", 0.45), width=2)
    marsh = mix(mix("moss_deep", "moss", 0.4), "violet", 0.25)
    s.poly([(-10, 346), (820, 346), (820, 610), (-10, 610)], marsh, width=0)
    # The barrow: a long grassed mound with its stone doorway, the ring of standing stones at its foot
    # and the fallen one set back against it.
    s.chord((390, 262, 730, 430), 180, 360, mix("moss", "violet", 0.3), outline="ink", width=2)
    for x in range(420, 700, 26):
        top = 346 - math.sqrt(max(0.0, 1 - ((x - 560) / 170.0) ** 2)) * 84
        s.line([(x, top + 6), (x - 3, top + 14)], mix("moss", "leaf", 0.3), 1.5)
    s.rect((536, 304, 584, 348), "stone", width=2)
    s.rect((546, 316, 574, 348), "ink", outline="ink_soft", width=1.5, radius=6)
    s.rect((530, 296, 590, 308), "stone_light", width=2)
    for x, h in ((420, 40), (460, 52), (500, 58), (616, 60), (656, 52), (696, 42)):
        s.rect((x, 360 - h, x + 16, 362), "stone", width=2, radius=5)
        s.line([(x + 4, 362 - h * 0.7), (x + 10, 362 - h * 0.5)], "stone_dark", 1.2)
    s.poly([(716, 362), (732, 336), (772, 350), (758, 370)], "stone", width=2)
    # Black pools with the moon in one, reeds, and the raised road of stones winding off.
    for box in ((40, 390, 260, 428), (520, 436, 790, 486), (250, 480, 460, 516)):
        s.ellipse(box, mix("night", "blue_deep", 0.5), width=1.5)
    s.ellipse((632, 452, 660, 464), mix("silver", "paper", 0.3), outline=None)
    pts_l, pts_r = [], []
    for y in range(364, 612, 8):
        t = (y - 364) / 248
        cx = 380 - 140 * t + 40 * math.sin(t * 3.0)
        half = 5 + 56 * t
        pts_l.append((cx - half, y))
        pts_r.append((cx + half, y))
    s.poly(pts_l + pts_r[::-1], "stone_dark", width=2)
    for k in range(14):
        t = (k + 0.5) / 14
        y = 364 + 248 * t
        cx = 380 - 140 * t + 40 * math.sin(t * 3.0)
        half = 5 + 56 * t
        for j in range(3):
            sx = cx - half * 0.75 + j * half * 0.7 + (k % 2) * half * 0.2
            rx, ry = half * 0.22, 1.5 + t * 2
            s.ellipse((sx - rx, y - ry, sx + rx, y + ry), "stone", width=1)
    for x, y in ((60, 392), (250, 420), (480, 476), (770, 430), (130, 530), (600, 530), (700, 560)):
        for k in range(5):
            s.line([(x + k * 4, y), (x + k * 4 + (k - 2) * 2, y - 18 - 6 * ((k * 7) % 3))], "moss", 1.5)
    dead_tree(s, 120, 386, 110, -12)
    dead_tree(s, 790, 410, 90, 10)
    # Mist lying over the fen.
    img.alpha_composite(s.done())
    # Mist lying over the fen.
    img.alpha_composite(veil(((160, 372, 240, 12, 110), (640, 394, 230, 10, 100), (120, 452, 200, 11, 90),
                              (620, 512, 260, 13, 80), (360, 566, 220, 12, 70)),
                             mix("stone_light", "violet_light", 0.4)))
    save_shaded(img, Sketch(W, H), path)


def crenels(s, x0, x1, top, col, size=10, gap=8):
    """Merlons along a wall top from x0 to x1, `size` wide and tall, `gap` apart."""
    x = x0
    while x + size <= x1 + 0.5:
        s.rect((x, top - size, x + size, top + 1), col, width=1.5)
        x += size + gap


def wall(s, x0, x1, top, bottom, col="stone", merlon=10):
    """A curtain wall from x0 to x1 with its battlements."""
    s.rect((x0, top, x1, bottom), col, width=2)
    crenels(s, x0, x1, top, col, merlon, merlon * 0.8)


def square_tower(s, x, y, w, h, col="stone", window="fire_light"):
    """A square tower standing on (x, y) (bottom left), w wide and h high, with battlements and a lit
    slit window."""
    s.rect((x, y - h, x + w, y), col, width=2)
    crenels(s, x - 2, x + w + 2, y - h, col, w / 4.2, w / 8.4)
    s.rect((x + w * 0.4, y - h * 0.78, x + w * 0.6, y - h * 0.62), window, outline="ink_soft", width=1.2,
           radius=w * 0.08)


def round_tower(s, cx, y, w, h, col="stone_light", roof="blue_deep"):
    """A round tower on (cx, y) (bottom centre) under a pointed slate roof; its courses are drawn as
    curved bands."""
    s.rect((cx - w / 2, y - h, cx + w / 2, y), col, width=2)
    for k in range(1, int(h / 26)):
        yy = y - k * 26
        s.arc((cx - w / 2, yy - 6, cx + w / 2, yy + 6), 0, 180, mix(col, "stone_dark", 0.5), 1.2)
    s.poly([(cx - w / 2 - 8, y - h), (cx, y - h - w * 1.15), (cx + w / 2 + 8, y - h)], roof, width=2)


def flag(s, x, y, h, col, stripe=None):
    """A square flag on a pole standing on (x, y), with an optional stripe across it."""
    s.line([(x, y), (x, y - h)], "wood_light", 2.5)
    s.poly([(x + 1, y - h), (x + 34, y - h + 4), (x + 30, y - h + 14), (x + 36, y - h + 24),
            (x + 1, y - h + 22)], col, width=1.5)
    if stripe:
        s.poly([(x + 4, y - h + 8), (x + 20, y - h + 11), (x + 4, y - h + 16)], stripe, width=1)


def tent(s, x, y, w, col="paper_dark", stripe=None):
    """A ridge tent standing on (x, y) (bottom centre), w wide, its door flap open."""
    h = w * 0.62
    s.poly([(x - w / 2, y), (x, y - h), (x + w / 2, y)], col, width=1.8)
    if stripe:
        s.poly([(x - w * 0.14, y - h * 0.72), (x, y - h), (x + w * 0.14, y - h * 0.72)], stripe, width=1)
    s.poly([(x - w * 0.12, y), (x, y - h * 0.55), (x + w * 0.12, y)], "ink_soft", width=1)
    s.line([(x, y - h), (x, y - h - 8)], "wood", 1.5)


def boat(s, x, y, w, sail=None):
    """A small boat floating on (x, y) (waterline centre), w long, with a mast and an optional sail."""
    s.poly([(x - w / 2, y - w * 0.16), (x + w / 2, y - w * 0.16), (x + w * 0.38, y), (x - w * 0.38, y)],
           "wood", width=1.5)
    s.line([(x, y - w * 0.16), (x, y - w * 0.9)], "wood_light", 1.8)
    if sail:
        s.poly([(x + 2, y - w * 0.86), (x + w * 0.36, y - w * 0.24), (x + 2, y - w * 0.24)], sail, width=1.2)


def make_greyhaven(path, siege=False):
    low = mix("gold_light", "stone_light", 0.4)
    img = gradient([(0.0, mix("blue", "stone", 0.5)), (0.35, mix("blue_light", "stone_light", 0.5)),
                    (0.56, low), (1.0, low)])
    s = Sketch(W, H)
    for cx, cy, r in ((180, 120, 60), (250, 100, 44), (470, 90, 52), (540, 112, 38)):
        s.ellipse((cx - r, cy - r * 0.45, cx + r, cy + r * 0.45), mix("stone_light", "white", 0.5),
                  outline=None)
    s.poly(ridge(292, 14, 0.008, 2.6), mix("blue_light", "stone", 0.55), width=2)
    s.poly(ridge(316, 8, 0.014, 0.9), mix("moss", "stone", 0.45), width=2)
    # The lake, wide and still, with light lying along it.
    s.rect((-10, 330, W + 10, 430), mix("blue_light", "stone_light", 0.35), width=0)
    for x0, y0, ln in ((40, 350, 120), (250, 372, 90), (90, 404, 140), (330, 344, 70), (420, 414, 110)):
        s.line([(x0, y0), (x0 + ln, y0)], mix("sky", "white", 0.5), 2)
    # The rock with its tower and the scholars' hall, the quay and boats below.
    s.poly([(430, 440), (456, 330), (500, 296), (596, 288), (660, 310), (700, 360), (716, 440)],
           mix("stone", "stone_dark", 0.4), width=2)
    for a, b in (((470, 360), (500, 330)), ((620, 320), (660, 360)), ((520, 400), (560, 380))):
        s.line([a, b], "stone_dark", 1.5)
    s.rect((590, 260, 680, 306), "stone_light", width=2)
    s.poly([(584, 262), (635, 226), (686, 262)], "blue_deep", width=2)
    for k in range(3):
        s.rect((600 + k * 26, 274, 612 + k * 26, 292), "fire_light", outline="ink_soft", width=1.2, radius=5)
    round_tower(s, 540, 300, 62, 170, "stone_light", "blue_deep")
    for k in range(3):
        s.rect((532, 160 + k * 34, 548, 180 + k * 34), "fire_light", outline="ink_soft", width=1.2, radius=7)
    s.rect((526, 270, 554, 300), "fire" if siege else "ink_soft", width=1.5, radius=13)
    flag(s, 540, 62, 40, "blue", "silver")
    # The harbour: a stone quay and the boats of the lake, the grey-roofed houses along the shore.
    s.rect((700, 418, 810, 432), "stone", width=2)
    s.rect((330, 426, 430, 438), "stone", width=2)
    for x, w, sail in ((730, 40, "paper"), (780, 30, None), (300, 34, None), (250, 30, "paper")):
        boat(s, x, 428, w, sail)
    for x, y, w in ((716, 410, 40), (756, 404, 46), (346, 426, 36), (384, 424, 40)):
        cottage(s, x, y, w, "stone_dark")
    # The near shore: fields running down to the water.
    s.poly(ridge(446, 6, 0.012, 1.4), mix("leaf", "moss", 0.5), width=2)
    s.poly(ridge(520, 10, 0.02, 3.3), mix("moss", "moss_deep", 0.4), width=2)
    if siege:
        # The besiegers' tents in the fields, their fires smoking along the shore.
        for x, y, w in ((300, 470, 46), (360, 478, 40), (420, 472, 44), (620, 486, 48), (690, 492, 40)):
            tent(s, x, y, w, "paper_dark", "stone_dark")
        for x in (400, 680):
            s.poly([(x - 8, 502), (x, 490), (x + 8, 502)], "fire", outline="ember", width=1)
    for tx, ty, r in ((60, 470, 14), (110, 482, 11), (760, 520, 15), (230, 540, 12)):
        s.rect((tx - 2, ty, tx + 2, ty + r), "wood", width=1.5)
        s.ellipse((tx - r, ty - r * 1.4, tx + r, ty + r * 0.4), "leaf", width=2)
    img.alpha_composite(s.done())
    if siege:
        puffs = [(400 + k * 8, 488 - k * 26, 6 + k * 4, 5 + k * 3, 200 - k * 22) for k in range(7)]
        puffs += [(680 + k * 9, 488 - k * 24, 6 + k * 4, 5 + k * 3, 190 - k * 22) for k in range(7)]
        puffs += [(540 + 6 * k, 296 - k * 20, 5 + k * 3, 4 + k * 2, 150 - k * 24) for k in range(5)]
        img.alpha_composite(veil(puffs, "stone_dark"))
    img.alpha_composite(veil(((150, 332, 260, 9, 90), (360, 430, 220, 8, 70)), "stone_light"))
    save_shaded(img, Sketch(W, H), path)


def golem(s, x, y, k):
    """The stone guardian standing on (x, y), k pixels to a unit: blocks for a body, a lit eye."""
    s.rect((x - 9 * k, y - 16 * k, x - 3 * k, y), "stone_dark", width=1.5)
    s.rect((x + 3 * k, y - 16 * k, x + 9 * k, y), "stone_dark", width=1.5)
    s.rect((x - 12 * k, y - 36 * k, x + 12 * k, y - 14 * k), "stone", width=1.5, radius=3 * k)
    s.rect((x - 18 * k, y - 34 * k, x - 12 * k, y - 14 * k), "stone_dark", width=1.5, radius=2 * k)
    s.rect((x + 12 * k, y - 34 * k, x + 18 * k, y - 14 * k), "stone_dark", width=1.5, radius=2 * k)
    s.rect((x - 6 * k, y - 46 * k, x + 6 * k, y - 36 * k), "stone", width=1.5, radius=2 * k)
    s.rect((x - 3 * k, y - 43 * k, x + 3 * k, y - 40 * k), "fire_light", outline=None)


def arched_gate(s, x0, y0, x1, y1):
    """A shut gate of planks under a round arch, filling (x0, y0)-(x1, y1), with an iron band across."""
    r = (x1 - x0) / 2
    s.chord((x0, y0, x1, y0 + 2 * r), 180, 360, "wood", outline="ink", width=2)
    s.rect((x0, y0 + r - 1, x1, y1), "wood", width=2)
    s.rect((x0 + 2, y0 + r - 3, x1 - 2, y1 - 2), "wood", outline=None)
    for k in range(1, 4):
        x = x0 + k * (x1 - x0) / 4
        s.line([(x, y0 + (8 if k == 2 else 12)), (x, y1 - 1)], "ember", 1.2)
    s.line([(x0 + 2, (y0 + r + y1) / 2), (x1 - 2, (y0 + r + y1) / 2)], "ink_soft", 2)


def make_redcliff(path):
    low = mix("fire_light", "paper", 0.3)
    img = gradient([(0.0, "blue"), (0.35, mix("blue_light", "fire_light", 0.25)), (0.6, low), (1.0, low)])
    s = Sketch(W, H)
    s.ellipse((330, 120, 384, 174), mix("gold_light", "white", 0.4), outline=None)
    s.poly(ridge(340, 16, 0.01, 1.2), mix("blue_light", "ember", 0.35), width=2)
    # The red cliffs: a scarp rising to the right, its face split by gullies and banded by ledges,
    # with the fort along its top.
    cliff = mix("vale_red", "ember", 0.55)
    s.poly([(290, 480), (306, 440), (326, 426), (332, 392), (350, 370), (346, 338), (366, 306), (384, 270),
            (420, 262), (560, 252), (700, 240), (820, 232), (820, 480)], cliff, width=2.5)
    shadow = mix(cliff, "ink", 0.35)
    for x, top, lean in ((400, 272, -14), (470, 262, 10), (560, 256, -8), (640, 248, 12), (740, 240, -6)):
        s.poly([(x - 6, top + 4), (x + 6, top + 4), (x + lean + 8, top + 90), (x + lean * 2, top + 200),
                (x + lean - 10, top + 110)], shadow, outline=None)
    light = mix(cliff, "fire_light", 0.3)
    for k, y in enumerate((300, 340, 384, 430)):
        x0 = 370 - k * 16
        s.line([(x0, y), (520, y - 12 + k * 2), (660, y - 20 + k * 3), (820, y - 28 + k * 4)], light, 2.5)
        s.line([(x0, y + 3), (520, y - 9 + k * 2), (660, y - 17 + k * 3), (820, y - 25 + k * 4)], shadow, 1.2)
    # The fort: walls, two towers, the gatehouse with its shut gate and the guardian before it.
    wall(s, 430, 800, 206, 256, "stone", 10)
    square_tower(s, 450, 258, 48, 100, "stone")
    square_tower(s, 700, 258, 52, 112, "stone")
    s.rect((562, 196, 630, 256), "stone_dark", width=2)
    crenels(s, 560, 632, 196, "stone_dark", 10, 6.5)
    arched_gate(s, 576, 210, 616, 256)
    golem(s, 548, 260, 1.2)
    flag(s, 474, 146, 38, "steel", "ink_soft")
    flag(s, 726, 134, 38, "steel", "ink_soft")
    # The road up to the gate, switching back across the cliff face.
    s.line([(250, 600), (330, 520), (480, 470), (420, 410), (540, 330), (596, 262)], "paper_dark", 7)
    # The Company's camp on the slope below: tents, a cook-fire, the horse lines.
    s.poly(ridge(468, 12, 0.016, 2.2), mix("moss", "wood", 0.35), width=2)
    for x, y, w in ((520, 500, 50), (590, 510, 44), (660, 502, 52), (730, 512, 46), (620, 556, 54),
                    (700, 566, 48)):
        tent(s, x, y, w, "paper_dark", "steel")
    s.poly([(560, 536), (570, 520), (580, 536)], "fire", outline="ember", width=1)
    s.line([(760, 548), (800, 548)], "wood", 2)
    for x in (764, 796):
        s.line([(x, 548), (x, 566)], "wood", 2)
    s.poly(ridge(560, 8, 0.02, 0.3), mix("moss", "moss_deep", 0.5), width=2)
    img.alpha_composite(s.done())
    smoke = [(570 + k * 7, 516 - k * 24, 5 + k * 4, 4 + k * 3, 170 - k * 22) for k in range(7)]
    img.alpha_composite(veil(smoke, "stone_light"))
    save_shaded(img, Sketch(W, H), path)


def keep_hall(s, x, y, banner):
    """Ashford Keep standing on (x, y) (bottom centre): the curtain wall, the great tower, the hall
    and the gatehouse with its empty gateway; the banner of the house or the baron's black pennants
    on the towers."""
    wall(s, x - 150, x + 150, y - 60, y, "stone", 9)
    square_tower(s, x - 176, y, 44, 96, "stone")
    square_tower(s, x + 132, y, 44, 96, "stone")
    s.rect((x - 110, y - 118, x + 10, y - 60), "stone_light", width=2)
    s.poly([(x - 116, y - 118), (x - 50, y - 158), (x + 16, y - 118)], "stone_dark", width=2)
    for k in range(4):
        s.rect((x - 98 + k * 28, y - 104, x - 88 + k * 28, y - 84), "fire_light", outline="ink_soft",
               width=1.2, radius=5)
    square_tower(s, x + 30, y - 50, 66, 130, "stone_light")
    # The gatehouse: the gate fell in the last war, so the way stands open.
    s.rect((x - 26, y - 86, x + 26, y), "stone", width=2)
    crenels(s, x - 28, x + 28, y - 86, "stone", 9, 6)
    s.rect((x - 14, y - 46, x + 14, y + 2), "ink_soft", width=1.5, radius=13)
    if banner:
        px, py = x + 63, y - 190
        s.line([(px, py), (px, py - 70)], "wood_light", 3)
        s.poly([(px + 1, py - 70), (px + 64, py - 62), (px + 50, py - 50), (px + 66, py - 36),
                (px + 1, py - 40)], "vale_red", width=2)
        s.poly([(px + 8, py - 62), (px + 28, py - 55), (px + 8, py - 48)], "gold", width=1)
        for tx in (x - 154, x + 154):
            pennant(s, tx, y - 106, 34, "gold")
    else:
        for tx, ty in ((x + 63, y - 190), (x - 154, y - 106), (x + 154, y - 106)):
            s.line([(tx, ty), (tx, ty - 40)], "wood", 2)
            s.poly([(tx + 1, ty - 40), (tx + 30, ty - 33), (tx + 1, ty - 26)], "ink", outline="ink_soft",
                   width=1.5)


def make_ashford(path, banner=False):
    if banner:
        img = gradient([(0.0, "blue_light"), (0.4, mix("sky", "gold_light", 0.3)), (0.6, "gold_light"),
                        (1.0, "gold_light")])
    else:
        low = mix("stone_light", "paper_dark", 0.4)
        img = gradient([(0.0, mix("stone_dark", "blue", 0.4)), (0.4, mix("stone", "blue_light", 0.4)),
                        (0.6, low), (1.0, low)])
    s = Sketch(W, H)
    cloud = "white" if banner else mix("stone_light", "stone", 0.4)
    for cx, cy, r in ((260, 96, 50), (318, 84, 36), (460, 150, 40), (740, 90, 44)):
        s.ellipse((cx - r, cy - r * 0.5, cx + r, cy + r * 0.5), cloud, outline=None)
    s.poly(ridge(318, 18, 0.009, 0.2), mix("blue_light", "moss", 0.5), width=2)
    # The hill with the keep on its crown.
    s.poly([(300, 600), (360, 380), (430, 320), (520, 296), (660, 294), (740, 318), (820, 360), (820, 600)],
           "moss", width=2)
    keep_hall(s, 590, 302, banner)
    # The road winding down from the gateway to the market town and the ford.
    s.line([(590, 304), (560, 340), (640, 370), (580, 410), (500, 430)], "paper_dark", 6)
    s.poly(ridge(420, 10, 0.015, 3.4), mix("leaf", "moss", 0.5), width=2)
    # The market town below the keep: houses along the street and the river at the ford.
    for x, y, w, roof in ((330, 446, 54, "vale_red"), (394, 440, 60, "wood"), (470, 450, 50, "vale_red"),
                          (536, 444, 58, "vale_red"), (610, 452, 52, "wood"), (676, 446, 56, "vale_red")):
        cottage(s, x, y, w, roof)
    left, right = [], []
    for y in range(456, 612, 6):
        cx = 740 - (y - 456) * 0.7
        half = 10 + (y - 456) * 0.28
        left.append((cx - half, y))
        right.append((cx + half, y))
    s.poly(left + right[::-1], "blue_light", width=2)
    for y in (480, 530, 580):
        cx = 740 - (y - 456) * 0.7
        s.line([(cx - 10, y), (cx + 8, y + 2)], "sky", 2)
    for k in range(5):  # the stepping stones of the ford
        cx, y = 688 + k * 10, 505 + (k % 2) * 2
        s.ellipse((cx - 5, y - 2, cx + 5, y + 3), "stone", width=1)
    for tx, ty, r in ((60, 500, 14), (120, 512, 12), (250, 520, 15), (780, 470, 12)):
        s.rect((tx - 2, ty, tx + 2, ty + r), "wood", width=1.5)
        s.ellipse((tx - r, ty - r * 1.4, tx + r, ty + r * 0.4), "leaf", width=2)
    save_shaded(img, s, path)


def snowy_pine(s, x, y, h):
    """A pine on (x, y), h high, with snow lying on each tier."""
    pine(s, x, y, h, mix("moss_deep", "stone_dark", 0.3))
    for k in range(3):
        base = y - h * 0.15 - k * h * 0.26
        half = h * (0.3 - k * 0.07)
        s.poly([(x - half * 0.45, base - h * 0.23), (x, base - h * 0.42), (x + half * 0.45, base - h * 0.23)],
               "white", outline=None)


def make_highmoor(path):
    img = gradient([(0.0, mix("stone_dark", "blue", 0.5)), (0.3, mix("stone", "blue_light", 0.5)),
                    (0.55, mix("stone_light", "silver", 0.5)), (1.0, mix("stone_light", "silver", 0.5))])
    s = Sketch(W, H)
    snow, shade = "white", mix("silver", "blue_light", 0.45)
    # Two mountains with the pass between them, the far one grey-blue.
    s.poly([(-10, 460), (120, 330), (300, 150), (380, 200), (440, 250), (520, 286), (560, 300), (600, 270),
            (700, 140), (760, 170), (860, 240), (860, 460)], mix("stone", "blue_light", 0.4), width=2)
    for pts in (((300, 150), (266, 186), (290, 182), (316, 198), (346, 180)),
                ((700, 140), (670, 176), (694, 170), (720, 188), (742, 162))):
        s.poly(list(pts), snow, width=1.5)
    # The moor below the pass: long snowy slopes with rock showing through.
    s.poly(ridge(350, 16, 0.012, 1.0), shade, width=2)
    s.poly([(380, 600), (450, 360), (520, 322), (580, 318), (640, 340), (720, 400), (820, 450), (820, 600)],
           snow, width=2)
    for a, b in (((470, 400), (500, 396)), ((620, 380), (660, 388)), ((700, 440), (740, 446))):
        s.line([a, b], "stone", 2)
    # The road climbing through the snow to the wardens' gate, and on up to the pass.
    road = mix("stone", "wood", 0.4)
    s.line([(380, 540), (500, 490), (600, 462), (692, 442)], road, 5)
    s.line([(600, 462), (596, 400), (562, 330)], road, 4)
    # The cairn at the top of the pass, and the wardens' fort on the shoulder below it.
    for k, w in enumerate((34, 26, 18, 10)):
        s.ellipse((552 - w / 2, 318 - k * 9 - 9, 552 + w / 2, 318 - k * 9), "stone", width=1.5)
    wall(s, 620, 760, 402, 440, "stone", 8)
    square_tower(s, 640, 404, 42, 92, "stone")
    square_tower(s, 730, 410, 36, 70, "stone")
    s.poly([(626, 312), (661, 296), (696, 312)], snow, outline=None)
    s.rect((680, 412, 704, 440), "ink_soft", width=1.5, radius=11)
    for x in (620, 660, 700, 740):
        s.rect((x, 396, x + 10, 400), snow, outline=None)
    flag(s, 661, 294, 34, "blue", "white")
    s.poly(ridge(488, 12, 0.015, 2.4), mix("white", "silver", 0.5), width=2)
    for x, y, h in ((40, 480, 110), (90, 492, 80), (240, 500, 96), (770, 520, 120), (720, 540, 84),
                    (150, 520, 70)):
        snowy_pine(s, x, y, h)
    img.alpha_composite(s.done())
    # Drifting snow, fixed, and a low cloud over the pass.
    img.alpha_composite(veil(((560, 290, 200, 14, 100), (260, 320, 220, 10, 60)), "white"))
    flakes = Sketch(W, H)
    rng = np.random.default_rng(8)  # fixed: the same flakes on every run
    for _ in range(150):
        fx, fy, r = float(rng.uniform(0, W)), float(rng.uniform(0, H)), float(rng.uniform(1.0, 2.4))
        flakes.ellipse((fx - r, fy - r, fx + r, fy + r), "white", outline=None)
    save_shaded(img, flakes, path)


def make_blackmere(path, dawn=False):
    if dawn:
        top, low = mix("blue", "violet_light", 0.3), "gold_light"
        img = gradient([(0.0, top), (0.3, mix("violet_light", "fire_light", 0.4)),
                        (0.5, mix("fire_light", low, 0.5)), (0.58, low), (1.0, low)])
    else:
        low = mix("violet", "ember", 0.45)
        img = gradient([(0.0, "night"), (0.3, mix("night", "violet", 0.35)), (0.56, low), (1.0, low)])
    s = Sketch(W, H)
    if dawn:
        s.ellipse((380, 270, 450, 340), mix("gold_light", "white", 0.5), outline=None)
    else:
        for cx, cy, r in ((220, 90, 80), (330, 70, 60), (560, 110, 90), (700, 80, 70)):
            s.ellipse((cx - r, cy - r * 0.3, cx + r, cy + r * 0.3), mix("night", "ink", 0.4), outline=None)
    s.poly(ridge(322, 10, 0.01, 1.5), mix("ink_soft", "violet", 0.3 if not dawn else 0.5), width=2)
    # The mere: black water wide across the picture, its far reeds.
    water = mix("night", "blue_deep", 0.5) if not dawn else mix("blue_deep", "violet", 0.3)
    s.rect((-10, 340, W + 10, 610), water, width=0)
    glint = mix("violet_light", "stone", 0.5) if not dawn else mix("gold_light", "paper", 0.3)
    for x0, y0, ln in ((60, 380, 100), (240, 420, 80), (120, 470, 140), (640, 440, 90), (520, 500, 120),
                       (700, 560, 60), (580, 380, 60)):
        s.line([(x0, y0), (x0 + ln, y0)], glint, 2)
    if dawn:  # the rising sun laid on the water in broken lines
        for k in range(6):
            half = 30 - k * 4
            s.line([(415 - half, 352 + k * 14), (415 + half, 352 + k * 14)], mix("gold_light", "white", 0.4),
                   2.5)
    # The island and the castle: a black keep with tall towers, the gate at the causeway's end.
    dark = mix("ink_soft", "stone_dark", 0.35)
    s.poly([(470, 352), (500, 330), (760, 326), (800, 350)], mix("ink_soft", "moss_deep", 0.4), width=2)
    wall(s, 500, 770, 270, 340, dark, 10)
    apex = []
    for x, w, h in ((500, 40, 150), (620, 56, 190), (730, 44, 170)):
        square_tower(s, x, 340, w, h, dark, "fire_light" if not dawn else "gold_light")
        s.poly([(x - 4, 340 - h - 8), (x + w / 2, 340 - h - w * 1.1), (x + w + 4, 340 - h - 8)], "ink",
               width=2)
        apex.append((x + w / 2, 340 - h - w * 1.1))
    s.rect((580, 290, 608, 340), "ink", width=1.5, radius=13)
    if dawn:
        px, py = apex[1]
        s.line([(px, py), (px, py - 56)], "wood_light", 3)
        s.poly([(px + 1, py - 56), (px + 60, py - 48), (px + 46, py - 36), (px + 62, py - 22),
                (px + 1, py - 26)], "vale_red", width=2)
        s.poly([(px + 8, py - 48), (px + 26, py - 41), (px + 8, py - 34)], "gold", width=1)
        for px, py in (apex[0], apex[2]):
            pennant(s, px, py, 30, "gold")
    else:
        for px, py in apex:
            s.line([(px, py), (px, py - 36)], "wood", 2)
            s.poly([(px + 1, py - 36), (px + 28, py - 30), (px + 1, py - 24)], "ink", outline="ink_soft",
                   width=1.5)
    # The causeway straight over the mere from the viewer to the gate, with its posts.
    s.poly([(574, 340), (614, 340), (520, 610), (300, 610)], mix("stone_dark", "stone", 0.3), width=2)
    for k in range(9):
        t = k / 8
        y = 344 + (600 - 344) * t ** 1.4
        lx = 574 + (300 - 574) * (y - 340) / 270
        rx = 614 + (520 - 614) * (y - 340) / 270
        for px in (lx - 4, rx + 4):
            hh = 6 + 20 * (y - 340) / 270
            s.rect((px - 1.5 - hh * 0.1, y - hh, px + 1.5 + hh * 0.1, y), "ink_soft", width=1)
    # Reeds in the shallows.
    for x, y in ((40, 420), (120, 440), (220, 396), (700, 420), (760, 470), (660, 540), (90, 540),
                 (200, 570)):
        for k in range(6):
            s.line([(x + k * 4, y), (x + k * 4 + (k - 2.5) * 2, y - 20 - 6 * ((k * 5) % 3))],
                   mix("moss_deep", "ink", 0.3), 1.5)
    img.alpha_composite(s.done())
    mist = mix("violet_light", "stone", 0.5) if not dawn else mix("gold_light", "paper", 0.5)
    img.alpha_composite(veil(((200, 360, 260, 10, 110), (700, 372, 180, 9, 90), (160, 470, 220, 10, 70),
                              (650, 500, 200, 10, 60)), mist))
    save_shaded(img, Sketch(W, H), path)


def sentry(s, x, y):
    """A spearman on a wall walk, standing on (x, y): head, shoulders and a spear, dark against the sky."""
    s.rect((x - 4, y - 12, x + 4, y), "stone_dark", width=1)
    s.ellipse((x - 3.5, y - 19, x + 3.5, y - 12), "skin", width=1)
    s.line([(x + 6, y + 2), (x + 6, y - 30)], "wood", 1.5)
    s.poly([(x + 4, y - 30), (x + 6, y - 37), (x + 8, y - 30)], "steel", width=1)


def make_greywatch(path):
    img = gradient([(0.0, mix("blue", "stone_dark", 0.3)), (0.4, mix("blue_light", "stone_light", 0.4)),
                    (0.58, mix("paper", "stone_light", 0.5)), (1.0, mix("paper", "stone_light", 0.5))])
    s = Sketch(W, H)
    for cx, cy, r in ((300, 110, 56), (360, 96, 40), (620, 70, 50)):
        s.ellipse((cx - r, cy - r * 0.45, cx + r, cy + r * 0.45), mix("white", "stone_light", 0.4),
                  outline=None)
    s.poly(ridge(300, 20, 0.008, 3.1), mix("blue_light", "stone", 0.5), width=2)
    s.poly(ridge(336, 12, 0.012, 0.6), mix("moss", "stone", 0.4), width=2)
    # The hill with the border fort on its brow, the road climbing to the barred gate.
    s.poly([(320, 600), (380, 400), (450, 336), (560, 318), (700, 322), (780, 350), (820, 380), (820, 600)],
           mix("moss", "leaf", 0.3), width=2)
    s.line([(330, 600), (420, 520), (520, 470), (470, 420), (600, 380), (604, 330)], "paper_dark", 6)
    wall(s, 470, 760, 262, 330, "stone", 9)
    square_tower(s, 452, 332, 46, 110, "stone")
    square_tower(s, 730, 332, 46, 96, "stone")
    square_tower(s, 640, 332, 40, 130, "stone_light")
    s.rect((580, 274, 628, 330), "stone_dark", width=2)
    arched_gate(s, 588, 288, 620, 330)
    for y in (304, 318):  # the bars across the shut gate
        s.line([(584, y), (624, y)], "ink_soft", 3)
    for x in (520, 696):
        sentry(s, x, 254)
    pennant(s, 660, 202, 36, "vale_red")
    pennant(s, 475, 222, 30, "stone_dark")
    # The near slopes: the lower ridge and its gorse.
    s.poly(ridge(470, 14, 0.014, 1.9), mix("moss", "moss_deep", 0.35), width=2)
    for tx, ty, r in ((60, 500, 13), (110, 514, 10), (250, 530, 14), (720, 500, 15), (780, 520, 11)):
        s.rect((tx - 2, ty, tx + 2, ty + r), "wood", width=1.5)
        s.ellipse((tx - r, ty - r * 1.4, tx + r, ty + r * 0.4), mix("leaf", "moss", 0.4), width=2)
        s.ellipse((tx - r * 0.3, ty - r * 0.9, tx - r * 0.05, ty - r * 0.65), "gold", outline=None)
    save_shaded(img, s, path)


if __name__ == "__main__":
    make_marchwood(sys.argv[1] + "/marchwood.png")
    make_stonebridge(sys.argv[1] + "/stonebridge.png")
    make_hollowfen(sys.argv[1] + "/hollowfen.png")
    make_greyhaven(sys.argv[1] + "/greyhaven.png")
    make_greyhaven(sys.argv[1] + "/greyhaven_siege.png", siege=True)
    make_redcliff(sys.argv[1] + "/redcliff.png")
    make_ashford(sys.argv[1] + "/ashford.png")
    make_ashford(sys.argv[1] + "/ashford_banner.png", banner=True)
    make_highmoor(sys.argv[1] + "/highmoor.png")
    make_blackmere(sys.argv[1] + "/blackmere.png")
    make_blackmere(sys.argv[1] + "/blackmere_dawn.png", dawn=True)
    make_greywatch(sys.argv[1] + "/greywatch.png")
